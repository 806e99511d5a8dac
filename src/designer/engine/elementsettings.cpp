/*
 * Reads and writes designer-only element settings as key/value lines in each element's
 * TPropertyAddon. An add-on is created on the first non-empty write and deleted once its last
 * value is cleared. Each element with an add-on is watched through its destroyed signal, so its
 * add-on is freed when the element goes. That clean-up is skipped while SuspendCleanup calls
 * outnumber ResumeCleanup calls.
 */
#include "designer/engine/elementsettings.h"

#include "designer/engine/uniquenames.h"
#include "platform/component.h"
#include "storage/fileparts.h"

namespace korvel {

TElementSettings::TElementSettings(TPropertyAddons *addons, QObject *parent) : QObject(parent), m_addons(addons)
{
    WatchAll();
}

bool TElementSettings::Flag(const QObject *element, const QString &key) const
{
    if (!m_addons || !element)
        return false;
    const TPropertyAddon *addon = m_addons->Find(element);
    if (!addon)
        return false;
    return addon->Value(key).trimmed().toUpper() == QLatin1String("TRUE");
}

void TElementSettings::SetFlag(QObject *element, const QString &key, bool on)
{
    Write(element, key, on ? QStringLiteral("True") : QString());
}

int TElementSettings::GroupID(const QObject *element) const
{
    if (!m_addons || !element)
        return 0;
    const TPropertyAddon *addon = m_addons->Find(element);
    if (!addon)
        return 0;
    bool ok = false;
    // For example, " 7 " gives 7, while "x" or an empty value gives 0.
    const int id = addon->Value(GroupIDKey).trimmed().toInt(&ok);
    return ok ? id : 0;
}

void TElementSettings::SetGroupID(QObject *element, int id)
{
    Write(element, GroupIDKey, id != 0 ? QString::number(id) : QString());
}

int TElementSettings::HighestGroupID() const
{
    int highest = 0;
    if (!m_addons)
        return 0;
    // Add-ons with no component are skipped; with no add-ons the result stays 0.
    for (TPropertyAddon *addon : m_addons->Addons())
        if (addon->AddonComponent())
            highest = qMax(highest, GroupID(addon->AddonComponent()));
    return highest;
}

void TElementSettings::ResumeCleanup()
{
    // The guard keeps an unmatched Resume from pushing the counter below zero.
    if (m_suspended > 0)
        --m_suspended;
}

void TElementSettings::WatchAll()
{
    if (!m_addons)
        return;
    for (TPropertyAddon *addon : m_addons->Addons())
        if (QObject *element = addon->AddonComponent())
            Watch(element);
}

void TElementSettings::Watch(QObject *element)
{
    // UniqueConnection stops the repeated Watch calls, one per write, from connecting the slot
    // more than once.
    connect(element, &QObject::destroyed, this, &TElementSettings::ElementDestroyed, Qt::UniqueConnection);
}

void TElementSettings::Write(QObject *element, const QString &key, const QString &value)
{
    if (!m_addons || !element)
        return;
    TPropertyAddon *addon = m_addons->Find(element);
    // An empty value means removal: the line is cleared, and once nothing is left the add-on
    // itself is deleted. With no add-on there is nothing to do.
    if (value.isEmpty()) {
        if (!addon)
            return;
        addon->SetValue(key, QString());
        if (addon->Properties().isEmpty())
            delete addon;
        return;
    }
    // Runs before AddonFor, so the add-on is created for an element that already has its name.
    EnsureName(element);
    if (!addon)
        addon = m_addons->AddonFor(element);
    addon->SetValue(key, value);
    Watch(element);
}

void TElementSettings::EnsureName(QObject *element)
{
    if (!element->objectName().isEmpty())
        return;
    const Component *component = Component::from(element);
    const Component *window = component ? component->owner() : nullptr;
    // The unique name is sought among the owner's components; without a Component the owner passed
    // is null.
    element->setObjectName(UniqueDesignName(window, DesignBaseName(element)));
}

void TElementSettings::ElementDestroyed(QObject *element)
{
    if (!m_addons || CleanupSuspended())
        return;
    // A widget announces its end before its references are cleared.
    for (TPropertyAddon *addon : m_addons->Addons())
        if (addon->AddonComponent() == element)
            delete addon;
    m_addons->RemoveUnresolved();
}

} // namespace korvel
