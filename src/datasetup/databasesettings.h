#pragma once

#include "platform/component.h"

#include <QObject>
#include <QString>

namespace korvel {

// The SQL quoting rules of the data setup and the query wizard: a preset
// (DelimiterType) and nine strings. Choosing a preset fills the strings;
// changing a string away from the preset's value makes the type delCustom.
// Setting delCustom while the owning component is being read from a stored
// layout clears the strings (the stored ones follow).
class TKRDatabaseSettings : public QObject, public Persistent
{
    Q_OBJECT
    Q_PROPERTY(TKRDelimiterType DelimiterType READ DelimiterType WRITE SetDelimiterType)
    Q_PROPERTY(QString FieldDelimiterLeft READ FieldDelimiterLeft WRITE SetFieldDelimiterLeft)
    Q_PROPERTY(QString FieldDelimiterRight READ FieldDelimiterRight WRITE SetFieldDelimiterRight)
    Q_PROPERTY(QString StringDelimiterLeft READ StringDelimiterLeft WRITE SetStringDelimiterLeft)
    Q_PROPERTY(QString StringDelimiterRight READ StringDelimiterRight WRITE SetStringDelimiterRight)
    Q_PROPERTY(QString TableDelimiterLeft READ TableDelimiterLeft WRITE SetTableDelimiterLeft)
    Q_PROPERTY(QString TableDelimiterRight READ TableDelimiterRight WRITE SetTableDelimiterRight)
    Q_PROPERTY(QString DateDelimiterLeft READ DateDelimiterLeft WRITE SetDateDelimiterLeft)
    Q_PROPERTY(QString DateDelimiterRight READ DateDelimiterRight WRITE SetDateDelimiterRight)
    Q_PROPERTY(QString Wildcard READ Wildcard WRITE SetWildcard)

public:
    enum TKRDelimiterType {
        delCustom, delNoQuotes, delSingleQuotes, delDoubleQuotes, delOracle, delAccess, delInterbase
    };
    Q_ENUM(TKRDelimiterType)

    enum Slot {
        FieldLeft, FieldRight, StringLeft, StringRight, TableLeft, TableRight, DateLeft, DateRight,
        WildcardSlot, SlotCount
    };

    // owner: the component whose reading state decides what delCustom does;
    // when null, the component that is the QObject parent.
    explicit TKRDatabaseSettings(Component *owner = nullptr, QObject *parent = nullptr);

    TKRDelimiterType DelimiterType() const { return m_type; }
    void SetDelimiterType(TKRDelimiterType type);

    QString Value(Slot slot) const { return m_values[slot]; }
    void SetValue(Slot slot, const QString &value);
    // The preset's entry for slot.
    static QString PresetValue(TKRDelimiterType type, Slot slot);

    QString FieldDelimiterLeft() const { return m_values[FieldLeft]; }
    void SetFieldDelimiterLeft(const QString &v) { SetValue(FieldLeft, v); }
    QString FieldDelimiterRight() const { return m_values[FieldRight]; }
    void SetFieldDelimiterRight(const QString &v) { SetValue(FieldRight, v); }
    QString StringDelimiterLeft() const { return m_values[StringLeft]; }
    void SetStringDelimiterLeft(const QString &v) { SetValue(StringLeft, v); }
    QString StringDelimiterRight() const { return m_values[StringRight]; }
    void SetStringDelimiterRight(const QString &v) { SetValue(StringRight, v); }
    QString TableDelimiterLeft() const { return m_values[TableLeft]; }
    void SetTableDelimiterLeft(const QString &v) { SetValue(TableLeft, v); }
    QString TableDelimiterRight() const { return m_values[TableRight]; }
    void SetTableDelimiterRight(const QString &v) { SetValue(TableRight, v); }
    QString DateDelimiterLeft() const { return m_values[DateLeft]; }
    void SetDateDelimiterLeft(const QString &v) { SetValue(DateLeft, v); }
    QString DateDelimiterRight() const { return m_values[DateRight]; }
    void SetDateDelimiterRight(const QString &v) { SetValue(DateRight, v); }
    QString Wildcard() const { return m_values[WildcardSlot]; }
    void SetWildcard(const QString &v) { SetValue(WildcardSlot, v); }

    void Assign(const TKRDatabaseSettings &other);

private:
    Component *m_owner;
    TKRDelimiterType m_type = delCustom;
    QString m_values[SlotCount];
};

} // namespace korvel
