#include "output/export/wmffilter.h"

#include "output/export/exporthost.h"
#include "output/export/exportsettings.h"
#include "output/export/gdimetafile.h"
#include "output/krerror.h"
#include "output/printer.h"

#include <QDir>
#include <QFile>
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
    if (!suffix.isEmpty() && info.fileName() != QLatin1Char('.') + suffix)
        base.chop(suffix.size() + 1);
    return base + QStringLiteral("%1").arg(page, 3, 10, QLatin1Char('0'))
           + (enhanced ? QStringLiteral(".emf") : QStringLiteral(".wmf"));
}

QStringList TKRWMFExportFilter::SavePages(TKRPrinter &printer, const QString &target, bool enhanced)
{
    QStringList written;
    for (int n = 1; n <= printer.PageCount(); ++n) {
        const std::unique_ptr<PageMetafile> page = printer.PageByNumber(n);
        if (!page)
            continue;
        const QByteArray bytes = enhanced ? GdiMetafile::toEmf(*page) : GdiMetafile::toWmf(*page);
        const QString name = PageFileName(target, n, enhanced);
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
            || !file.flush())
            throw EKRError(QStringLiteral("Kan het bestand \"%1\" niet aanmaken: %2")
                               .arg(QDir::toNativeSeparators(name), file.errorString()));
        written.append(name);
    }
    return written;
}

void TKRWMFExportFilter::Finish()
{
    TKRExportFilter::Finish();
    m_written.clear();
    TKRExportHost *host = exportHost(Owner);
    TKRPrinter *store = host ? host->exportPageStore() : nullptr;
    if (store)
        m_written = SavePages(*store, FileName, TKRExportSettings::enhanced());
}

} // namespace korvel
