/*
 * Tests how the designer turns a numeric insert code into a new element or band, and how it picks
 * the dataset a data element is bound to. A table maps each code to its kind and tool-button slot.
 * The Insertion fixture builds an EngineHost with smallReport inside an EngineSession, and each
 * test calls InsertByCode with a request built by at(), naming the target widget, the point and an
 * optional dataset. Further tests cover automatic names, bands appended to the report, element
 * kinds registered at run time, the choice of target, and DatasetForInsert with its selection
 * dialog, which is driven from a zero-delay timer while it is modal.
 */
#include "engine_support.h"

#include "designer/engine/datasetselect.h"
#include "designer/engine/insertkinds.h"
#include "platform/data/bdedatasets.h"
#include "report/design/designreport.h"
#include "report/design/designbands.h"
#include "report/design/designelements.h"
#include "report/design/factories.h"
#include "storage/reportwriter.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace korvel {
namespace {

struct CodeRow
{
    int code;
    TKRInsertKind kind;
    const char *slot;
};

// The insert codes of the tool buttons.
const CodeRow codeTable[] = {
    {0, TKRInsertKind::Select, "NormalDesign"}, {2, TKRInsertKind::Band, "NewBand"},
    {3, TKRInsertKind::Label, "NewLabel"}, {4, TKRInsertKind::DBText, "NewDBText"},
    {5, TKRInsertKind::Expression, "NewExpression"}, {6, TKRInsertKind::SysData, "NewSysData"},
    {7, TKRInsertKind::Shape, "NewShape"}, {8, TKRInsertKind::Image, "NewImage"},
    {9, TKRInsertKind::DBImage, "NewDBImage"}, {10, TKRInsertKind::Memo, "NewMemo"},
    {11, TKRInsertKind::RichText, "NewRichtext"}, {12, TKRInsertKind::DBRichText, "NewDBRichtext"},
    {13, TKRInsertKind::SubDetail, "NewSubdetail"}, {14, TKRInsertKind::Group, "NewGroup"},
    {15, TKRInsertKind::ChildBand, "NewChildBand"}, {16, TKRInsertKind::Chart, "NewChart"},
    {17, TKRInsertKind::Checkbox, "NewCheckbox"}, {18, TKRInsertKind::Grid, "NewGrid"},
    {19, TKRInsertKind::DBBarcode, "NewDBBarcode"}, {20, TKRInsertKind::Barcode, "NewBarcode"},
};

TEST(InsertCodes, EveryCodeHasItsKindAndToolButton)
{
    // Equal counts together with a successful lookup for every row show that InsertCodes holds
    // exactly these twenty codes.
    ASSERT_EQ(InsertCodes().size(), qsizetype(std::size(codeTable)));
    for (const CodeRow &row : codeTable) {
        const std::optional<TKRInsertCode> code = InsertCodeOf(row.code);
        ASSERT_TRUE(code) << row.code;
        EXPECT_EQ(code->kind, row.kind) << row.code;
        EXPECT_STREQ(code->slot, row.slot);
    }
    // There is no code 1, between select (0) and band (2), and none above 20.
    EXPECT_FALSE(InsertCodeOf(1));
    EXPECT_FALSE(InsertCodeOf(21));
}

class Insertion : public ::testing::Test
{
protected:
    // The class registry is filled once for every Insertion test.
    static void SetUpTestSuite() { test::prepareEngineClasses(); }
    void SetUp() override
    {
        host.smallReport();
        detail = qobject_cast<TKRDesignBand *>(host.findComponent(QStringLiteral("Detail")));
    }

    TKRInsertRequest at(QWidget *target, QPoint point, TDataSet *dataSet = nullptr)
    {
        TKRInsertRequest r;
        r.window = &host;
        r.report = host.report;
        r.target = target;
        r.point = point;
        r.dataSet = dataSet;
        // The reserved names are read from the report's script each time a request is built, so a
        // script changed in a test counts for the next insert.
        r.reserved = NamesWithScripts(host.report->Script());
        return r;
    }

    // session is declared before host, so it is built first and destroyed last, and the host lives
    // wholly inside the Dutch settings and the recording prompt.
    test::EngineSession session;
    test::EngineHost host;
    TKRDCtrlFactory factory;
    TKRDesignBand *detail = nullptr;
};

struct ElementRow
{
    int code;
    const char *className;
    const char *name;
    double width, height; // 0.1 mm
};

TEST_F(Insertion, EachElementCodeMakesItsClassNamedSizedAndPlaced)
{
    // orders is the dataset passed to every insert, so the kinds that need one can be built.
    TQuery *orders = host.query(QStringLiteral("Orders"));
    const ElementRow rows[] = {
        {3, "TKRDesignLabel", "Label1", 300, 45},        {4, "TKRDesignDBText", "DBText1", 300, 45},
        {5, "TKRDesignExpr", "Expr1", 300, 45},          {6, "TKRDesignSysdata", "Sysdata1", 300, 45},
        {7, "TKRDesignShape", "Shape1", 200, 200},       {8, "TKRDesignImage", "Image1", 200, 200},
        {9, "TKRDesignDBImage", "DBImage1", 200, 200},   {10, "TKRDesignMemo", "Memo1", 300, 150},
        {11, "TKRDesignRichtext", "Richtext1", 300, 150}, {12, "TKRDesignDBRichtext", "DBRichtext1", 300, 150},
        {16, "TKRDesignTeeChart", "TeeChart1", 800, 500}, {17, "TKRDesignCheckbox", "Checkbox1", 45, 45},
        {18, "TKRDesignGrid", "Grid1", 800, 300},
    };
    for (const ElementRow &row : rows) {
        // Every element goes to (20, 3) in the detail band; names are numbered per class, so each
        // first one ends in 1.
        QWidget *element = InsertByCode(factory, row.code, at(detail, QPoint(20, 3), orders));
        ASSERT_TRUE(element) << row.code;
        // Adding 8 skips the eight characters of "korvel::".
        EXPECT_STREQ(element->metaObject()->className() + 8, row.className) << row.code; // past "korvel::"
        EXPECT_EQ(element->objectName(), QString::fromLatin1(row.name));
        EXPECT_EQ(element->parentWidget(), detail);
        EXPECT_EQ(Component::from(element)->owner(), &host);
        EXPECT_EQ(element->pos(), QPoint(20, 3)) << row.code;
        auto *printable = qobject_cast<TKRPrintable *>(element);
        ASSERT_TRUE(printable);
        // Sizes may differ from the table by up to 3 native units, that is 0.3 mm.
        EXPECT_NEAR(printable->Size()->Native(TKRPrintableSize::iWidth), row.width, 3) << row.code;
        EXPECT_NEAR(printable->Size()->Native(TKRPrintableSize::iHeight), row.height, 3) << row.code;
        // Only codes that NeedsDataset reports are expected to be bound to orders.
        if (NeedsDataset(row.code))
            EXPECT_EQ(element->property("DataSet").value<QObject *>(), orders) << row.code;
    }
    // The label can be seen: its name is its caption, and its size stays.
    auto *label = qobject_cast<TKRDesignLabel *>(host.findComponent(QStringLiteral("Label1")));
    EXPECT_EQ(label->Caption(), QStringLiteral("Label1"));
    EXPECT_FALSE(label->AutoSize());
}

TEST_F(Insertion, ThreeLabelsInARowGetThreeNames)
{
    QStringList names;
    // smallReport's labels are Kop, Naam and Plaats, so the numbering starts at Label1 and counts
    // on per insert.
    for (int i = 0; i < 3; ++i)
        names << InsertByCode(factory, 3, at(detail, QPoint(10 * i, 0)))->objectName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Label1"), QStringLiteral("Label2"), QStringLiteral("Label3")}));
}

TEST_F(Insertion, BandsGoToTheEndOfTheReportWithTheBandName)
{
    struct BandRow { int code; const char *className; };
    const BandRow rows[] = {{2, "TKRDesignBand"}, {13, "TKRDesignSubdetail"}, {14, "TKRDesignGroup"},
                            {15, "TKRDesignChildBand"}};
    int n = 0;
    for (const BandRow &row : rows) {
        // The clicked element does not matter: a band belongs to the report.
        QWidget *band = InsertByCode(factory, row.code, at(detail, QPoint(5, 5)));
        // The band's number counts across all band kinds, giving BAND1 to BAND4 whatever the
        // class.
        ASSERT_TRUE(band) << row.code;
        EXPECT_STREQ(band->metaObject()->className() + 8, row.className);
        EXPECT_EQ(band->objectName(), QStringLiteral("BAND%1").arg(++n));
        EXPECT_EQ(band->parentWidget(), host.report);
        // A new band comes last both among the report's children and among the host's components.
        EXPECT_EQ(host.report->children().last(), band);
        EXPECT_EQ(host.components().last(), band);
        // A new band's height is 100 native units, 10 mm.
        EXPECT_NEAR(qobject_cast<TKRCustomBand *>(band)->Size()->Native(TKRBandSize::iHeight), 100, 3);
    }
}

// A deleted band whose script sections remain keeps its name taken.
TEST_F(Insertion, ANewBandDoesNotTakeTheNameOfADeletedBandWithAScript)
{
    // First is named BAND1 and then takes a script section under that name.
    QWidget *first = InsertByCode(factory, 2, at(host.report, QPoint()));
    ASSERT_EQ(first->objectName(), QStringLiteral("BAND1"));
    host.report->SetScript({QStringLiteral("[BAND1.BeforePrint]"), QStringLiteral("PrintBand := False")});
    delete first;
    // The request reads the script again, so BAND1 is still reserved after the band is deleted and
    // the next one becomes BAND2.
    EXPECT_EQ(InsertByCode(factory, 2, at(host.report, QPoint()))->objectName(), QStringLiteral("BAND2"));
    // Without a script the number is free again.
    host.report->SetScript({});
    EXPECT_EQ(InsertByCode(factory, 2, at(host.report, QPoint()))->objectName(), QStringLiteral("BAND1"));
}

TEST_F(Insertion, NothingIsInsertedWithoutWhatTheCodeNeeds)
{
    const int before = host.componentCount();
    EXPECT_FALSE(InsertByCode(factory, 0, at(detail, QPoint())));
    // Codes 4, 9 and 12 build data elements, and at() passes no dataset here.
    for (int code : {4, 9, 12})
        EXPECT_FALSE(InsertByCode(factory, code, at(detail, QPoint()))) << code; // no dataset
    // The barcodes 19 and 20 give nothing while no additional kind is registered for them; 1 and
    // 99 are not codes.
    for (int code : {19, 20, 1, 99})
        EXPECT_FALSE(InsertByCode(factory, code, at(detail, QPoint()))) << code;
    // Without a target even a plain label is not inserted.
    EXPECT_FALSE(InsertByCode(factory, 3, at(nullptr, QPoint())));
    // A report without datasets: no choice, no data field.
    ASSERT_TRUE(host.writer->DataSets().isEmpty());
    // With no datasets DatasetForInsert returns null, and the data text is refused as in the calls
    // above.
    EXPECT_FALSE(InsertByCode(factory, 4, at(detail, QPoint(), DatasetForInsert(host.writer->DataSets(), &host))));
    EXPECT_EQ(host.componentCount(), before);
}

TEST_F(Insertion, AdditionalKindsAreUsedAndTheirFailuresSwallowed)
{
    // Code 20 gets a factory that makes a shape, named Shape1 by its class; code 19 gets one that
    // throws.
    TKRAdditionalElementKinds &kinds = TKRAdditionalElementKinds::instance();
    kinds.Register(20, [](Component *owner) -> QWidget * { return new TKRDesignShape(owner); });
    kinds.Register(19, [](Component *) -> QWidget * { throw std::runtime_error("geen streepjescode"); });
    QWidget *made = InsertByCode(factory, 20, at(detail, QPoint(1, 2)));
    const int count = host.componentCount();
    // The exception does not get out of InsertByCode: it returns null and the component count
    // stays as it was.
    QWidget *failed = InsertByCode(factory, 19, at(detail, QPoint()));
    // Both kinds are unregistered before any assertion can end the test, so a failure cannot leave
    // them registered for later tests.
    kinds.Unregister(19);
    kinds.Unregister(20);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->objectName(), QStringLiteral("Shape1"));
    EXPECT_EQ(made->parentWidget(), detail);
    EXPECT_FALSE(failed);
    EXPECT_EQ(host.componentCount(), count);
    EXPECT_FALSE(kinds.Find(20));
}

TEST_F(Insertion, TheTargetIsTheBandTheReportOrTheElementsParent)
{
    // The cast is made only when the found component is a widget, leaving null otherwise.
    QWidget *label = host.findComponent(QStringLiteral("Naam"))->isWidgetType()
                         ? static_cast<QWidget *>(host.findComponent(QStringLiteral("Naam")))
                         : nullptr;
    // An element resolves to the band it sits on, a band to itself, and the report or no widget at
    // all to the report.
    EXPECT_EQ(InsertTarget(label, host.report), detail);
    EXPECT_EQ(InsertTarget(detail, host.report), detail);
    EXPECT_EQ(InsertTarget(host.report, host.report), host.report);
    EXPECT_EQ(InsertTarget(nullptr, host.report), host.report);
}

// --- the dataset choice

TEST_F(Insertion, OneDatasetIsTakenNoneInsertsNothing)
{
    int asked = 0;
    const TDatasetChooser chooser = [&](const QList<TDataSet *> &, QWidget *) -> TDataSet * { ++asked; return nullptr; };
    // An empty list gives null without asking, and a single dataset is taken without asking; asked
    // stays 0 through both.
    EXPECT_EQ(DatasetForInsert({}, nullptr, chooser), nullptr);
    TQuery *orders = host.query(QStringLiteral("Orders"));
    EXPECT_EQ(DatasetForInsert({orders}, nullptr, chooser), orders);
    EXPECT_EQ(asked, 0);
    // A chooser cannot bind to a dataset that was not offered.
    TQuery *other = host.query(QStringLiteral("Other"));
    TQuery stranger;
    // The chooser's answer counts only when it is one of the offered datasets; stranger is not, so
    // the result is null.
    EXPECT_EQ(DatasetForInsert({orders, other}, nullptr, [&](auto &, QWidget *) { return &stranger; }), nullptr);
}

TEST_F(Insertion, SeveralDatasetsAskTheSelectieDialog)
{
    TQuery *orders = host.query(QStringLiteral("Orders"));
    TQuery *clients = host.query(QStringLiteral("Klanten"));
    QString title, prompt;
    // The zero-delay timer fires once the modal dialog's own event loop runs, so the lambda finds
    // the dialog as the active modal widget; an ASSERT there only leaves the lambda.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TDatasourceSelectForm *>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        title = form->windowTitle();
        prompt = form->findChild<QLabel *>()->text();
        EXPECT_EQ(form->List()->count(), 2);
        EXPECT_EQ(form->CancelButton()->text(), QStringLiteral("Afbreken"));
        // Row 1 is Klanten, the second dataset offered, which is the one expected back.
        form->List()->setCurrentRow(1);
        QTest::mouseClick(form->OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(DatasetForInsert({orders, clients}, &host), clients);
    EXPECT_EQ(title, QStringLiteral("Selectie"));
    EXPECT_EQ(prompt, QStringLiteral("Selecteer een tabel:"));

    // Cancel gives no dataset, even though one row is selected.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TDatasourceSelectForm *>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(DatasetForInsert({orders, clients}, &host), nullptr);
}

TEST_F(Insertion, TheDialogShowsDisplayLabelsAndNeedsAChoiceForOK)
{
    TQuery *orders = host.query(QStringLiteral("Orders"));
    TQuery *clients = host.query(QStringLiteral("Klanten"));
    TDatasourceSelectForm form;
    // A "Name=Label" entry replaces the shown text of that dataset only; Orders has no entry and
    // keeps its name.
    form.SetDataSets({orders, clients}, {QStringLiteral("Klanten=Alle klanten")});
    EXPECT_EQ(form.List()->item(0)->text(), QStringLiteral("Orders"));
    EXPECT_EQ(form.List()->item(1)->text(), QStringLiteral("Alle klanten"));
    EXPECT_EQ(form.SelectedDataSet(), orders);
    EXPECT_TRUE(form.OkButton()->isEnabled());
    // Clearing the choice disables OK and makes SelectedDataSet null; the first row is selected
    // when the list is filled.
    form.List()->setCurrentRow(-1);
    EXPECT_FALSE(form.OkButton()->isEnabled());
    EXPECT_EQ(form.SelectedDataSet(), nullptr);
}

} // namespace
} // namespace korvel
