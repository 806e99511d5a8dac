#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;

namespace korvel {

class TKREvEnvironment;

// Opens the expression builder on a text; nullopt when the author cancels.
// The builder dialogs live above this layer and install themselves here;
// until then a plain input box stands in.
using TKRExpressionBuilderFunction = std::function<std::optional<QString>(QWidget *parent, const QString &text)>;
void SetExpressionBuilder(TKRExpressionBuilderFunction builder);
std::optional<QString> RunExpressionBuilder(QWidget *parent, const QString &text);

// Shows and edits the named expressions of a report (local) and of the
// program (global).
class TKREnvironmentEditor : public QDialog
{
    Q_OBJECT

public:
    // local may be nullptr: then only the global table is shown.
    TKREnvironmentEditor(TKREvEnvironment *local, bool allowGlobal, QWidget *parent = nullptr);

    TKREvEnvironment *Shown() const { return m_shown; }
    QTableWidget *Grid() const { return m_grid; }
    QRadioButton *LocalButton() const { return m_local; }
    QRadioButton *GlobalButton() const { return m_global; }
    QGroupBox *NewEntryPanel() const { return m_panel; }
    QLineEdit *NewName() const { return m_name; }
    QLineEdit *NewExpression() const { return m_expression; }

    void AddClick();
    void EditClick();
    void NewEntryOk();
    void NewEntryCancel();

private:
    void showTable(TKREvEnvironment *environment);
    void fillGrid();
    void cellChanged(QTableWidgetItem *item);

    TKREvEnvironment *m_localEnvironment;
    TKREvEnvironment *m_shown = nullptr;
    QTableWidget *m_grid;
    QRadioButton *m_local;
    QRadioButton *m_global;
    QGroupBox *m_panel;
    QLineEdit *m_name;
    QLineEdit *m_expression;
    bool m_filling = false;
};

} // namespace korvel
