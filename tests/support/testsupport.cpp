/*
 * Finds test inputs (the demo database and fixtures) through environment variables that fall back
 * to build-time defaults, writes files into a test's temporary folder, and runs or looks up
 * outside programs. runToEnd starts a process and waits for it. missingProgram and
 * skipMissingPrograms feed the KORVEL_REQUIRE_PROGRAM macro, which fails or skips the test.
 */
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace korvel::test {

QString demoDatabasePath()
{
    const QString env = qEnvironmentVariable("KORVEL_DEMO_DB");
    // An unset variable and one set to an empty string both give the default.
    return env.isEmpty() ? QStringLiteral(KORVEL_DEMO_DB_DEFAULT) : env;
}

QString copyDemoDatabase(const QTemporaryDir &dir)
{
    const QString target = dir.filePath(QStringLiteral("demo-copy.db"));
    // QFile::copy does not overwrite an existing file, so a leftover copy is removed first.
    QFile::remove(target);
    QFile::copy(demoDatabasePath(), target);
    // Owner read and write are set so the test can write to the copy, whatever permissions it came
    // with.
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

ProgramRun runToEnd(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                    const QString &workingDirectory, int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    p.start(program, arguments);
    if (!p.waitForFinished(timeoutMs))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

bool haveProgram(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QString missingProgram(const QString &program, const QString &package)
{
    if (haveProgram(program))
        return {};
    return QStringLiteral("%1 is not installed (Debian package %2; scripts/setup installs it)").arg(program, package);
}

bool skipMissingPrograms()
{
    // An unset or non-numeric value reads as 0, so only the value 1 skips.
    return qEnvironmentVariableIntValue("KORVEL_SKIP_OUTSIDE_PROGRAMS") == 1;
}

bool expectStarted(QProcess &process, const QString &program)
{
    if (process.waitForStarted(30000))
        return true;
    ADD_FAILURE() << program.toStdString() << " did not start (" << process.errorString().toStdString()
                  << "); scripts/setup installs every program the tests read outputs back with";
    return false;
}

} // namespace korvel::test
