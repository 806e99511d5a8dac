// libFuzzer target for the dispatch system's parameter file: decoding (byte
// order marks, a declared encoding, the ANSI code page), the tag search and
// the checks must never crash, whatever the bytes.
#include <cstdint>
#include <cstdlib>

#include <QFile>
#include <QTemporaryDir>

#include "shell/parameterfile.h"

using namespace korvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p_parameters.xml"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QStringList lines = loadTextLines(path);
    const QString problem = parameterFileProblem(path, lines);
    const QString connection = connectionStringFromParameters(lines);
    if (!connection.startsWith(QLatin1String("Provider=SQLOLEDB.1;Password=")))
        abort();
    // A file that names a server or a database is no problem, and the reverse.
    const bool named = !ReadXMLTag(lines, QStringLiteral("P_SQLSERVER_Text")).trimmed().isEmpty()
                       || !ReadXMLTag(lines, QStringLiteral("P_DATABASE_Text")).trimmed().isEmpty();
    if (named != problem.isEmpty())
        abort();
    return 0;
}
