/*
 * Builds the stream object tree from live objects, mirroring the reader. TreeWriter::object
 * records each object's class, name and properties, then recurses into its children. Children are
 * taken from the root component's component list and grouped under their nearest streamed
 * ancestor. Properties equal to their declared default are left out. Object pointers become
 * references for components, collection values for collections, and dotted property names for
 * other nested objects. writeComponent renders the tree as text.
 */
#include "storage/stream/componentstream.h"
#include "storage/stream/propertyvalues.h"

#include <QWidget>

#include <algorithm>

#include "platform/classregistry.h"
#include "platform/component.h"

namespace korvel::stream {

namespace {

// Nested persistent objects deeper than this are not followed: a nested
// object that points back to its holder would otherwise never end.
constexpr int MaxNestedDepth = 16;

bool isZeroOrEmpty(const Value &v)
{
    // Used when no default is declared. Zero numbers, nil, and empty strings, bytes, lists and
    // collections count as default.
    switch (v.kind) {
    case Value::Kind::Extended: return v.extended == 0;
    case Value::Kind::Single: case Value::Kind::Date: return v.real == 0;
    case Value::Kind::Currency: return v.integer == 0;
    case Value::Kind::String8: case Value::Kind::Binary: return v.bytes.isEmpty();
    case Value::Kind::WideString: case Value::Kind::Utf8String: return v.text.isEmpty();
    case Value::Kind::List: return v.list.isEmpty();
    case Value::Kind::Collection: return v.items.isEmpty();
    case Value::Kind::Nil: return true;
    default: return false; // ordinals without a declared default are always stored
    }
}

bool equalIgnoringCase(const QStringList &a, const QStringList &b)
{
    // Order and case are ignored.
    if (a.size() != b.size())
        return false;
    for (const QString &m : a) {
        bool found = false;
        for (const QString &n : b)
            found = found || m.compare(n, Qt::CaseInsensitive) == 0;
        if (!found)
            return false;
    }
    return true;
}

bool sameValue(const Value &a, const Value &b)
{
    // Numbers compare by double value across kinds, so Integer 1 equals Extended 1.0, and strings
    // compare by text across string kinds.
    if (a.isNumber() && b.isNumber())
        return a.toDouble() == b.toDouble();
    if (a.isString() && b.isString())
        return a.toText() == b.toText();
    if (a.kind == Value::Kind::Ident && b.kind == Value::Kind::Ident)
        return a.text.compare(b.text, Qt::CaseInsensitive) == 0;
    if (a.kind == Value::Kind::Set && b.kind == Value::Kind::Set)
        return equalIgnoringCase(a.members, b.members);
    return a == b;
}

bool isDefault(const QObject *object, const QMetaProperty &property, const Value &v)
{
    const QString declared = declaredDefaultText(object->metaObject(), property.name());
    if (declared.isEmpty())
        return isZeroOrEmpty(v);
    // The declared default is parsed as stream text. If it cannot be parsed, a warning is logged
    // and the value is treated as not default, so it is written.
    try {
        return sameValue(v, readTextValue(declared.toUtf8()));
    } catch (const Error &) {
        qWarning("Ongeldige standaardwaarde voor %s.%s", object->metaObject()->className(), property.name());
        return false;
    }
}

class TreeWriter
{
public:
    explicit TreeWriter(const QObject *root) : m_root(root), m_rootComponent(Component::from(root)) {}

    Object object(const QObject *o)
    {
        Object result;
        result.className = streamClassName(o);
        result.name = o->objectName();
        // properties takes a non-const object because nested and collection objects are reached
        // through it.
        properties(const_cast<QObject *>(o), QString(), &result.properties, 0);
        for (QObject *child : children(o))
            result.children.append(object(child));
        return result;
    }

    void properties(QObject *o, const QString &prefix, QList<Property> *out, int depth)
    {
        for (const QMetaProperty &mp : publishedProperties(o->metaObject())) {
            const QString name = prefix + QString::fromLatin1(mp.name());
            const QVariant current = mp.read(o);
            // Pointer properties are handled even when read-only, because nested objects and
            // collections are written through their contents.
            if (isObjectPointer(mp)) {
                pointerProperty(o, mp, name, current.value<QObject *>(), out, depth);
                continue;
            }
            if (!mp.isWritable())
                continue;
            // String lists are written as "Name.Strings", the form the reader maps back to the
            // list. An empty list is left out.
            if (mp.metaType() == QMetaType::fromType<QStringList>()) {
                const QStringList lines = current.toStringList();
                if (!lines.isEmpty())
                    out->append(Property{name + QStringLiteral(".Strings"), stringListValue(lines)});
                continue;
            }
            Value v;
            // Types the stream cannot hold are left out without notice.
            if (!propertyToValue(mp, current, &v) || isDefault(o, mp, v))
                continue;
            out->append(Property{name, v});
        }
        // Defined properties follow the published ones and share their prefix, so a nested
        // holder's own properties come out as, for example, "Font.Extra". An invalid QVariant
        // means there is nothing to write.
        if (auto *persistent = dynamic_cast<Persistent *>(o)) {
            for (const DefinedProperty &dp : persistent->definedProperties()) {
                if (!dp.write)
                    continue;
                const QVariant q = dp.write();
                Value v;
                if (q.isValid() && variantToValue(q, &v))
                    out->append(Property{prefix + dp.name, v});
            }
        }
    }

private:
    void pointerProperty(QObject *holder, const QMetaProperty &mp, const QString &name, QObject *target,
                         QList<Property> *out, int depth)
    {
        if (!target)
            return;
        if (Component::from(target)) {
            // An unnamed component cannot be named in a reference.
            if (mp.isWritable() && !target->objectName().isEmpty())
                out->append(Property{name, Value::fromIdent(referenceText(target))});
            return;
        }
        if (auto *collection = dynamic_cast<Collection *>(target)) {
            if (collection->itemCount() > 0)
                out->append(Property{name, collectionValue(collection, depth)});
            return;
        }
        // A nested non-component object's properties are flattened under "name.". A pointer back
        // to its holder is not followed, and depth stops after MaxNestedDepth levels.
        if (depth < MaxNestedDepth && target != holder)
            properties(target, name + QLatin1Char('.'), out, depth + 1);
    }

    Value collectionValue(Collection *collection, int depth)
    {
        Value v;
        v.kind = Value::Kind::Collection;
        // Every position gets an item, even when item(i) is null, so the item count and order are
        // kept.
        for (int i = 0; i < collection->itemCount(); ++i) {
            Value::Item item;
            if (QObject *o = collection->item(i))
                properties(o, QString(), &item.properties, depth + 1);
            v.items.append(item);
        }
        return v;
    }

    // Same part: the name alone; elsewhere: the owner's name, ".", the name.
    QString referenceText(const QObject *target) const
    {
        // For example, a component owned by the root, or by no owner, is written as "Button1". One
        // owned by a component named "Other" is written as "Other.Button1", which the reader
        // splits at the first dot.
        if (target == m_root)
            return target->objectName();
        const Component *owner = Component::from(target)->owner();
        if (!owner || owner == m_rootComponent)
            return target->objectName();
        return owner->name() + QLatin1Char('.') + target->objectName();
    }

    // The component among the root's own (or the root) that o is nested in.
    const QObject *streamParent(const QObject *o) const
    {
        // Walks up from the direct parent and stops at the first ancestor that is the root or a
        // component the root owns. An object with no such ancestor counts as a child of the root.
        for (const QObject *p = o->parent(); p; p = p->parent()) {
            if (p == m_root)
                return p;
            const Component *c = Component::from(p);
            if (c && c->owner() == m_rootComponent)
                return p;
        }
        return m_root;
    }

    // Non-visual children in component order, then widgets in stacking order.
    QList<QObject *> children(const QObject *o) const
    {
        // A root that is not a component has no component list, so no children are written.
        if (!m_rootComponent)
            return {};
        QList<QObject *> nonVisual;
        QList<QObject *> visual;
        for (QObject *c : m_rootComponent->components()) {
            if (streamParent(c) != o)
                continue;
            (c->isWidgetType() ? visual : nonVisual).append(c);
        }
        // Widgets are ordered by their index among o's own children. Widgets whose direct parent
        // is some other object sort after those, and the stable sort keeps them in component
        // order.
        std::stable_sort(visual.begin(), visual.end(), [o](QObject *a, QObject *b) {
            const QList<QObject *> &siblings = o->children();
            const qsizetype ia = a->parent() == o ? siblings.indexOf(a) : siblings.size();
            const qsizetype ib = b->parent() == o ? siblings.indexOf(b) : siblings.size();
            return ia < ib;
        });
        return nonVisual + visual;
    }

    const QObject *m_root;
    const Component *m_rootComponent;
};

} // namespace

Object objectTree(const QObject *root)
{
    TreeWriter writer(root);
    return writer.object(root);
}

QByteArray writeComponent(const QObject *root)
{
    // The text form; textToBinary turns it into the binary form.
    return writeText(objectTree(root));
}

} // namespace korvel::stream
