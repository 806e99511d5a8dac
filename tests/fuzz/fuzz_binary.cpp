// libFuzzer target for the binary form of the component stream. Whatever it
// accepts must convert to text, and that text must read back stably.
#include <cstdint>
#include <cstdlib>

#include "storage/stream/binaryform.h"
#include "storage/stream/textform.h"

using namespace korvel::stream;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    Object tree;
    try {
        qsizetype pos = 0;
        tree = readBinary(input, &pos);
        if (pos < 0 || pos > input.size())
            abort();
    } catch (const Error &) {
        return 0;
    }
    // The reader refuses names the text form cannot hold, so whatever it
    // accepts converts to text that reads back and stays stable.
    try {
        const QByteArray text = writeText(tree);
        const QByteArray normalised = writeText(readText(text));
        if (writeText(readText(normalised)) != normalised)
            abort();
    } catch (const Error &) {
        abort();
    }
    try {
        writeBinary(tree);
    } catch (const Error &) {
        // values the binary writer has no room for (names over 255 bytes)
    }
    return 0;
}
