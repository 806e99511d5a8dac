/*
 * Loads the label-sheet formats shipped as a Qt resource and turns a chosen format into the
 * wizard's page fields. ParseLabelMakers groups the raw lines under their maker without parsing
 * them. ParseLabelFormat reads a single line in centimetres only when it is captioned or chosen.
 * LabelPageOf converts the result to millimetres and uses PaperPageMM to work out the spacing and
 * the right and bottom margins from the paper size.
 */
#include "designer/wizards/labelformats.h"

#include "platform/codepage.h"

#include <QFile>

#include <cmath>

// The resource lives in this static library; naming it keeps the linker
// from dropping it.
static void initLabelFormatResource()
{
    Q_INIT_RESOURCE(labelformats);
}

namespace korvel {

namespace {

// Takes a decimal comma or point, so " 6,35 " gives 6.35. Text that is not a number, infinity, NaN
// and negatives give nullopt; zero is accepted.
std::optional<double> centimetres(const QString &field)
{
    QString text = field.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

// Only 1 through 99 are accepted: "0", "100" and non-numbers give nullopt.
std::optional<int> count(const QString &field)
{
    bool ok = false;
    const int value = field.trimmed().toInt(&ok);
    if (!ok || value < 1 || value > 99)
        return std::nullopt;
    return value;
}

} // namespace

QList<TKRLabelMaker> ParseLabelMakers(const QByteArray &windows1252)
{
    QList<TKRLabelMaker> makers;
    // The file is Windows-1252 whatever the program's ANSI page is.
    const CodePage *page = CodePage::get(1252);
    // Without a 1252 code page the bytes are decoded as Latin-1 instead.
    const QString text = page ? page->decode(windows1252) : QString::fromLatin1(windows1252);
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Dropping CR lets files with CRLF line ends parse like LF-only ones.
        line.remove(QLatin1Char('\r'));
        if (line.trimmed().isEmpty())
            continue;
        // Each line without ";" starts a new maker with no formats, so a repeated name gives a
        // second, separate maker.
        if (!line.contains(QLatin1Char(';'))) {
            makers.append({line.trimmed(), {}});
            continue;
        }
        // Formats before the first maker belong to nobody the list can show.
        if (!makers.isEmpty())
            makers.last().lines.append(line);
    }
    return makers;
}

QList<TKRLabelMaker> BuiltInLabelMakers()
{
    // The resource must be registered before the ":/" path below can be opened.
    initLabelFormatResource();
    QFile file(QStringLiteral(":/wizards/LABELFORMATS"));
    // A missing or unreadable resource yields no makers rather than an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseLabelMakers(file.readAll());
}

std::optional<TKRLabelFormat> ParseLabelFormat(const QString &line)
{
    const QStringList f = line.split(QLatin1Char(';'));
    // The tenth field, the paper, is optional: f.value(9) gives an empty string when it is absent,
    // and that maps to A4 below.
    if (f.size() < 9)
        return std::nullopt;
    TKRLabelFormat format;
    format.code = f.at(0).trimmed();
    format.code.replace(QLatin1Char('_'), QLatin1Char(' '));
    const auto top = centimetres(f.at(1)), left = centimetres(f.at(2)), width = centimetres(f.at(3)),
               height = centimetres(f.at(4)), vpitch = centimetres(f.at(7)), hpitch = centimetres(f.at(8));
    const auto columns = count(f.at(5)), rows = count(f.at(6));
    // Zero margins and zero pitches pass, but a label with zero width or height rejects the whole
    // line.
    if (!top || !left || !width || !height || !vpitch || !hpitch || !columns || !rows || *width <= 0 || *height <= 0)
        return std::nullopt;
    format.top = *top;
    format.left = *left;
    format.width = *width;
    format.height = *height;
    format.columns = *columns;
    format.rows = *rows;
    format.verticalPitch = *vpitch;
    format.horizontalPitch = *hpitch;

    QString paper = f.value(9).trimmed().toUpper();
    // A trailing Q marks landscape, so both "A5 Q" and "A5Q" give A5 in landscape.
    if (paper.endsWith(QLatin1Char('Q'))) {
        format.landscape = true;
        paper.chop(1);
        paper = paper.trimmed();
    }
    if (paper.isEmpty() || paper == QLatin1String("0") || paper == QLatin1String("A4"))
        format.paper = TKRPaperSize::A4;
    else if (paper == QLatin1String("L"))
        format.paper = TKRPaperSize::Letter;
    else if (paper == QLatin1String("B5"))
        format.paper = TKRPaperSize::B5;
    else if (paper == QLatin1String("A5"))
        format.paper = TKRPaperSize::A5;
    else if (paper == QLatin1String("B4 JIS"))
        format.paper = TKRPaperSize::B4;
    else if (paper == QLatin1String("P")) {
        // "P" and "M" give fixed portrait pages in millimetres: 148 x 100 and 104.8 x 127.
        format.paper = TKRPaperSize::Custom;
        format.customWidthMM = 148;
        format.customLengthMM = 100;
    } else if (paper == QLatin1String("M")) {
        format.paper = TKRPaperSize::Custom;
        format.customWidthMM = 104.8;
        format.customLengthMM = 127;
    } else
        return std::nullopt;
    return format;
}

QString CutToTwoDecimals(double value, QChar decimalSeparator)
{
    // Through micro-units first: 6,35 is 6.3499999... as a double and must
    // not be cut to 6,34.
    const qint64 micro = qint64(std::llround(value * 1e6));
    // Integer division truncates, which cuts the value instead of rounding it. For example 12.349
    // becomes 12349000 micro-units, then 1234 hundredths, giving "12.34".
    const qint64 hundredths = micro / 10000;
    QString text = QString::number(double(hundredths) / 100.0, 'f', 2);
    // Trailing zeros are stripped, so 6.50 gives "6.5" and 6.00 gives "6", because the lone "." is
    // also removed below.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.replace(QLatin1Char('.'), decimalSeparator);
}

QString LabelFormatCaption(const QString &line, QChar decimalSeparator)
{
    const std::optional<TKRLabelFormat> format = ParseLabelFormat(line);
    if (!format) {
        // The fallback shows only the code with "_" turned into blanks, the same as a readable
        // line's code.
        QString code = line.section(QLatin1Char(';'), 0, 0).trimmed();
        return code.replace(QLatin1Char('_'), QLatin1Char(' '));
    }
    return format->code + QStringLiteral(" (") + CutToTwoDecimals(format->width, decimalSeparator) + QStringLiteral(" x ") +
           CutToTwoDecimals(format->height, decimalSeparator) + QLatin1Char(')');
}

QSizeF PaperPageMM(TKRPaperSize paper, bool landscape, double customWidth, double customLength)
{
    QSizeF size = paper == TKRPaperSize::Custom ? QSizeF(customWidth, customLength) : paperDimensionsMM(paper);
    // An empty size, such as a custom page with a zero side, falls back to a portrait A4 page of
    // 210 x 297.
    if (size.isEmpty())
        size = QSizeF(210, 297);
    // In landscape, width and length are swapped.
    return landscape ? size.transposed() : size;
}

TKRLabelPage LabelPageOf(const TKRLabelFormat &format)
{
    TKRLabelPage page;
    page.paper = format.paper;
    page.landscape = format.landscape;
    if (format.paper == TKRPaperSize::Custom) {
        page.customWidth = format.customWidthMM;
        page.customLength = format.customLengthMM;
    }
    // Multiplying by 10 turns the file's centimetres into the page's millimetres.
    page.top = format.top * 10;
    page.left = format.left * 10;
    page.labelWidth = format.width * 10;
    page.labelHeight = format.height * 10;
    page.columns = format.columns;
    page.rows = format.rows;
    // A pitch runs from the start of one label to the start of the next, so the gap is pitch minus
    // size. A pitch of 7.0 with a width of 6.35 gives 6.5 mm.
    page.columnSpacing = format.horizontalPitch > 0 ? (format.horizontalPitch - format.width) * 10 : 0;
    page.rowSpacing = format.verticalPitch > 0 ? (format.verticalPitch - format.height) * 10 : 0;
    const QSizeF sheet = PaperPageMM(page.paper, page.landscape, page.customWidth, page.customLength);
    // The bottom margin is what the labels leave of the sheet. On A4 with a top of 15, 8 rows of
    // 35 and no spacing, it comes to 297 - 15 - 280 = 2 mm.
    page.bottom = sheet.height() - page.top - page.rows * page.labelHeight - page.rowSpacing * (page.rows - 1);
    page.right = sheet.width() - page.left - page.columns * page.labelWidth - page.columnSpacing * (page.columns - 1);
    return page;
}

} // namespace korvel
