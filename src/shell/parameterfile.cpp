#include "shell/parameterfile.h"

#include <QFile>
#include <QStringDecoder>

namespace korvel {

QString ReadXMLTag(const QStringList &lines, const QString &tag)
{
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1String("\r\n");
    const QString opening = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString closing = QLatin1String("</") + tag + QLatin1Char('>');
    const qsizetype a = text.indexOf(opening);
    const qsizetype b = text.indexOf(closing);
    if (a < 0 || b < 0)
        return QString();
    const qsizetype start = a + opening.size();
    const qsizetype length = b - start;
    if (length <= 0)
        return QString();
    return text.mid(start, length);
}

namespace {

QString decodeAnsi(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1252");
    if (decoder.isValid())
        return decoder.decode(bytes);
    return QString::fromLatin1(bytes);
}

QString decodeText(const QByteArray &bytes)
{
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
    return decodeAnsi(bytes);
}

} // namespace

QStringList loadTextLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = decodeText(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break ends the last line; it does not start an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString connectionStringFromParameters(const QStringList &lines)
{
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
