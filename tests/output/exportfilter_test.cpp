/*
 * Tests the base export filter's fixed answers and the process-wide filter library, which holds
 * filter classes by their meta-objects. The library builds the save-dialog filter string, finds
 * entries by extension, creates instances and removes entries by filter name. The test filters
 * have Q_INVOKABLE constructors that take a file name, which Qt needs before it can construct a
 * class from its meta-object. The Library fixture empties the singleton before and after each
 * test, so registrations never carry over between tests.
 */
#include "output/exportfilter.h"

#include <gtest/gtest.h>

using namespace korvel;

namespace {

// Overrides only the extension and the filter name; every other answer comes from the base class.
class CsvLikeFilter : public TKRExportFilter
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CsvLikeFilter(const QString &fileName = QString()) : TKRExportFilter(fileName) {}
    QString GetExtension() const override { return QStringLiteral("CSV"); }
    QString GetFilterName() const override { return QStringLiteral("Kommagescheiden"); }
};

class TextLikeFilter : public TKRExportFilter
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TextLikeFilter(const QString &fileName = QString()) : TKRExportFilter(fileName) {}
    QString GetExtension() const override { return QStringLiteral("TXT"); }
    QString GetFilterName() const override { return QStringLiteral("Tekstbestand"); }
};

// Same filter name as TextLikeFilter under another class.
class OtherTextFilter : public TextLikeFilter
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit OtherTextFilter(const QString &fileName = QString()) : TextLikeFilter(fileName) {}
};

// Has the same constructor shape as a filter but does not derive from TKRExportFilter; AddFilter
// and RemoveFilter both leave the library unchanged when given it.
class NotAFilter : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit NotAFilter(const QString & = QString()) {}
};

// The library is a singleton, so `library` is a reference to the shared instance and not a fresh
// object per test.
class Library : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Unregisters each class that is still registered, which leaves the library empty.
        for (const auto &e : TKRExportFilterLibrary::instance().entries())
            TKRExportFilterLibrary::instance().RemoveFilter(*e.FilterClass);
    }
    // Clearing again after the test keeps other suites from seeing these test classes.
    void TearDown() override { SetUp(); }
    TKRExportFilterLibrary &library = TKRExportFilterLibrary::instance();
};

} // namespace

// The base filter works on its own: Start sets Active, Finish clears it, and the drawing calls in
// between accept null graphics and bands without filling Lines.
TEST(ExportFilter, BaseAnswers)
{
    TKRExportFilter filter(QStringLiteral("/tmp/x.dat"));
    EXPECT_EQ(filter.FileName, QStringLiteral("/tmp/x.dat"));
    EXPECT_EQ(filter.GetDescription(), QStringLiteral("Abstract non-working export filter"));
    EXPECT_EQ(filter.GetExtension(), QString());
    EXPECT_EQ(filter.GetFilterName(), QStringLiteral("Abstracte filter"));
    EXPECT_FALSE(filter.GetVendorName().isEmpty());
    EXPECT_FALSE(filter.UsesWholePaper());
    EXPECT_FALSE(filter.Active);
    filter.Start(2100, 2970, QFont());
    EXPECT_TRUE(filter.Active);
    filter.NewPage();
    filter.TextOut(QFont(), Qt::white, 100, 200, 0, QStringLiteral("tekst"));
    filter.AcceptGraphic(nullptr, 1.5, 2.5);
    filter.ExportBand(nullptr, 0, 0, 0);
    filter.Reserved(0, 0);
    filter.EndPage();
    filter.Finish();
    EXPECT_FALSE(filter.Active);
    EXPECT_TRUE(filter.Lines.isEmpty());
}

TEST_F(Library, AddsEachClassOnceAndBuildsTheDialogFilter)
{
    // With nothing registered, the dialog filter holds only the report format.
    EXPECT_EQ(library.SaveDialogFilter(), QStringLiteral("Rapportbestand(*.KRP)|*.KRP"));
    library.AddFilter<CsvLikeFilter>();
    library.AddFilter<TextLikeFilter>();
    // The second registration of the same class adds nothing; together with the ignored NotAFilter
    // this leaves two entries.
    library.AddFilter<CsvLikeFilter>();
    library.AddFilter(NotAFilter::staticMetaObject);
    ASSERT_EQ(library.entries().size(), 2);
    // Each entry adds "|Name (*.EXT)|*.EXT" in the order the classes were added.
    EXPECT_EQ(library.SaveDialogFilter(),
              QStringLiteral("Rapportbestand(*.KRP)|*.KRP|Kommagescheiden (*.CSV)|*.CSV|Tekstbestand (*.TXT)|*.TXT"));
    const TKRExportFilterLibraryEntry *csv = library.FindByExtension(QStringLiteral("CSV"));
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->FilterClass, &CsvLikeFilter::staticMetaObject);
    EXPECT_FALSE(library.FindByExtension(QStringLiteral("csv"))) << "the extension must match exactly";
    EXPECT_FALSE(library.FindByExtension(QStringLiteral("PDF")));

    // create builds the instance from the meta-object and passes the file name to its constructor.
    const auto created = TKRExportFilterLibrary::create(*csv->FilterClass, QStringLiteral("uit.csv"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->FileName, QStringLiteral("uit.csv"));
    EXPECT_EQ(created->GetFilterName(), QStringLiteral("Kommagescheiden"));
}

TEST_F(Library, RemovesByFilterName)
{
    library.AddFilter<CsvLikeFilter>();
    library.AddFilter<TextLikeFilter>();
    library.AddFilter<OtherTextFilter>(); // another class: a second entry
    ASSERT_EQ(library.entries().size(), 3);
    // Removing goes by the filter's name: the first entry with it goes.
    library.RemoveFilter<OtherTextFilter>();
    ASSERT_EQ(library.entries().size(), 2);
    // Entries were Csv, Text, OtherText; removal by OtherText's name takes Text's entry, so index
    // 1 now holds OtherText's class.
    EXPECT_EQ(library.entries().at(1).FilterClass, &OtherTextFilter::staticMetaObject);
    library.RemoveFilter(NotAFilter::staticMetaObject); // ignored
    library.RemoveFilter<CsvLikeFilter>();
    library.RemoveFilter<CsvLikeFilter>(); // not there any more: ignored
    ASSERT_EQ(library.entries().size(), 1);
    // OtherText inherits TXT as its extension, so the one entry left is OtherText's.
    EXPECT_EQ(library.entries().first().Extension, QStringLiteral("TXT"));
}

#include "exportfilter_test.moc"
