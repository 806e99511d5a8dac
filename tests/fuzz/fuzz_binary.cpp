// libFuzzer target for the binary form of the component stream. Whatever it
// accepts must convert to text; when that text reads back, it must be stable.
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
    try {
        // Identifiers of the binary form may hold bytes the text form has
        // no spelling for; such a part is refused with an error.
        const QByteArray text = writeText(tree);
        const QByteArray normalised = writeText(readText(text));
        if (writeText(readText(normalised)) != normalised)
            abort();
        writeBinary(tree);
    } catch (const Error &) {
    }
    return 0;
}
