/*
 * Backs TKRDatabaseSettings with a table of preset strings and the setters that move between a
 * preset and custom values. SetDelimiterType fills all nine values from the table, and SetValue
 * drops the type to delCustom once a value leaves it.
 */
#include "datasetup/databasesettings.h"

namespace korvel {

namespace {

using Type = TKRDatabaseSettings::TKRDelimiterType;

// One row per TKRDelimiterType in enum order, nine strings in Slot order; presets[type] depends on
// both orders matching.
struct Preset
{
    const char *values[TKRDatabaseSettings::SlotCount];
};

// field L/R, string L/R, table L/R, date L/R, wildcard
const Preset presets[] = {
    {{"", "", "'", "'", "", "", "'", "'", "%"}},             // delCustom
    {{"", "", "'", "'", "", "", "", "", "%"}},               // delNoQuotes
    {{"'", "'", "'", "'", "'", "'", "'", "'", "%"}},         // delSingleQuotes
    {{"\"", "\"", "\"", "\"", "\"", "\"", "\"", "\"", "%"}}, // delDoubleQuotes
    {{"\"", "\"", "'", "'", "\"", "\"", "'", "'", "%"}},     // delOracle
    {{"[", "]", "\"", "\"", "[", "]", "#", "#", "*"}},       // delAccess
    {{"", "", "'", "'", "", "", "'", "'", "%"}},             // delInterbase
};

} // namespace

TKRDatabaseSettings::TKRDatabaseSettings(Component *owner, QObject *parent)
    : QObject(parent), m_owner(owner)
{
}

QString TKRDatabaseSettings::PresetValue(TKRDelimiterType type, Slot slot)
{
    // A type or slot outside the enums gives an empty string.
    if (type < delCustom || type > delInterbase || slot < 0 || slot >= SlotCount)
        return {};
    return QString::fromLatin1(presets[type].values[slot]);
}

void TKRDatabaseSettings::SetDelimiterType(TKRDelimiterType type)
{
    if (type < delCustom || type > delInterbase)
        return;
    m_type = type;
    const Component *owner = m_owner ? m_owner : Component::from(parent());
    const bool reading = owner && owner->hasState(Component::Loading);
    for (int s = 0; s < SlotCount; ++s)
        m_values[s] = type == delCustom && reading ? QString() : PresetValue(type, Slot(s));
}

void TKRDatabaseSettings::SetValue(Slot slot, const QString &value)
{
    if (slot < 0 || slot >= SlotCount)
        return;
    m_values[slot] = value;
    // Example: on delSingleQuotes, setting FieldLeft to "[" differs from "'" and makes the type
    // delCustom; setting a value back to the preset's does not restore the type.
    if (value != PresetValue(m_type, slot))
        m_type = delCustom;
}

void TKRDatabaseSettings::Assign(const TKRDatabaseSettings &other)
{
    // Copies type and values directly, bypassing SetDelimiterType so nothing is refilled; m_owner
    // stays as it was.
    m_type = other.m_type;
    for (int s = 0; s < SlotCount; ++s)
        m_values[s] = other.m_values[s];
}

} // namespace korvel
