/*
 * Tests the export filter library and the components that feed it. Filter classes created from
 * their meta objects report their description, extension and name. Components parented to one
 * object add their formats to the library's entries and save-dialog filter, and remove them when
 * destroyed. Encoding, separator and the enhanced flag live in process-wide settings, so every
 * component reads whatever value was written last. The first test therefore depends on no earlier
 * test having set them.
 */
#include "output/export/asciifilter.h"
#include "output/export/csvfilter.h"
#include "output/export/exportsettings.h"
#include "output/export/filtercomponents.h"
#include "output/export/rtffilter.h"
#include "output/export/wmffilter.h"
#include "output/export/xlsfilter.h"
#include "output/exportfilter.h"

#include <QMetaProperty>
#include <gtest/gtest.h>

using namespace korvel;

namespace {

// Collects the names in the library's order, so comparisons also check the registration order.
QStringList registeredNames()
{
    QStringList names;
    for (const TKRExportFilterLibraryEntry &e : TKRExportFilterLibrary::instance().entries())
        names << e.FilterName;
    return names;
}

} // namespace

// Runs first in this program: the shared settings before anything set them.
TEST(ExportComponents, SharedSettingsStartAsAsciiCommaAndNotEnhanced)
{
    EXPECT_EQ(TKRExportSettings::textEncoding(), TKRTextEncoding::ASCIIEncoding);
    EXPECT_EQ(TKRExportSettings::separator(), QLatin1Char(','));
    EXPECT_FALSE(TKRExportSettings::enhanced());
}

TEST(ExportComponents, FilterClassesDescribeTheirFormats)
{
    struct Case
    {
        const QMetaObject *filterClass;
        const char *description;
        const char *extension;
        const char *filterName;
    };
    const QList<Case> cases = {
        {&TKRAbstractExportFilter::staticMetaObject, "", "", "KRAbstract"},
        {&TKRCommaSeparatedFilter::staticMetaObject, "Komma gescheiden tekstbestand", "CSV", "Komma gescheiden"},
        {&TKRXLSFilter::staticMetaObject, "Excel bestandsformaat", "XLS", "Excel spreadsheet"},
        {&TKRAsciiExportFilter::staticMetaObject, "Tekst export (ASCII) filter", "TXT", "Tekstbestand"},
        {&TKRRTFExportFilter::staticMetaObject, "RTF Export filter", "RTF", "RTF bestand"},
        {&TKRWMFExportFilter::staticMetaObject, "WMF Export filter", "WMF", "WMF bestand"},
    };
    for (const Case &c : cases) {
        // Created with an empty file name; only the class's fixed descriptions are read.
        const auto filter = TKRExportFilterLibrary::create(*c.filterClass, QString());
        ASSERT_TRUE(filter) << c.filterName;
        EXPECT_EQ(filter->GetDescription(), QString::fromUtf8(c.description));
        EXPECT_EQ(filter->GetExtension(), QString::fromUtf8(c.extension));
        EXPECT_EQ(filter->GetFilterName(), QString::fromUtf8(c.filterName));
        EXPECT_FALSE(filter->UsesWholePaper());
    }
}

TEST(ExportComponents, MainWindowSetRegistersEveryFormatUntilDestroyed)
{
    // The snapshot lets the check below ignore whatever other code registered earlier.
    const QStringList before = registeredNames();
    {
        QObject mainWindow;
        auto *text = new TKRTextFilter(&mainWindow);
        auto *csv = new TKRCSVFilter(&mainWindow);
        auto *excel = new TKRExcelFilter(&mainWindow);
        auto *rtf = new TKRRTFFilter(&mainWindow);
        auto *wmf = new TKRWMFFilter(&mainWindow);
        csv->SetSeparator(QLatin1Char(','));
        wmf->SetEnhanced(false);
        for (TKRExportFilterComponent *c : std::initializer_list<TKRExportFilterComponent *>{text, csv, excel, rtf})
            c->setProperty("TextEncoding", QVariant::fromValue(TKRTextEncoding::DefaultEncoding));

        // New entries are appended in the order the components were created.
        EXPECT_EQ(registeredNames(), before + QStringList({"Tekstbestand", "Komma gescheiden", "Excel spreadsheet",
                                                           "RTF bestand", "WMF bestand"}));
        // Only the end is compared, because formats registered before this test come first in the
        // dialog filter.
        EXPECT_TRUE(TKRExportFilterLibrary::instance().SaveDialogFilter().endsWith(
            QStringLiteral("|Tekstbestand (*.TXT)|*.TXT|Komma gescheiden (*.CSV)|*.CSV|Excel spreadsheet (*.XLS)|*.XLS"
                           "|RTF bestand (*.RTF)|*.RTF|WMF bestand (*.WMF)|*.WMF")));
        ASSERT_NE(TKRExportFilterLibrary::instance().FindByExtension(QStringLiteral("XLS")), nullptr);
        // The entry stores the export filter class the component stands for, not the component's
        // own class.
        EXPECT_EQ(TKRExportFilterLibrary::instance().FindByExtension(QStringLiteral("XLS"))->FilterClass,
                  &TKRXLSFilter::staticMetaObject);
        EXPECT_EQ(TKRExportSettings::textEncoding(), TKRTextEncoding::DefaultEncoding);
        EXPECT_EQ(excel->property("TextEncoding").value<TKRTextEncoding>(), TKRTextEncoding::DefaultEncoding);
    }
    // Destroying mainWindow deletes its five children, and their entries leave the library with
    // them.
    EXPECT_EQ(registeredNames(), before);
}

TEST(ExportComponents, SettingsAreSharedAndTheLastOneSetWins)
{
    TKRTextFilter text;
    TKRRTFFilter rtf;
    text.SetTextEncoding(TKRTextEncoding::UTF8Encoding);
    // rtf reads the value text wrote, because both use the one shared setting.
    EXPECT_EQ(rtf.TextEncoding(), TKRTextEncoding::UTF8Encoding);
    rtf.SetTextEncoding(TKRTextEncoding::UnicodeEncoding);
    EXPECT_EQ(text.TextEncoding(), TKRTextEncoding::UnicodeEncoding);

    TKRCSVFilter first;
    first.SetSeparator(QLatin1Char(';'));
    TKRCSVFilter second; // creating a CSV component resets the separator
    EXPECT_EQ(first.Separator(), QLatin1Char(','));

    TKRWMFFilter wmf;
    wmf.SetEnhanced(true);
    // Constructing the temporary WMF component resets the shared flag to false, which is why wmf
    // reads false next.
    EXPECT_TRUE(TKRWMFFilter().Enhanced() == false);
    EXPECT_FALSE(wmf.Enhanced());
}

TEST(ExportComponents, PublishedPropertiesReachableByName)
{
    TKRCSVFilter csv;
    const QMetaObject *meta = csv.metaObject();
    // A non-negative index means each name is a declared Qt property, reachable by string.
    EXPECT_GE(meta->indexOfProperty("Separator"), 0);
    EXPECT_GE(meta->indexOfProperty("TextEncoding"), 0);
    const QMetaProperty encoding = meta->property(meta->indexOfProperty("TextEncoding"));
    ASSERT_TRUE(encoding.isEnumType());
    // valueToKey only returns the name if the enum is registered with the meta-object system.
    EXPECT_STREQ(encoding.enumerator().valueToKey(int(TKRTextEncoding::BigEndianUnicodeEncoding)),
                 "BigEndianUnicodeEncoding");
    TKRWMFFilter wmf;
    EXPECT_GE(wmf.metaObject()->indexOfProperty("Enhanced"), 0);
}
