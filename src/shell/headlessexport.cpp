/*
 * Runs a report from the command line with no window on screen, either listing the export formats
 * or exporting one report to one output. runHeadless builds the main window for its data part and
 * installs HeadlessPrompt for the whole run, so every dialog a report raises is answered without a
 * user. It then checks the arguments, the report path and the output (which must not be any file
 * the run reads), loads the report through the window's designer dialog, and hands it to one of
 * two paths. One path is an export filter; the other generates pages and saves them as a page
 * store or as one PNG per page. Every result is a HeadlessOutcome carrying an ExitCode and a Dutch
 * message, and once the report is loaded its window is released before returning.
 */
#include "shell/headlessexport.h"

#include "output/export/wmffilter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <memory>
#include <sys/stat.h>

#include "output/exportfilter.h"
#include "output/krerror.h"
#include "output/printer.h"
#include "platform/data/adoconnection.h"
#include "platform/safefile.h"
#include "platform/userprompt.h"
#include "report/design/designreport.h"
#include "shell/hoofdscherm.h"
#include "shell/parameterfile.h"
#include "storage/reportdialog.h"
#include "storage/reportprintform.h"

namespace korvel {

namespace {

// The metafile export writes one file per page beside the name it is given
// (name001.wmf, name002.wmf …) instead of that name itself.
QStringList metafilePages(const QString &output)
{
    QStringList pages;
    // Plain metafile names are tried first; the enhanced series is looked at only when the plain
    // one has no page 1.
    for (bool enhanced : {false, true}) {
        // Counting stops at the first missing number, so a gap hides later pages: with pages 1, 2
        // and 4 present, two pages are reported.
        for (int n = 1;; ++n) {
            const QString name = TKRWMFExportFilter::PageFileName(output, n, enhanced);
            if (!QFileInfo::exists(name))
                break;
            pages << name;
        }
        if (!pages.isEmpty())
            break;
    }
    return pages;
}

// Pages of an earlier, longer export must not pass for pages of this one;
// they go only once the new pages are in place.
void removeSurplusPages(const QString &output, const QStringList &written)
{
    // Both series are swept, each up to its first missing number; any page file there that the
    // filter did not write this run is removed.
    for (bool enhanced : {false, true})
        for (int n = 1;; ++n) {
            const QString name = TKRWMFExportFilter::PageFileName(output, n, enhanced);
            if (!QFileInfo::exists(name))
                break;
            if (!written.contains(name))
                QFile::remove(name);
        }
}

// One guarded file; description is the phrase inserted into the clash message, such as "het
// rapport".
struct RunInput
{
    QString path;
    QString description; // as the message names it
};

// The files a run reads; its output must never take their place.
QList<RunInput> runInputs(const THoofdscherm &window, const QString &reportFile, const QString &executable)
{
    // The report, parameter file, settings file and executable are always guarded.
    QList<RunInput> inputs = {{reportFile, QStringLiteral("het rapport")},
                              {window.parameterFileName(), QStringLiteral("het parameterbestand")},
                              {window.settingsFileName(), QStringLiteral("het instellingenbestand")},
                              {executable, QStringLiteral("het programma")}};
    // The parameter file is read again to learn the connection; only a QSQLITE plan with a
    // database name adds that database file to the list.
    const TConnectionPlan plan =
        planConnection(connectionStringFromParameters(loadTextLines(window.parameterFileName())));
    if (plan.qtDriver == QLatin1String("QSQLITE") && !plan.databaseName.isEmpty())
        inputs.append({plan.databaseName, QStringLiteral("de database")});
    return inputs;
}

// Compared by what the names lead to, so a link or a second name of the
// same file is caught as well.
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    // A name that is empty or cannot be stat'ed counts as a different file, so an output that does
    // not exist yet never clashes; matching device and inode means one file under two names.
    return !a.isEmpty() && !b.isEmpty() && ::stat(QFile::encodeName(a).constData(), &sa) == 0
           && ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Empty when the output destroys no input; else the message saying which.
QString inputInTheWay(const QString &output, const QList<RunInput> &inputs)
{
    // The first clashing input decides the message, which names the output, what the input is, and
    // the input's path.
    for (const RunInput &input : inputs)
        if (sameFile(output, input.path))
            return QStringLiteral("De uitvoer \"%1\" is %2 \"%3\": de export zou dat bestand vernietigen. "
                                  "Kies een andere naam voor de uitvoer.")
                .arg(output, input.description, input.path);
    return QString();
}

// Returns an empty array for a null image, a buffer that will not open or a failed PNG encoding;
// the caller treats empty as a failure for that page.
QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return QByteArray();
    return bytes;
}

} // namespace


namespace {

// Process exit codes; runHeadless returns exactly one of these in each outcome.
enum ExitCode { Success = 0, BadArguments = 2, LoadFailed = 3, RunFailed = 4, WriteFailed = 5 };

const QString ExportOption = QStringLiteral("--export");
const QString ListOption = QStringLiteral("--list-formats");
// Resolution passed to renderPage for each PNG page.
const double PngDotsPerInch = 150;

const QString Usage = QStringLiteral(
    "Gebruik: korvel-rapport --export FORMAAT RAPPORT UITVOER\n"
    "        korvel-rapport --list-formats");

// Builds a failed outcome: no standard output, only the message.
HeadlessOutcome failure(int code, const QString &message)
{
    return HeadlessOutcome{code, QString(), message};
}

// Nobody can answer a dialog here: messages go to the error output, every
// question is declined, and an input box takes the value it proposes (a
// report's parameter with its default) or, proposing none, is cancelled.
class HeadlessPrompt : public UserPrompt
{
public:
    // Collected in arrival order; runError joins them with "; " when the report itself names no
    // error.
    QStringList messages;
    void message(QWidget *, const QString &title, const QString &text, Icon) override
    {
        messages << (title.isEmpty() ? text : title + QStringLiteral(": ") + text);
    }
    Answer ask(QWidget *, const QString &title, const QString &text, bool withCancel) override
    {
        messages << QStringLiteral("Vraag zonder antwoord: ") + text;
        // Cancel when it is offered, otherwise No, so nothing that waits for a yes goes ahead.
        return withCancel ? Answer::Cancel : Answer::No;
    }
    std::optional<QString> askText(QWidget *, const QString &title, const QString &label, const QString &initial) override
    {
        // A proposed value is returned unchanged; an empty proposal counts as none.
        if (!initial.isEmpty())
            return initial;
        messages << QStringLiteral("Invoer gevraagd zonder venster: ") + label;
        return std::nullopt;
    }
};

// Installs a prompt for its lifetime and resets the global prompt to nullptr on destruction.
class PromptScope
{
public:
    explicit PromptScope(UserPrompt *prompt) { setUserPrompt(prompt); }
    ~PromptScope() { setUserPrompt(nullptr); }
};

// krp and png come first, then each registered filter as its lowercased extension, a tab and its
// name; the unknown-format message keeps only the part before the tab.
QStringList formatLines()
{
    QStringList lines;
    lines << QStringLiteral("krp\tGegenereerd rapport (.KRP)") << QStringLiteral("png\tEen PNG-afbeelding per pagina (map)");
    for (const TKRExportFilterLibraryEntry &entry : TKRExportFilterLibrary::instance().entries())
        lines << entry.Extension.toLower() + QLatin1Char('\t') + entry.FilterName;
    return lines;
}

QString normalisedFormat(QString format)
{
    // Example: " .PDF " becomes "pdf".
    format = format.trimmed().toLower();
    if (format.startsWith(QLatin1Char('.')))
        format.remove(0, 1);
    return format;
}

// A folder that can take new files, made when missing.
QString prepareFolder(const QString &folder, bool create)
{
    // An empty folder name means the working folder.
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // mkpath makes the whole missing chain; without create, a missing folder is an error straight
    // away.
    if (!dir.exists() && !(create && QDir().mkpath(dir.absolutePath())))
        return QStringLiteral("De map \"%1\" bestaat niet en kan niet worden gemaakt.").arg(dir.path());
    // Writing a probe file and removing it again shows the folder can take files before the report
    // runs.
    const QString probe = dir.filePath(QStringLiteral(".korvel-schrijftest"));
    QFile file(probe);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("In de map \"%1\" kan niet worden geschreven.").arg(dir.path());
    file.close();
    file.remove();
    return QString();
}

// A run error reported by the report wins, then the prompt messages, then a bare sentence.
QString runError(TDesignKorvelReport &report, const HeadlessPrompt &prompt)
{
    if (!report.LastRunError().isEmpty())
        return QStringLiteral("Fout in het rapport: ") + report.LastRunError();
    if (!prompt.messages.isEmpty())
        return QStringLiteral("Het rapport is niet gemaakt: ") + prompt.messages.join(QStringLiteral("; "));
    return QStringLiteral("Het rapport is niet gemaakt.");
}

// An export run stores no pages; a page run must have produced them.
bool generated(TDesignKorvelReport &report, bool ok, bool needPages)
{
    // Beyond ok, the run must not be cancelled or carry a run error, and a page run must leave a
    // printer holding the pages.
    return ok && !report.Run().cancelled && report.LastRunError().isEmpty() && (!needPages || report.Printer());
}

} // namespace

QStringList exportFormatLines()
{
    return formatLines();
}

bool isHeadlessRequest(const QStringList &arguments)
{
    // Only the first argument is compared, exactly and case-sensitively; "--EXPORT" is not a
    // headless request.
    return !arguments.isEmpty() && (arguments.first() == ExportOption || arguments.first() == ListOption);
}

HeadlessOutcome runHeadless(const ShellEnvironment &environment)
{
    const QStringList &args = environment.arguments;
    HeadlessPrompt prompt;
    // Declared after prompt, so it is destroyed first and the global prompt never points at a
    // destroyed HeadlessPrompt.
    PromptScope promptScope(&prompt);

    // The main window's data part (connection, datasets, export formats),
    // never shown: no command-line preview, no start-up timer.
    ShellEnvironment windowEnvironment = environment;
    // Cleared so the window finds no command-line report of its own.
    windowEnvironment.arguments.clear();
    THoofdscherm window(windowEnvironment);
    // Stopping the start-up timer keeps the backup copy and update check out of a batch run.
    window.General->stop();

    if (args.first() == ListOption) {
        // --list-formats takes no further arguments.
        if (args.size() != 1)
            return failure(BadArguments, Usage);
        return HeadlessOutcome{Success, formatLines().join(QLatin1Char('\n')) + QLatin1Char('\n'), QString()};
    }
    // Exactly option, format, report and output.
    if (args.size() != 4)
        return failure(BadArguments, QStringLiteral("Verkeerd aantal argumenten.\n") + Usage);

    const QString format = normalisedFormat(args.at(1));
    // A relative report path that is not found from here is looked up in
    // the program folder, where RAPPORTEN lives.
    QString reportFile = args.at(2);
    // Only a relative path that is missing from the working folder is tried against the program
    // folder.
    if (!QFileInfo(reportFile).exists() && QFileInfo(reportFile).isRelative()) {
        const QString inProgramFolder = QFileInfo(environment.executablePath).dir().filePath(reportFile);
        if (QFileInfo(inProgramFolder).exists())
            reportFile = inProgramFolder;
    }
    const QString output = args.at(3);
    TKRExportFilterLibraryEntry filterEntry;
    const TKRExportFilterLibraryEntry *entry = nullptr;
    if (format != QLatin1String("krp") && format != QLatin1String("png")) {
        const QList<TKRExportFilterLibraryEntry> entries = TKRExportFilterLibrary::instance().entries();
        // Every entry is checked, so when two filters share an extension the last one wins.
        for (const TKRExportFilterLibraryEntry &e : entries)
            if (e.Extension.compare(format, Qt::CaseInsensitive) == 0)
                filterEntry = e;
        // An entry counts as found only when it has a filter class.
        if (filterEntry.FilterClass)
            entry = &filterEntry;
        if (!entry)
            return failure(BadArguments, QStringLiteral("Onbekend formaat \"%1\". Bekende formaten: %2.")
                                             .arg(args.at(1), [] {
                                                 QStringList names;
                                                 for (const QString &line : formatLines())
                                                     names << line.section(QLatin1Char('\t'), 0, 0);
                                                 return names.join(QStringLiteral(", "));
                                             }()));
    }
    if (output.isEmpty())
        return failure(BadArguments, QStringLiteral("Geen uitvoer opgegeven.\n") + Usage);
    // isFile also rejects a folder given as the report.
    if (!QFileInfo(reportFile).isFile())
        return failure(LoadFailed, QStringLiteral("Het rapport \"%1\" bestaat niet.").arg(reportFile));
    // Checked before any folder is prepared, so a rejected run creates nothing.
    if (const QString clash = inputInTheWay(output, runInputs(window, reportFile, environment.executablePath));
        !clash.isEmpty())
        return failure(BadArguments, clash);
    // For png the output itself is the folder of pictures; otherwise the folder that holds the
    // output file.
    const QString folderProblem = prepareFolder(format == QLatin1String("png") ? output : QFileInfo(output).path(), true);
    if (!folderProblem.isEmpty())
        return failure(WriteFailed, folderProblem);

    TReportDesignerDialog &dialog = *window.ReportDesignerDialog1;
    if (!dialog.OpenReportWindow(reportFile))
        return failure(LoadFailed, QStringLiteral("Het rapport \"%1\" kan niet worden geladen: %2")
                                       .arg(reportFile, dialog.LastLoadError()));
    auto *form = dialog.ReportWindow();
    TDesignKorvelReport *report = form ? form->Report() : nullptr;
    if (!report) {
        dialog.ReleaseWindow();
        return failure(LoadFailed, QStringLiteral("Het rapport \"%1\" bevat geen rapport.").arg(reportFile));
    }
    // No progress window in a batch run.
    report->SetShowProgress(false);

    HeadlessOutcome outcome;
    if (entry) {
        // The previous output stays until the filter puts the finished file
        // in its place.
        std::unique_ptr<TKRExportFilter> filter = TKRExportFilterLibrary::create(*entry->FilterClass, output);
        bool ok = false;
        QString writeError, engineError;
        // File errors are caught first and become WriteFailed; any other engine error becomes
        // RunFailed.
        try {
            ok = filter && report->RunExport(filter.get());
        } catch (const EKRFileError &error) {
            writeError = error.message();
        } catch (const EKRError &error) {
            engineError = error.message();
        }
        // The metafile filter is told apart by its type because it writes numbered page files
        // instead of the output name.
        auto *metafiles = dynamic_cast<TKRWMFExportFilter *>(filter.get());
        if (!writeError.isEmpty())
            outcome = failure(WriteFailed, writeError);
        else if (!engineError.isEmpty())
            outcome = failure(RunFailed, QStringLiteral("Fout in het rapport: ") + engineError);
        else if (!generated(*report, ok, false))
            outcome = failure(RunFailed, runError(*report, prompt));
        else if (metafiles) {
            // Old pages go only after a successful run, and files this run wrote are kept.
            removeSurplusPages(output, metafiles->WrittenFiles());
            const QStringList pages = metafilePages(output);
            if (pages.isEmpty())
                outcome = failure(WriteFailed, QStringLiteral("Het rapport heeft geen pagina's om als metabestand te schrijven."));
            else
                outcome.output = QStringLiteral("Geschreven: %1 pagina's als %2 …\n").arg(pages.size()).arg(pages.first());
        }
        else if (!QFileInfo::exists(output))
            outcome = failure(WriteFailed, QStringLiteral("Het bestand \"%1\" is niet geschreven.").arg(output));
        else
            outcome.output = QStringLiteral("Geschreven: %1\n").arg(output);
    } else {
        // Without a filter the pages are generated and kept in the report's printer.
        const bool ok = report->GeneratePages();
        if (!generated(*report, ok, true)) {
            outcome = failure(RunFailed, runError(*report, prompt));
        } else if (format == QLatin1String("krp")) {
            // Falls back to a generic sentence when the printer gives no error text.
            if (!report->Printer()->SaveToFile(output))
                outcome = failure(WriteFailed, report->Printer()->errorString().isEmpty()
                                                   ? QStringLiteral("Het bestand \"%1\" kan niet worden geschreven.").arg(output)
                                                   : report->Printer()->errorString());
            else
                outcome.output = QStringLiteral("Geschreven: %1 (%2 pagina's)\n").arg(output).arg(report->Printer()->PageCount());
        } else {
            // Earlier pictures are replaced together once every page is ready.
            TKRPrinter *printer = report->Printer();
            const QString base = QFileInfo(reportFile).completeBaseName();
            SafeFileGroup pictures;
            // Pages run from 1 to PageCount; for "Ritten.kr3", page 7 becomes "Ritten-007.png" in
            // the output folder.
            for (int n = 1; n <= printer->PageCount(); ++n) {
                const QString name = QDir(output).filePath(QStringLiteral("%1-%2.png").arg(base).arg(n, 3, 10, QLatin1Char('0')));
                const QByteArray bytes = pngBytes(printer->renderPage(n, PngDotsPerInch));
                if (bytes.isEmpty()) {
                    outcome = failure(WriteFailed, QStringLiteral("De afbeelding \"%1\" kan niet worden gemaakt.").arg(name));
                    break;
                }
                // Any failure to render or add stops the loop, and the group is then not
                // committed.
                if (!pictures.add(name, bytes)) {
                    outcome = failure(WriteFailed, pictures.errorString());
                    break;
                }
            }
            // Counted before commit, for the success message; with zero pages the commit has no
            // targets and the message says 0.
            const qsizetype count = pictures.targets().size();
            if (outcome.exitCode == Success && !pictures.commit())
                outcome = failure(WriteFailed, pictures.errorString());
            if (outcome.exitCode == Success)
                outcome.output = QStringLiteral("Geschreven: %1 pagina's in %2\n").arg(count).arg(output);
        }
    }
    // Every path that got a loaded report ends here or releases the window itself.
    dialog.ReleaseWindow();
    return outcome;
}

} // namespace korvel
