// Opening the datasets of a freshly read data part.

#include "datasetup/opendatasets.h"
#include "datasetup_support.h"

#include "platform/data/field.h"

#include <gtest/gtest.h>

using namespace korvel;
using korvel::test::DemoDataTest;

namespace {

// A persistent field as a stored layout leaves it: nested in its dataset,
// owned by the data module.
template<class F>
F *storedField(TDataSet *dataSet, const QString &component, const QString &fieldName)
{
    // Parenting to the dataset is what makes the field one of that dataset's stored fields here.
    // The caller gives the component name and the column.
    auto *f = new F(dataSet);
    f->setObjectName(component);
    f->SetFieldName(fieldName);
    return f;
}

// Stored data fields are rebuilt from the table's columns, keeping component name, label and
// visibility where the column is matched. The stored field for kla_fax is deleted, which the
// QPointer detects. Calculated fields are kept as the same object.
TEST_F(DemoDataTest, DataFieldsAreMadeAnewCalculatedOnesStay)
{
    TTable *klanten = addTable(QStringLiteral("Klanten"), QStringLiteral("klanten"));
    auto *naam = storedField<TStringField>(klanten, QStringLiteral("KlantenNaam"), QStringLiteral("kla_naam"));
    naam->SetDisplayLabel(QStringLiteral("Naam klant"));
    naam->SetVisible(false);
    QPointer<TField> vanished = storedField<TStringField>(klanten, QStringLiteral("KlantenOud"), QStringLiteral("kla_fax"));
    auto *extra = storedField<TStringField>(klanten, QStringLiteral("KlantenExtra"), QStringLiteral("extra"));
    extra->SetFieldKind(fkCalculated);

    // A label entry is column=label or table.column=label. The table may be bare, double-quoted or
    // single-quoted, and case is ignored (KLA_PLAATS). The entry for the table andere is not
    // applied, so kla_debiteurnr keeps its field name as its label.
    OpenDatasets(m_module, {QStringLiteral("KLA_PLAATS=Woonplaats"), QStringLiteral("\"klanten\".kla_soort=Soort"),
                            QStringLiteral("'klanten'.kla_email=E-mail"), QStringLiteral("andere.kla_debiteurnr=Nee")});

    ASSERT_TRUE(klanten->Active());
    EXPECT_TRUE(vanished.isNull());
    EXPECT_EQ(klanten->FindField(QStringLiteral("extra")), extra);
    EXPECT_TRUE(extra->Calculated());
    // False here: after the rebuild the dataset uses persistent fields, not default ones.
    EXPECT_FALSE(klanten->DefaultFields());

    TField *name = klanten->FindField(QStringLiteral("kla_naam"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->objectName(), QStringLiteral("KlantenNaam"));
    EXPECT_EQ(name->DisplayLabel(), QStringLiteral("Naam klant"));
    EXPECT_FALSE(name->Visible());
    // Rebuilt fields are owned by the module, not by the dataset that holds them.
    EXPECT_EQ(name->owner(), &m_module);

    struct Label { const char *field; const char *label; } labels[] = {
        {"kla_plaats", "Woonplaats"}, {"kla_soort", "Soort"}, {"kla_email", "E-mail"},
        {"kla_debiteurnr", "kla_debiteurnr"}, {"kla_id", "kla_id"},
    };
    for (const Label &l : labels) {
        TField *f = klanten->FindField(QString::fromLatin1(l.field));
        ASSERT_NE(f, nullptr) << l.field;
        EXPECT_EQ(f->DisplayLabel(), QString::fromUtf8(l.label)) << l.field;
        EXPECT_EQ(f->owner(), &m_module) << l.field;
    }
    // Every column of the table has a field, plus the calculated one.
    EXPECT_EQ(klanten->FieldCount(), 10);
    // The first row of the demo klanten table, read through the rebuilt field that kept the
    // component name KlantenNaam.
    klanten->First();
    EXPECT_EQ(name->AsString(), QStringLiteral("J. de Vries"));
}

// A property set on a persistent field, here DisplayFormat through the Qt property system, carries
// over to the rebuilt field and shapes its DisplayText.
TEST_F(DemoDataTest, StoredDisplayFormatsSurviveTheRebuild)
{
    TQuery *ritten = addQuery(QStringLiteral("Ritten"), {QStringLiteral("select rit_km from ritten where rit_id = 1")});
    ritten->Open();
    // FieldDefs are read while the query is open. Closing it again matters, because OpenDatasets
    // leaves open datasets alone and would then rebuild nothing.
    const TFieldDefs defs = ritten->FieldDefs();
    ritten->Close();
    TField *km = ritten->CreatePersistentField(defs.at(0), &m_module);
    ASSERT_TRUE(km->setProperty("DisplayFormat", QStringLiteral("0.00 km")));

    OpenDatasets(m_module);
    TField *reopened = ritten->FindField(QStringLiteral("rit_km"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->property("DisplayFormat").toString(), QStringLiteral("0.00 km"));
    EXPECT_TRUE(reopened->DisplayText().endsWith(QStringLiteral(" km"))) << reopened->DisplayText().toStdString();
}

// Datasets are opened in reverse module order. Open was already active, so it fires no AfterOpen
// and keeps its default fields, while the datasets that were opened get persistent fields.
TEST_F(DemoDataTest, OpensFromLastToFirstAndLeavesOpenDatasetsAlone)
{
    QStringList order;
    TQuery *first = addQuery(QStringLiteral("Eerste"), {QStringLiteral("select plt_naam from plaatsen")});
    TQuery *open = addQuery(QStringLiteral("Open"), {QStringLiteral("select str_naam from straten")});
    TQuery *last = addQuery(QStringLiteral("Laatste"), {QStringLiteral("select chf_id from chauffeurs")});
    open->Open();
    for (TQuery *q : {first, open, last})
        q->AfterOpen = [&](TDataSet *ds) { order << ds->objectName(); };
    // Starts the record empty so only openings inside OpenDatasets are counted.
    order.clear();

    OpenDatasets(m_module);
    EXPECT_EQ(order, (QStringList{QStringLiteral("Laatste"), QStringLiteral("Eerste")}));
    EXPECT_TRUE(open->DefaultFields());
    EXPECT_FALSE(first->DefaultFields());
}

// Opening runs last to first, so Laatste is opened before Fout throws, and Eerste is never
// reached. The EDatabaseError leaves OpenDatasets uncaught.
TEST_F(DemoDataTest, ADatabaseErrorStopsOpeningAndReachesTheCaller)
{
    TQuery *first = addQuery(QStringLiteral("Eerste"), {QStringLiteral("select plt_naam from plaatsen")});
    addQuery(QStringLiteral("Fout"), {QStringLiteral("select * from bestaat_niet")});
    TQuery *last = addQuery(QStringLiteral("Laatste"), {QStringLiteral("select chf_id from chauffeurs")});
    EXPECT_THROW(OpenDatasets(m_module), EDatabaseError);
    EXPECT_TRUE(last->Active());
    EXPECT_FALSE(first->Active());
}

} // namespace
