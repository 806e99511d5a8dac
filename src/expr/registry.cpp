/*
 * Reads one value from a Windows-style registry path through QSettings in its native format. The
 * root name chooses user or system scope, and the key path is split into an organization, an
 * application and a group. std::nullopt comes back when there is no usable path, or when the
 * settings store or the group can't be found.
 */
#include "expr/registry.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace korvel {

std::optional<QString> RegistryValue(const QString &rootText, const QString &keyText, const QString &valueName)
{
    static const QStringList roots = {
        QStringLiteral("HKEY_CLASSES_ROOT"), QStringLiteral("HKEY_CURRENT_USER"),
        QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("HKEY_USERS"),
        QStringLiteral("HKEY_PERFORMANCE_DATA"), QStringLiteral("HKEY_CURRENT_CONFIG"),
        QStringLiteral("HKEY_DYN_DATA")};
    const QString root = rootText.toUpper();
    QString key = keyText;
    QSettings::Scope scope = QSettings::UserScope;
    if (roots.contains(root)) {
        // Of the listed roots only HKEY_CURRENT_USER keeps user scope; every other listed root
        // reads system scope.
        if (root != QLatin1String("HKEY_CURRENT_USER"))
            scope = QSettings::SystemScope;
    } else {
        // Any other first argument is a key path under the current user.
        QString prefix = rootText;
        if (!prefix.endsWith(QLatin1Char('\\')))
            prefix += QLatin1Char('\\');
        if (key.startsWith(QLatin1Char('\\')))
            key.remove(0, 1);
        key = prefix + key;
    }
    QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    // A leading Software segment is dropped whatever its case.
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    if (parts.isEmpty())
        return std::nullopt;
    // HKEY_LOCAL_MACHINE with "Software\Org\App\Paths" gives system scope, organization Org,
    // application App and group Paths.
    const QString organization = parts.takeFirst();
    const QString application = parts.isEmpty() ? QString() : parts.takeFirst();
    const QString group = parts.join(QLatin1Char('/'));

    QSettings settings(QSettings::NativeFormat, scope, organization, application);
    if (!QFileInfo::exists(settings.fileName()))
        return std::nullopt;
    if (!group.isEmpty()) {
        bool exists = false;
        const QString prefix = group + QLatin1Char('/');
        // The group counts as present only when some key starts with the group name followed by a
        // slash, compared without regard to case.
        for (const QString &k : settings.allKeys())
            if (k.startsWith(prefix, Qt::CaseInsensitive)) {
                exists = true;
                break;
            }
        if (!exists)
            return std::nullopt;
        settings.beginGroup(group);
    }
    // A value missing from an existing group gives an empty string, not std::nullopt.
    return settings.value(valueName).toString();
}

} // namespace korvel
