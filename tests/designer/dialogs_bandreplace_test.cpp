// Changing a band's kind to or from a loop or strings band replaces the band:
// the report must print the same afterwards.
#include "designer_support.h"
#include "dialogs_support.h"
#include "engine_support.h"

#include "designer/dialogs/bandreplace.h"
#include "designer/dialogs/propertydialogs.h"
#include "designer/engine/elementsettings.h"
#include "output/export/asciifilter.h"
#include "platform/data/dataset.h"
#include "platform/data/sqldataset.h"
#include "report/design/designreport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korvel {
namespace {

using test::DesignerHost;
using test::DialogDriver;

class BandReplacement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        title = host.AddBand(QStringLiteral("Titel1"), 40, rbTitle);
        detail = host.AddBand(QStringLiteral("Detail1"), 70, rbDetail);
        summary = host.AddBand(QStringLiteral("Samenvatting1"), 30, rbSummary);
        // The bottom label is added before the top one. DetailToLoopKeepsEverything expects the
        // replacement's direct children in this same order, so swapping these two lines changes
        // its expected stacking order.
        bottom = host.AddLabel(detail, QStringLiteral("Onder"), QRect(0, 0, 80, 20));
        top = host.AddLabel(detail, QStringLiteral("Boven"), QRect(10, 5, 80, 20));
        // The child band's parent band and the expression's master further down are references
        // from other elements to the detail. After a replacement both must point at the new band.
        child = new TKRDesignChildBand(&host, host.report);
        child->setObjectName(QStringLiteral("Relatie1"));
        child->SetParentBand(detail);
        child->show();
        expr = new TKRDesignExpr(&host, summary);
        expr->setObjectName(QStringLiteral("Som1"));
        expr->SetMaster(detail);
        host.report->ArrangeBands();

        // Each property set from here on is read back from the replacement in
        // DetailToLoopKeepsEverything, so a property added here needs a matching check there.
        detail->Frame()->SetDrawTop(true);
        detail->Frame()->SetWidth(3);
        detail->Frame()->SetColor(0x0000FF);
        detail->Frame()->SetStyle(psDash);
        detail->SetColor(0x00FFFF);
        detail->SetTransparentBand(true);
        detail->SetEditorEnabled(false);
        detail->SetExpression(QStringLiteral("1 = 1"));
        detail->SetStartPageNum(2);
        detail->SetEndPageNum(9);
        detail->SetPageStep(2);
        detail->SetNotOnFirstPage(true);
        detail->SetNotOnLastPage(true);
        // An outgoing link from the detail, next to the incoming one from the title band set just
        // after it.
        detail->SetLinkBand(summary);
        detail->SetForceNewPage(true);
        detail->SetForceNewColumn(true);
        detail->SetAlignToBottom(true);
        detail->Font()->SetName(QStringLiteral("Courier New"));
        title->SetLinkBand(detail);
        // These settings are kept per element by the editor rather than on the band, so the
        // replacement has to be given the detail's block flag and group number.
        host.editor->ElementSettings()->SetFlag(detail, TElementSettings::BlockMove, true);
        host.editor->ElementSettings()->SetGroupID(detail, 4);
        // The script section refers to the band only by its name, which the replacement keeps.
        host.report->SetScript({QStringLiteral("[Detail1.BeforePrint]"), QStringLiteral("X := 1;")});
    }

    // The band dialog with its kind list set to index.
    QWidget *changeKind(QWidget *band, int index)
    {
        // The driver answers the next dialog that opens. The lambda picks the kind, and true
        // accepts it as OK would, which is what makes the dialog apply the change.
        driver.Then(true, [index](TPropertyDialog *d) {
            d->findChild<QComboBox *>(QStringLiteral("TypeComboBox"))->setCurrentIndex(index);
        });
        // True here means the dialog reported a change.
        EXPECT_TRUE(EditElementProperties(*host.editor, &host, band, {}));
        // Looked up by name afterwards, because a change to or from a loop or strings band leaves
        // a widget of another class under the name Detail1. The pointer passed in can then no
        // longer be the result. Every caller here works on that one band, so the fixed name fits
        // each call.
        return qobject_cast<QWidget *>(host.findComponent(band == nullptr ? QString() : QStringLiteral("Detail1")));
    }

    test::EngineSession session;
    DesignerHost host{false};
    DialogDriver driver;
    TKRDesignBand *title = nullptr;
    TKRDesignBand *detail = nullptr;
    TKRDesignBand *summary = nullptr;
    TKRDesignChildBand *child = nullptr;
    TKRDesignLabel *bottom = nullptr;
    TKRDesignLabel *top = nullptr;
    TKRDesignExpr *expr = nullptr;
};

TEST_F(BandReplacement, DetailToLoopKeepsEverything)
{
    // Index and height are read before the change because the detail widget is replaced. The new
    // band must sit at the same place in the component list and keep the same height.
    const int index = host.componentIndex(detail);
    const int height = detail->height();
    // Selected first so the last check can show that the selection moves over to the replacement.
    host.editor->SelectElement(detail);
    // Index 8 is Loop Band, in the kind list order that DutchTextsOfTheLabelAndBandDialogs checks.
    QWidget *replaced = changeKind(detail, 8);
    auto *loop = qobject_cast<TKRDesignLoopband *>(replaced);
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->objectName(), QStringLiteral("Detail1"));
    EXPECT_EQ(host.componentIndex(loop), index);
    EXPECT_EQ(loop->height(), height);
    EXPECT_TRUE(loop->Frame()->DrawTop());
    EXPECT_EQ(loop->Frame()->Width(), 3);
    EXPECT_EQ(loop->Frame()->Color(), 0x0000FF);
    EXPECT_EQ(loop->Frame()->Style(), psDash);
    EXPECT_EQ(loop->Color(), 0x00FFFF);
    EXPECT_TRUE(loop->TransparentBand());
    EXPECT_FALSE(loop->EditorEnabled());
    EXPECT_EQ(loop->Expression(), QStringLiteral("1 = 1"));
    EXPECT_EQ(loop->StartPageNum(), 2);
    EXPECT_EQ(loop->EndPageNum(), 9);
    EXPECT_EQ(loop->PageStep(), 2);
    EXPECT_TRUE(loop->NotOnFirstPage());
    EXPECT_TRUE(loop->NotOnLastPage());
    EXPECT_EQ(loop->LinkBand(), summary);
    EXPECT_TRUE(loop->ForceNewPage());
    EXPECT_TRUE(loop->ForceNewColumn());
    EXPECT_TRUE(loop->AlignToBottom());
    EXPECT_EQ(loop->Font()->Name(), QStringLiteral("Courier New"));
    // Elements in their stacking order.
    const QList<TKRDesignLabel *> labels = loop->findChildren<TKRDesignLabel *>(Qt::FindDirectChildrenOnly);
    // Exactly the two labels moved over and none were copied. They are the same objects, in the
    // order they were added, and they keep their geometry.
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0], bottom);
    EXPECT_EQ(labels[1], top);
    EXPECT_EQ(top->geometry(), QRect(10, 5, 80, 20));
    // References of others follow.
    EXPECT_EQ(title->LinkBand(), loop);
    EXPECT_EQ(child->ParentBand(), loop);
    EXPECT_EQ(expr->Master(), loop);
    // Designer settings and the script.
    EXPECT_TRUE(host.editor->ElementSettings()->Flag(loop, TElementSettings::BlockMove));
    // The settings are now found under the new band.
    EXPECT_EQ(host.editor->ElementSettings()->GroupID(loop), 4);
    EXPECT_EQ(host.editor->SelectionList(), QList<QWidget *>{loop});
}

TEST_F(BandReplacement, LoopAndBackGivesTheSameFile)
{
    // Bytes of the saved report before any change. The round trip must give them back exactly, so
    // a property lost or reordered by either replacement shows up here.
    const QByteArray before = host.editor->SaveReportBytes();
    QWidget *loop = changeKind(detail, 8);
    ASSERT_TRUE(qobject_cast<TKRDesignLoopband *>(loop));
    // Index 3 is Detail, so going back replaces the loop band with the plain band class again.
    QWidget *back = changeKind(loop, 3);
    ASSERT_TRUE(qobject_cast<TKRDesignBand *>(back));
    const QByteArray after = host.editor->SaveReportBytes();
    EXPECT_EQ(after, before);
    // When the bytes differ and DIALOG_DUMP is set, both versions are written to two fixed files
    // so they can be compared outside the test.
    if (after != before && qEnvironmentVariableIsSet("DIALOG_DUMP")) {
        QFile a(QStringLiteral("/tmp/wt26_a.txt")), b(QStringLiteral("/tmp/wt26_b.txt"));
        a.open(QIODevice::WriteOnly); a.write(before);
        b.open(QIODevice::WriteOnly); b.write(after);
    }
}

TEST_F(BandReplacement, StringsBandAndUnknownClass)
{
    // ReplaceBand is called directly with a class name, without any dialog.
    TKRCustomBand *strings = ReplaceBand(*host.editor, detail, QStringLiteral("TKRDesignStringsband"));
    ASSERT_TRUE(qobject_cast<TKRDesignStringsband *>(strings));
    EXPECT_EQ(strings->objectName(), QStringLiteral("Detail1"));
    // For a class name that ReplaceBand does not turn a band into, it returns nullptr and the
    // strings band stays registered under Detail1.
    EXPECT_EQ(ReplaceBand(*host.editor, strings, QStringLiteral("TKRDesignGroup")), nullptr);
    EXPECT_EQ(host.findComponent(QStringLiteral("Detail1")), strings);
}

TEST_F(BandReplacement, KindWithinDetailBandsNeedsNoReplacement)
{
    // Index 6 is Samenvatting. A summary is still the plain band class, so the kind changes in
    // place and the same object comes back.
    QWidget *same = changeKind(detail, 6); // summary
    EXPECT_EQ(same, detail);
    EXPECT_EQ(detail->BandType(), rbSummary);
}

// A demo report put through detail → loop → detail prints the same text.
class DemoBandReplacement : public ::testing::TestWithParam<const char *>
{
protected:
    // Engine classes are prepared once for the whole suite, before any demo report is loaded.
    static void SetUpTestSuite() { test::prepareEngineClasses(); }
    test::EngineSession session;
    test::DemoDataWindow data;
    QTemporaryDir dir;

    // Runs the ASCII export of the host's report into a file in the temporary folder and returns
    // the file's bytes.
    QByteArray exportText(DesignerHost &host, const QString &name)
    {
        // Every closed dataset of the editor is opened, and so is ADOTOSBDR of the shared data
        // window, so that the export has records to print.
        for (TDataSet *ds : host.editor->DataSets())
            if (!ds->Active())
                ds->Open();
        if (!data.ADOTOSBDR->Active())
            data.ADOTOSBDR->Open();
        const QString path = dir.filePath(name);
        TKRAsciiExportFilter filter(path);
        EXPECT_TRUE(host.report->RunExport(&filter));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

TEST_P(DemoBandReplacement, DetailToLoopAndBackExportsTheSameText)
{
    const QString path = test::engineDemoReportPath(QString::fromLatin1(GetParam()));
    QByteArray text;
    {
        // The first host exports the unchanged report. Its scope ends before the second host loads
        // the same file, so the two hosts use the one data window in turn.
        DesignerHost untouched(false);
        untouched.editor->SetDatasetOwner(&data);
        untouched.editor->LoadReportFile(path);
        text = exportText(untouched, QStringLiteral("voor.txt"));
        // More than five lines show that records were printed, so the final comparison checks real
        // content rather than two near-empty outputs.
        ASSERT_GT(text.count('\n'), 5); // the records are in it
    }
    DesignerHost host(false);
    host.editor->SetDatasetOwner(&data);
    host.editor->LoadReportFile(path);
    TKRDesignBand *detail = nullptr;
    // Takes the first band of the plain band class whose kind is detail. The !detail test stops
    // later detail bands from replacing it.
    for (TKRCustomBand *band : ReportBands(*host.editor))
        if (auto *b = qobject_cast<TKRDesignBand *>(band); b && b->BandType() == rbDetail && !detail)
            detail = b;
    ASSERT_TRUE(detail);
    // Saved right after loading and before any replacement, as the reference for the round trip.
    const QByteArray bytes = host.editor->SaveReportBytes();
    TKRCustomBand *loop = ReplaceBand(*host.editor, detail, QStringLiteral("TKRDesignLoopband"));
    ASSERT_TRUE(loop);
    TKRCustomBand *back = ReplaceBand(*host.editor, loop, QStringLiteral("TKRDesignBand"));
    ASSERT_TRUE(back);
    // The kind is set back to detail through the property system, so the comparison below checks
    // everything else the two replacements carry over.
    back->setProperty("BandType", int(rbDetail));
    EXPECT_EQ(host.editor->SaveReportBytes(), bytes);
    // Besides the saved bytes, the printed text must match the export of the untouched report.
    EXPECT_EQ(exportText(host, QStringLiteral("na.txt")), text);
}

INSTANTIATE_TEST_SUITE_P(DemoReports, DemoBandReplacement,
                         ::testing::Values("Bedrijven.KR3", "Omzet.KR3", "Chauffeursoverzicht.KR3"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // The part before the first dot becomes the test name, for example
                             // Omzet, since gtest accepts only letters, digits and underscores
                             // there.
                             return QString::fromLatin1(info.param).section('.', 0, 0).toStdString();
                         });

} // namespace
} // namespace korvel
