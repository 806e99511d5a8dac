/*
 * Saves each page the printer has stored as a WMF or EMF file of its own. Finish does this after
 * the run, unless the run was stopped or the host has no page store, and it keeps the names
 * written.
 */
#include "output/export/wmffilter.h"

#include "output/export/exportfile.h"
#include "output/export/exporthost.h"
#include "output/export/exportsettings.h"
#include "output/export/gdimetafile.h"
#include "output/krerror.h"
#include "output/printer.h"

#include <QFileInfo>

namespace korvel {

TKRWMFExportFilter::TKRWMFExportFilter(const QString &fileName) : TKRExportFilter(fileName) {}

QString TKRWMFExportFilter::GetDescription() const { return QStringLiteral("WMF Export filter"); }
QString TKRWMFExportFilter::GetExtension() const { return QStringLiteral("WMF"); }
QString TKRWMFExportFilter::GetFilterName() const { return QStringLiteral("WMF bestand"); }

QString TKRWMFExportFilter::PageFileName(const QString &target, int page, bool enhanced)
{
    // Only the extension of the file itself goes, not a dot in a folder name.
    const QFileInfo info(target);
    QString base = target;
    const QString suffix = info.suffix();
    // "Lijst.wmf" loses ".wmf", but a name that is only an extension, such as ".wmf", keeps it.
    // Page 7 then gives "Lijst007.wmf"; a page beyond 999 gets four digits.
    if (!suffix.isEmpty() && info.fileName() != QLatin1Char('.') + suffix)
        base.chop(suffix.size() + 1);
    return base + QStringLiteral("%1").arg(page, 3, 10, QLatin1Char('0'))
           + (enhanced ? QStringLiteral(".emf") : QStringLiteral(".wmf"));
}

QStringList TKRWMFExportFilter::SavePages(TKRPrinter &printer, const QString &target, bool enhanced)
{
    // The pages replace those of an earlier export together, once all are
    // written.
    SafeFileGroup pages;
    // A page the printer cannot give is skipped, and later pages keep their own numbers.
    for (int n = 1; n <= printer.PageCount(); ++n) {
        const std::unique_ptr<PageMetafile> page = printer.PageByNumber(n);
        if (!page)
            continue;
        const QByteArray bytes = enhanced ? GdiMetafile::toEmf(*page) : GdiMetafile::toWmf(*page);
        if (!pages.add(PageFileName(target, n, enhanced), bytes))
            throw EKRFileError(pages.errorString());
    }
    // The names are taken from the group before commit.
    const QStringList written = pages.targets();
    if (!pages.commit())
        throw EKRFileError(pages.errorString());
    return written;
}

void TKRWMFExportFilter::Finish()
{
    TKRExportFilter::Finish();
    // The list is cleared first, so a stopped run, or one without a page store, leaves
    // WrittenFiles empty.
    m_written.clear();
    TKRExportHost *host = exportHost(Owner);
    TKRPrinter *store = host ? host->exportPageStore() : nullptr;
    if (store && !exportRunStopped(Owner))
        m_written = SavePages(*store, FileName, TKRExportSettings::enhanced());
}

} // namespace korvel
