// libFuzzer target for the textual form of the component stream.
//
// Besides "no crash, no hang, no runaway memory" it checks that the writer
// and the reader agree: whatever the reader accepts, the writer writes as a
// text that reads back to the same text, and the binary form carries the
// same tree.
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
        tree = readText(input, &pos);
        if (pos < 0 || pos > input.size())
            abort();
    } catch (const Error &) {
        return 0;
    }
    const QByteArray text = writeText(tree);
    if (writeText(readText(text)) != text)
        abort(); // the writer wrote something the reader reads differently
    QByteArray binary;
    try {
        binary = writeBinary(tree);
    } catch (const Error &) {
        return 0; // a name too long for the binary form
    }
    if (writeText(readBinary(binary)) != text)
        abort();
    return 0;
}
