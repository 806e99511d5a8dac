/*
 * Turns the parameter file into a connection. loadTextLines decodes the bytes and splits them into
 * lines, and ReadXMLTag then pulls tag values out of those lines by plain text search.
 * parameterFileProblem explains in Dutch why a file cannot give a connection, checking the file
 * itself before its server and database tags. connectionStringFromParameters builds the SQLOLEDB
 * string from four tags. Both take the lines loadTextLines produced, so it runs first.
 */
#include "shell/parameterfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace korvel {

QString ReadXMLTag(const QStringList &lines, const QString &tag)
{
    // Joining with CR LF means a value spread over several lines comes back with CR LF between its
    // pieces.
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1String("\r\n");
    const QString opening = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString closing = QLatin1String("</") + tag + QLatin1Char('>');
    const qsizetype a = text.indexOf(opening);
    const qsizetype b = text.indexOf(closing);
    if (a < 0 || b < 0)
        return QString();
    // Example: lines {"<A>x</A>"} give text "<A>x</A>\r\n", a = 0, start = 3, b = 4, length = 1,
    // result "x".
    const qsizetype start = a + opening.size();
    const qsizetype length = b - start;
    // Zero catches an empty value such as "<A></A>"; a negative length means the first closing tag
    // comes before the first opening one.
    if (length <= 0)
        return QString();
    return text.mid(start, length);
}

namespace {

QString decodeAnsi(const QByteArray &bytes)
{
    // Falls back to Latin-1 when this Qt build has no Windows-1252 codec.
    QStringDecoder decoder("windows-1252");
    if (decoder.isValid())
        return decoder.decode(bytes);
    return QString::fromLatin1(bytes);
}

// The encoding an XML declaration names ("<?xml … encoding="UTF-8"?>"),
// empty without one.
QByteArray declaredEncoding(const QByteArray &bytes)
{
    // Only the first 256 bytes are searched, read as Latin-1 so each byte maps to one character;
    // only whitespace may come before the declaration.
    const QByteArray head = bytes.left(256);
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*?\\sencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    const QRegularExpressionMatch m = declaration.match(QString::fromLatin1(head));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

QString decodeText(const QByteArray &bytes)
{
    // The byte-order mark is dropped before decoding so it does not become the first character of
    // the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringConverter::Utf16LE);
        return d.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringConverter::Utf16BE);
        return d.decode(bytes.mid(2));
    }
    // The dispatch system's newer versions write UTF-8 and say so.
    const QByteArray declared = declaredEncoding(bytes);
    if (!declared.isEmpty()) {
        QStringDecoder decoder(declared.constData());
        if (decoder.isValid()) {
            const QString text = decoder.decode(bytes);
            // A file that names an encoding but holds bytes invalid in it, such as Windows-1252
            // text declared UTF-8, falls through to the ANSI decoding.
            if (!decoder.hasError())
                return text;
        }
    }
    return decodeAnsi(bytes);
}

// Parameter files are a few hundred bytes; far larger ones are not one.
constexpr qint64 MaxParameterFileSize = 1024 * 1024;

} // namespace

QStringList loadTextLines(const QString &path)
{
    // A pipe or device would block or never end: only regular files are read.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reading one byte past the limit tells a file of exactly 1 MiB from a larger one, which is
    // refused.
    const QByteArray bytes = file.read(MaxParameterFileSize + 1);
    if (bytes.size() > MaxParameterFileSize)
        return {};
    QString text = decodeText(bytes);
    // CR LF is replaced first so it becomes one break; a lone CR left afterwards also ends a line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break ends the last line; it does not start an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString parameterFileProblem(const QString &path, const QStringList &lines)
{
    const QFileInfo info(path);
    const QString name = QDir::toNativeSeparators(path);
    if (!info.exists())
        return QStringLiteral("Het parameterbestand %1 ontbreekt").arg(name);
    if (info.isDir())
        return QStringLiteral("Het parameterbestand %1 is een map, geen bestand").arg(name);
    if (!info.isFile())
        return QStringLiteral("Het parameterbestand %1 is geen gewoon bestand").arg(name);
    if (info.size() > MaxParameterFileSize)
        return QStringLiteral("Het parameterbestand %1 is te groot voor een parameterbestand").arg(name);
    if (!info.isReadable())
        return QStringLiteral("Het parameterbestand %1 kan niet worden gelezen").arg(name);
    // Either a server or a database is enough; only a file naming neither is refused.
    if (ReadXMLTag(lines, QStringLiteral("P_SQLSERVER_Text")).trimmed().isEmpty()
        && ReadXMLTag(lines, QStringLiteral("P_DATABASE_Text")).trimmed().isEmpty())
        return QStringLiteral("Het parameterbestand %1 noemt geen server (P_SQLSERVER_Text) en geen database "
                              "(P_DATABASE_Text)").arg(name);
    return QString();
}

QString connectionStringFromParameters(const QStringList &lines)
{
    // Values are taken untrimmed, unlike the check in parameterFileProblem, and a missing tag
    // leaves its field empty in the string.
    const QString password = ReadXMLTag(lines, QStringLiteral("P_PASWOORD_Text"));
    const QString user = ReadXMLTag(lines, QStringLiteral("P_INLOGNAAM_Text"));
    const QString database = ReadXMLTag(lines, QStringLiteral("P_DATABASE_Text"));
    const QString server = ReadXMLTag(lines, QStringLiteral("P_SQLSERVER_Text"));
    return QLatin1String("Provider=SQLOLEDB.1;Password=") + password
           + QLatin1String(";Persist Security Info=True;User ID=") + user
           + QLatin1String(";Initial Catalog=") + database
           + QLatin1String(";Data Source=") + server;
}

} // namespace korvel
