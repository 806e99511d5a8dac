#include "support/testsupport.h"

#include <QDir>
#include <QFile>

namespace korvel::test {

QString demoDatabasePath()
{
    const QString env = qEnvironmentVariable("KORVEL_DEMO_DB");
    return env.isEmpty() ? QStringLiteral(KORVEL_DEMO_DB_DEFAULT) : env;
}

QString copyDemoDatabase(const QTemporaryDir &dir)
{
    const QString target = dir.filePath(QStringLiteral("demo-copy.db"));
    QFile::remove(target);
    QFile::copy(demoDatabasePath(), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QString fixturePath(const QString &relative)
{
    const QString env = qEnvironmentVariable("KORVEL_FIXTURES");
    return QDir(env.isEmpty() ? QStringLiteral(KORVEL_FIXTURES_DEFAULT) : env).filePath(relative);
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

} // namespace korvel::test
