/*
 * Fixture for the data-setup dialog tests. SetUp connects the default session to the demo
 * database, creates a query kind and a table kind attached to a TDataSetupEditor, and installs a
 * dialog runner that answers each modal dialog by running the next queued step rather than an
 * event loop. Tests queue steps with Expect in the order the dialogs will open and then call
 * RunDatasets, which moves the Datasets dialog's own step ahead of them because every other dialog
 * opens from inside it. ChooseNew, FillQuery and SetParamMode drive the forms with mouse and key
 * events. TearDown fails the test if any queued step was never used.
 */
#include "data_support.h"

#include "datasetup/datasetkinds.h"
#include "designer/dialogs/dialogtoolkit.h"
#include "platform/data/bdedatasets.h"
#include "platform/formatsettings.h"
#include "support/testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace korvel::test {

void DataSetupTest::SetUp()
{
    FormatSettings::setCurrent(FormatSettings::dutch());
    host = std::make_unique<DesignerHost>(false);
    connection.SetConnectionString(QStringLiteral("Data Source=") + demoDatabasePath());
    connection.SetLoginPrompt(false);
    // This is registered as the default connection, and TearDown clears it again before the member
    // connection is destroyed.
    TSession::SetDefaultConnection(&connection);
    m_queryKind = new TKRDesignBDEQueryInterface(host.get(), host.get());
    m_tableKind = new TKRDesignBDETableInterface(host.get(), host.get());
    // ChooseNew finds the table kind in the New menu by this text.
    m_tableKind->SetMenuTitle(QStringLiteral("Tabel"));
    setupEditor = std::make_unique<TDataSetupEditor>(*host->editor);
    setupEditor->AttachToKinds();
    // Every modal dialog comes here. A step is popped before it runs, so a dialog opened from
    // inside that step takes the next one in the queue.
    SetDialogRunner([this](QDialog *shown) -> int {
        QDialog &dialog = *shown;
        dialogsSeen << dialog.windowTitle();
        if (m_steps.empty()) {
            ADD_FAILURE() << "no step for dialog " << dialog.metaObject()->className();
            return QDialog::Rejected;
        }
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        dialog.show();
        const int result = step(dialog);
        dialog.hide();
        // What a button does to the dialog counts, as exec() would report it.
        if (dialog.result() == QDialog::Accepted)
            return QDialog::Accepted;
        // Otherwise the step's own return value decides, so a step that presses Cancel reports
        // Rejected.
        return result;
    });
}

void DataSetupTest::TearDown()
{
    // The runner is removed first, so no dialog opened during teardown can reach this fixture's
    // steps.
    SetDialogRunner({});
    EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " dialog step(s) not used";
    // This is reset before host because it was constructed on host->editor.
    setupEditor.reset();
    host.reset();
    TSession::SetDefaultConnection(nullptr);
}

bool DataSetupTest::RunDatasets(std::function<void(TDBSetupForm &)> inside, const TDataSetupSettings &settings)
{
    // The Datasets dialog comes first; the steps already queued run inside it.
    Expect<TDBSetupForm>([inside](TDBSetupForm &form) {
        inside(form);
        QTest::mouseClick(form.CloseButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    // Expect left this step at the back of the queue. Moving it to the front lets the Datasets
    // dialog, which opens first, take it, and leaves the earlier steps for the dialogs opened from
    // inside it.
    m_steps.push_front(std::move(m_steps.back()));
    m_steps.pop_back();
    // The return value is EditDatasets' result, which the tests read as whether the datasets
    // changed.
    return EditDatasets(*host->editor, settings, host.get());
}

void DataSetupTest::ChooseNew(TDBSetupForm &form, const QString &menuTitle)
{
    QMenu *menu = form.NewButton()->menu();
    // An ASSERT in a void helper only returns from the helper, and the calling step goes on.
    ASSERT_NE(menu, nullptr);
    for (QAction *a : menu->actions())
        if (a->text() == menuTitle) {
            a->trigger();
            return;
        }
    // This is reached only when no action text matches.
    ADD_FAILURE() << "no menu entry " << menuTitle.toStdString();
}

void DataSetupTest::FillQuery(TBDEQueryEditForm &form, const QString &name, const QString &sql)
{
    form.NameEdit()->clear();
    // The name is typed key by key, so an empty name leaves the field empty.
    QTest::keyClicks(form.NameEdit(), name);
    form.SqlEdit()->clear();
    form.SqlEdit()->setFocus();
    // Each line is typed in turn, with a Return key pressed between lines. For example, "a\nb"
    // becomes a, Return, b, just as a user would enter it.
    const QStringList lines = sql.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(form.SqlEdit(), Qt::Key_Return);
        QTest::keyClicks(form.SqlEdit(), lines[i]);
    }
}

void DataSetupTest::SetParamMode(TQueryParamEditForm &form, const QString &param, TQueryParamEditForm::Mode mode,
                                 const QString &type, const QString &value)
{
    // MatchFixedString compares the whole text without regard to case, and exactly one entry must
    // match.
    const auto items = form.ParamList()->findItems(param, Qt::MatchFixedString);
    ASSERT_EQ(items.size(), 1) << param.toStdString();
    form.ParamList()->setCurrentItem(items.first());
    // An empty type leaves the type combo as it is.
    if (!type.isEmpty())
        form.TypeCombo()->setCurrentText(type);
    QRadioButton *button = mode == TQueryParamEditForm::FixedValue ? form.ValueButton()
                           : mode == TQueryParamEditForm::AskBeforePrint ? form.AskButton()
                                                                          : form.MasterButton();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
    // Only a fixed value takes text. The field is cleared first, so the old value is replaced.
    if (mode == TQueryParamEditForm::FixedValue) {
        form.ValueEdit()->clear();
        QTest::keyClicks(form.ValueEdit(), value);
    }
}

} // namespace korvel::test
