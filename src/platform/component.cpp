#include "platform/component.h"

#include <QMetaClassInfo>

#include <algorithm>

namespace korvel {

Component::Component(QObject *self, Component *owner)
    : m_self(self)
{
    Q_ASSERT(self);
    if (owner)
        owner->insertComponent(this);
}

Component::~Component()
{
    m_state |= Destroying;
    if (m_owner)
        m_owner->removeComponent(this);
    // Last first, so components created later (which may refer to earlier
    // ones) go first. Deleting one may delete others of the list (its visual
    // children); they take themselves out, so re-check each round.
    while (!m_owned.isEmpty()) {
        QPointer<QObject> p = m_owned.takeLast();
        if (!p)
            continue;
        if (Component *c = from(p.data()))
            c->m_owner = nullptr;
        delete p.data();
    }
}

QList<QObject *> Component::components() const
{
    QList<QObject *> result;
    result.reserve(m_owned.size());
    for (const auto &p : m_owned)
        if (p)
            result.append(p.data());
    return result;
}

int Component::componentCount() const
{
    int n = 0;
    for (const auto &p : m_owned)
        if (p)
            ++n;
    return n;
}

QObject *Component::component(int index) const
{
    const QList<QObject *> all = components();
    return index >= 0 && index < all.size() ? all.at(index) : nullptr;
}

int Component::componentIndex(const QObject *object) const
{
    return components().indexOf(const_cast<QObject *>(object));
}

void Component::setComponentIndex(QObject *object, int index)
{
    m_owned.removeIf([](const QPointer<QObject> &p) { return p.isNull(); });
    const int from = m_owned.indexOf(object);
    if (from < 0)
        return;
    index = std::clamp(index, 0, int(m_owned.size()) - 1);
    m_owned.move(from, index);
}

void Component::insertComponent(Component *c)
{
    if (!c || c == this || c->m_owner == this)
        return;
    if (c->m_owner)
        c->m_owner->removeComponent(c);
    m_owned.removeIf([](const QPointer<QObject> &p) { return p.isNull(); });
    m_owned.append(QPointer<QObject>(c->m_self));
    c->m_owner = this;
}

void Component::removeComponent(Component *c)
{
    if (!c || c->m_owner != this)
        return;
    // Compare by the QObject address: while c's Qt base is already gone
    // (a class that lists Component first) its QPointer reads null.
    m_owned.removeIf([c](const QPointer<QObject> &p) {
        return p.isNull() || p.data() == c->m_self;
    });
    c->m_owner = nullptr;
}

QObject *Component::findComponent(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    for (const auto &p : m_owned)
        if (p && p->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return p.data();
    return nullptr;
}

bool Component::isNameFree(const QString &name, const QObject *except) const
{
    QObject *found = findComponent(name);
    return !found || found == except;
}

void Component::setState(StateFlag flag, bool on)
{
    if (on)
        m_state |= flag;
    else
        m_state &= ~flag;
}

Component *Component::from(const QObject *object)
{
    return object ? dynamic_cast<Component *>(const_cast<QObject *>(object)) : nullptr;
}

QList<QMetaProperty> publishedProperties(const QMetaObject *meta)
{
    QList<QMetaProperty> result;
    if (!meta)
        return result;
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        const char *name = p.name();
        // A subclass that declares a property again (for instance to stop
        // storing it) hides the base class's declaration of that name.
        if (meta->indexOfProperty(name) != i)
            continue;
        if (name && name[0] >= 'A' && name[0] <= 'Z' && p.isStored())
            result.append(p);
    }
    return result;
}

QString declaredDefaultText(const QMetaObject *meta, const char *propertyName)
{
    if (!meta || !propertyName)
        return {};
    const QByteArray key = QByteArray("default:") + propertyName;
    const int index = meta->indexOfClassInfo(key.constData());
    if (index < 0)
        return {};
    return QString::fromUtf8(meta->classInfo(index).value());
}

} // namespace korvel
