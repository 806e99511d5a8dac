#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "platform/component.h"

namespace korvel {

// The first of a report file's four object trees: the title at the time of
// saving and the bytes the designer's owner stored with it. UserData is
// always written, empty or not, so it is a defined property rather than a
// published one.
class TComponentFileHeader : public QObject, public Component
{
    Q_OBJECT
    Q_PROPERTY(QString ReportTitle READ ReportTitle WRITE SetReportTitle)

public:
    Q_INVOKABLE explicit TComponentFileHeader(QObject *parent = nullptr);

    QString ReportTitle() const { return m_reportTitle; }
    void SetReportTitle(const QString &title) { m_reportTitle = title; }
    QByteArray UserData() const { return m_userData; }
    void SetUserData(const QByteArray &data) { m_userData = data; }

    QList<DefinedProperty> definedProperties() override;

private:
    QString m_reportTitle;
    QByteArray m_userData;
};

// The designer settings of one element: key=value lines ("BlockMove=1",
// "GroupID=3"); a line break inside a value is kept as "\~n".
class TPropertyAddon : public QObject, public Component
{
    Q_OBJECT
    Q_PROPERTY(QObject *Component READ AddonComponent WRITE SetAddonComponent)
    Q_PROPERTY(QStringList Properties READ Properties WRITE SetProperties)

public:
    Q_INVOKABLE explicit TPropertyAddon(korvel::Component *owner = nullptr, QObject *parent = nullptr);

    QObject *AddonComponent() const { return m_component; }
    void SetAddonComponent(QObject *component) { m_component = component; }
    QStringList Properties() const { return m_properties; }
    void SetProperties(const QStringList &lines) { m_properties = lines; }

    // The value of key (ignoring case), with "\~n" turned back into line
    // breaks; empty when absent.
    QString Value(const QString &key) const;
    // Sets key=value (line breaks stored as "\~n"); an empty value removes it.
    void SetValue(const QString &key, const QString &value);

private:
    QPointer<QObject> m_component;
    QStringList m_properties;
};

// The last object tree of a report file: the add-on settings of its
// elements, one unnamed owned component per element with settings.
class TPropertyAddons : public QObject, public Component
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TPropertyAddons(QObject *parent = nullptr);

    QList<TPropertyAddon *> Addons() const;
    // The add-on of element, or nullptr.
    TPropertyAddon *Find(const QObject *element) const;
    // The add-on of element, created when missing.
    TPropertyAddon *AddonFor(QObject *element);
    void Clear();
    // Frees every add-on whose element is gone or could not be found.
    void RemoveUnresolved();
};

// Registers the classes a report file's header and add-on part name.
void RegisterStorageClasses();

} // namespace korvel
