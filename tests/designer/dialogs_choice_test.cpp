// Which dialog each designable element opens, and that OK without a change
// or Cancel leaves every byte of the report as it was.
#include "designer_support.h"
#include "dialogs_support.h"
#include "engine_support.h"

#include "designer/dialogs/blockform.h"
#include "designer/dialogs/propertydialogs.h"
#include "designer/dialogs/scripteditor.h"
#include "designer/engine/elementsettings.h"
#include "report/design/designbands.h"
#include "report/design/designelements.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace korvel {
namespace {

using test::DesignerHost;
using test::DialogDriver;

// One row per designable kind. It holds a name for the test, a function that creates the element
// in a fresh host, and the dialog class, caption and help context expected to open for it.
struct ChoiceCase
{
    const char *what;
    std::function<QWidget *(DesignerHost &)> make;
    const char *dialogClass;
    const char *caption;
    int help;
};

// Gives the element a name and a place on its band, then shows it.
QWidget *onBand(DesignerHost &host, QWidget *element)
{
    element->setObjectName(QStringLiteral("Element1"));
    element->setGeometry(10, 5, 80, 20);
    element->show();
    return element;
}

// Each call adds a new band named Detail1 with height 60, so every element case gets a band of its
// own.
TKRDesignBand *detail(DesignerHost &host)
{
    return host.AddBand(QStringLiteral("Detail1"), 60);
}

template <class T> std::function<QWidget *(DesignerHost &)> element()
{
    // The lambda delays construction until the test runs, so the static table holds no widgets and
    // each case builds its element in its own host.
    return [](DesignerHost &host) { return onBand(host, new T(&host, detail(host))); };
}

template <class T> std::function<QWidget *(DesignerHost &)> band()
{
    // Bands are created on the report itself, and the report's bands are arranged again after each
    // one is added.
    return [](DesignerHost &host) {
        auto *b = new T(&host, host.report);
        b->setObjectName(QStringLiteral("Band1"));
        b->show();
        host.report->ArrangeBands();
        return static_cast<QWidget *>(b);
    };
}

// Loop and strings bands open the same band dialog as a plain band. The image, chart and grid rows
// expect help context 0, and the expr and checkbox rows expect the same help number.
const ChoiceCase choiceCases[] = {
    {"report", [](DesignerHost &h) { return static_cast<QWidget *>(h.report); }, "TReportPropertyForm",
     "Rapport Instellingen", 90044},
    {"dbtext", element<TKRDesignDBText>(), "TDBTextPropertyForm", "Dataveld", 90028},
    {"shape", element<TKRDesignShape>(), "TShapePropertyForm", "Vorm", 90035},
    {"expr", element<TKRDesignExpr>(), "TExpressionPropertyForm", "Expressie veld", 90033},
    {"child", band<TKRDesignChildBand>(), "TChildPropertyForm", "Relatieband", 90027},
    {"group", band<TKRDesignGroup>(), "TGroupPropertyForm", "Groepsband", 90025},
    {"subdetail", band<TKRDesignSubdetail>(), "TSubdetailPropertyForm", "Subdetailband", 90024},
    {"richtext", element<TKRDesignRichtext>(), "TRichtextPropertyForm", "Richtext", 90037},
    {"dbrichtext", element<TKRDesignDBRichtext>(), "TDBRichtextPropertyForm", "Richtext data veld", 90038},
    {"sysdata", element<TKRDesignSysdata>(), "TSysDataPropertyForm", "Systeemveld", 90036},
    {"image", element<TKRDesignImage>(), "TImagePropertyForm", "Figuur", 0},
    {"dbimage", element<TKRDesignDBImage>(), "TDBImagePropertyForm", "Figuur uit database", 90032},
    {"label", element<TKRDesignLabel>(), "TLabelPropertyForm", "Label", 90029},
    {"memo", element<TKRDesignMemo>(), "TMemoPropertyForm", "Memo", 90030},
    {"band", band<TKRDesignBand>(), "TBandPropertyForm", "Band", 90023},
    {"loopband", band<TKRDesignLoopband>(), "TBandPropertyForm", "Band", 90023},
    {"stringsband", band<TKRDesignStringsband>(), "TBandPropertyForm", "Band", 90023},
    {"chart", element<TKRDesignTeeChart>(), "TChartEditForm", "Grafiek", 0},
    {"grid", element<TKRDesignGrid>(), "TGridPropertyForm", "Raster", 0},
    {"checkbox", element<TKRDesignCheckbox>(), "TCheckboxPropertyForm", "Checkbox", 90033},
};

class DialogChoice : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(DialogChoice, OpensItsDialogWithCaptionAndHelp)
{
    const ChoiceCase &c = GetParam();
    DesignerHost host(false);
    DialogDriver driver;
    QWidget *element = c.make(host);
    // Cancel means the dialog is only opened and recorded and nothing is written back, so the call
    // returns false.
    driver.Then(false);
    EXPECT_FALSE(EditElementProperties(*host.editor, &host, element, {}));
    // The driver records the class, caption and help context of every dialog it answers, and
    // exactly one must have opened.
    ASSERT_EQ(driver.classes.size(), 1);
    EXPECT_EQ(driver.classes[0], QString::fromLatin1(c.dialogClass));
    EXPECT_EQ(driver.captions[0], QString::fromUtf8(c.caption));
    EXPECT_EQ(driver.helpContexts[0], c.help);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, DialogChoice, ::testing::ValuesIn(choiceCases),
                         [](const ::testing::TestParamInfo<ChoiceCase> &info) { return std::string(info.param.what); });

TEST(DialogChoiceOther, AnythingElseOpensNothing)
{
    DesignerHost host(false);
    DialogDriver driver;
    auto *other = new QLabel(QStringLiteral("geen element"), &host);
    // A widget that is not a designer element returns false without opening a dialog, and so does
    // a null pointer on the next line.
    EXPECT_FALSE(EditElementProperties(*host.editor, &host, other, {}));
    EXPECT_FALSE(EditElementProperties(*host.editor, &host, nullptr, {}));
    EXPECT_TRUE(driver.captions.isEmpty());
}

TEST(DialogChoiceOther, TwoSelectedOpenTheDataFieldDialog)
{
    DesignerHost host(false);
    DialogDriver driver;
    TKRDesignBand *b = host.AddBand(QStringLiteral("Detail1"), 60);
    host.editor->SelectElement(host.AddLabel(b, QStringLiteral("A"), QRect(0, 0, 50, 20)));
    // False adds B to the current selection instead of replacing it, as the count of two confirms.
    host.editor->SetSelection(false, host.AddLabel(b, QStringLiteral("B"), QRect(60, 0, 50, 20)));
    ASSERT_EQ(host.editor->SelectionCount(), 2);
    driver.Then(false);
    // With two elements selected, the dialog that opens is the data field dialog, with its class
    // and caption.
    EXPECT_FALSE(EditSeveralElements(*host.editor, &host, {}));
    ASSERT_EQ(driver.captions.size(), 1);
    EXPECT_EQ(driver.captions[0], QStringLiteral("Dataveld"));
    EXPECT_EQ(driver.classes[0], QStringLiteral("TDBTextPropertyForm"));
}

// Every element of every demo report: OK without touching anything and
// Cancel both keep the saved bytes and leave the report unmodified.
class DemoDialogs : public ::testing::TestWithParam<const char *>
{
protected:
    static void SetUpTestSuite() { test::prepareEngineClasses(); }
    test::EngineSession session;
};

TEST_P(DemoDialogs, OkWithoutChangesAndCancelKeepEveryByte)
{
    DesignerHost host(false);
    host.editor->LoadReportFile(test::engineDemoReportPath(QString::fromLatin1(GetParam())));
    const QByteArray before = host.editor->SaveReportBytes();
    ASSERT_FALSE(before.isEmpty());
    // The report itself is edited too, followed by every child widget for which ChooseDialog finds
    // a dialog.
    QList<QWidget *> elements{host.report};
    for (QWidget *w : host.report->findChildren<QWidget *>())
        if (ChooseDialog(w))
            elements << w;
    ASSERT_GT(elements.size(), 3);
    for (QWidget *element : elements) {
        SCOPED_TRACE(element->objectName().toStdString());
        DialogDriver driver;
        // Two answers are queued and used in order: OK for the first call below and Cancel for the
        // second.
        driver.Then(true);
        driver.Then(false);
        // Cleared before each call so that what is seen afterwards belongs to this dialog alone.
        host.editor->SetModified(false);
        const bool changed = EditElementProperties(*host.editor, &host, element, {});
        // Only the chart editor reports a change whatever happened.
        EXPECT_EQ(changed, element->inherits("korvel::TKRDesignTeeChart"));
        // Even where a change is reported, the saved bytes must equal those from before any
        // dialog.
        EXPECT_EQ(host.editor->SaveReportBytes(), before);
        host.editor->SetModified(false);
        EXPECT_FALSE(EditElementProperties(*host.editor, &host, element, {}));
        EXPECT_FALSE(host.editor->Modified());
        EXPECT_EQ(host.editor->SaveReportBytes(), before);
        // Each call used one answer and recorded one dialog. A new driver for each element keeps
        // this count at two.
        ASSERT_EQ(driver.captions.size(), 2);
    }
}

// The options dialog and the script editor, in every unit: two decimals
// shown never round a length that was not touched.
TEST_P(DemoDialogs, OptionsAndScriptsOkWithoutChangesKeepEveryByte)
{
    DesignerHost host(false);
    host.editor->LoadReportFile(test::engineDemoReportPath(QString::fromLatin1(GetParam())));
    for (TKRUnit units : {TKRUnit::MM, TKRUnit::Inches, TKRUnit::Characters}) {
        host.report->SetUnits(units);
        // Taken after SetUnits, so the change of units itself belongs to the reference and is not
        // part of what gets compared.
        const QByteArray before = host.editor->SaveReportBytes();
        QList<QWidget *> elements;
        for (QWidget *w : host.report->findChildren<QWidget *>())
            if (ChooseDialog(w))
                elements << w;
        DialogDriver driver;
        for (QWidget *element : elements) {
            SCOPED_TRACE(element->objectName().toStdString());
            // True makes this element the only one selected. EditElementOptions takes no element
            // and works on the selection.
            host.editor->SetSelection(true, element);
            driver.Then(true);
            EXPECT_FALSE(EditElementOptions(*host.editor, &host, {}));
            // Only bands get their own script editor in this loop. The report's script is tried
            // once after it.
            if (qobject_cast<TKRCustomBand *>(element)) {
                driver.Then(true);
                EXPECT_FALSE(EditScript(*host.editor, &host, element, {}));
            }
        }
        // The selection is cleared before the report's own dialogs run.
        host.editor->ClearSelection();
        driver.Then(true);
        // The report dialog shows lengths in the current unit too.
        EXPECT_FALSE(EditElementProperties(*host.editor, &host, host.report, {}));
        driver.Then(true);
        EXPECT_FALSE(EditScript(*host.editor, &host, host.report, {}));
        EXPECT_EQ(host.editor->SaveReportBytes(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(DemoReports, DemoDialogs,
                         ::testing::Values("Bedrijven.KR3", "Omzet.KR3", "Chauffeursoverzicht.KR3",
                                           "Adresetiketten.KR3", "Script.KR3"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return QString::fromLatin1(info.param).section('.', 0, 0).toStdString();
                         });

// A change made in the dialog is written on OK and nowhere else; Cancel
// after the same change leaves the element as it was.
TEST(DialogWriteBack, ChangedCheckBoxOnlyOnOk)
{
    DesignerHost host(false);
    TKRDesignBand *b = host.AddBand(QStringLiteral("Detail1"), 60);
    TKRDesignLabel *label = host.AddLabel(b, QStringLiteral("Label1"), QRect(0, 0, 50, 20));
    label->SetTransparent(false);
    DialogDriver driver;
    // Each click flips the transparent box, which starts unticked because the label was made not
    // transparent.
    auto tick = [](TPropertyDialog *d) { d->findChild<QCheckBox *>(QStringLiteral("TransparentCheckBox"))->click(); };
    // Cancel after the click, so the label keeps its setting.
    driver.Then(false, tick);
    EXPECT_FALSE(EditElementProperties(*host.editor, &host, label, {}));
    EXPECT_FALSE(label->Transparent());
    driver.Then(true, tick);
    EXPECT_TRUE(EditElementProperties(*host.editor, &host, label, {}));
    EXPECT_TRUE(label->Transparent());
    // Only the accepted dialog marks the report as modified.
    EXPECT_TRUE(host.editor->Modified());
}

TEST(DialogWriteBack, BlockChangeDisablesTheControls)
{
    DesignerHost host(false);
    TKRDesignBand *b = host.AddBand(QStringLiteral("Detail1"), 60);
    TKRDesignLabel *label = host.AddLabel(b, QStringLiteral("Label1"), QRect(0, 0, 50, 20));
    // The BlockChange flag is read when the dialog is built. The dialog is only created here,
    // never run.
    host.editor->ElementSettings()->SetFlag(label, TElementSettings::BlockChange, true);
    std::unique_ptr<TPropertyDialog> d = CreatePropertyDialog(*host.editor, &host, label, {});
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->findChild<QLineEdit *>(QStringLiteral("CaptionEdit"))->isEnabled());
    EXPECT_FALSE(d->findChild<QCheckBox *>(QStringLiteral("TransparentCheckBox"))->isEnabled());
    // OK and Cancel stay usable, so the dialog can still be closed.
    EXPECT_TRUE(d->OkButton()->isEnabled());
    EXPECT_TRUE(d->CancelButton()->isEnabled());
}

} // namespace
} // namespace korvel
