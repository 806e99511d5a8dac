#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <type_traits>

#include "platform/component.h"

namespace korvel {

// The process-wide map from a class name, as report files write it, to a
// creator. Filled at start-up; the component-stream reader creates every
// child object through it, so a class that is not registered cannot be read.
class ClassRegistry
{
public:
    // owner: the component that will own the new object (may be null);
    // parent: the object it is nested in (its QObject/QWidget parent).
    using Creator = std::function<QObject *(Component *owner, QObject *parent)>;

    static ClassRegistry &instance();

    // False when name is already taken by another class; registering the
    // same class under the same name again is harmless.
    bool registerClass(const QString &name, const QMetaObject *meta, Creator creator);
    template<class T>
    bool registerClass(const QString &name);
    void unregisterClass(const QString &name);

    // Lookups ignore letter case, as names in report files do.
    bool isRegistered(const QString &name) const;
    const QMetaObject *metaObject(const QString &name) const;
    // nullptr when the name is unknown.
    QObject *create(const QString &name, Component *owner, QObject *parent) const;
    // The registered name of exactly this class, or empty.
    QString nameOf(const QMetaObject *meta) const;
    QStringList classNames() const;

    // The classes every report file may name, registered at start-up by
    // the layers that implement them (in their registration order).
    static const QStringList &startupClassNames();
    QStringList missingStartupClasses() const;

private:
    struct Entry { QString name; const QMetaObject *meta; Creator creator; };
    QHash<QString, Entry> m_entries; // key: name in lower case
    QStringList m_order;
};

// The name a stream writes for object: its registered name, else its C++
// class name without namespace.
QString streamClassName(const QObject *object);

template<class T>
bool ClassRegistry::registerClass(const QString &name)
{
    return registerClass(name, &T::staticMetaObject, [](Component *owner, QObject *parent) -> QObject * {
        T *object = nullptr;
        if constexpr (std::is_base_of_v<QWidget, T>) {
            QWidget *parentWidget = qobject_cast<QWidget *>(parent);
            if constexpr (std::is_constructible_v<T, Component *, QWidget *>)
                object = new T(owner, parentWidget);
            else
                object = new T(parentWidget);
        } else if constexpr (std::is_constructible_v<T, Component *, QObject *>) {
            object = new T(owner, parent);
        } else {
            object = new T(parent);
        }
        if (Component *c = Component::from(object); c && owner && !c->owner())
            owner->insertComponent(c);
        return object;
    });
}

} // namespace korvel
