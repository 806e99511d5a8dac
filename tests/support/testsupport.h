#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace korvel::test {

// Path of the demo dispatch database built from demo/dispatch.sql.
QString demoDatabasePath();

// A private copy of the demo database in dir, for tests that write to it.
QString copyDemoDatabase(const QTemporaryDir &dir);

// Path of a file under tests/fixtures.
QString fixturePath(const QString &relative);

// Writes bytes to dir/name and returns the full path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes);

// What a program run to its end left: exitCode -1 when it crashed or did not
// finish in time.
struct ProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs program with arguments in env (and workingDirectory, when given) and
// waits for its end, at most timeoutMs.
ProgramRun runToEnd(const QString &program, const QStringList &arguments,
                    const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                    const QString &workingDirectory = QString(), int timeoutMs = 240000);

// True when program is found on PATH.
bool haveProgram(const QString &program);

// Empty when program is on PATH; otherwise a message naming the Debian
// package that scripts/setup installs for it.
QString missingProgram(const QString &program, const QString &package);

// KORVEL_SKIP_OUTSIDE_PROGRAMS=1 lets a quick local run skip the read-backs
// through outside programs; scripts/test and CI never set it, so there a
// missing program is a failure, not a quiet skip.
bool skipMissingPrograms();

// Records a test failure that names the program when it did not start: an
// outside program that reads outputs back is part of the test set-up.
bool expectStarted(QProcess &process, const QString &program);

} // namespace korvel::test

// Stops the current test when an outside program that reads an output back is
// missing: a failure naming its package, or a skip under
// KORVEL_SKIP_OUTSIDE_PROGRAMS.
#define KORVEL_REQUIRE_PROGRAM(program, package)                                                            \
    do {                                                                                                    \
        const QString korvelMissing_ = ::korvel::test::missingProgram(QStringLiteral(program),             \
                                                                      QStringLiteral(package));             \
        if (!korvelMissing_.isEmpty()) {                                                                    \
            if (::korvel::test::skipMissingPrograms())                                                      \
                GTEST_SKIP() << korvelMissing_.toStdString();                                               \
            FAIL() << korvelMissing_.toStdString();                                                         \
        }                                                                                                   \
    } while (0)
