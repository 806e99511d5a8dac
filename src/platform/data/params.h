#pragma once

#include "platform/component.h"
#include "platform/data/datatypes.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace korvel {

// One parameter of a query: `:name` in its SQL text.
class TParam : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(korvel::TDataEnums::TFieldType DataType READ DataType WRITE SetDataType)
    Q_PROPERTY(korvel::TDataEnums::TParamType ParamType READ ParamType WRITE SetParamType)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(bool Bound READ Bound WRITE SetBound)

public:
    Q_INVOKABLE explicit TParam(QObject *parent = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    TFieldType DataType() const { return m_dataType; }
    void SetDataType(TFieldType type) { m_dataType = type; }
    TParamType ParamType() const { return m_paramType; }
    void SetParamType(TParamType type) { m_paramType = type; }

    // Setting a value marks the parameter bound; Clear() makes it null but
    // keeps it bound (a deliberate null), Unbind() forgets the value.
    QVariant Value() const { return m_value; }
    void SetValue(const QVariant &value);
    bool Bound() const { return m_bound; }
    void SetBound(bool on) { m_bound = on; }
    bool IsNull() const { return m_value.isNull(); }
    void Clear() { m_value = QVariant(); m_bound = true; }
    void Unbind() { m_value = QVariant(); m_bound = false; }

    // Typed setters also set DataType, as a user of the parameter expects.
    void SetAsString(const QString &v);
    void SetAsInteger(int v);
    void SetAsSmallInt(int v);
    void SetAsWord(int v);
    void SetAsFloat(double v);
    void SetAsCurrency(double v);
    void SetAsBCD(double v);
    void SetAsBoolean(bool v);
    void SetAsDate(const QDate &v);
    void SetAsTime(const QTime &v);
    void SetAsDateTime(const QDateTime &v);

    QString AsString() const { return Text(); }
    int AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;

    // The value as shown to the user: dates with the short date format, times
    // with the long time format, date-times with the default date-time
    // format, other values as they are.
    QString Text() const;
    // Sets the value from user input converted to DataType; raises
    // EDatabaseError "Waarde is foutief voor geselecteerd veld!" when the
    // text cannot be read as that type.
    void SetText(const QString &text);

    // The value converted to what the database receives for DataType; null
    // when unbound or null.
    QVariant BindValue(bool sqlite) const;

private:
    QString m_name;
    TFieldType m_dataType = ftUnknown;
    TParamType m_paramType = ptInput;
    QVariant m_value;
    bool m_bound = false;
};

// The ordered parameters of a query. Names are matched without regard to
// case; a name used twice in the SQL text is one parameter.
class TParams : public QObject, public Collection
{
    Q_OBJECT
public:
    explicit TParams(QObject *parent = nullptr);

    int Count() const { return m_items.size(); }
    TParam *Items(int index) const;        // nullptr when out of range
    TParam *operator[](int index) const { return Items(index); }
    TParam *FindParam(const QString &name) const;
    // Raises EDatabaseError "Parameter 'x' niet gevonden" when absent.
    TParam *ParamByName(const QString &name) const;
    TParam *CreateParam(TFieldType type, const QString &name, TParamType paramType = ptInput);
    void Clear();
    // Copies names, types and values (not identity) from other.
    void Assign(const TParams &other);
    // Takes values of parameters with the same name from other; the rest keep
    // their state.
    void AssignValues(const TParams &other);
    QString ParamNames() const;            // "a;b;c"

    // Stored layouts write the parameters as a collection.
    int itemCount() const override { return Count(); }
    QObject *item(int index) const override { return Items(index); }
    QObject *addItem() override { return CreateParam(ftUnknown, QString()); }
    void clearItems() override { Clear(); }

private:
    QList<TParam *> m_items;
};

// The names of the `:name` parameters of an SQL text, in order of first
// appearance, and the text with each replaced by a positional "?".
// Quoted strings, quoted identifiers, comments and "::" are left alone.
struct ParsedSql
{
    QString positionalSql;
    QStringList names;          // one per "?", repeats allowed
    QStringList distinctNames;  // first appearance order
};
ParsedSql parseSqlParams(const QString &sql);

} // namespace korvel
