/*
 * Writes a report as RTF. Start opens the file and writes the header: page size, margins, the
 * system fonts as the font table and a fixed colour table. TextOut files each text into the slot
 * of its line by y and keeps the slot sorted by x. EndPage turns each non-empty line into one
 * paragraph, with a tab stop per text and a space-before taken from the y gap. Finish closes the
 * document group and commits the file. NewPage or EndPage must run before TextOut, because Start
 * leaves no line slots and every text would be dropped.
 */
#include "output/export/rtffilter.h"

#include "output/export/exporthost.h"
#include "output/krerror.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <cmath>

namespace korvel {

namespace {

// Rounded and kept within what RTF's integer parameters can hold.
int roundedInt(double v)
{
    // A NaN, the only value unequal to itself, gives 0; any other value is clamped to ±1e9 before
    // the cast, so the conversion to int cannot overflow.
    return v != v ? 0 : int(std::nearbyint(qBound(-1e9, v, 1e9)));
}

// 254 tenths of a millimetre make an inch of 1440 twips, so an A4 width of 2100 gives 3024000 /
// 254 ≈ 11905.51, rounded to 11906.
int toTwips(double tenthsOfMillimetre)
{
    return roundedInt(tenthsOfMillimetre / 254.0 * 1440.0);
}

// The order of the tests settles mixed names: "Sans Mono" meets "mono" before "sans" and gets 3,
// and "Sans Serif" meets "sans" before "serif" and gets 2. A name that matches nothing gets 0.
int familyClassOf(const QString &family)
{
    const QString f = family.toLower();
    auto has = [&f](const char *word) { return f.contains(QLatin1String(word)); };
    if (has("symbol") || has("dingbat") || has("wingding") || QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol))
        return 6;
    if (QFontDatabase::isFixedPitch(family) || has("mono") || has("courier") || has("console"))
        return 3;
    if (has("script") || has("hand") || has("brush") || has("chancery"))
        return 4;
    if (has("sans") || has("arial") || has("helvetica") || has("verdana") || has("tahoma") || has("gothic"))
        return 2;
    if (has("serif") || has("times") || has("roman") || has("georgia") || has("garamond") || has("book")
        || has("cambria"))
        return 1;
    return 0;
}

const char *familyKeyword(int familyClass)
{
    static const char *const keywords[] = {"\\fnil", "\\froman", "\\fswiss", "\\fmodern",
                                           "\\fscript", "\\fdecor", "\\ftech", "\\fbidi"};
    // A class outside 0 to 7 falls back to \fnil.
    return keywords[familyClass >= 0 && familyClass < 8 ? familyClass : 0];
}

} // namespace

TKRRTFExportFilter::TKRRTFExportFilter(const QString &fileName) : TKRExportFilter(fileName) {}

TKRRTFExportFilter::~TKRRTFExportFilter() = default;

QString TKRRTFExportFilter::GetDescription() const { return QStringLiteral("RTF Export filter"); }
QString TKRRTFExportFilter::GetExtension() const { return QStringLiteral("RTF"); }
QString TKRRTFExportFilter::GetFilterName() const { return QStringLiteral("RTF bestand"); }

QList<TKRRTFExportFilter::FontFamily> TKRRTFExportFilter::SystemFonts()
{
    QStringList names = QFontDatabase::families();
    // Each name appears once. After sorting, the index of a name is its \fN number in the font
    // table Start writes.
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    QList<FontFamily> fonts;
    for (const QString &name : std::as_const(names))
        fonts.append({name, familyClassOf(name)});
    return fonts;
}

const QList<QColor> &TKRRTFExportFilter::ColourTable()
{
    // The table index is the \cfN number. Entries 7 and 16 hold the same grey and 8 and 15 the
    // same silver, and runText takes the lowest matching index.
    static const QList<QColor> table = {
        QColor(0, 0, 0),       QColor(128, 0, 0),     QColor(0, 128, 0),     QColor(128, 128, 0),
        QColor(0, 0, 128),     QColor(128, 0, 128),   QColor(0, 128, 128),   QColor(128, 128, 128),
        QColor(192, 192, 192), QColor(255, 0, 0),     QColor(0, 255, 0),     QColor(255, 255, 0),
        QColor(0, 0, 255),     QColor(255, 0, 255),   QColor(0, 255, 255),   QColor(192, 192, 192),
        QColor(128, 128, 128), QColor(255, 255, 255),
    };
    return table;
}

QString TKRRTFExportFilter::EscapeText(const QString &text)
{
    const CodePage &ansi = CodePage::ansi();
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u >= 32 && u < 128) {
            out += c;
        } else if (u >= 128 && ansi.canEncode(u)) {
            out += QStringLiteral("\\'%1").arg(int(ansi.fromUnicode(u)), 2, 16, QLatin1Char('0'));
        } else if (u >= 128) {
            out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
        } else if (u == '\t') {
            out += QLatin1String("\\tab ");
        }
        // Other control characters have no place in a paragraph.
    }
    return out;
}

void TKRRTFExportFilter::writeLine(const QString &line)
{
    // A write before Start or after Finish finds no file and throws.
    if (!m_file)
        throw EKRFileError(QStringLiteral("Het bestand \"%1\" kan niet worden geschreven: het is niet geopend")
                               .arg(QDir::toNativeSeparators(FileName)));
    // Every line is built from escaped text, numbers and keywords, so the Latin-1 conversion keeps
    // it as it is. Each line ends with CR LF.
    m_file->write(line.toLatin1() + "\r\n");
}

void TKRRTFExportFilter::Start(int paperWidth, int paperLength, const QFont &font)
{
    TKRExportFilter::Start(paperWidth, paperLength, font);
    m_file = std::make_unique<TKRExportFile>(FileName);
    m_file->open();

    int paperH = 0, paperW = 0, paperCodeNumber = 0;
    // 720 twips, half an inch, is the margin on every side when there is no host to give the page
    // geometry.
    int marginL = 720, marginR = 720, marginT = 720, marginB = 720;
    bool landscape = false;
    bool paperKnown = false;
    if (TKRExportHost *host = exportHost(Owner)) {
        const TKRExportPageGeometry g = host->exportPageGeometry();
        // Without a known paper length, the line with \paperh, \paperw and \psz is left out, and
        // the reader's default page size applies.
        paperKnown = g.paperLength > 0;
        paperH = toTwips(g.paperLength);
        paperW = toTwips(g.paperWidth);
        paperCodeNumber = paperCode(g.paperSize);
        marginL = toTwips(g.leftMargin);
        marginR = toTwips(g.rightMargin);
        marginT = toTwips(g.topMargin);
        marginB = toTwips(g.bottomMargin);
        landscape = g.landscape;
    }
    // EndPage uses both margins: the first space-before counts down from the top margin, and tab
    // stops are measured from the left margin.
    m_topMargin = marginT;
    m_leftMargin = marginL;
    m_fonts = SystemFonts();
    m_fontIndexes.clear();
    m_charHeight = exportCharacterSize(font);
    // The page gets one line slot per character height of paper, rounded: 2970 / 42 ≈ 70.7 gives
    // 71.
    m_lineCount = int(std::nearbyint(paperLength / m_charHeight));
    m_lines.clear();
    m_previousPageWritten = false;

    writeLine(QStringLiteral("{\\rtf1"));
    writeLine(QStringLiteral("\\ansi"));
    writeLine(QStringLiteral("\\deff0"));
    writeLine(QStringLiteral("\\deftab720"));
    if (paperKnown)
        writeLine(QStringLiteral("\\paperh%1\\paperw%2\\psz%3").arg(paperH).arg(paperW).arg(paperCodeNumber));
    writeLine(QStringLiteral("\\margl%1").arg(marginL));
    writeLine(QStringLiteral("\\margr%1").arg(marginR));
    writeLine(QStringLiteral("\\margt%1").arg(marginT));
    writeLine(QStringLiteral("\\margb%1").arg(marginB));
    QString fontTable = landscape ? QStringLiteral("\\landscape") : QString();
    fontTable += QLatin1String("{\\fonttbl");
    // Font n of the table is entry n of m_fonts, which fontIndex searches, so the indexes in runs
    // match the table.
    for (qsizetype n = 0; n < m_fonts.size(); ++n)
        fontTable += QStringLiteral("{\\f%1%2 %3;}")
                         .arg(n)
                         .arg(QLatin1String(familyKeyword(m_fonts.at(n).familyClass)), EscapeText(m_fonts.at(n).name));
    fontTable += QLatin1Char('}');
    writeLine(fontTable);
    QString colours = QStringLiteral("{\\colortbl");
    for (const QColor &c : ColourTable())
        colours += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
    colours += QLatin1Char('}');
    writeLine(colours);
    writeLine(QStringLiteral("\\deflang1033"));
}

void TKRRTFExportFilter::NewPage()
{
    // One empty slot per line of the page; a negative line count gives none.
    m_lines = QList<QList<Item>>(qMax(0, m_lineCount));
}

int TKRRTFExportFilter::fontIndex(const QFont &font)
{
    // Results are cached per requested family, a failed lookup (-1) included, so each family is
    // searched once per export. With -1 the run writes no \f and falls back to \deff0.
    const auto known = m_fontIndexes.constFind(font.family());
    if (known != m_fontIndexes.cend())
        return known.value();
    auto find = [this](const QString &family) -> int {
        for (qsizetype i = 0; i < m_fonts.size(); ++i)
            if (m_fonts.at(i).name.compare(family, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    int index = find(font.family());
    // A family the system only knows under another name (an alias such as
    // Arial for a metric-compatible font) is listed as the font it resolves to.
    if (index < 0)
        index = find(QFontInfo(font).family());
    m_fontIndexes.insert(font.family(), index);
    return index;
}

void TKRRTFExportFilter::TextOut(const QFont &font, const QColor &, double x, double y, int alignment,
                                 const QString &text)
{
    if (m_charHeight <= 0)
        return;
    const double lineIndex = std::nearbyint(y / m_charHeight);
    if (!(lineIndex >= 0 && lineIndex < m_lines.size()))
        return;
    Item item;
    item.x = x;
    item.y = y;
    item.text = EscapeText(text);
    item.alignment = alignment;
    item.fontIndex = fontIndex(font);
    TKRExportHost *host = exportHost(Owner);
    // The colour of the run is the host's current text colour, or black without a host.
    item.colour = host ? host->exportTextColour() : QColor(Qt::black);
    item.bold = font.bold();
    item.italic = font.italic();
    item.underline = font.underline();
    item.strikeOut = font.strikeOut();
    // RTF's \fs counts half-points, so a 10-point font gives 20.
    item.size = exportFontPoints(font) * 2;
    QList<Item> &line = m_lines[qsizetype(lineIndex)];
    qsizetype at = 0;
    // The slot stays sorted by x, and a text at an x already present goes after the earlier ones.
    // EndPage emits tab stops and runs in list order, and each \tab moves to the next stop to the
    // right.
    while (at < line.size() && line.at(at).x <= x)
        ++at;
    line.insert(at, item);
}

QString TKRRTFExportFilter::runText(const Item &item) const
{
    // Each run opens with a tab to reach its own stop and \plain so that no format of the run
    // before carries over.
    QString run = QStringLiteral("\\tab\\plain");
    if (item.fontIndex >= 0)
        run += QStringLiteral("\\f%1").arg(item.fontIndex);
    run += QStringLiteral("\\fs%1").arg(item.size);
    if (item.bold)
        run += QLatin1String("\\b");
    if (item.italic)
        run += QLatin1String("\\i");
    if (item.underline)
        run += QLatin1String("\\ul");
    if (item.strikeOut)
        run += QLatin1String("\\strike");
    const QList<QColor> &table = ColourTable();
    // The search starts at 1, so black (index 0) and any colour missing from the table get no \cf
    // and show in the default colour.
    for (qsizetype n = 1; n < table.size(); ++n) {
        if (table.at(n).rgb() == item.colour.rgb()) {
            run += QStringLiteral("\\cf%1 ").arg(n);
            break;
        }
    }
    return run + QLatin1Char(' ') + item.text;
}

QString TKRRTFExportFilter::leadingFormat(const Item &first) const
{
    // The tab that opens a line is set before the run's own format: left in
    // the document's default font (the first of the font table) at 12
    // points, it made every line as high as that font, and a two-page report
    // ran onto a third page in word processors.
    QString format;
    if (first.fontIndex >= 0)
        format += QStringLiteral("\\f%1").arg(first.fontIndex);
    return format + QStringLiteral("\\fs%1").arg(first.size);
}

void TKRRTFExportFilter::EndPage()
{
    // The break goes out whenever the page before wrote a paragraph, even when this page then
    // writes none. A page with nothing on it adds no break of its own.
    if (m_previousPageWritten)
        writeLine(QStringLiteral("{\\page }"));
    m_previousPageWritten = false;

    // previous is the lowest y reached so far, in tenths of a millimetre. It starts at the top
    // margin: 720 twips / TwipsPerUnit = 127.
    double previous = m_topMargin / TwipsPerUnit;
    int maxSize = 0;
    for (const QList<Item> &line : std::as_const(m_lines)) {
        if (line.isEmpty())
            continue;
        QString paragraph = QStringLiteral("\\pard\\plain");
        QString runs;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const Item &item = line.at(i);
            if (i == 0) {
                // Space-before is the y gap in twips, less 10 twips per half-point of the largest
                // font seen so far on the page, less 50. With previous at 127 and a first line at
                // y = 200: 73 × 5.669 ≈ 413.9 → 414, minus 0 and 50, gives \sb364. A next line at
                // 250 after a 10-point run gives 283 − 200 − 50 = 33.
                const int space = roundedInt((item.y - previous) * TwipsPerUnit) - maxSize * 10 - 50;
                if (space > 0)
                    paragraph += QStringLiteral("\\sb%1").arg(space);
            }
            maxSize = qMax(maxSize, item.size);
            previous = qMax(previous, item.y);
            // Alignment 1 gives a right-aligned stop, 2 a centred one, and any other value a left
            // one.
            paragraph += item.alignment == 1 ? QLatin1String("\\tqr")
                         : item.alignment == 2 ? QLatin1String("\\tqc")
                                               : QLatin1String("\\tql");
            // Tab stops count from the left margin, plus 20 twips. For x = 300 and a 720 margin:
            // 1700.8 − 720 = 980.8 → 981, giving \tx1001.
            paragraph += QStringLiteral("\\tx%1").arg(roundedInt(item.x * TwipsPerUnit - m_leftMargin) + 20);
            runs += runText(item);
        }
        writeLine(paragraph);
        // The paragraph mark sits in a 1-half-point group, so it adds no height of its own to the
        // line.
        writeLine(QStringLiteral("{\\plain") + leadingFormat(line.first()) + runs + QStringLiteral("{\\fs1\\par}}"));
        m_previousPageWritten = true;
    }
    // The slots are emptied for the next page, so texts can follow without a NewPage call.
    m_lines = QList<QList<Item>>(qMax(0, m_lineCount));
}

void TKRRTFExportFilter::Finish()
{
    TKRExportFilter::Finish();
    if (!m_file)
        return;
    // The closing paragraph would otherwise take the format of the last
    // line, and the space before a page footer pushed it onto a page of
    // its own.
    writeLine(QStringLiteral("\\pard\\plain\\fs1\\par }"));
    // The file leaves the member before commit, so afterwards the filter holds none and a later
    // writeLine throws. The file object is destroyed when Finish returns, also when commit throws.
    const std::unique_ptr<TKRExportFile> file = std::move(m_file);
    file->commit(Owner);
}

} // namespace korvel
