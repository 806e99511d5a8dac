/*
 * Checks the designer's message table, the lookup over it, and then the zoom steps.
 * DesignerMessageTable gives "key=text" lines. DesignerMessage searches any such list without
 * regard to case, takes the first matching line and returns what follows its first "=". For the
 * engine's own keys it falls back to the window's wording and then to a built-in text, and it
 * returns an unknown key in square brackets. ZoomedIn and ZoomedOut propose a new zoom, and
 * AcceptedZoom either clamps that value or rejects it.
 */
#include "designer/engine/designermessages.h"
#include "designer/engine/zoomsteps.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

// One expected table line: the key is read as Latin-1 and the text as UTF-8, and the two are
// joined with "=" to match a table entry.
struct Line
{
    const char *key;
    const char *text;
};

// The designer window's message table (bands, elements, the
// element menu and saving), in its order.
const Line windowTable[] = {
    {"Delete band", "Verijder de geselecteerde band en al zijn elementen erop ?"},
    {"Delete selected bands", "Verwijder alle geselecteerde banden ?"},
    {"BandTitle", "Titel"}, {"BandPageHeader", "Pagina Koptekst"}, {"BandDetail", "Detail"},
    {"BandPageFooter", "Pagina Voettekst"}, {"BandSummary", "Samenvatting"}, {"BandGroupheader", "Groep Koptekst"},
    {"BandGroupfooter", "Groep Voettekst"}, {"BandSubdetail", "Sub-Detail"}, {"BandColumnHeader", "Kolom Koptekst"},
    {"BandOverlay", "Overlay"}, {"CalcSum", "Berekening"}, {"CalcCount", "Tellen"}, {"CalcMaximum", "Maximum"},
    {"CalcMinimum", "Minimum"}, {"CalcAverage", "Gemiddeld"}, {"SysdataTime", "Tijd"}, {"SysdataDate", "Datum"},
    {"SysdataDateTime", "Datum/Tijd"}, {"SysdataPagenumber", "Pagina Nummer"}, {"SysdataReportTitle", "Rapport Titel"},
    {"SysdataDetailcounter", "Detail Telling"}, {"SysdataDetailnumber", "Detail Aantal"},
    {"ShapeRectangle", "Rechthoek"}, {"ShapeCircle", "Circel"}, {"ShapeVerticalLine", "verticale lijn"},
    {"ShapeHorizontalLine", "horizontale lijn"}, {"ShapeTopBottomLines", "boven/onder lijnen"},
    {"ShapeLeftRightLines", "links/rechts lijnen"}, {"Save report", "Bewaar rapport %s?"},
    {"Report not saved", "U heeft het rapport nog niet bewaard ! Doorgaan ?"}, {"Datafield", "Data Veld"},
    {"Band", "Band"}, {"Childband", "Relatieband"}, {"Subdetailband", "Subdetail Band"}, {"Groupband", "Groepsband"},
    {"Label", "Label"}, {"Memo", "Memo"}, {"Image", "Figuur"}, {"Shape", "Vorm"}, {"Sysdata", "Systeem veld"},
    {"Datafield", "Data veld"}, {"Image datafield", "Figuur data veld"}, {"Expression", "Expressie"},
    {"Richtext", "Richtext"}, {"Richtext datafield", "Richtext data veld"}, {"Chart", "Grafiek"},
    {"PopupMenuProperties", "Bewerk"}, {"PopupMenuOptions", "Instellingen"},
    {"PopupMenuBringToFront", "Breng naar voor"}, {"PopupMenuSendToBack", "Zend naar achteren"},
    {"PopupMenuGroup", "Groeperen elementen"}, {"PopupMenuUngroup", "Groeperen elementen opheffen"},
    {"PopupMenuUngroupAll", "Opheffen alle element groepen"}, {"PopupMenuEnabled", "Enabled"},
    {"PopupMenuScripts", "Scripts"}, {"BandLoopband", "Loop Band"}, {"BandStringsband", "Strings Band"},
};

// Only the first entries are compared, so the table may carry more lines after the window's ones;
// the streamed index names the entry that differs.
TEST(DesignerMessages, TheTableHoldsTheWindowsLinesInOrder)
{
    const QStringList table = DesignerMessageTable();
    // Stops the test before indexing past a shorter table, which an EXPECT would not do.
    ASSERT_GE(table.size(), qsizetype(std::size(windowTable)));
    for (qsizetype i = 0; i < qsizetype(std::size(windowTable)); ++i)
        EXPECT_EQ(table[i], QString::fromLatin1(windowTable[i].key) + QLatin1Char('=') + QString::fromUtf8(windowTable[i].text))
            << i;
}

TEST(DesignerMessages, LookupIgnoresCaseAndTakesTheFirstLine)
{
    const QStringList table = DesignerMessageTable();
    // The lower-case key still finds "BandPageHeader".
    EXPECT_EQ(DesignerMessage(table, QStringLiteral("bandpageheader")), QStringLiteral("Pagina Koptekst"));
    // "Datafield" is in the table twice.
    EXPECT_EQ(DesignerMessage(table, QStringLiteral("Datafield")), QStringLiteral("Data Veld"));
    // Only the first "=" ends the key.
    EXPECT_EQ(DesignerMessage({QStringLiteral("A=b=c")}, QStringLiteral("a")), QStringLiteral("b=c"));
}

// The engine's own keys: from the table when it has them, else the text the
// window's table has for the same question, else that text built in.
struct EngineKey
{
    const char *key;
    const char *text;
};

// Each engine key expects the same text as a window key: "Verwijder band" as "Delete band",
// "Systemfield" as "Sysdata", "BandChildband" as "Childband".
const EngineKey ownKeys[] = {
    {"Verwijder band", "Verijder de geselecteerde band en al zijn elementen erop ?"},
    {"Verwijder geselecteerde banden", "Verwijder alle geselecteerde banden ?"},
    {"Rapport is nog niet opgeslagen", "U heeft het rapport nog niet bewaard ! Doorgaan ?"},
    {"Systemfield", "Systeem veld"},
    {"BandChildband", "Relatieband"},
};

TEST(DesignerMessages, TheEnginesOwnKeysHaveDutchTextsWithAnyTable)
{
    for (const EngineKey &k : ownKeys) {
        const QString key = QString::fromLatin1(k.key);
        const QString text = QString::fromUtf8(k.text);
        EXPECT_EQ(DesignerMessage(DesignerMessageTable(), key), text) << k.key;
        // An empty list holds nothing to find, so this checks the built-in text, which must equal
        // the table's wording.
        EXPECT_EQ(DesignerMessage({}, key), text) << k.key;
    }
    // A language file that words the window's question differently is followed.
    EXPECT_EQ(DesignerMessage({QStringLiteral("Delete band=Band weg?")}, QStringLiteral("Verwijder band")),
              QStringLiteral("Band weg?"));
    // With both the own key (in other case) and the window's key present, the own key's line,
    // listed first, gives the answer.
    EXPECT_EQ(DesignerMessage({QStringLiteral("verwijder band=Echt?"), QStringLiteral("Delete band=Nee")},
                              QStringLiteral("Verwijder band")),
              QStringLiteral("Echt?"));
}

TEST(DesignerMessages, AMissingKeyShowsInBrackets)
{
    EXPECT_EQ(DesignerMessage(DesignerMessageTable(), QStringLiteral("Onbekend")), QStringLiteral("[Onbekend]"));
}

// Every key the engine looks up gives a text with the window's table.
TEST(DesignerMessages, EveryEngineKeyIsAnswered)
{
    // Several keys differ in case from the table ("BandPageheader", "BandSubDetail",
    // "SysdataReporttitle"), so this also relies on the case-blind lookup.
    const char *keys[] = {
        "PopupMenuEnabled", "PopupMenuProperties", "PopupMenuOptions", "PopupMenuScripts", "PopupMenuBringToFront",
        "PopupMenuSendToBack", "PopupMenuGroup", "PopupMenuUngroup", "PopupMenuUngroupAll", "Verwijder band",
        "Verwijder geselecteerde banden", "Rapport is nog niet opgeslagen", "Datafield", "Label", "Expression",
        "Childband", "Subdetailband", "Groupband", "Band", "Memo", "Image datafield", "Image", "Shape", "Systemfield",
        "Richtext", "Richtext datafield", "Chart", "BandTitle", "BandPageheader", "BandDetail", "BandPagefooter",
        "BandSummary", "BandGroupheader", "BandGroupfooter", "BandSubDetail", "BandColumnheader", "BandOverlay",
        "BandChildband", "BandLoopband", "BandStringsband", "SysdataTime", "SysdataDate", "SysdataDateTime",
        "SysdataPagenumber", "SysdataReporttitle", "SysdataDetailcounter", "SysdataDetailnumber", "ShapeRectangle",
        "ShapeCircle", "ShapeVerticalLine", "ShapeHorizontalLine", "ShapeTopBottomLines", "ShapeLeftRightLines"};
    for (const char *key : keys) {
        const QString text = DesignerMessage(DesignerMessageTable(), QString::fromLatin1(key));
        // A leading "[" is how a missing key comes back, so either that or an empty text counts as
        // unanswered.
        EXPECT_FALSE(text.startsWith(QLatin1Char('[')) || text.isEmpty()) << key;
    }
}

// One zoom request: the starting percentage, whether it zooms in, and what AcceptedZoom should
// make of the result.
struct ZoomStep
{
    int from;
    bool in;
    std::optional<int> result; // nothing: the request is ignored
};

// Worked values: zooming in doubles, 100 to 200, and 200 to 400 is clamped to 300. Zooming out
// halves, with halves going to the even neighbour, 25 to 12 and 27 to 14. 12 halves to 6, which
// lies below the lowest accepted 11 and is ignored.
TEST(ZoomSteps, InDoublesOutHalvesToEvenWithinTheLimits)
{
    const ZoomStep steps[] = {
        {100, true, 200}, {200, true, 300}, {300, true, 300}, {100, false, 50}, {50, false, 25},
        {25, false, 12},  {12, false, std::nullopt}, {27, false, 14}, {22, false, 11}, {11, true, 22},
    };
    for (const ZoomStep &s : steps)
        EXPECT_EQ(AcceptedZoom(s.in ? ZoomedIn(s.from) : ZoomedOut(s.from)), s.result)
            << s.from << (s.in ? " in" : " out");
    // 10 is refused and 11 is the smallest value kept; large values are clamped to 300 rather than
    // refused.
    EXPECT_EQ(AcceptedZoom(10), std::nullopt);
    EXPECT_EQ(AcceptedZoom(11), 11);
    EXPECT_EQ(AcceptedZoom(1000000), 300);
    // Doubling the largest int gives 600 rather than an overflowed value, and AcceptedZoom clamps
    // 600 to 300.
    EXPECT_EQ(ZoomedIn(2147483647), 600);
}

} // namespace
} // namespace korvel
