/*
 * Replaces a band in the designer with a new band of another class, keeping its properties,
 * geometry, references, elements and designer settings. ReplaceBand creates the new band under the
 * same owner and parent and copies published properties with CopyPublishedProperties. It then
 * points every object property that held the old band at the new one and moves the child elements
 * over. Finally it deletes the old band and gives the new one its name, its place in the owner's
 * component list and its settings. The selection is cleared first and restored at the end.
 */
#include "designer/dialogs/bandreplace.h"

#include "designer/engine/componenteditor.h"
#include "designer/engine/elementsettings.h"
#include "report/design/designbands.h"
#include "report/graphics.h"
#include "report/units.h"
#include "storage/fileparts.h"

#include <QMetaProperty>

namespace korvel {

namespace {

bool isObjectPointer(const QMetaProperty &p)
{
    // True for properties whose type is a QObject pointer, both sub-objects and references to
    // other components.
    return p.metaType().flags().testFlag(QMetaType::PointerToQObject);
}

} // namespace

void CopyPublishedProperties(QObject *from, QObject *to)
{
    const QMetaObject *source = from->metaObject();
    const QMetaObject *target = to->metaObject();
    for (int i = 0; i < source->propertyCount(); ++i) {
        const QMetaProperty p = source->property(i);
        const QByteArray name = p.name();
        // objectName is not copied here; ReplaceBand sets the name only after the old band is
        // deleted.
        if (name == "objectName")
            continue;
        const int j = target->indexOfProperty(name.constData());
        if (j < 0)
            continue;
        const QMetaProperty q = target->property(j);
        if (isObjectPointer(p) && !p.isWritable()) {
            // A part of the object (frame, font, size): its contents.
            QObject *a = p.read(from).value<QObject *>();
            QObject *b = q.read(to).value<QObject *>();
            // Null or shared sub-objects are skipped. Fonts, units and bitmaps are copied by their
            // own calls, and any other sub-object recurses under the same rules.
            if (!a || !b || a == b)
                continue;
            if (auto *fa = qobject_cast<TFont *>(a); fa && qobject_cast<TFont *>(b))
                qobject_cast<TFont *>(b)->Assign(*fa);
            else if (auto *ua = qobject_cast<TKRUnitBase *>(a); ua && qobject_cast<TKRUnitBase *>(b))
                qobject_cast<TKRUnitBase *>(b)->SetNativeValues(ua->NativeValues());
            else if (auto *ba = qobject_cast<TKRDesignBitmap *>(a); ba && qobject_cast<TKRDesignBitmap *>(b))
                qobject_cast<TKRDesignBitmap *>(b)->SetImage(ba->Image());
            else
                CopyPublishedProperties(a, b);
            continue;
        }
        // Writable object references, such as a link to another component, fall through to here
        // and are copied as pointers.
        if (!p.isReadable() || !q.isWritable() || !p.isStored())
            continue;
        q.write(to, p.read(from));
    }
}

TKRCustomBand *ReplaceBand(TRuntimeComponentEditor &engine, TKRCustomBand *band, const QString &className)
{
    if (!band)
        return nullptr;
    Component *owner = band->owner();
    QWidget *parent = band->parentWidget();
    TKRCustomBand *fresh = nullptr;
    // Only these three class names are recognized. Any other name returns null and leaves the band
    // untouched.
    if (className == QLatin1String("TKRDesignBand"))
        fresh = new TKRDesignBand(owner, parent);
    else if (className == QLatin1String("TKRDesignLoopband"))
        fresh = new TKRDesignLoopband(owner, parent);
    else if (className == QLatin1String("TKRDesignStringsband"))
        fresh = new TKRDesignStringsband(owner, parent);
    if (!fresh)
        return nullptr;

    // The selection is read before ClearSelection so the new band can be selected again at the
    // end.
    const bool wasSelected = engine.SelectionList().contains(band);
    // The selection frame lives on the selected elements' band.
    engine.ClearSelection();

    const QString name = band->objectName();
    // Records the old band's position in the owner's component list; it is given to the new band
    // after the old one is deleted.
    const int index = owner ? owner->componentIndex(band) : -1;
    CopyPublishedProperties(band, fresh);
    fresh->setGeometry(band->geometry());

    // Every reference to the old band, from any component of the window.
    QList<QObject *> everyone;
    if (owner)
        everyone = owner->components();
    // Besides the owner's components, the report control and all its descendants are scanned,
    // skipping duplicates.
    if (QObject *report = engine.ParentControl()) {
        everyone << report;
        for (QObject *child : report->findChildren<QObject *>())
            if (!everyone.contains(child))
                everyone << child;
    }
    for (QObject *object : std::as_const(everyone)) {
        if (object == band || object == fresh)
            continue;
        const QMetaObject *meta = object->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            if (!isObjectPointer(p) || !p.isWritable())
                continue;
            // Only writable QObject-pointer properties that hold exactly the old band are
            // redirected.
            if (p.read(object).value<QObject *>() != band)
                continue;
            QVariant value = QVariant::fromValue<QObject *>(fresh);
            // A typed reference the new class cannot take is cleared as the
            // deletion would have cleared it.
            if (!value.convert(p.metaType()))
                continue;
            p.write(object, value);
        }
    }

    // The elements, bottom first, so that they keep their stacking order.
    const QObjectList children = band->children();
    // Iterates over a copy of the child list, because reparenting removes each child from
    // band->children(). Only widgets that are components move, each keeping its geometry relative
    // to the band.
    for (QObject *child : children) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || !Component::from(widget))
            continue;
        const QRect r = widget->geometry();
        const bool visible = widget->isVisible() || !widget->isHidden();
        widget->setParent(fresh);
        widget->setGeometry(r);
        widget->setVisible(visible);
    }

    // The designer settings go with the band.
    QStringList settings;
    TElementSettings *elementSettings = engine.ElementSettings();
    // The old band's addon lines, in key=value form, are read before it is deleted.
    if (elementSettings && elementSettings->Addons())
        if (TPropertyAddon *addon = elementSettings->Addons()->Find(band))
            settings = addon->Properties();

    // The file lists a window's children in their stacking order: the new
    // band takes the old one's place there too.
    fresh->stackUnder(band);
    // Deleting the old band also deletes any children that were not moved.
    delete band;
    fresh->setObjectName(name);
    fresh->show();
    if (owner && index >= 0)
        owner->setComponentIndex(fresh, index);

    if (elementSettings) {
        for (const QString &line : std::as_const(settings)) {
            // Lines without '=' or with an empty key are skipped. The group ID key, matched
            // without case, sets the group; a value of TRUE in any case sets a flag; any other
            // value is stored as text on the new band's addon.
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq <= 0)
                continue;
            const QString key = line.left(eq);
            const QString value = line.mid(eq + 1);
            if (key.compare(TElementSettings::GroupIDKey, Qt::CaseInsensitive) == 0)
                elementSettings->SetGroupID(fresh, value.toInt());
            else if (value.trimmed().toUpper() == QLatin1String("TRUE"))
                elementSettings->SetFlag(fresh, key, true);
            else if (elementSettings->Addons())
                elementSettings->Addons()->AddonFor(fresh)->SetValue(key, value);
        }
    }
    // Bands are rearranged only when the parent control is a report.
    if (auto *report = qobject_cast<TCustomKorvelRep *>(engine.ParentControl()))
        report->ArrangeBands();
    if (wasSelected)
        engine.SelectElement(fresh);
    return fresh;
}

} // namespace korvel
