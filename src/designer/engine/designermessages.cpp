/*
 * Supplies the designer's Dutch message texts and resolves a key to its text. DesignerMessageTable
 * returns the key=text lines, and DesignerMessage searches a given table ignoring case. For the
 * few engine keys listed in fallbacks, DesignerMessage next tries the window's matching key and
 * then a built-in text, so those questions never show as a bracketed key.
 */
#include "designer/engine/designermessages.h"

#include <optional>

namespace korvel {

namespace {

// Matches the key plus '=' at the start of a line, ignoring case, and returns everything after
// that '='. The first matching line wins, so a later line with the same key is never read. A line
// "Key=" yields an empty string, which still counts as found.
std::optional<QString> lookup(const QStringList &table, const QString &key)
{
    const QString prefix = key + QLatin1Char('=');
    for (const QString &line : table)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    return std::nullopt;
}

// The engine asks under keys of its own that the window's table holds under
// other names; a table without either still gets a real Dutch question, not
// a bracketed key or an empty box.
struct Fallback
{
    // The key the engine asks for.
    const char *engineKey;
    // The key under which the window's table holds the same text.
    const char *windowKey;
    // The text returned when the table has neither key.
    const char *text;
};

// A row is consulted only after a lookup under the engine key itself has failed.
const Fallback fallbacks[] = {
    {"Verwijder band", "Delete band", "Verijder de geselecteerde band en al zijn elementen erop ?"},
    {"Verwijder geselecteerde banden", "Delete selected bands", "Verwijder alle geselecteerde banden ?"},
    {"Rapport is nog niet opgeslagen", "Report not saved", "U heeft het rapport nog niet bewaard ! Doorgaan ?"},
    {"Systemfield", "Sysdata", "Systeem veld"},
    {"BandChildband", "Childband", "Relatieband"},
};

} // namespace

QStringList DesignerMessageTable()
{
    // Order matters here because lookup returns the first line with a given key.
    return {
        QStringLiteral("Delete band=Verijder de geselecteerde band en al zijn elementen erop ?"),
        QStringLiteral("Delete selected bands=Verwijder alle geselecteerde banden ?"),
        QStringLiteral("BandTitle=Titel"),
        QStringLiteral("BandPageHeader=Pagina Koptekst"),
        QStringLiteral("BandDetail=Detail"),
        QStringLiteral("BandPageFooter=Pagina Voettekst"),
        QStringLiteral("BandSummary=Samenvatting"),
        QStringLiteral("BandGroupheader=Groep Koptekst"),
        QStringLiteral("BandGroupfooter=Groep Voettekst"),
        QStringLiteral("BandSubdetail=Sub-Detail"),
        QStringLiteral("BandColumnHeader=Kolom Koptekst"),
        QStringLiteral("BandOverlay=Overlay"),
        QStringLiteral("CalcSum=Berekening"),
        QStringLiteral("CalcCount=Tellen"),
        QStringLiteral("CalcMaximum=Maximum"),
        QStringLiteral("CalcMinimum=Minimum"),
        QStringLiteral("CalcAverage=Gemiddeld"),
        QStringLiteral("SysdataTime=Tijd"),
        QStringLiteral("SysdataDate=Datum"),
        QStringLiteral("SysdataDateTime=Datum/Tijd"),
        QStringLiteral("SysdataPagenumber=Pagina Nummer"),
        QStringLiteral("SysdataReportTitle=Rapport Titel"),
        QStringLiteral("SysdataDetailcounter=Detail Telling"),
        QStringLiteral("SysdataDetailnumber=Detail Aantal"),
        QStringLiteral("ShapeRectangle=Rechthoek"),
        QStringLiteral("ShapeCircle=Circel"),
        QStringLiteral("ShapeVerticalLine=verticale lijn"),
        QStringLiteral("ShapeHorizontalLine=horizontale lijn"),
        QStringLiteral("ShapeTopBottomLines=boven/onder lijnen"),
        QStringLiteral("ShapeLeftRightLines=links/rechts lijnen"),
        QStringLiteral("Save report=Bewaar rapport %s?"),
        QStringLiteral("Report not saved=U heeft het rapport nog niet bewaard ! Doorgaan ?"),
        QStringLiteral("Datafield=Data Veld"),
        QStringLiteral("Band=Band"),
        QStringLiteral("Childband=Relatieband"),
        QStringLiteral("Subdetailband=Subdetail Band"),
        QStringLiteral("Groupband=Groepsband"),
        QStringLiteral("Label=Label"),
        QStringLiteral("Memo=Memo"),
        QStringLiteral("Image=Figuur"),
        QStringLiteral("Shape=Vorm"),
        QStringLiteral("Sysdata=Systeem veld"),
        QStringLiteral("Datafield=Data veld"),
        QStringLiteral("Image datafield=Figuur data veld"),
        QStringLiteral("Expression=Expressie"),
        QStringLiteral("Richtext=Richtext"),
        QStringLiteral("Richtext datafield=Richtext data veld"),
        QStringLiteral("Chart=Grafiek"),
        QStringLiteral("PopupMenuProperties=Bewerk"),
        QStringLiteral("PopupMenuOptions=Instellingen"),
        QStringLiteral("PopupMenuBringToFront=Breng naar voor"),
        QStringLiteral("PopupMenuSendToBack=Zend naar achteren"),
        QStringLiteral("PopupMenuGroup=Groeperen elementen"),
        QStringLiteral("PopupMenuUngroup=Groeperen elementen opheffen"),
        QStringLiteral("PopupMenuUngroupAll=Opheffen alle element groepen"),
        QStringLiteral("PopupMenuEnabled=Enabled"),
        QStringLiteral("PopupMenuScripts=Scripts"),
        QStringLiteral("BandLoopband=Loop Band"),
        QStringLiteral("BandStringsband=Strings Band"),
        // The engine's own keys, so that a language file can give them too.
        QStringLiteral("Verwijder band=Verijder de geselecteerde band en al zijn elementen erop ?"),
        QStringLiteral("Verwijder geselecteerde banden=Verwijder alle geselecteerde banden ?"),
        QStringLiteral("Rapport is nog niet opgeslagen=U heeft het rapport nog niet bewaard ! Doorgaan ?"),
        QStringLiteral("Systemfield=Systeem veld"),
        QStringLiteral("BandChildband=Relatieband"),
    };
}

QString DesignerMessage(const QStringList &table, const QString &key)
{
    // The direct hit comes first, so a language file that gives the engine key overrides both
    // fallbacks.
    if (std::optional<QString> text = lookup(table, key))
        return *text;
    for (const Fallback &fallback : fallbacks) {
        // Engine keys are compared ignoring case, the same way as the table lookup.
        if (key.compare(QLatin1String(fallback.engineKey), Qt::CaseInsensitive) != 0)
            continue;
        // For example, if "Verwijder band" is missing from the table, "Delete band" is tried next;
        // the built-in text is returned only when that key is absent too.
        if (std::optional<QString> text = lookup(table, QString::fromLatin1(fallback.windowKey)))
            return *text;
        return QString::fromUtf8(fallback.text);
    }
    // Any other missing key, for example "Foo", becomes "[Foo]", so the gap is visible rather than
    // an empty caption.
    return QLatin1Char('[') + key + QLatin1Char(']');
}

} // namespace korvel
