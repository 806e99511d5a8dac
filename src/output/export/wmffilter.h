#pragma once

#include "output/exportfilter.h"

#include <QStringList>

namespace korvel {

class TKRPrinter;

// Saves every stored page of the report as a Windows metafile of its own:
// Lijst.wmf gives Lijst001.wmf, Lijst002.wmf and so on (.emf when the
// process-wide Enhanced setting is on). Texts and graphics handed over during
// the export run are not needed: the stored pages already hold them.
class TKRWMFExportFilter : public TKRExportFilter
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRWMFExportFilter(const QString &fileName = QString());

    QString GetDescription() const override;
    QString GetExtension() const override;
    QString GetFilterName() const override;

    void Finish() override;
    bool NeedsStoredPages() const override { return true; }

    // The file page n is saved in, for a target file name.
    static QString PageFileName(const QString &target, int page, bool enhanced);
    // Saves the stored pages of printer; the files written, in page order.
    // Throws EKRError when a file cannot be written.
    static QStringList SavePages(TKRPrinter &printer, const QString &target, bool enhanced);

    // The files the last Finish wrote.
    QStringList WrittenFiles() const { return m_written; }

private:
    QStringList m_written;
};

} // namespace korvel
