/*
 * Rebuilds live Qt objects from a parsed object tree, and picks the text or binary form of each
 * stored part. TreeReader::read sets the root's name and walks the tree depth-first. Each child
 * either reuses a component the root already owns or is created through the class registry. Each
 * property is then assigned through the conversions in propertyvalues. Object-pointer properties
 * that name another object are queued and only resolved after the whole tree exists, so a
 * reference may point forward. Finally every touched component leaves the Loading state and each
 * Persistent gets loaded(), in the order it was first touched.
 */
#include "storage/stream/componentstream.h"
#include "storage/stream/propertyvalues.h"

#include <QApplication>
#include <QHash>
#include <QWidget>

#include "platform/classregistry.h"
#include "platform/component.h"

namespace korvel::stream {

namespace {

// Holds the state of one read: the report, the queued references and the list of touched objects.
// readObjectTree makes a fresh reader for each call.
class TreeReader
{
public:
    TreeReader(QObject *root, const ReadOptions &options)
        : m_root(root), m_rootComponent(Component::from(root)), m_options(options) {}

    // If building the tree throws, the Loading state set so far is cleared before rethrowing, but
    // references stay unresolved and loaded() is not called. On success, references are written
    // while components are still in the Loading state.
    ReadReport read(const Object &tree)
    {
        try {
            readRoot(tree);
        } catch (const std::exception &) {
            endLoading();
            throw;
        }
        resolveReferences();
        endLoading();
        // QPointer drops objects destroyed during the read, and dynamic_cast of the resulting null
        // yields null, so those are skipped.
        for (const QPointer<QObject> &o : m_readInto)
            if (auto *persistent = dynamic_cast<Persistent *>(o.data()))
                persistent->loaded();
        // The report is moved out, so a reader is good for one read only.
        return std::move(m_report);
    }

private:
    // A reference whose target can only be looked up once every object of the tree exists. The
    // object is guarded because it may be deleted before resolution.
    struct Pending
    {
        QPointer<QObject> object;
        QMetaProperty property;
        QString reference;
    };

    void readRoot(const Object &tree)
    {
        // When a rootName callback is given, its result is applied even if it is empty. Without
        // one, an empty name in the tree leaves the root's current name alone.
        const QString name = m_options.rootName ? m_options.rootName(tree.name) : tree.name;
        if (!name.isEmpty() || m_options.rootName)
            m_root->setObjectName(name);
        beginLoading(m_root);
        readInto(tree, m_root, 0);
    }

    void readInto(const Object &o, QObject *target, int depth)
    {
        // Depth is 0 for the root's own properties, so a child nested more than MaxNesting levels
        // deep aborts the whole read with Error.
        if (depth > MaxNesting)
            throw Error(QStringLiteral("De objecten zijn te diep genest."));
        for (const Property &p : o.properties)
            property(target, p);
        // Each child is found or created, then filled with its own properties and children, and
        // only then shown, so it appears fully set up.
        for (const Object &c : o.children) {
            QObject *created = child(c, target);
            readInto(c, created, depth + 1);
            showLikeItsSiblings(created);
        }
    }

    // A widget created into a parent that is already on screen would stay
    // hidden (Qt shows children only together with their parent); one read
    // into a visible report must appear like the ones that were there.
    static void showLikeItsSiblings(QObject *o)
    {
        auto *w = qobject_cast<QWidget *>(o);
        // Qt sets WA_WState_ExplicitShowHide once show() or hide() has been called on the widget,
        // so a widget whose visibility was read as hidden stays hidden.
        if (w && w->parentWidget() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            w->show();
    }

    QObject *child(const Object &c, QObject *parent)
    {
        // Inherited or inline entries name a component the root already has; reading into it
        // avoids a duplicate. If no component of that name exists, a new one is created as for any
        // other entry.
        if ((c.flags & (Object::Inherited | Object::Inline)) && m_rootComponent) {
            if (QObject *existing = m_rootComponent->findComponent(c.name)) {
                beginLoading(existing);
                return existing;
            }
        }
        ClassRegistry &registry = ClassRegistry::instance();
        if (!registry.isRegistered(c.className))
            throw Error(QStringLiteral("De klasse \"%1\" is onbekend.").arg(c.className));
        QObject *created = registry.create(c.className, m_rootComponent, parent);
        if (!created)
            throw Error(QStringLiteral("Een object van de klasse \"%1\" kon niet worden gemaakt.").arg(c.className));
        // A newly created component that has no owner is handed to the root component, so
        // findComponent, and with it reference resolution, can find it by name.
        if (Component *component = Component::from(created); component && m_rootComponent && !component->owner())
            m_rootComponent->insertComponent(component);
        // Only newly created objects are renamed by childName and listed in report.created; reused
        // components keep their names.
        const QString name = m_options.childName ? m_options.childName(created, c.name) : c.name;
        created->setObjectName(name);
        m_report.created.append(created);
        beginLoading(created);
        return created;
    }

    // Every object read into passes through here, so endLoading and the loaded() calls reach
    // exactly the objects this read touched.
    void beginLoading(QObject *o)
    {
        if (Component *c = Component::from(o))
            c->setState(Component::Loading, true);
        remember(o);
    }

    // Everything read into gets loaded() once, in the order first touched.
    void remember(QObject *o)
    {
        // An address seen before may belong to a new object once the old
        // one is gone (a collection read twice), hence the guarded pointer.
        auto it = m_seen.constFind(o);
        // For example, a collection filled twice deletes its first items, and a new item may get
        // the same address; the stale entry's guard is then null, so the new object is remembered
        // again.
        if (it == m_seen.cend() || it->isNull()) {
            m_seen.insert(o, QPointer<QObject>(o));
            m_readInto.append(o);
        }
    }

    void endLoading()
    {
        for (const QPointer<QObject> &o : m_readInto)
            if (Component *c = Component::from(o.data()))
                c->setState(Component::Loading, false);
    }

    void skip(QObject *target, const QString &name, const QString &why)
    {
        // The object is shown by its objectName, or by its stream class name when unnamed. When
        // called from assign this is the nested holder rather than the top object.
        const QString message = QStringLiteral("Eigenschap %1 van %2 overgeslagen: %3.")
                                    .arg(name, target->objectName().isEmpty()
                                                   ? streamClassName(target) : target->objectName(), why);
        m_report.skipped.append(message);
        if (m_options.onSkipped)
            m_options.onSkipped(message);
    }

    // Dotted names walk object-pointer properties. For example, "Font.Size" reads target's Font
    // object and assigns Size on it. Only the last segment is assigned: first as a published
    // property, then as a defined property, otherwise the property is skipped.
    void property(QObject *target, const Property &p)
    {
        const QStringList segments = p.name.split(QLatin1Char('.'));
        QObject *holder = target;
        for (qsizetype i = 0; i < segments.size(); ++i) {
            const QString &segment = segments.at(i);
            const QMetaProperty mp = findProperty(holder->metaObject(), segment);
            const bool last = i == segments.size() - 1;
            if (last) {
                if (mp.isValid())
                    assign(holder, mp, p);
                else if (!definedProperty(holder, segment, p.value))
                    skip(target, p.name, QStringLiteral("onbekende eigenschap"));
                return;
            }
            // A string-list property followed by a final ".Strings" segment, such as
            // "Lines.Strings", is assigned to Lines itself; this is the form the writer uses for
            // string lists.
            if (mp.isValid() && mp.metaType() == QMetaType::fromType<QStringList>() && i == segments.size() - 2
                && segments.at(i + 1).compare(QLatin1String("Strings"), Qt::CaseInsensitive) == 0) {
                assign(holder, mp, p);
                return;
            }
            QObject *nested = mp.isValid() && isObjectPointer(mp) ? mp.read(holder).value<QObject *>() : nullptr;
            // Components are never walked into, because their pointers are references rather than
            // nested parts, so "Button1.Caption" is skipped.
            if (!nested || Component::from(nested)) {
                skip(target, p.name, QStringLiteral("onbekende eigenschap"));
                return;
            }
            // Nested objects are remembered so that a Persistent among them also gets loaded().
            remember(nested);
            holder = nested;
        }
    }

    bool definedProperty(QObject *holder, const QString &name, const Value &value)
    {
        // Fallback for names the meta-object lacks. The first defined property with a read
        // callback whose name matches, ignoring case, receives the value in its natural QVariant
        // form.
        auto *persistent = dynamic_cast<Persistent *>(holder);
        if (!persistent)
            return false;
        for (const DefinedProperty &dp : persistent->definedProperties()) {
            if (dp.read && dp.name.compare(name, Qt::CaseInsensitive) == 0) {
                dp.read(valueToVariant(value));
                return true;
            }
        }
        return false;
    }

    void assign(QObject *holder, const QMetaProperty &mp, const Property &p)
    {
        const Value &value = p.value;
        // Object pointers come in three shapes. A non-component Collection is filled in place and
        // needs no write access. Nil writes a null pointer at once. An identifier is queued to
        // become a reference.
        if (isObjectPointer(mp)) {
            QObject *current = mp.read(holder).value<QObject *>();
            if (auto *collection = dynamic_cast<Collection *>(current); collection && !Component::from(current)) {
                if (value.kind != Value::Kind::Collection)
                    return skip(holder, p.name, QStringLiteral("collectie verwacht"));
                fillCollection(collection, value);
                return;
            }
            if (!mp.isWritable())
                return skip(holder, p.name, QStringLiteral("alleen-lezen eigenschap"));
            if (value.kind == Value::Kind::Nil) {
                // QVariant(metaType, nullptr) builds a null pointer of the property's own pointer
                // type, which write accepts.
                mp.write(holder, QVariant(mp.metaType(), nullptr));
                return;
            }
            if (value.kind != Value::Kind::Ident)
                return skip(holder, p.name, QStringLiteral("verwijzing verwacht"));
            // Queued instead of resolved now, because the named object may appear later in the
            // same tree.
            m_pending.append(Pending{holder, mp, value.text});
            return;
        }
        if (!mp.isWritable())
            return skip(holder, p.name, QStringLiteral("alleen-lezen eigenschap"));
        QVariant v;
        // A failed conversion and a write the property refuses are both reported as a value of the
        // wrong kind.
        if (!valueToProperty(value, mp, &v) || !mp.write(holder, v))
            skip(holder, p.name, QStringLiteral("waarde van het verkeerde soort"));
    }

    void fillCollection(Collection *collection, const Value &value)
    {
        // Existing items are cleared first so the collection ends up holding only the streamed
        // items. An item addItem cannot make is dropped along with its properties.
        collection->clearItems();
        for (const Value::Item &item : value.items) {
            QObject *o = collection->addItem();
            if (!o)
                continue;
            remember(o);
            for (const Property &p : item.properties)
                property(o, p);
        }
    }

    QObject *findInRoot(const QString &name) const
    {
        // An empty reference never matches a root that has no name. The root's own name wins over
        // a component of the same name.
        if (name.compare(m_root->objectName(), Qt::CaseInsensitive) == 0 && !name.isEmpty())
            return m_root;
        return m_rootComponent ? m_rootComponent->findComponent(name) : nullptr;
    }

    static QObject *findTopLevel(const QString &rootName, const QString &objectName)
    {
        // The first top-level widget whose name matches and that owns a component of that name
        // wins.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName().compare(rootName, Qt::CaseInsensitive) != 0)
                continue;
            if (Component *c = Component::from(w))
                if (QObject *found = c->findComponent(objectName))
                    return found;
        }
        return nullptr;
    }

    QObject *resolve(const QString &reference) const
    {
        // Only the first dot splits, e.g. "Other.Button1" gives root "Other" and object "Button1",
        // while "A.B.C" gives object "B.C". A foreign root goes to resolveExternal when set,
        // otherwise to the top-level widgets, never both.
        const qsizetype dot = reference.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return findInRoot(reference);
        const QString rootName = reference.left(dot);
        const QString objectName = reference.mid(dot + 1);
        if (!m_root->objectName().isEmpty() && rootName.compare(m_root->objectName(), Qt::CaseInsensitive) == 0)
            return findInRoot(objectName);
        if (m_options.resolveExternal)
            return m_options.resolveExternal(rootName, objectName);
        return findTopLevel(rootName, objectName);
    }

    void resolveReferences()
    {
        for (const Pending &p : m_pending) {
            if (!p.object)
                continue;
            QObject *target = resolve(p.reference);
            // metaObject() is null for pointer types without a meta-object; for those the type
            // check is left out.
            const QMetaObject *wanted = p.property.metaType().metaObject();
            if (target && wanted && !target->metaObject()->inherits(wanted)) {
                skip(p.object, QString::fromLatin1(p.property.name()),
                     QStringLiteral("%1 is van het verkeerde soort").arg(p.reference));
                continue;
            }
            // A missing target or a refused write is recorded as unresolved, with the guarded
            // object, the property name and the reference text, rather than as skipped.
            if (!target || !p.property.write(p.object, QVariant::fromValue(target)))
                m_report.unresolved.append(
                    ReadReport::Unresolved{p.object, QString::fromLatin1(p.property.name()), p.reference});
        }
    }

    QObject *m_root;
    Component *m_rootComponent;
    // Held by reference, so the options must outlive the reader; readObjectTree keeps them alive
    // for the whole read.
    const ReadOptions &m_options;
    ReadReport m_report;
    QList<Pending> m_pending;
    QList<QPointer<QObject>> m_readInto;
    // Maps each address to a guard for duplicate detection, while m_readInto keeps first-touch
    // order.
    QHash<QObject *, QPointer<QObject>> m_seen;
};

} // namespace

ReadReport readObjectTree(const Object &tree, QObject *root, const ReadOptions &options)
{
    Q_ASSERT(root);
    TreeReader reader(root, options);
    return reader.read(tree);
}

namespace {

// Parts follow one another with at most line ends between them.
qsizetype skipToPart(const QByteArray &data, qsizetype at)
{
    // Skips the spaces, tabs and line ends between parts, so at ends on the first byte of the next
    // part or at the end of the data.
    while (at < data.size() && (data.at(at) == ' ' || data.at(at) == '\r' || data.at(at) == '\n' || data.at(at) == '\t'))
        ++at;
    return at;
}

} // namespace

ReadReport readComponent(const QByteArray &data, qsizetype *pos, QObject *root, const ReadOptions &options)
{
    // With pos null the part is read from the start and its end is not reported. Otherwise pos is
    // moved past the part, so successive calls read several parts from one buffer. A leading
    // BinaryMarker byte selects the binary form.
    qsizetype at = skipToPart(data, pos ? *pos : 0);
    const Object tree = at < data.size() && data.at(at) == BinaryMarker ? readBinary(data, &at) : readText(data, &at);
    if (pos)
        *pos = at;
    return readObjectTree(tree, root, options);
}

QByteArray readPartText(const QByteArray &data, qsizetype *pos)
{
    qsizetype at = skipToPart(data, pos ? *pos : 0);
    QByteArray text;
    if (at < data.size() && data.at(at) == BinaryMarker) {
        // A binary part comes back converted to text. A text part is returned as the exact bytes
        // it spans, parsed only to find its end.
        text = writeText(readBinary(data, &at));
    } else {
        const qsizetype start = at;
        readText(data, &at);
        text = data.mid(start, at - start);
    }
    if (pos)
        *pos = at;
    return text;
}

QByteArray textToBinary(const QByteArray &text)
{
    return writeBinary(readText(text));
}

QByteArray binaryToText(const QByteArray &binary)
{
    return writeText(readBinary(binary));
}

} // namespace korvel::stream
