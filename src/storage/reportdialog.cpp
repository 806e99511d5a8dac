#include "storage/reportdialog.h"

namespace korvel {

TReportPrinterDialog::TReportPrinterDialog(QObject *owner) : QObject(owner) {}

bool TReportPrinterDialog::ShowReport(const QString &)
{
    return false;
}

TReportDesignerDialog::TReportDesignerDialog(QObject *owner) : TReportPrinterDialog(owner) {}

void TReportDesignerDialog::setDefaultFileExtension(const QString &extension)
{
    if (extension.isEmpty())
        return;
    QString ext = extension;
    if (ext.startsWith(QLatin1Char('*')))
        ext = ext.mid(1, 10);
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    m_defaultFileExtension = ext;
}

int TReportDesignerDialog::EditReport(const QString &, bool)
{
    return 1;
}

} // namespace korvel
