// SQL quoting presets and how they turn custom.

#include "datasetup/databasesettings.h"

#include <gtest/gtest.h>

using namespace korvel;

namespace {

using S = TKRDatabaseSettings;

// Tests check that choosing a delimiter preset fills all nine strings, which all() reads slot by
// slot through Value. They also check that a later string departing from the preset turns the type
// into delCustom. Choosing delCustom clears the strings only while the owning Component is
// Loading. DelimiterType is also read and written as a named enumeration property. Owner is a
// QObject that is also a Component, so the tests can switch its Loading state.
class Owner : public QObject, public Component
{
public:
    Owner() : Component(this) {}
};

// Joins every slot's Value with '|', so nine slots always give eight separators; a settings object
// with every string empty yields "||||||||".
QString all(const S &s)
{
    QStringList parts;
    for (int i = 0; i < S::SlotCount; ++i)
        parts << s.Value(S::Slot(i));
    return parts.join(QLatin1Char('|'));
}

TEST(DatabaseSettings, PresetsFillTheNineStrings)
{
    // Values are listed in slot order. delCustom, chosen while nothing is loading, gives the same
    // values as delInterbase: the Access strings set just before are neither kept nor cleared.
    struct Case { S::TKRDelimiterType type; const char *values; } cases[] = {
        {S::delNoQuotes, "||'|'|||||%"},
        {S::delSingleQuotes, "'|'|'|'|'|'|'|'|%"},
        {S::delDoubleQuotes, "\"|\"|\"|\"|\"|\"|\"|\"|%"},
        {S::delOracle, "\"|\"|'|'|\"|\"|'|'|%"},
        {S::delAccess, "[|]|\"|\"|[|]|#|#|*"},
        {S::delInterbase, "||'|'|||'|'|%"},
        {S::delCustom, "||'|'|||'|'|%"},
    };
    for (const Case &c : cases) {
        S settings;
        // Starting each case from the non-empty Access strings proves that the preset overwrites
        // every slot, not only the empty ones.
        settings.SetDelimiterType(S::delAccess);
        settings.SetDelimiterType(c.type);
        EXPECT_EQ(settings.DelimiterType(), c.type);
        EXPECT_EQ(all(settings), QString::fromUtf8(c.values)) << int(c.type);
    }
}

TEST(DatabaseSettings, StartsCustomAndEmpty)
{
    S settings;
    EXPECT_EQ(settings.DelimiterType(), S::delCustom);
    // A new object with no owner reports delCustom and holds nine empty strings, the wildcard
    // included.
    EXPECT_EQ(all(settings), QStringLiteral("||||||||"));
}

TEST(DatabaseSettings, AStringAwayFromThePresetMakesItCustom)
{
    S settings;
    settings.SetDelimiterType(S::delNoQuotes);
    // "'" and "%" equal what delNoQuotes already holds, so these writes keep the preset type.
    settings.SetStringDelimiterRight(QStringLiteral("'"));
    settings.SetWildcard(QStringLiteral("%"));
    EXPECT_EQ(settings.DelimiterType(), S::delNoQuotes);

    // delNoQuotes has an empty left field delimiter, so "\"" breaks the match; only the type
    // changes, and the other eight strings keep their preset values.
    settings.SetFieldDelimiterLeft(QStringLiteral("\""));
    EXPECT_EQ(settings.DelimiterType(), S::delCustom);
    EXPECT_EQ(all(settings), QStringLiteral("\"||'|'|||||%"));
}

TEST(DatabaseSettings, CustomClearsOnlyWhileTheOwnerIsRead)
{
    Owner owner;
    S settings(&owner);
    settings.SetDelimiterType(S::delSingleQuotes);
    // With the owner Loading, delCustom empties every slot, unlike the first test, where it
    // produced preset values.
    owner.setState(Component::Loading, true);
    settings.SetDelimiterType(S::delCustom);
    EXPECT_EQ(all(settings), QStringLiteral("||||||||"));
    // The stored delimiters follow, the wildcard is not stored.
    settings.SetFieldDelimiterLeft(QStringLiteral("\""));
    settings.SetFieldDelimiterRight(QStringLiteral("\""));
    for (S::Slot s : {S::StringLeft, S::StringRight, S::TableLeft, S::TableRight, S::DateLeft, S::DateRight})
        settings.SetValue(s, QStringLiteral("'"));
    // After loading ends the type stays delCustom, and the wildcard is still empty because nothing
    // wrote it.
    owner.setState(Component::Loading, false);
    EXPECT_EQ(settings.DelimiterType(), S::delCustom);
    EXPECT_EQ(all(settings), QStringLiteral("\"|\"|'|'|'|'|'|'|"));

    S other;
    // Assign copies all nine strings.
    other.Assign(settings);
    EXPECT_EQ(all(other), all(settings));

    // Nested in its owner without being told: the parent decides.
    S nested(nullptr, &owner);
    nested.SetDelimiterType(S::delAccess);
    owner.setState(Component::Loading, true);
    nested.SetDelimiterType(S::delCustom);
    EXPECT_EQ(all(nested), QStringLiteral("||||||||"));
}

TEST(DatabaseSettings, TheTypeIsAStreamableEnumeration)
{
    S settings;
    // setProperty accepts the enumerator's name as a string, and property gives the name back, so
    // the type converts in both directions through the meta-object.
    EXPECT_TRUE(settings.setProperty("DelimiterType", QStringLiteral("delOracle")));
    EXPECT_EQ(settings.DelimiterType(), S::delOracle);
    EXPECT_EQ(settings.property("DelimiterType").toString(), QStringLiteral("delOracle"));
}

} // namespace
