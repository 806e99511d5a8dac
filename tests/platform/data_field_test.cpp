// Field classes, their values and texts, on a small in-memory dataset.

#include "platform/data/dataset.h"
#include "platform/formatsettings.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace korvel;

namespace {

// Rows given by the test; no database involved.
class MemoryDataSet : public TDataSet
{
public:
    // Column definitions handed to every execution; tests change them between opens to change
    // which fields get made.
    TFieldDefs columns;
    // One QVariantList per row with values in column order; InternalExecute appends them row after
    // row into one flat list.
    QList<QVariantList> rows;
    // Counts InternalExecute calls so a test can tell how often rows were read:
    // RefreshKeepsThePosition expects 2 after one Open and one Refresh.
    int executions = 0;

protected:
    // With describeOnly only the columns and column count are filled, which is all that reading
    // field definitions needs; otherwise every value of every row follows.
    void InternalExecute(TResult &result, bool describeOnly) override
    {
        ++executions;
        result.columns = columns;
        // The column count is set before any value is appended, so the flat list can be split back
        // into rows of that width.
        result.rows.setColumnCount(columns.size());
        if (describeOnly)
            return;
        for (const QVariantList &row : rows)
            for (const QVariant &v : row)
                result.rows.append(v);
    }
};

// Runs f and returns the message of the EDatabaseError it throws; when nothing is thrown the test
// is marked failed and an empty string comes back, so a caller comparing messages or checking
// isEmpty fails too. Other exception types pass through.
QString expectError(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EDatabaseError &e) {
        return e.Message();
    }
    ADD_FAILURE() << "no EDatabaseError raised";
    return {};
}

class FieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Dutch settings come first because the expected texts depend on the decimal comma, the
        // thousands dot, the euro sign and Dutch day and month names.
        FormatSettings::setCurrent(FormatSettings::dutch());
        ds.setObjectName(QStringLiteral("Mem"));
        // naam is a string of size 20 and tekst a string of size 10; the other columns give no
        // size.
        ds.columns = {{QStringLiteral("naam"), ftString, 20},
                      {QStringLiteral("aantal"), ftInteger},
                      {QStringLiteral("prijs"), ftFloat},
                      {QStringLiteral("actief"), ftBoolean},
                      {QStringLiteral("dag"), ftDate},
                      {QStringLiteral("tekst"), ftString, 10}};
        // The second row has a null aantal, a negative prijs, a false actief and a tekst of "1,5"
        // that only reads as a number with a decimal comma; dates come as ISO strings, as a
        // database hands them over.
        ds.rows = {{QStringLiteral("Ommen"), 5, 12.5, 1, QStringLiteral("2026-07-01"), QStringLiteral("abc")},
                   {QStringLiteral("Raalte"), QVariant(), -0.25, 0, QStringLiteral("2026-12-31"), QStringLiteral("1,5")}};
    }

    MemoryDataSet ds;
};

TEST(FieldClasses, EveryRegisteredClassCanBeMadeByName)
{
    // Pinning the count and both ends catches a class added, dropped or moved in the list.
    const QStringList names = fieldClassNames();
    EXPECT_EQ(names.size(), 33);
    EXPECT_EQ(names.first(), QStringLiteral("TADTField"));
    EXPECT_EQ(names.last(), QStringLiteral("TIDispatchField"));
    for (const QString &name : names) {
        // Each name must give an object whose Qt class name is that name inside the korvel
        // namespace; the unique_ptr frees it since it has no parent.
        std::unique_ptr<TField> f(createFieldOfClass(name));
        ASSERT_NE(f, nullptr) << name.toStdString();
        EXPECT_EQ(QString::fromLatin1(f->metaObject()->className()), QStringLiteral("korvel::") + name);
    }
    // An unknown name gives nullptr instead of throwing.
    EXPECT_EQ(createFieldOfClass(QStringLiteral("TBestaatNietField")), nullptr);

    struct Case { TFieldType type; const QMetaObject *cls; } cases[] = {
        {ftString, &TStringField::staticMetaObject}, {ftAutoInc, &TAutoIncField::staticMetaObject},
        {ftBCD, &TBCDField::staticMetaObject}, {ftMemo, &TMemoField::staticMetaObject},
        {ftDate, &TDateField::staticMetaObject}, {ftWideString, &TWideStringField::staticMetaObject},
    };
    // Spot checks of the type-to-class mapping; on a failure the message names the type.
    for (const Case &c : cases)
        EXPECT_EQ(fieldClassFor(c.type), c.cls) << fieldTypeName(c.type).toStdString();
    // A string field made without a definition already has size 20.
    EXPECT_EQ(TStringField().Size(), 20);
    EXPECT_EQ(fieldTypeFromName(QStringLiteral("ftDateTime")), ftDateTime);
}

TEST_F(FieldTest, TextsFollowTheFieldClassAndItsFormats)
{
    ds.Open();
    TField *aantal = ds.FieldByName(QStringLiteral("aantal"));
    auto *num = qobject_cast<TNumericField *>(aantal);
    ASSERT_NE(num, nullptr);
    // The display format touches only DisplayText: 5 with "0.00" under Dutch settings gives
    // "5,00", while Text stays "5".
    num->SetDisplayFormat(QStringLiteral("0.00"));
    EXPECT_EQ(aantal->DisplayText(), QStringLiteral("5,00"));
    EXPECT_EQ(aantal->Text(), QStringLiteral("5"));

    auto *prijs = qobject_cast<TFloatField *>(ds.FieldByName(QStringLiteral("prijs")));
    ASSERT_NE(prijs, nullptr);
    // Without a format the float takes the general form, 12.5 giving "12,5".
    EXPECT_EQ(prijs->DisplayText(), QStringLiteral("12,5"));
    prijs->SetCurrency(true);
    // Currency adds the euro sign and two decimals to the display text only; AsString keeps
    // "12,5".
    EXPECT_EQ(prijs->DisplayText(), QStringLiteral("€ 12,50"));
    EXPECT_EQ(prijs->AsString(), QStringLiteral("12,5"));

    auto *actief = qobject_cast<TBooleanField *>(ds.FieldByName(QStringLiteral("actief")));
    ASSERT_NE(actief, nullptr);
    EXPECT_EQ(actief->DisplayText(), QStringLiteral("True"));
    // The part before the semicolon is shown for true and the part after it for false, as the
    // second row's "Nee" shows.
    actief->SetDisplayValues(QStringLiteral("Ja;Nee"));
    EXPECT_EQ(actief->DisplayText(), QStringLiteral("Ja"));

    TField *naam = ds.FieldByName(QStringLiteral("naam"));
    // The handler gets the text already made and whether it is the display text; only the display
    // text is changed here, so Text keeps "Ommen".
    naam->OnGetText = [](TField *f, QString &text, bool display) {
        if (display)
            text = text.toUpper() + QStringLiteral(" (") + f->FieldName() + QLatin1Char(')');
    };
    EXPECT_EQ(naam->DisplayText(), QStringLiteral("OMMEN (naam)"));
    EXPECT_EQ(naam->Text(), QStringLiteral("Ommen"));

    ds.Next();
    // On the second row aantal is null and its display text is empty even with "0.00" set.
    EXPECT_EQ(aantal->DisplayText(), QString()); // null: no format applied
    // Currency is still on from the first row, so -0.25 gives "€ -0,25", the sign after the
    // symbol.
    EXPECT_EQ(prijs->DisplayText(), QStringLiteral("€ -0,25"));
    EXPECT_EQ(actief->DisplayText(), QStringLiteral("Nee"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("dag"))->DisplayText(), QStringLiteral("31-12-2026"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("dag"))->DisplayWidth(), 10);
    // Until a label is set the field name serves as label.
    EXPECT_EQ(naam->DisplayLabel(), QStringLiteral("naam"));
    naam->SetDisplayLabel(QStringLiteral("Plaats"));
    EXPECT_EQ(naam->DisplayLabel(), QStringLiteral("Plaats"));
}

TEST_F(FieldTest, ConversionsThatCannotBeMadeAreErrors)
{
    ds.Open();
    TField *tekst = ds.FieldByName(QStringLiteral("tekst"));
    // On the first row tekst holds "abc"; each typed getter throws a message quoting the value and
    // naming the target kind.
    EXPECT_EQ(expectError([&] { tekst->AsInteger(); }), QStringLiteral("'abc' is geen geldige integerwaarde"));
    EXPECT_EQ(expectError([&] { tekst->AsFloat(); }), QStringLiteral("'abc' is geen geldige getalwaarde"));
    EXPECT_EQ(expectError([&] { tekst->AsDateTime(); }), QStringLiteral("'abc' is geen geldige datum/tijd"));
    EXPECT_EQ(expectError([&] { tekst->AsBoolean(); }), QStringLiteral("'abc' is geen geldige logische waarde"));
    ds.Next();
    // Second row, value "1,5".
    EXPECT_DOUBLE_EQ(tekst->AsFloat(), 1.5); // a Dutch decimal comma is read too
    // -0.25 read as an integer gives 0 rather than an error.
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("prijs"))->AsInteger() == 0);
    // Assigning a value while only browsing raises an error; only that some message comes back is
    // checked.
    EXPECT_FALSE(expectError([&] { ds.FieldByName(QStringLiteral("naam"))->SetAsString(QStringLiteral("x")); }).isEmpty());
}

TEST_F(FieldTest, PersistentFieldsBelongToTheirOwner)
{
    QObject owner;
    // Persistent fields belong to owner, not to the dataset; SetDataSet is what attaches them.
    auto *naam = new TStringField(&owner);
    naam->SetFieldName(QStringLiteral("naam"));
    naam->SetDataSet(&ds);
    auto *dubbel = new TStringField(&owner);
    dubbel->SetFieldName(QStringLiteral("NAAM"));
    // Names clash regardless of case, so NAAM is refused next to naam and the refused field stays
    // detached.
    EXPECT_TRUE(expectError([&] { dubbel->SetDataSet(&ds); }).contains(QLatin1String("dubbele veldnaam")));
    EXPECT_EQ(dubbel->DataSet(), nullptr);

    ds.Open();
    // With a persistent field attached, opening makes no automatic fields: only naam exists though
    // the result has six columns.
    EXPECT_EQ(ds.FieldCount(), 1);
    EXPECT_EQ(naam->AsString(), QStringLiteral("Ommen"));
    // FieldNo counts from 1 and follows the column in the result.
    EXPECT_EQ(naam->FieldNo(), 1);
    auto *laat = new TIntegerField(&owner);
    laat->SetFieldName(QStringLiteral("aantal"));
    // While the dataset is open neither attaching nor renaming is allowed.
    EXPECT_FALSE(expectError([&] { laat->SetDataSet(&ds); }).isEmpty()); // not while open
    EXPECT_FALSE(expectError([&] { naam->SetFieldName(QStringLiteral("anders")); }).isEmpty());
    ds.Close();
    auto *tweede = new TStringField(&owner);
    tweede->SetFieldName(QStringLiteral("tekst"));
    tweede->SetDataSet(&ds);
    // A rename is checked for clashes while closed too, and a refused rename keeps the old name.
    EXPECT_TRUE(expectError([&] { tweede->SetFieldName(QStringLiteral("Naam")); }).contains(QLatin1String("dubbele veldnaam")));
    EXPECT_EQ(tweede->FieldName(), QStringLiteral("tekst"));
    EXPECT_EQ(ds.FindField(QStringLiteral("naam")), naam);
    delete tweede;

    // Freeing a field takes it out of the dataset; freeing the dataset leaves
    // the field detached.
    ds.Close();
    laat->SetDataSet(&ds);
    EXPECT_EQ(ds.FieldCount(), 2);
    delete laat;
    EXPECT_EQ(ds.FieldCount(), 1);
    EXPECT_EQ(ds.FindField(QStringLiteral("aantal")), nullptr);
    {
        MemoryDataSet other;
        other.columns = ds.columns;
        // Moving naam to other takes it out of ds; when other goes out of scope naam is detached,
        // not freed, since owner still holds it.
        naam->SetDataSet(&other);
        EXPECT_EQ(ds.FieldCount(), 0);
    }
    EXPECT_EQ(naam->DataSet(), nullptr);
    EXPECT_TRUE(naam->IsNull());
}

TEST_F(FieldTest, AutomaticFieldsAreRemadeOnEveryOpen)
{
    ds.Open();
    // The QPointer turns null when the field is freed, showing that Close frees automatic fields.
    QPointer<TField> before = ds.FieldByName(QStringLiteral("naam"));
    EXPECT_EQ(before->parent(), &ds);
    ds.Close();
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(ds.FieldCount(), 0);
    // Drops tekst, so the next open builds five fields from the current definitions.
    ds.columns.removeLast();
    ds.Open();
    EXPECT_EQ(ds.FieldCount(), 5);
    EXPECT_TRUE(ds.DefaultFields());
    EXPECT_EQ(ds.GetFieldNames().join(QLatin1Char(',')), QStringLiteral("naam,aantal,prijs,actief,dag"));
}

TEST_F(FieldTest, EventsComeInOrder)
{
    QStringList log;
    ds.BeforeOpen = [&](TDataSet *) { log << QStringLiteral("BeforeOpen"); };
    ds.AfterOpen = [&](TDataSet *) { log << QStringLiteral("AfterOpen"); };
    ds.BeforeScroll = [&](TDataSet *) { log << QStringLiteral("BeforeScroll"); };
    // The scroll and calculation handlers log RecNo, so the log shows which record each event saw.
    ds.AfterScroll = [&](TDataSet *d) { log << QStringLiteral("AfterScroll%1").arg(d->RecNo()); };
    ds.OnCalcFields = [&](TDataSet *d) { log << QStringLiteral("Calc%1").arg(d->RecNo()); };
    ds.BeforeClose = [&](TDataSet *) { log << QStringLiteral("BeforeClose"); };
    ds.AfterClose = [&](TDataSet *) { log << QStringLiteral("AfterClose"); };
    // calc has ds as its QObject parent and is freed with ds.
    auto *calc = new TIntegerField(&ds);
    calc->SetFieldName(QStringLiteral("extra"));
    // A calculated field makes the dataset call OnCalcFields each time a record becomes current.
    calc->SetCalculated(true);
    auto *naam = new TStringField(&ds);
    naam->SetFieldName(QStringLiteral("naam"));
    naam->SetDataSet(&ds);
    // naam is attached before calc; with persistent fields present no automatic ones are made, so
    // naam is the only data field.
    calc->SetDataSet(&ds);
    ds.Open();
    ds.Next();
    ds.Next(); // at the end: no new record, no calculation
    ds.Close();
    // Calc1 fires before AfterOpen and AfterScroll1 right after it; each later move gives
    // BeforeScroll, Calc, AfterScroll, except the move past the end, which gives no Calc and
    // leaves RecNo at 2.
    EXPECT_EQ(log.join(QLatin1Char(' ')),
              QStringLiteral("BeforeOpen Calc1 AfterOpen AfterScroll1 BeforeScroll Calc2 AfterScroll2 "
                             "BeforeScroll AfterScroll2 BeforeClose AfterClose"));

    // A failing BeforeOpen leaves the dataset closed.
    ds.BeforeOpen = [](TDataSet *) { throw EDatabaseError(QStringLiteral("nee")); };
    // The exception from BeforeOpen reaches the caller unchanged.
    EXPECT_EQ(expectError([&] { ds.Open(); }), QStringLiteral("nee"));
    EXPECT_FALSE(ds.Active());
}

TEST_F(FieldTest, RefreshKeepsThePosition)
{
    ds.Open();
    ds.Next();
    // A third source row appears; Refresh executes again and picks it up.
    ds.rows.append({QStringLiteral("Zwolle"), 1, 1.0, 1, QStringLiteral("2026-01-01"), QString()});
    ds.Refresh();
    EXPECT_EQ(ds.RecordCount(), 3);
    // The position is kept by record number, so record 2 is still Raalte.
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("naam"))->AsString(), QStringLiteral("Raalte"));
    // One execution for Open and one for Refresh.
    EXPECT_EQ(ds.executions, 2);
    ds.Close();
    // Six, since this test leaves the column list as SetUp made it.
    EXPECT_EQ(ds.FieldDefs().size(), 6);  // read without opening
    EXPECT_FALSE(ds.Active());
}

} // namespace
