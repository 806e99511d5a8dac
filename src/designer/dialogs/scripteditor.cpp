/*
 * Builds and runs the script editor for a band or for the report. It shows one tab per script
 * event, each with a plain-text editor preloaded from that component's section of the report
 * script and a button that inserts an expression at the selection. Each editor is bound to a
 * setter that rewrites the report script: it drops the old section for that name and event, then
 * appends a "[name.event]" header and the text when the text is not blank. EditScript creates the
 * dialog and runs it modally. Only on OK with changes does it mark the engine modified, apply the
 * bindings and repaint the component.
 */
#include "designer/dialogs/scripteditor.h"

#include "designer/engine/componenteditor.h"
#include "designer/engine/uniquenames.h"
#include "expr/dialogs/environmenteditor.h"
#include "report/design/designreport.h"
#include "script/scriptinterpreter.h"

#include <QFormLayout>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvel {

namespace {

// One script event: its name in section headers, the caption of its tab and the object name of its
// tab page.
struct EventPage
{
    const char *event;
    const char *caption;
    const char *object;
};

// Order matters: ScriptEvents takes the first two rows for a band and all five for the report, and
// CreateScriptEditor indexes this table with the same index as the events list.
const EventPage eventPages[] = {
    {"BeforePrint", "Voor printen", "BeforePrintSheet"},   {"AfterPrint", "Na printen", "AfterPrintSheet"},
    {"AfterPreview", "Na bekijken", "AfterPreviewSheet"}, {"StartPage", "Op startpagina", "StartPageSheet"},
    {"EndPage", "Op laatste pagina", "EndPageSheet"},
};

} // namespace

QStringList ScriptEvents(const QObject *component, const QObject *report)
{
    QStringList events;
    // Example: for the report itself this yields BeforePrint through EndPage; for any other
    // component it yields only BeforePrint and AfterPrint.
    const int count = component == report ? 5 : 2;
    for (int i = 0; i < count; ++i)
        events << QString::fromLatin1(eventPages[i].event);
    return events;
}

void InsertExpressionAtSelection(QWidget *parent, QPlainTextEdit *memo)
{
    // The copied cursor still edits the memo's document, so insertText replaces the selection; an
    // empty result, as from Cancel, leaves the memo unchanged.
    QTextCursor cursor = memo->textCursor();
    if (std::optional<QString> result = RunExpressionBuilder(parent, cursor.selectedText()))
        cursor.insertText(*result);
}

std::unique_ptr<TPropertyDialog> CreateScriptEditor(TRuntimeComponentEditor &engine, QWidget *window,
                                                    QObject *component, const TDialogSettings &settings)
{
    // Without a design report behind the engine, or without a component, there is no script to
    // edit and the caller gets nullptr.
    auto *report = qobject_cast<TDesignKorvelReport *>(engine.ParentControl());
    if (!report || !component)
        return nullptr;
    // Sections are keyed by the component's name, so an unnamed component gets a unique
    // "BAND"-based name within its owner. Otherwise its header would be "[.event]". The name is
    // set before the dialog runs and stays even when the user cancels.
    if (component->objectName().isEmpty()) {
        Component *self = Component::from(component);
        component->setObjectName(UniqueDesignName(self ? self->owner() : nullptr, QStringLiteral("BAND")));
    }
    auto dialog = std::make_unique<TPropertyDialog>(QStringLiteral("TScriptEditForm"), QStringLiteral("Script"),
                                                    QStringLiteral("ScriptEditForm"), 0, window);
    TPropertyDialog *d = dialog.get();
    auto *pages = new QTabWidget(d);
    pages->setObjectName(QStringLiteral("PageControl"));
    // Room for every page's tab and for a script of some lines.
    pages->setMinimumSize(560, 360);
    d->Body()->addWidget(pages);
    const QStringList events = ScriptEvents(component, report);
    QList<QPlainTextEdit *> memos;
    for (int i = 0; i < events.size(); ++i) {
        auto *page = new QWidget(pages);
        page->setObjectName(QString::fromLatin1(eventPages[i].object));
        auto *layout = new QVBoxLayout(page);
        auto *memo = new QPlainTextEdit(page);
        memo->setObjectName(events[i] + QStringLiteral("Memo"));
        // The section's lines are joined with newlines into one text per page.
        memo->setPlainText(ScriptSections::Get(report->Script(), component->objectName(), events[i]).join(QLatin1Char('\n')));
        layout->addWidget(memo);
        auto *insert = new QPushButton(QStringLiteral("Expressie invoegen"), page);
        insert->setObjectName(events[i] + QStringLiteral("InsertButton"));
        QObject::connect(insert, &QPushButton::clicked, d, [d, memo] { InsertExpressionAtSelection(d, memo); });
        layout->addWidget(insert);
        pages->addTab(page, QString::fromLatin1(eventPages[i].caption));
        memos << memo;
    }
    // The name is read after the possible renaming above, so the setters write under the name the
    // component now has.
    const QString name = component->objectName();
    for (int i = 0; i < events.size(); ++i) {
        QPlainTextEdit *memo = memos[i];
        const QString event = events[i];
        // Each setter reads the report script afresh, so pages applied one after another each
        // build on the previous page's result.
        d->Bind([memo] { return memo->toPlainText(); },
                [report, name, event](const QVariant &v) {
                    QStringList script = report->Script();
                    ScriptSections::Delete(script, name, event);
                    const QString text = v.toString();
                    // A blank or whitespace-only page only removes the section; no empty header is
                    // written.
                    if (!text.trimmed().isEmpty()) {
                        script << QLatin1Char('[') + name + QLatin1Char('.') + event + QLatin1Char(']');
                        script << text.split(QLatin1Char('\n'));
                    }
                    report->SetScript(script);
                });
    }
    ApplyLanguageSection(d, settings.LanguageFile, d->Section());
    // Scripts the user may not edit can still be read.
    if (!settings.ScriptEditByUser)
        d->DisableEditing();
    return dialog;
}

bool EditScript(TRuntimeComponentEditor &engine, QWidget *window, QObject *component, const TDialogSettings &settings)
{
    std::unique_ptr<TPropertyDialog> dialog = CreateScriptEditor(engine, window, component, settings);
    if (!dialog)
        return false;
    // Cancel, or OK without a change, returns before the engine's modified state is touched.
    if (RunDialog(dialog.get()) != QDialog::Accepted || !dialog->HasChanges())
        return false;
    // The undo mark is taken before Apply rewrites the script.
    if (settings.RecordUndo)
        engine.MarkModified(true);
    dialog->Apply();
    engine.SetModified(true);
    if (auto *widget = qobject_cast<QWidget *>(component))
        widget->update();
    return true;
}

} // namespace korvel
