/*
 * Stores the parts of a report file that surround its element trees: a header that carries the
 * title and user bytes, and a container of per-element add-ons that keep designer settings as
 * key=value lines. TPropertyAddons has no list of its own; it finds its add-ons by scanning its
 * owned components for TPropertyAddon objects. AddonFor creates an add-on when one is missing, and
 * RemoveUnresolved frees add-ons whose element pointer is null.
 */
#include "storage/fileparts.h"

#include "platform/classregistry.h"

namespace korvel {

namespace {
const QString LineBreakMark = QStringLiteral("\\~n");
}

TComponentFileHeader::TComponentFileHeader(QObject *parent) : QObject(parent), Component(this)
{
    setObjectName(QStringLiteral("Header"));
}

QList<DefinedProperty> TComponentFileHeader::definedProperties()
{
    // A null QByteArray is swapped for an empty one before wrapping, so the getter never hands
    // back null data.
    return {{QStringLiteral("UserData"), [this] { return QVariant(m_userData.isNull() ? QByteArray("") : m_userData); },
             [this](const QVariant &v) { m_userData = v.toByteArray(); }}};
}

TPropertyAddon::TPropertyAddon(korvel::Component *owner, QObject *parent) : QObject(parent), Component(this, owner) {}

QString TPropertyAddon::Value(const QString &key) const
{
    // The prefix includes '=', so key "Group" does not match the line "GroupID=3". Case is
    // ignored, and when the list holds duplicates the first matching line wins.
    const QString prefix = key + QLatin1Char('=');
    for (const QString &line : m_properties)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size()).replace(LineBreakMark, QStringLiteral("\n"));
    return QString();
}

void TPropertyAddon::SetValue(const QString &key, const QString &value)
{
    const QString prefix = key + QLatin1Char('=');
    QString stored = value;
    // CRLF is replaced before the lone LF, so "a\r\nb" becomes a single mark rather than a CR
    // followed by a mark.
    stored.replace(QStringLiteral("\r\n"), LineBreakMark).replace(QLatin1Char('\n'), LineBreakMark);
    for (qsizetype i = 0; i < m_properties.size(); ++i) {
        if (!m_properties.at(i).startsWith(prefix, Qt::CaseInsensitive))
            continue;
        // This tests the caller's value, not the escaped copy. The loop stops at the first
        // matching line, so any later duplicates remain.
        if (value.isEmpty())
            m_properties.removeAt(i);
        else
            m_properties[i] = prefix + stored;
        return;
    }
    // Setting an absent key to an empty value changes nothing.
    if (!value.isEmpty())
        m_properties.append(prefix + stored);
}

TPropertyAddons::TPropertyAddons(QObject *parent) : QObject(parent), Component(this) {}

QList<TPropertyAddon *> TPropertyAddons::Addons() const
{
    QList<TPropertyAddon *> result;
    for (QObject *o : components())
        if (auto *addon = qobject_cast<TPropertyAddon *>(o))
            result.append(addon);
    return result;
}

TPropertyAddon *TPropertyAddons::Find(const QObject *element) const
{
    if (!element)
        return nullptr;
    for (TPropertyAddon *addon : Addons())
        if (addon->AddonComponent() == element)
            return addon;
    return nullptr;
}

TPropertyAddon *TPropertyAddons::AddonFor(QObject *element)
{
    if (TPropertyAddon *addon = Find(element))
        return addon;
    auto *addon = new TPropertyAddon(this, this);
    addon->SetAddonComponent(element);
    return addon;
}

void TPropertyAddons::Clear()
{
    const QList<TPropertyAddon *> all = Addons();
    for (TPropertyAddon *addon : all)
        delete addon;
}

void TPropertyAddons::RemoveUnresolved()
{
    const QList<TPropertyAddon *> all = Addons();
    for (TPropertyAddon *addon : all)
        if (!addon->AddonComponent())
            delete addon;
}

void RegisterStorageClasses()
{
    ClassRegistry &registry = ClassRegistry::instance();
    registry.registerClass<TComponentFileHeader>(QStringLiteral("TComponentFileHeader"));
    registry.registerClass<TPropertyAddons>(QStringLiteral("TPropertyAddons"));
    registry.registerClass<TPropertyAddon>(QStringLiteral("TPropertyAddon"));
}

} // namespace korvel
