#pragma once

#include <QList>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

namespace korvel {

// A value the class writes and reads itself in the component stream, beside
// its published properties ("Values", "FontSize", "RichtextLines" ...).
//
// The value travels as a QVariant: double is written as an extended float,
// float as a single, integer types as an integer, bool as True/False, QString
// as a string, QByteArray as binary, QStringList and QVariantList as a list.
// On reading, integers arrive as qlonglong, every float kind as double,
// strings as QString, binary as QByteArray, lists as QVariantList.
struct DefinedProperty
{
    QString name;
    // The value to store; an invalid QVariant stores nothing.
    std::function<QVariant()> write;
    std::function<void(const QVariant &)> read;
};

// Anything that takes part in the component stream beyond its Q_PROPERTYs:
// nested persistent objects (Font, Page, Frame, Size), collection items and
// every component. Mixed into a QObject-derived class.
class Persistent
{
public:
    virtual ~Persistent() = default;

    // Written after the published properties, in list order.
    virtual QList<DefinedProperty> definedProperties() { return {}; }
    // Called once the whole part has been read and references resolved.
    virtual void loaded() {}
};

// A published property of a QObject-pointer type whose object implements
// this is streamed as a collection ("< item ... end >").
class Collection
{
public:
    virtual ~Collection() = default;
    virtual int itemCount() const = 0;
    virtual QObject *item(int index) const = 0;
    // Appends a fresh item and returns it; the collection keeps ownership.
    virtual QObject *addItem() = 0;
    virtual void clearItems() = 0;
};

// The component base: an owner that frees what it owns and keeps it in order
// (component order decides run order), apart from the QObject/QWidget parent.
//
// Mixed into a QObject or QWidget subclass; list the Qt base first so that
// the QObject is still alive while ~Component runs:
//
//     class TKRBand : public QWidget, public Component {
//         Q_OBJECT
//     public:
//         explicit TKRBand(QWidget *parent = nullptr) : QWidget(parent), Component(this) {}
//     };
//
// The owner's list holds QPointers, so a component freed some other way (by
// its visual parent, by delete) drops out of its owner's list.
class Component : public Persistent
{
public:
    enum StateFlag {
        Loading = 0x1,   // being read from a stream
        Designing = 0x2, // lives on a design surface
        // Set by ~Component, which runs after the derived destructors; a
        // class whose destructor does work others may notice sets it first.
        Destroying = 0x4,
    };

    explicit Component(QObject *self, Component *owner = nullptr);
    ~Component() override;
    Component(const Component &) = delete;
    Component &operator=(const Component &) = delete;

    QObject *object() const { return m_self; }
    QString name() const { return m_self->objectName(); }
    void setName(const QString &name) { m_self->setObjectName(name); }

    Component *owner() const { return m_owner; }

    // The owned components, in component order (live ones only).
    QList<QObject *> components() const;
    int componentCount() const;
    QObject *component(int index) const;
    int componentIndex(const QObject *object) const;
    // Moves an owned component to index (clamped); for reordering groups.
    void setComponentIndex(QObject *object, int index);

    // Takes c over from its previous owner and appends it to this one's list.
    void insertComponent(Component *c);
    void removeComponent(Component *c);
    // The owned component of that name, ignoring case; nullptr when absent.
    QObject *findComponent(const QString &name) const;
    // True when no owned component other than except bears name.
    bool isNameFree(const QString &name, const QObject *except = nullptr) const;

    int state() const { return m_state; }
    bool hasState(StateFlag flag) const { return m_state & flag; }
    void setState(StateFlag flag, bool on);

    // The component mixed into object, or nullptr.
    static Component *from(const QObject *object);

private:
    QObject *m_self;
    Component *m_owner = nullptr;
    QList<QPointer<QObject>> m_owned;
    int m_state = 0;
};

// The published properties of a class: its Q_PROPERTYs whose names begin with
// an upper-case letter (Qt's own lower-case properties are not published) and
// that are STORED. The property bar and the stream use the same list.
QList<QMetaProperty> publishedProperties(const QMetaObject *meta);

// The declared default of a published property, as its stream text
// ("True", "1", "rbDetail", "[fsBold]"), from Q_CLASSINFO("default:Name", ...)
// of the class or one of its bases. Empty when none is declared.
QString declaredDefaultText(const QMetaObject *meta, const char *propertyName);

} // namespace korvel
