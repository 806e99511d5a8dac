// Reports through the designer window and back out through the program:
// opened and saved unchanged, moved with the arrow key and exported, built
// from the palette and the data-field list and exported, previewed.

#include "dialogs_support.h"
#include "engine_support.h"
#include "support/testsupport.h"

#include "datasetup/runtimedatamodule.h"
#include "designer/dialogs/dialogtoolkit.h"
#include "designer/engine/reportdesigner.h"
#include "designer/window/afterload.h"
#include "designer/window/designerform.h"
#include "designer/surface/componentmover.h"
#include "designer/window/fieldlist.h"
#include "platform/data/adoconnection.h"
#include "platform/data/bdedatasets.h"
#include "platform/data/field.h"
#include "platform/data/maindatasets.h"
#include "platform/data/params.h"
#include "platform/data/sqldataset.h"
#include "report/printsetup.h"
#include "platform/userprompt.h"
#include "report/design/designbands.h"
#include "report/design/designelements.h"
#include "report/design/designreport.h"
#include "storage/reportdialog.h"
#include "storage/reportwriter.h"
#include "output/printer.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace korvel {
namespace {

QString program()
{
    return QDir(qEnvironmentVariable("KORVEL_BIN_DIR")).filePath(QStringLiteral("korvel-rapport"));
}

QByteArray readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The program's main window as far as the designer sees it: its datasets
// on the demo database, its report dialog with the settings it gives the
// designer, and the viewer's loader that already holds the data module
// name every report file uses.
class MainWindowStandIn : public QWidget, public Component
{
public:
    MainWindowStandIn() : Component(this)
    {
        setObjectName(QStringLiteral("Hoofdscherm"));
        connection.SetConnectionString(QStringLiteral("Data Source=") + test::demoDatabasePath());
        connection.SetLoginPrompt(false);
        TSession::SetDefaultConnection(&connection);
        ADOTOSBDR = createMainDatasets(this, &connection).ADOTOSBDR;
        dialog = new TReportDesignerDialog(this);
        dialog->setObjectName(QStringLiteral("ReportDesignerDialog1"));
        dialog->setDefaultFileExtension(QStringLiteral(".KR3"));
        dialog->DefaultFileFilter = QStringLiteral("Rapporten|*.KR3");
        dialog->UseCurrentDatasets = true;
        dialog->UseModalPreview = true;
        dialog->UseDataModules = true;
        dialog->SaveLoadPrinterSetup = true;
        using D = TReportDesignerDialog;
        dialog->UserSettings = D::UserSettingsFlags(D::AllowSQLEdit | D::AllowDatasetEdit | D::AllowNewCalcFields |
                                                    D::AllowBlockEdit | D::AllowScriptEdit);
        dialog->EditorSettings =
            D::EditorSettingsFlags(D::UndoEnabled | D::SaveBackupFiles | D::AutoEditAfterInsert |
                                   D::ShowDatafieldListbox | D::DatafieldsSorted | D::ShowScriptIndicator);
        viewerLoader = std::make_unique<TRuntimeComponentLoader>();
    }
    ~MainWindowStandIn() override
    {
        setState(Destroying, true);
        TSession::SetDefaultConnection(nullptr);
    }

    TADOConnection connection;
    TADOQuery *ADOTOSBDR = nullptr;
    TReportDesignerDialog *dialog = nullptr;
    std::unique_ptr<TRuntimeComponentLoader> viewerLoader;
};

struct RoundTrip : ::testing::Test
{
    QTemporaryDir folder;
    RecordingPrompt prompt;
    std::unique_ptr<MainWindowStandIn> main;
    std::unique_ptr<TReportDesignerForm> form;

    void SetUp() override
    {
        test::prepareEngineClasses();
        setUserPrompt(&prompt);
        QDir(folder.path()).mkdir(QStringLiteral("Rapporten"));
        main = std::make_unique<MainWindowStandIn>();
        form = NewForm();
    }
    void TearDown() override
    {
        if (form)
            form->KRepDesigner1->SetModified(false);
        form.reset();
        main.reset();
        SetDialogRunner({});
        setUserPrompt(nullptr);
    }
    std::unique_ptr<TReportDesignerForm> NewForm()
    {
        auto made = std::make_unique<TReportDesignerForm>(main.get(), folder.path());
        made->ApplyDialogSettings(*main->dialog);
        return made;
    }
    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }
    QString CopyDemo(const QString &name) const
    {
        const QString target = path(name);
        QFile::copy(test::engineDemoReportPath(name), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }
    // The program's headless export of a report file.
    test::ProgramRun Export(const QString &format, const QString &report, const QString &output) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return test::runToEnd(program(), {QStringLiteral("--export"), format, report, output}, env);
    }
};

// Opening a report opens its datasets for designing; saving it unchanged
// still writes exactly the file that was read: no "Active = True", no
// persistent fields the file did not have, the data module under the name
// the file gave it although the viewer's loader holds that name.
TEST_F(RoundTrip, DemoReportsOpenedAndSavedUnchangedKeepEveryByte)
{
    const QStringList reports = QDir(QFileInfo(test::engineDemoReportPath(QStringLiteral("Omzet.KR3"))).path())
                                    .entryList({QStringLiteral("*.KR3")}, QDir::Files, QDir::Name);
    ASSERT_GE(reports.size(), 5);
    for (const QString &name : reports) {
        SCOPED_TRACE(name.toStdString());
        form = NewForm();
        const QString file = CopyDemo(name);
        const QByteArray original = readFile(file);
        ASSERT_TRUE(form->OpenReport(file));
        EXPECT_TRUE(form->AfterLoad->LastOpenError().isEmpty()) << form->AfterLoad->LastOpenError().toStdString();
        EXPECT_NE(form->KRepDesigner1->Datamodule()->objectName(), QStringLiteral("RuntimeDatamodule"))
            << "the viewer's loader holds that name";
        for (TDataSet *ds : form->KRepDesigner1->DataSets())
            EXPECT_TRUE(ds->Active()) << ds->objectName().toStdString();
        // Every report names some data: the list offers it.
        EXPECT_GT(form->DatafieldListform->DatafieldListbox->topLevelItemCount(), 0);
        ASSERT_TRUE(form->SaveReport());
        const QByteArray saved = readFile(file);
        int at = 0;
        while (at < saved.size() && at < original.size() && saved[at] == original[at])
            ++at;
        EXPECT_TRUE(saved == original) << "differs at byte " << at << ":\n"
                                       << original.mid(qMax(0, at - 80), 200).toStdString() << "\n-- saved --\n"
                                       << saved.mid(qMax(0, at - 80), 200).toStdString();
        form->KRepDesigner1->SetModified(false);
    }
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// A change of the datasets is saved as it stands: the kept file text is
// only for a data part nobody touched.
TEST_F(RoundTrip, AChangedDataPartIsWrittenAsItStands)
{
    const QString file = CopyDemo(QStringLiteral("Omzet.KR3"));
    ASSERT_TRUE(form->OpenReport(file));
    TDataSet *first = form->KRepDesigner1->DataSets().value(0);
    ASSERT_NE(first, nullptr);
    first->setObjectName(first->objectName() + QStringLiteral("Nieuw"));
    ASSERT_TRUE(form->SaveReport());
    const QByteArray saved = readFile(file);
    EXPECT_TRUE(saved.contains(first->objectName().toUtf8() + ": "));
    EXPECT_TRUE(saved.contains("object RuntimeDatamodule: TRuntimeDatamodule"));
}

// The data module name kept by the file is only the file's business: undo
// snapshots, read back by the same loader, go on naming the live module.
TEST_F(RoundTrip, UndoAfterLoadingKeepsTheDatasetReferences)
{
    ASSERT_TRUE(form->OpenReport(CopyDemo(QStringLiteral("Adresetiketten.KR3"))));
    QObject *bound = nullptr;
    QWidget *element = nullptr;
    for (auto *w : form->KorvelReport->findChildren<QWidget *>())
        if (w->property("DataSet").value<QObject *>() && w->property("DataField").isValid()) {
            element = w;
            bound = w->property("DataSet").value<QObject *>();
            break;
        }
    ASSERT_NE(element, nullptr);
    const QString name = element->objectName();
    form->KRepDesigner1->SelectElement(element);
    form->KRepDesigner1->HandleKey(Qt::Key_Delete, Qt::NoModifier);
    ASSERT_EQ(form->KorvelReport->findChild<QWidget *>(name), nullptr);
    ASSERT_TRUE(form->KRepDesigner1->Undo());
    QWidget *back = form->KorvelReport->findChild<QWidget *>(name);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->property("DataSet").value<QObject *>(), bound);
}

// Preview from the designer: the pages are made and shown (the preview
// carrier answered by the test); while they are made the report cannot be
// edited, afterwards it can again.
TEST_F(RoundTrip, PreviewShowsThePagesAndEditingIsOffWhileTheyAreMade)
{
    ASSERT_TRUE(form->OpenReport(CopyDemo(QStringLiteral("Omzet.KR3"))));
    form->show();
    TKRepDesigner *designer = form->KRepDesigner1;
    auto *label = form->KorvelReport->findChild<QWidget *>(QStringLiteral("Kop1"));
    ASSERT_NE(label, nullptr);
    const QByteArray before = designer->SaveReportBytes();
    bool editingDuringRun = true;
    int previewPages = -1;
    form->KorvelReport->BeforePrint = [&](TCustomKorvelRep *, bool &) {
        editingDuringRun = designer->EditingEnabled();
        // What a user could do meanwhile: select and press Delete.
        designer->SelectElement(label);
        designer->HandleKey(Qt::Key_Delete, Qt::NoModifier);
        QTest::keyClick(designer->Mover(), Qt::Key_Delete);
    };
    form->KorvelReport->OnPreview = [&](QObject *) {
        previewPages = form->KorvelReport->Printer() ? form->KorvelReport->Printer()->PageCount() : 0;
    };
    form->PreviewReport();
    EXPECT_FALSE(editingDuringRun);
    EXPECT_GT(previewPages, 0);
    EXPECT_NE(form->KorvelReport->findChild<QWidget *>(QStringLiteral("Kop1")), nullptr);
    EXPECT_EQ(designer->SaveReportBytes(), before);
    EXPECT_TRUE(designer->EditingEnabled());
    form->KorvelReport->BeforePrint = nullptr;
    form->KorvelReport->OnPreview = nullptr;
}

struct PdfWord
{
    int page;
    QString text;
    double x, y;
};

// The words of a PDF with their places in points, page by page.
QList<PdfWord> PdfWords(const QString &pdf)
{
    const test::ProgramRun run = test::runToEnd(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QList<PdfWord> words;
    int page = 0;
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (const QString &line : run.out.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("<page ")))
            ++page;
        const QRegularExpressionMatch m = word.match(line);
        if (m.hasMatch())
            words.append({page, m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return words;
}

// A label moved five steps right with the arrow key is printed five
// pixels further right; nothing else on any page moves.
TEST_F(RoundTrip, ALabelMovedWithTheArrowKeyMovesOnlyItsTextInThePdf)
{
    KORVEL_REQUIRE_PROGRAM("pdftotext", "poppler-utils");
    if (!QFile::exists(program()))
        GTEST_SKIP() << "korvel-rapport is not built here: " << program().toStdString();
    ASSERT_TRUE(form->OpenReport(CopyDemo(QStringLiteral("Omzet.KR3"))));
    TKRepDesigner *designer = form->KRepDesigner1;
    designer->SetKeyboardMoveX(1);
    const QString before = path(QStringLiteral("Rapporten/Voor.KR3"));
    const QString after = path(QStringLiteral("Rapporten/Na.KR3"));
    prompt.files = {before};
    ASSERT_TRUE(form->SaveReportAs());
    auto *label = form->KorvelReport->findChild<QWidget *>(QStringLiteral("Kop1"));
    ASSERT_NE(label, nullptr);
    const QStringList captionWords =
        label->property("Caption").toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_FALSE(captionWords.isEmpty());
    form->show();
    designer->SelectElement(label);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(designer->Mover(), Qt::Key_Right);
    prompt.files = {after};
    ASSERT_TRUE(form->SaveReportAs());

    for (const QString &report : {before, after}) {
        const auto run = Export(QStringLiteral("pdf"), report, report + QStringLiteral(".pdf"));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    const QList<PdfWord> was = PdfWords(before + QStringLiteral(".pdf"));
    const QList<PdfWord> now = PdfWords(after + QStringLiteral(".pdf"));
    ASSERT_FALSE(was.isEmpty());
    ASSERT_EQ(was.size(), now.size());
    // Five pixels at 96 per inch, in points.
    const double step = 5 * 72.0 / 96;
    int moved = 0;
    for (int i = 0; i < was.size(); ++i) {
        ASSERT_EQ(was[i].text, now[i].text) << i;
        EXPECT_NEAR(now[i].y, was[i].y, 0.01) << was[i].text.toStdString();
        if (qAbs(now[i].x - was[i].x) < 0.01)
            continue;
        ++moved;
        EXPECT_TRUE(captionWords.contains(was[i].text)) << "moved: " << was[i].text.toStdString();
        // Text is placed on whole points in the PDF: 56.69 pt becomes 57,
        // 60.44 pt becomes 60.
        EXPECT_NEAR(now[i].x - was[i].x, step, 1.0) << was[i].text.toStdString();
    }
    EXPECT_GE(moved, int(captionWords.size()));
}

// The mouse on the designer window, as the platform delivers it; the
// selection frame's clock moves on so no two clicks make a double click.
void ClickOn(TReportDesignerForm &form, QWidget *w, const QPoint &p, qint64 &now)
{
    now += 1000;
    const QPoint at = w->mapTo(&form, p);
    QTest::mouseMove(form.windowHandle(), at);
    QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, at);
    now += 20;
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, at);
}

// A field of the list dropped at a point of a band, through the report's
// drag and drop events as a drag from the list delivers them.
bool DropField(TReportDesignerForm &form, const QString &caption, QWidget *band, const QPoint &p)
{
    QTreeWidget *tree = form.DatafieldListform->DatafieldListbox;
    const QList<QTreeWidgetItem *> found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return false;
    std::unique_ptr<QMimeData> data(form.DatafieldListform->DatafieldListbox->FieldMimeData(found.first()));
    const QPoint at = band->mapTo(form.KorvelReport, p);
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.KorvelReport, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.KorvelReport, &drop);
    return drop.isAccepted();
}

const QString ListTitle = QStringLiteral("Bedrijvenlijst");
const QString Address = QStringLiteral("ADOTOSBDR.bdr_straat + ' ' + ADOTOSBDR.bdr_huisnummer");

// A title band with a label and a detail band with three fields of the
// company table and an expression, made in the designer from the palette
// and the data-field list, exports to text exactly as the same report made
// in code.
TEST_F(RoundTrip, AReportBuiltInTheDesignerExportsAsTheSameReportBuiltInCode)
{
    if (!QFile::exists(program()))
        GTEST_SKIP() << "korvel-rapport is not built here: " << program().toStdString();
    TKRepDesigner *designer = form->KRepDesigner1;
    qint64 now = 100000;
    designer->Mover()->SetClock([&now] { return now; });
    // Each element is made first and then given its text in its dialog.
    designer->SetAutoEditAfterInsert(false);
    form->resize(1000, 800);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    test::DialogDriver dialogs;
    auto bands = [&] { return form->KorvelReport->findChildren<TKRDesignBand *>(); };

    // Title band: a band, then its kind in its dialog.
    form->Button(QStringLiteral("BandSpeedButton"))->click();
    ClickOn(*form, form->KorvelReport, QPoint(200, 300), now);
    ASSERT_EQ(bands().size(), 1);
    TKRDesignBand *title = bands().first();
    dialogs.Then(true, [](TPropertyDialog *d) {
        d->findChild<QComboBox *>(QStringLiteral("TypeComboBox"))->setCurrentIndex(0);
    });
    ASSERT_TRUE(designer->EditSelectedProperties());
    ASSERT_EQ(title->BandType(), rbTitle);

    form->Button(QStringLiteral("LabelSpeedButton"))->click();
    ClickOn(*form, title, QPoint(20, 5), now);
    dialogs.Then(true, [](TPropertyDialog *d) { test::Retype(d->findChild<QLineEdit *>(QStringLiteral("CaptionEdit")), ListTitle); });
    ASSERT_TRUE(designer->EditSelectedProperties());
    auto *label = qobject_cast<TKRDesignLabel *>(designer->Selected(0));
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->Caption(), ListTitle);

    // Detail band: the kind a new band has.
    form->Button(QStringLiteral("BandSpeedButton"))->click();
    ClickOn(*form, form->KorvelReport, QPoint(200, title->geometry().bottom() + 200), now);
    ASSERT_EQ(bands().size(), 2);
    TKRDesignBand *detail = bands().last();
    ASSERT_EQ(detail->BandType(), rbDetail);
    QList<QWidget *> fields;
    const struct { const char *caption; int x; } dropped[] = {{"bdr_bedrijfsnaam", 10}, {"bdr_stad", 250}, {"bdr_postcode", 400}};
    for (const auto &f : dropped) {
        ASSERT_TRUE(DropField(*form, QString::fromLatin1(f.caption), detail, QPoint(f.x, 2))) << f.caption;
        fields << designer->Selected(0);
    }
    form->Button(QStringLiteral("ExpressionSpeedButton"))->click();
    ClickOn(*form, detail, QPoint(500, 2), now);
    dialogs.Then(true, [](TPropertyDialog *d) { test::Retype(d->findChild<QLineEdit *>(QStringLiteral("ExpressionEdit")), Address); });
    ASSERT_TRUE(designer->EditSelectedProperties());
    QWidget *expression = designer->Selected(0);
    ASSERT_EQ(expression->property("Expression").toString(), Address);
    // The report's own dataset: the report dialog lists the report's own
    // datasets only, so it is set here.
    form->KorvelReport->SetDataSet(main->ADOTOSBDR);
    const QString designed = path(QStringLiteral("Rapporten/Ontworpen.KR3"));
    prompt.files = {designed};
    ASSERT_TRUE(form->SaveReportAs());

    // The same report in code, in a designer window of its own.
    auto coded = NewForm();
    TDesignKorvelReport *report = coded->KorvelReport;
    report->SetDataSet(main->ADOTOSBDR);
    auto band = [&](TKRBandType type, const QString &name, int height) {
        auto *b = new TKRDesignBand(coded.get(), report);
        b->setObjectName(name);
        b->SetBandType(type);
        b->show();
        b->Size()->SetNative(TKRBandSize::iHeight, 100);
        report->ArrangeBands();
        EXPECT_EQ(b->height(), height);
        return b;
    };
    TKRDesignBand *codedTitle = band(rbTitle, QStringLiteral("Titel"), title->height());
    TKRDesignBand *codedDetail = band(rbDetail, QStringLiteral("Regel"), detail->height());
    auto *codedLabel = new TKRDesignLabel(coded.get(), codedTitle);
    codedLabel->setObjectName(QStringLiteral("Kop"));
    codedLabel->SetAutoSize(false);
    codedLabel->SetCaption(ListTitle);
    codedLabel->SetBounds(20, 5, label->width(), label->height());
    codedLabel->show();
    for (int i = 0; i < 3; ++i) {
        auto *text = new TKRDesignDBText(coded.get(), codedDetail);
        text->setObjectName(QStringLiteral("Veld%1").arg(i));
        text->SetDataSet(main->ADOTOSBDR);
        text->SetDataField(QString::fromLatin1(dropped[i].caption));
        text->SetCaption(QString::fromLatin1(dropped[i].caption));
        text->SetAutoSize(true);
        text->SetBounds(dropped[i].x, 2, 60, 20);
        text->show();
        EXPECT_EQ(text->geometry(), fields[i]->geometry()) << dropped[i].caption;
    }
    auto *codedExpression = new TKRDesignExpr(coded.get(), codedDetail);
    codedExpression->setObjectName(QStringLiteral("Adres"));
    codedExpression->SetAutoSize(false);
    codedExpression->SetExpression(Address);
    codedExpression->SetBounds(500, 2, expression->width(), expression->height());
    codedExpression->show();
    const QString inCode = path(QStringLiteral("Rapporten/Code.KR3"));
    prompt.files = {inCode};
    ASSERT_TRUE(coded->SaveReportAs());
    coded->KRepDesigner1->SetModified(false);

    QStringList exported;
    for (const QString &file : {designed, inCode}) {
        const auto run = Export(QStringLiteral("txt"), file, file + QStringLiteral(".txt"));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        exported << QString::fromUtf8(readFile(file + QStringLiteral(".txt")));
    }
    EXPECT_EQ(exported[0], exported[1]);
    // And it is the company list: the title, every company with its
    // address.
    EXPECT_TRUE(exported[0].contains(ListTitle)) << exported[0].toStdString();
    main->ADOTOSBDR->Open();
    ASSERT_GT(main->ADOTOSBDR->RecordCount(), 0);
    for (main->ADOTOSBDR->First(); !main->ADOTOSBDR->Eof(); main->ADOTOSBDR->Next()) {
        const QString name = main->ADOTOSBDR->FieldByName(QStringLiteral("bdr_bedrijfsnaam"))->AsString();
        const QString street = main->ADOTOSBDR->FieldByName(QStringLiteral("bdr_straat"))->AsString();
        EXPECT_TRUE(exported[0].contains(name)) << name.toStdString();
        EXPECT_TRUE(exported[0].contains(street)) << street.toStdString();
    }
    main->ADOTOSBDR->Close();
}

// --- after loading -------------------------------------------------------------------------------------

QStringList FieldCaptions(const TReportDesignerForm &form, const QString &dataSetCaption)
{
    QStringList out;
    QTreeWidget *tree = form.DatafieldListform->DatafieldListbox;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == dataSetCaption)
            for (int k = 0; k < tree->topLevelItem(i)->childCount(); ++k)
                out << tree->topLevelItem(i)->child(k)->text(0);
    return out;
}

// The captions the program gives fields show in the list once the report
// is open; the file does not take them over.
TEST_F(RoundTrip, OpenedDatasetsShowTheProgramsFieldCaptions)
{
    main->dialog->FieldDisplayLabels = {QStringLiteral("naam1=Naam links"), QStringLiteral("adres1=Adres links")};
    form = NewForm();
    const QString file = CopyDemo(QStringLiteral("Adresetiketten.KR3"));
    const QByteArray original = readFile(file);
    ASSERT_TRUE(form->OpenReport(file));
    const QStringList captions = FieldCaptions(*form, QStringLiteral("KLANTEN"));
    EXPECT_TRUE(captions.contains(QStringLiteral("Naam links"))) << captions.join(',').toStdString();
    EXPECT_TRUE(captions.contains(QStringLiteral("Adres links")));
    EXPECT_TRUE(captions.contains(QStringLiteral("plaats3")));
    ASSERT_TRUE(form->SaveReport());
    EXPECT_EQ(readFile(file), original);
}

// A report whose SQL names parameters the file does not list gets them
// when it is opened; one whose database cannot answer still opens, its
// fields are simply not offered, and it is saved as it was.
TEST_F(RoundTrip, QueriesAreReadAgainAndAQueryThatFailsLeavesTheReportOpen)
{
    // The file as a designer would write it, with SQL texts put in by hand.
    {
        auto maker = NewForm();
        TRuntimeDatamodule *dm = maker->KRepDesigner1->Datamodule();
        for (const char *name : {"Soort", "Kapot"}) {
            auto *q = new TQuery(dm);
            q->setObjectName(QString::fromLatin1(name));
            q->SetSQL({QStringLiteral("select 1")});
        }
        prompt.files = {path(QStringLiteral("Rapporten/Vragen.KR3"))};
        ASSERT_TRUE(maker->SaveReportAs());
        maker->KRepDesigner1->SetModified(false);
    }
    const QString file = path(QStringLiteral("Rapporten/Vragen.KR3"));
    QByteArray text = readFile(file);
    ASSERT_EQ(text.count("'select 1'"), 2);
    text.replace(text.indexOf("'select 1'"), 10, "'select kla_naam from klanten where kla_soort = :soort'");
    text.replace(text.indexOf("'select 1'"), 10, "'select * from bestaat_niet'");
    ASSERT_TRUE(!test::writeFile(folder, QStringLiteral("Rapporten/Vragen.KR3"), text).isEmpty());

    ASSERT_TRUE(form->OpenReport(file));
    auto *soort = qobject_cast<TCustomSQLDataSet *>(form->KRepDesigner1->Datamodule()->FindDataSet(QStringLiteral("Soort")));
    ASSERT_NE(soort, nullptr);
    EXPECT_NE(soort->Params()->FindParam(QStringLiteral("soort")), nullptr);
    EXPECT_FALSE(form->AfterLoad->LastOpenError().isEmpty());
    EXPECT_FALSE(form->KRepDesigner1->Datamodule()->FindDataSet(QStringLiteral("Kapot"))->Active());
    EXPECT_TRUE(FieldCaptions(*form, QStringLiteral("KAPOT")).isEmpty());
    EXPECT_TRUE(prompt.shown.isEmpty());
    ASSERT_TRUE(form->SaveReport());
    // Saved as read: the parameter the SQL names (as any save would write
    // it), neither opened nor with fields of its own.
    const QByteArray saved = readFile(file);
    EXPECT_TRUE(saved.contains("Name = 'soort'"));
    EXPECT_FALSE(saved.contains("Active = True"));
    EXPECT_FALSE(saved.contains(": TStringField"));
}

// After a failed open the report that was there is back with its datasets
// open and its fields in the list.
TEST_F(RoundTrip, AFailedOpenPutsThePreviousReportsDatasetsBack)
{
    ASSERT_TRUE(form->OpenReport(CopyDemo(QStringLiteral("Adresetiketten.KR3"))));
    const QString broken = test::writeFile(folder, QStringLiteral("Kapot.KR3"), "object Header: TComponentFileHeader\r\nend\r\nobject");
    EXPECT_FALSE(form->OpenReport(broken));
    ASSERT_FALSE(prompt.shown.isEmpty());
    TDataSet *klanten = form->KRepDesigner1->Datamodule()->FindDataSet(QStringLiteral("Klanten"));
    ASSERT_NE(klanten, nullptr);
    EXPECT_TRUE(klanten->Active());
    EXPECT_TRUE(FieldCaptions(*form, QStringLiteral("KLANTEN")).contains(QStringLiteral("naam1")));
}

// The font list is filled anew after loading and after the printer setup,
// keeping the name it showed.
TEST_F(RoundTrip, TheFontListIsRefilledAfterLoadingAndAfterThePrinterSetup)
{
    QComboBox *fonts = form->FontComboBox;
    const int all = int(QFontDatabase::families().size());
    ASSERT_GT(all, 0);
    auto strip = [&] {
        fonts->clear();
        fonts->addItems({QStringLiteral("Oud"), QFontDatabase::families().first()});
        fonts->setCurrentIndex(1);
    };
    const auto holdsEveryFamily = [&] {
        for (const QString &family : QFontDatabase::families())
            if (fonts->findText(family) < 0)
                return false;
        return true;
    };
    strip();
    ASSERT_TRUE(form->OpenReport(CopyDemo(QStringLiteral("Omzet.KR3"))));
    EXPECT_TRUE(holdsEveryFamily());
    EXPECT_EQ(fonts->findText(QStringLiteral("Oud")), -1);
    // What the box showed stays shown: a family, or the report's font.
    EXPECT_FALSE(fonts->currentText().isEmpty());
    EXPECT_LE(fonts->count(), all + 1);

    strip();
    bool asked = false;
    SetPrintSetupHook([&](QPrinter &device, int, int, QWidget *) -> std::optional<TKRPrintSetupChoice> {
        asked = true;
        device.setPageOrientation(QPageLayout::Landscape);
        return TKRPrintSetupChoice{};
    });
    form->MenuAction(QStringLiteral("PrinterSetupMI"))->trigger();
    SetPrintSetupHook({});
    EXPECT_TRUE(asked);
    EXPECT_EQ(form->KorvelReport->Page()->Orientation(), TPrinterOrientation::poLandscape);
    EXPECT_TRUE(holdsEveryFamily());
    EXPECT_EQ(fonts->findText(QStringLiteral("Oud")), -1);
    EXPECT_LE(fonts->count(), all + 1);

    // A name the system only resolves by substitution (a report's "Arial")
    // stays shown, instead of the list's first family taking its place.
    fonts->clear();
    fonts->addItems({QStringLiteral("Oud"), QStringLiteral("Zelfbedacht Lettertype")});
    fonts->setCurrentIndex(1);
    form->AfterLoad->RefillFontList();
    EXPECT_EQ(fonts->currentText(), QStringLiteral("Zelfbedacht Lettertype"));
    EXPECT_EQ(fonts->findText(QStringLiteral("Oud")), -1);
    EXPECT_TRUE(holdsEveryFamily());
}

// A band made in code with a height in pixels only keeps that height
// through a save and a full load. The loader used to take the height that
// Left, Top and Width pass along (the new band's own) for the stored one,
// and a stored 40 never replaced it: the band came back 8 pixels high.
TEST_F(RoundTrip, ABandWithOnlyAPixelHeightKeepsItThroughSaveAndLoad)
{
    for (int height : {40, 41, 25, 8}) {
        SCOPED_TRACE(height);
        form = NewForm();
        auto *band = new TKRDesignBand(form.get(), form->KorvelReport);
        band->SetBandType(rbDetail);
        band->setObjectName(QStringLiteral("Detail"));
        band->show();
        band->SetHeight(height);
        form->KorvelReport->ArrangeBands();
        ASSERT_EQ(band->height(), height);
        const QString file = path(QStringLiteral("Rapporten/Band.KR3"));
        prompt.files = {file};
        ASSERT_TRUE(form->SaveReportAs());
        auto reread = NewForm();
        ASSERT_TRUE(reread->OpenReport(file));
        auto *loaded = reread->KorvelReport->findChild<TKRDesignBand *>(QStringLiteral("Detail"));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->height(), height);
        reread->KRepDesigner1->SetModified(false);
    }
}

} // namespace
} // namespace korvel
