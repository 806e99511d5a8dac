#pragma once

#include "platform/safefile.h"

#include <QByteArray>
#include <QString>

class QObject;

namespace korvel {

// The output file of an export filter. It is written aside and takes the
// target's place only when the export run ends well, so a failed, stopped or
// killed run leaves the previous file. Failures are thrown as EKRFileError
// with a Dutch message, so that they reach the command that started the
// export.
class TKRExportFile
{
public:
    explicit TKRExportFile(const QString &fileName);

    void open();
    bool isOpen() const { return m_file.isOpen(); }
    void write(const QByteArray &bytes);
    // Puts the file in place; a run of owner that was stopped drops it
    // instead.
    void commit(QObject *owner);
    void discard() { m_file.discard(); }

    // The whole file in one call.
    static void writeWhole(const QString &fileName, const QByteArray &bytes, QObject *owner);

private:
    [[noreturn]] void fail() const;

    SafeFile m_file;
};

// True when the export run of owner was stopped (cancelled by the user or by
// an error in the report): what it produced is not the report.
bool exportRunStopped(QObject *owner);

} // namespace korvel
