/*
 * Wraps a SafeFile so that every failed open, write or commit is thrown as EKRFileError carrying
 * the file's own error text. Before putting the file in place, it checks whether the owner's
 * running printer was cancelled, and if so discards the output. writeWhole runs the open, write
 * and commit sequence for one buffer.
 */
#include "output/export/exportfile.h"

#include "output/export/exporthost.h"
#include "output/krerror.h"
#include "output/printer.h"

namespace korvel {

TKRExportFile::TKRExportFile(const QString &fileName) : m_file(fileName) {}

void TKRExportFile::open()
{
    if (!m_file.open())
        fail();
}

void TKRExportFile::write(const QByteArray &bytes)
{
    if (!m_file.write(bytes))
        fail();
}

void TKRExportFile::commit(QObject *owner)
{
    if (exportRunStopped(owner)) {
        m_file.discard();
        return;
    }
    if (!m_file.commit())
        fail();
}

void TKRExportFile::writeWhole(const QString &fileName, const QByteArray &bytes, QObject *owner)
{
    // A stopped run writes nothing at all, not even the file aside.
    if (exportRunStopped(owner))
        return;
    TKRExportFile file(fileName);
    file.open();
    file.write(bytes);
    file.commit(owner);
}

void TKRExportFile::fail() const
{
    throw EKRFileError(m_file.errorString());
}

bool exportRunStopped(QObject *owner)
{
    const TKRExportHost *host = exportHost(owner);
    const TKRPrinter *running = host ? host->exportRunningPrinter() : nullptr;
    return running && running->cancelled();
}

} // namespace korvel
