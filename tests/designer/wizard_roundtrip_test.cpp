// Reports made by the wizard, saved and run by the program: a list as text,
// a label sheet as PDF with every label where the sheet has it.

#include "wizard_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QComboBox>
#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace korvel;
using korvel::test::WizardTest;

namespace {

// The program's path inside the directory named by KORVEL_BIN_DIR; SetUp skips every test of the
// fixture when no file exists there.
QString program()
{
    return QDir(qEnvironmentVariable("KORVEL_BIN_DIR")).filePath(QStringLiteral("korvel-rapport"));
}

// The program's --export run; the exit code and what it wrote.
korvel::test::ProgramRun Export(const QString &format, const QString &report, const QString &out)
{
    // The child runs with a copy of this process's environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM is removed from the copy, so the child does not take over the platform
    // plugin chosen for the test process.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return korvel::test::runToEnd(program(), {QStringLiteral("--export"), format, report, out}, env);
}

struct Word
{
    QString text;
    double xMin, yMin; // millimetres from the page's top left
};

// The words of page 1 with their positions, from pdftotext -bbox.
QList<Word> WordsOfFirstPage(const QString &pdf)
{
    // With -bbox, pdftotext writes HTML with one <word> element per word, its box in PDF points;
    // -f 1 -l 1 keeps it to page 1, and "-" sends it to standard output.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    // After at most 30 seconds the output is read as it stands. A timeout or a missing pdftotext
    // gives an empty list, and callers report the word count when a word is not found.
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Static, so it is compiled once. Capture 1 is xMin, 2 is yMin and 3 is the word's text. The
    // attributes must come in exactly this order, and only xMin and yMin are kept.
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re"));
    QList<Word> words;
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        // Points to millimetres: 72 points to the inch and 25.4 mm to the inch, so 20.41 pt
        // becomes 7.2 mm.
        words.append({w.captured(3), w.captured(1).toDouble() * 25.4 / 72, w.captured(2).toDouble() * 25.4 / 72});
    }
    return words;
}

// Returns the first word with exactly this text, or nullptr. The pointer points into the list, so
// it is valid only while the list lives unchanged.
const Word *Find(const QList<Word> &words, const QString &text)
{
    for (const Word &w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

} // namespace

// Each test saves its report and its export into a temporary directory, which QTemporaryDir
// removes when the fixture is destroyed.
class WizardRoundTrip : public WizardTest
{
protected:
    QTemporaryDir dir;

    void SetUp() override
    {
        WizardTest::SetUp();
        if (!QFile::exists(program()))
            GTEST_SKIP() << "korvel-rapport is not built here: " << program().toStdString();
    }
    // Through the wizard's pages as the user goes: type, Plaatsen, every field.
    void RunWizard(TKRWizardReportType type, const std::function<void(TKRDesignReportExpert &)> &onLabelPages = {})
    {
        auto wizard = Wizard();
        wizard->TypeButton(type)->setChecked(true);
        wizard->Next();
        ASSERT_EQ(wizard->CurrentPage(), wpDataset);
        // Row 1 is the second dataset in the list, the one whose fields the tests expect.
        wizard->DatasetList()->setCurrentRow(1);
        wizard->Next();
        ASSERT_EQ(wizard->CurrentPage(), wpDatafields);
        wizard->UseFields();
        // The wizard is never shown, so isVisibleTo is checked against the wizard rather than
        // isVisible. Next is pressed until it disappears on the last page, and the per-page
        // actions run before each press.
        while (wizard->NextButton()->isVisibleTo(wizard.get())) {
            if (wizard->CurrentPage() == wpLabelSelect && onLabelPages)
                onLabelPages(*wizard);
            if (wizard->CurrentPage() == wpOptions)
                wizard->TitleEdit()->setText(QStringLiteral("Plaatsen in de regio"));
            wizard->Next();
        }
        wizard->FinishButton()->click();
        ASSERT_EQ(wizard->result(), QDialog::Accepted);
    }
    QString Save(const QString &name)
    {
        const QString file = dir.filePath(name);
        // The path is returned even when saving fails; the failure is only recorded, with the
        // designer's last save error.
        EXPECT_TRUE(host->designer->SaveReport(file)) << host->designer->LastSaveError().toStdString();
        return file;
    }
};

TEST_F(WizardRoundTrip, ListReportPrintsAsText)
{
    // The display label is given with an underscore, and the expected header shows "Plaats naam",
    // as it shows "plt id" for plt_id: underscores print as spaces.
    plaatsen->FindField(QStringLiteral("plt_naam"))->SetDisplayLabel(QStringLiteral("Plaats_naam"));
    RunWizard(TKRWizardReportType::List);
    const QString report = Save(QStringLiteral("lijst.KR3"));
    const QString out = dir.filePath(QStringLiteral("lijst.txt"));
    const auto run = Export(QStringLiteral("txt"), report, out);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
    QFile text(out);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString printed = QString::fromUtf8(text.readAll());
    // Four rows, because the fixture's query keeps plt_id <= 4. The title typed on the options
    // page comes first.
    const QString expected = QStringLiteral(
        "     Plaatsen in de regio\n"
        "     plt id        Plaats naam                                                     plt postcode\n"
        "     1             Ommen                                                           7731\n"
        "     2             Dalfsen                                                         7721\n"
        "     3             Hardenberg                                                      7772\n"
        "     4             Raalte                                                          8102\n");
    // The text export writes CRLF line ends.
    EXPECT_EQ(QString(printed).remove(QLatin1Char('\r')).trimmed(), expected.trimmed());
}

TEST_F(WizardRoundTrip, LabelSheetPutsEveryLabelWhereTheSheetHasIt)
{
    // The query is reopened without the fixture's plt_id <= 4 filter, so the sheet gets every
    // place.
    plaatsen->Close();
    plaatsen->SetSQLText(QStringLiteral("select plt_id, plt_naam, plt_postcode from plaatsen order by plt_id"));
    plaatsen->Open();
    RunWizard(TKRWizardReportType::Labels, [](TKRDesignReportExpert &w) {
        // ChooseFormat runs for each format starting with "L7160 ", so the last such entry in the
        // list is the one chosen.
        w.ChooseMaker(w.MakerCombo()->findText(QStringLiteral("Avery A4")));
        for (int i = 0; i < w.FormatList()->count(); ++i)
            if (w.FormatList()->item(i)->text().startsWith(QLatin1String("L7160 ")))
                w.ChooseFormat(i);
    });
    const QString report = Save(QStringLiteral("etiketten.KR3"));
    const QString out = dir.filePath(QStringLiteral("etiketten.pdf"));
    const auto run = Export(QStringLiteral("pdf"), report, out);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
    const QList<Word> words = WordsOfFirstPage(out);
    // Labels fill the sheet column by column; 20 places, 7 to a column.
    const Word *first = Find(words, QStringLiteral("Ommen"));
    // Record 3 is two labels down from record 1 in the first column.
    const Word *third = Find(words, QStringLiteral("Hardenberg"));
    // Taken to be the eighth row, so it heads the second column.
    const Word *eighth = Find(words, QStringLiteral("Nijverdal"));
    ASSERT_TRUE(first && third && eighth) << words.size() << " words";
    // The sheet in millimetres: left and top margins, label size, and the distance from one
    // column's left edge to the next (63.5 label + 2.5 gap).
    const double left = 7.2, top = 15.1, width = 63.5, height = 38.1, horizontalPitch = 66.0;
    const double valueLeft = Find(words, QStringLiteral("Ommen"))->xMin;
    // The first label's caption column starts 5 pixels into the label.
    const Word *caption = Find(words, QStringLiteral("plt"));
    ASSERT_NE(caption, nullptr);
    // 5 pixels at 96 dpi is 5 × 25.4 / 96 ≈ 1.32 mm, so the caption is expected at about 8.52 mm,
    // within 0.3 mm.
    EXPECT_NEAR(caption->xMin, left + 5 * 25.4 / 96, 0.3);
    // Its first line starts a few pixels into the label too, not lower by
    // the top margin as PDF pages once put it.
    EXPECT_GT(caption->yMin, top);
    EXPECT_LT(caption->yMin, top + 3.0);
    EXPECT_GT(first->yMin, top);
    EXPECT_LT(first->yMin, top + height);
    EXPECT_LT(valueLeft, left + width);
    // Rows have no gap: two labels down is 2 × 38.1 = 76.2 mm.
    EXPECT_NEAR(third->yMin - first->yMin, 2 * height, 0.2);
    EXPECT_NEAR(eighth->yMin, first->yMin, 0.2);
    // One column to the right is 66.0 mm, with the same top as record 1.
    EXPECT_NEAR(eighth->xMin - first->xMin, horizontalPitch, 0.2);
}
