#pragma once

#include "designer/data/datasetupdialogs.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace korvel {

class TDataSet;
class TField;

// The calculated-field types as the dialog names them, in list order.
QStringList CalcFieldTypeNames();
TFieldType CalcFieldTypeOfName(const QString &name);

// "Geprogrammeerd berekeningsveld": a new calculated field.
class TCalcFieldEditForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCalcFieldEditForm(TDataSet *dataSet, QWidget *parent = nullptr);

    QLineEdit *NameEdit() const { return m_name; }
    QLineEdit *LabelEdit() const { return m_label; }
    QComboBox *TypeCombo() const { return m_type; }
    QSpinBox *SizeEdit() const { return m_size; }
    QLineEdit *FormatEdit() const { return m_format; }
    QSpinBox *PrecisionEdit() const { return m_precision; }
    QPushButton *OkButton() const { return m_ok; }

    // The field the dialog made on OK, or nullptr.
    TField *CreatedField() const { return m_created; }
    void accept() override;

protected:
    // A lookup field fills its own settings in here; false keeps the dialog open.
    virtual bool completeField(TField *field);
    virtual TFieldKind kind() const;
    QFormLayout *m_form;
    TDataSet *m_dataSet;

private:
    QLineEdit *m_name;
    QLineEdit *m_label;
    QComboBox *m_type;
    QSpinBox *m_size;
    QLineEdit *m_format;
    QSpinBox *m_precision;
    QPushButton *m_ok;
    TField *m_created = nullptr;
};

// "Zoekveld": a calculated field's settings plus where its value is looked up.
class TLookupFieldEditForm : public TCalcFieldEditForm
{
    Q_OBJECT
public:
    TLookupFieldEditForm(TDataSet *dataSet, const QList<TDataSet *> &lookupSets, QWidget *parent = nullptr);

    QComboBox *KeyFieldCombo() const { return m_keyField; }
    QComboBox *DataSetCombo() const { return m_lookupSet; }
    QComboBox *LookupKeyCombo() const { return m_lookupKey; }
    QComboBox *ResultCombo() const { return m_result; }

protected:
    bool completeField(TField *field) override;
    TFieldKind kind() const override;

private:
    void lookupSetChosen(int index);

    QList<QPointer<TDataSet>> m_sets;
    QComboBox *m_keyField;
    QComboBox *m_lookupSet;
    QComboBox *m_lookupKey;
    QComboBox *m_result;
};

// Label, display format and precision of one field.
class TFieldEditForm : public QDialog
{
    Q_OBJECT
public:
    explicit TFieldEditForm(TField *field, QWidget *parent = nullptr);
    QLineEdit *LabelEdit() const { return m_label; }
    QLineEdit *FormatEdit() const { return m_format; }
    QSpinBox *PrecisionEdit() const { return m_precision; }
    QPushButton *OkButton() const { return m_ok; }
    void accept() override;

private:
    TField *m_field;
    QLineEdit *m_label;
    QLineEdit *m_format;
    QSpinBox *m_precision;
    QPushButton *m_ok;
};

// "Selecteer een veld": the stored columns the dataset has no field for yet.
class TFieldSelectForm : public QDialog
{
    Q_OBJECT
public:
    TFieldSelectForm(const QStringList &names, QWidget *parent = nullptr);
    QListWidget *List() const { return m_list; }
    QStringList Chosen() const;

private:
    QListWidget *m_list;
};

// "Veld eigenschappen": the fields of a dataset, their order and settings.
// Every change applies at once; the data module is not part of the undo
// snapshots.
class TFieldPropertyForm : public QDialog
{
    Q_OBJECT
public:
    TFieldPropertyForm(TDataSet *dataSet, const TDataSetupSettings &settings, QWidget *parent = nullptr);

    QListWidget *FieldList() const { return m_list; }
    QPushButton *UpButton() const { return m_up; }
    QPushButton *DownButton() const { return m_down; }
    QPushButton *AddButton() const { return m_add; }
    QPushButton *DeleteButton() const { return m_delete; }
    QPushButton *EditButton() const { return m_edit; }
    QPushButton *LookupButton() const { return m_lookup; }
    QPushButton *CalcButton() const { return m_calc; }

    bool MoveSelected(int by);
    bool AddDataFields();
    bool DeleteSelected();
    bool EditSelected();
    bool AddLookupField();
    bool AddCalcField();
    bool Changed() const { return m_changed; }

private:
    // Before the first change every stored column gets a field of its own,
    // so adding one field does not hide the others.
    bool ensurePersistent();
    void fill(TField *select = nullptr);
    TField *selected() const;

    TDataSet *m_dataSet;
    const TDataSetupSettings &m_settings;
    QListWidget *m_list;
    QPushButton *m_up;
    QPushButton *m_down;
    QPushButton *m_add;
    QPushButton *m_delete;
    QPushButton *m_edit;
    QPushButton *m_lookup;
    QPushButton *m_calc;
    QStringList m_names; // the listed fields, in list order
    bool m_changed = false;
    bool m_filling = false;
};

} // namespace korvel
