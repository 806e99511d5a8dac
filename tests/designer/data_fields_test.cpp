// The fields of a dataset through "Veld eigenschappen" and its dialogs.

#include "data_support.h"

#include "datasetup/runtimedatamodule.h"
#include "designer/data/fielddialogs.h"
#include "platform/data/bdedatasets.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace korvel;
using korvel::test::DataSetupTest;

namespace {

// Collects the field names in the order Fields() yields them, so the tests can compare the
// dataset's field order with a single QStringList.
QStringList names(TDataSet *ds)
{
    QStringList out;
    for (TField *f : ds->Fields())
        out << f->FieldName();
    return out;
}

// Makes every row whose text starts with the prefix current, so the last match wins; if no row
// matches, the current row stays as it was.
void selectRow(QListWidget *list, const QString &startsWith)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(startsWith))
            list->setCurrentRow(i);
}

} // namespace

class FieldsTest : public DataSetupTest
{
protected:
    // Has no fields of its own at first: the refused case below still finds zero fields, while the
    // dialog lists the three stored columns.
    TQuery *plaatsen = nullptr;
    void SetUp() override
    {
        DataSetupTest::SetUp();
        plaatsen = new TQuery(Module());
        plaatsen->setObjectName(QStringLiteral("Plaatsen"));
        plaatsen->SetSQLText(QStringLiteral("select * from plaatsen order by plt_id"));
    }
    // Runs the datasets dialog with the given settings, picks ds and clicks the fields button. The
    // handler queued here checks the caption, runs inside on the field-properties form and accepts
    // it.
    void InFields(TDataSet *ds, std::function<void(TFieldPropertyForm &)> inside, const TDataSetupSettings &s = {})
    {
        Expect<TFieldPropertyForm>([inside](TFieldPropertyForm &form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Veld eigenschappen"));
            inside(form);
            return int(QDialog::Accepted);
        });
        // Opened before the dialogs queued for inside it.
        m_steps.push_front(std::move(m_steps.back()));
        m_steps.pop_back();
        RunDatasets([ds](TDBSetupForm &form) {
            form.SelectDataSet(ds);
            QTest::mouseClick(form.FieldsButton(), Qt::LeftButton);
        }, s);
    }
};

TEST_F(FieldsTest, OrderLabelAndFormat)
{
    Expect<TFieldEditForm>([](TFieldEditForm &form) {
        form.LabelEdit()->setText(QStringLiteral("Plaats"));
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    Expect<TFieldEditForm>([](TFieldEditForm &form) {
        EXPECT_TRUE(form.FormatEdit()->isEnabled());
        form.FormatEdit()->setText(QStringLiteral("0000"));
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    InFields(plaatsen, [](TFieldPropertyForm &form) {
        EXPECT_EQ(form.FieldList()->count(), 3) << "the stored columns are listed before any change";
        selectRow(form.FieldList(), QStringLiteral("plt_naam"));
        // plt_naam moves from row 1 to row 0, giving plt_naam, plt_id, plt_postcode; the second
        // click finds it first already.
        QTest::mouseClick(form.UpButton(), Qt::LeftButton);
        QTest::mouseClick(form.UpButton(), Qt::LeftButton); // already first: nothing happens
        QTest::mouseClick(form.EditButton(), Qt::LeftButton);
        selectRow(form.FieldList(), QStringLiteral("plt_id"));
        QTest::mouseClick(form.EditButton(), Qt::LeftButton);
        // The list shows a field's display label in parentheses after its name once a label is
        // set.
        EXPECT_EQ(form.FieldList()->item(0)->text(), QStringLiteral("plt_naam (Plaats)"));
    });
    EXPECT_TRUE(host->editor->Modified());
    EXPECT_EQ(names(plaatsen), (QStringList{"plt_naam", "plt_id", "plt_postcode"}));
    plaatsen->Open();
    // The edits only reach the dataset's fields; opening the query afterwards shows them in use.
    EXPECT_EQ(plaatsen->FieldByName(QStringLiteral("plt_naam"))->DisplayLabel(), QStringLiteral("Plaats"));
    // With "0000" as format and the rows ordered by plt_id, the first record's id 1 is displayed
    // as "0001".
    EXPECT_EQ(plaatsen->FieldByName(QStringLiteral("plt_id"))->DisplayText(), QStringLiteral("0001"));
}

TEST_F(FieldsTest, DraggingAFieldMovesIt)
{
    InFields(plaatsen, [this](TFieldPropertyForm &form) {
        // What a drop inside the list does to its model.
        ASSERT_TRUE(form.FieldList()->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0));
        // Lets queued events run before the dataset's field order is checked.
        QTest::qWait(1);
        EXPECT_EQ(names(plaatsen), (QStringList{"plt_postcode", "plt_id", "plt_naam"}));
        EXPECT_EQ(form.FieldList()->item(0)->text(), QStringLiteral("plt_postcode"));
        // A destination of 3 lies past the last row, so plt_postcode goes to the end and the first
        // order returns.
        ASSERT_TRUE(form.FieldList()->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3));
        QTest::qWait(1);
        EXPECT_EQ(names(plaatsen), (QStringList{"plt_id", "plt_naam", "plt_postcode"}));
    });
    EXPECT_TRUE(host->editor->Modified());
}

TEST_F(FieldsTest, DeletingAndAddingDataFields)
{
    Expect<TFieldSelectForm>([](TFieldSelectForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Selecteer een veld"));
        // After the delete, plt_postcode is the only stored column missing from the fields, so it
        // is the only one offered.
        EXPECT_EQ(form.List()->count(), 1);
        form.List()->item(0)->setSelected(true);
        return int(QDialog::Accepted);
    });
    InFields(plaatsen, [this](TFieldPropertyForm &form) {
        selectRow(form.FieldList(), QStringLiteral("plt_postcode"));
        QTest::mouseClick(form.DeleteButton(), Qt::LeftButton);
        EXPECT_EQ(names(plaatsen), (QStringList{"plt_id", "plt_naam"}));
        // The added field is appended after the remaining fields, which the check after the dialog
        // shows.
        QTest::mouseClick(form.AddButton(), Qt::LeftButton);
    });
    EXPECT_EQ(names(plaatsen), (QStringList{"plt_id", "plt_naam", "plt_postcode"}));
}

TEST_F(FieldsTest, CalculatedFieldNeedsPermission)
{
    // The refusal is put both into the editor's settings and into the settings for the datasets
    // dialog.
    TDataSetupSettings refused;
    refused.AllowNewCalcFields = false;
    setupEditor->Settings() = refused;
    InFields(plaatsen, [](TFieldPropertyForm &form) {
        EXPECT_FALSE(form.CalcButton()->isEnabled());
        // Calling the action directly still refuses, and it shows one prompt instead of creating a
        // field.
        EXPECT_FALSE(form.AddCalcField());
    }, refused);
    ASSERT_EQ(host->prompt.shown.size(), 1);
    EXPECT_EQ(host->prompt.shown[0].text, QStringLiteral("Nieuwe berekeningsvelden zijn niet toegestaan."));
    // Refusing leaves the dataset without any fields of its own, and the editor stays unmodified.
    EXPECT_EQ(plaatsen->Fields().size(), 0) << "nothing changed";
    EXPECT_FALSE(host->editor->Modified());

    Expect<TCalcFieldEditForm>([](TCalcFieldEditForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Geprogrammeerd berekeningsveld"));
        form.NameEdit()->setText(QStringLiteral("plt_naam"));
        // A name already used by a field is rejected: no field is created and the dialog stays
        // open for another try.
        QTest::mouseClick(form.OkButton(), Qt::LeftButton); // taken
        EXPECT_EQ(form.CreatedField(), nullptr);
        form.NameEdit()->setText(QStringLiteral("Afstand"));
        form.LabelEdit()->setText(QStringLiteral("Afstand (km)"));
        form.TypeCombo()->setCurrentText(QStringLiteral("Float veld"));
        form.FormatEdit()->setText(QStringLiteral("0.0"));
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    InFields(plaatsen, [](TFieldPropertyForm &form) { QTest::mouseClick(form.CalcButton(), Qt::LeftButton); });
    TField *calc = plaatsen->FindField(QStringLiteral("Afstand"));
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->FieldKind(), fkCalculated);
    EXPECT_EQ(calc->DataType(), ftFloat);
    EXPECT_EQ(calc->DisplayLabel(), QStringLiteral("Afstand (km)"));
    // Adding the calculated field also gives the dataset its three stored columns, with the new
    // field after them.
    EXPECT_EQ(names(plaatsen), (QStringList{"plt_id", "plt_naam", "plt_postcode", "Afstand"}));
    plaatsen->Open();
    // Opening with the calculated field present still reads all 20 records.
    EXPECT_EQ(plaatsen->RecordCount(), 20);
}

TEST_F(FieldsTest, LookupField)
{
    auto *ritten = new TQuery(Module());
    ritten->setObjectName(QStringLiteral("Ritten"));
    // Only rides 1 to 3 are read, so the loop below must see exactly three rows.
    ritten->SetSQLText(QStringLiteral("select rit_id, rit_klant from ritten where rit_id <= 3 order by rit_id"));
    auto *klanten = new TQuery(Module());
    klanten->setObjectName(QStringLiteral("Klanten"));
    klanten->SetSQLText(QStringLiteral("select kla_id, kla_naam from klanten"));
    // The lookup field takes rit_klant from the ride, finds the Klanten record whose kla_id equals
    // it and shows that record's kla_naam.
    Expect<TLookupFieldEditForm>([](TLookupFieldEditForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Zoekveld"));
        form.NameEdit()->setText(QStringLiteral("Klantnaam"));
        form.TypeCombo()->setCurrentText(QStringLiteral("Karakterveld"));
        form.SizeEdit()->setValue(60);
        form.KeyFieldCombo()->setCurrentText(QStringLiteral("rit_klant"));
        form.DataSetCombo()->setCurrentText(QStringLiteral("Klanten"));
        form.LookupKeyCombo()->setCurrentText(QStringLiteral("kla_id"));
        form.ResultCombo()->setCurrentText(QStringLiteral("kla_naam"));
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    InFields(ritten, [](TFieldPropertyForm &form) { QTest::mouseClick(form.LookupButton(), Qt::LeftButton); });
    TField *lookup = ritten->FindField(QStringLiteral("Klantnaam"));
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->FieldKind(), fkLookup);
    // Klanten is opened before Ritten, so the source of the lookup has records when the rides are
    // read.
    klanten->Open();
    ritten->Open();
    QStringList shown;
    for (ritten->First(); !ritten->Eof(); ritten->Next()) {
        // Computes the expected name by the same key straight from Klanten and compares it with
        // what the lookup field shows.
        const QVariant name = klanten->Lookup(QStringLiteral("kla_id"), {ritten->FieldByName(QStringLiteral("rit_klant"))->Value()},
                                              QStringLiteral("kla_naam"));
        EXPECT_EQ(lookup->AsString(), name.toString());
        shown << lookup->AsString();
    }
    EXPECT_EQ(shown.size(), 3);
    // A non-empty first name shows that the lookup actually matched a customer.
    EXPECT_FALSE(shown.first().isEmpty());
}

TEST(FieldDialogTexts, CalculatedFieldTypes)
{
    // Pins the exact names and order of the types offered for a calculated field; the gallery test
    // checks them against the calculated-field dialog's texts.
    EXPECT_EQ(CalcFieldTypeNames(), (QStringList{"Karakterveld", "Smallint veld", "Integer veld", "WordField",
                                                 "Logisch veld", "Float veld", "Muntveld", "Datumveld", "Tijdveld",
                                                 "Blobveld"}));
}
