#pragma once

#include <QString>
#include <QTemporaryDir>

namespace korvel::test {

// Path of the demo dispatch database built from demo/dispatch.sql.
QString demoDatabasePath();

// A private copy of the demo database in dir, for tests that write to it.
QString copyDemoDatabase(const QTemporaryDir &dir);

// Path of a file under tests/fixtures.
QString fixturePath(const QString &relative);

// Writes bytes to dir/name and returns the full path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes);

} // namespace korvel::test
