/*
 * Provides the default behaviour of the filter contract and the process-wide registry of filter
 * classes. The base Start and Finish only switch Active on and off; every other callback does
 * nothing. The registry creates a throwaway instance of a class to read its name and extension,
 * finds entries by extension and joins them into a save-dialog filter string.
 */
#include "output/exportfilter.h"

#include <QMetaObject>

namespace korvel {

TKRExportFilter::TKRExportFilter(const QString &fileName) : FileName(fileName) {}

TKRExportFilter::~TKRExportFilter() = default;

QString TKRExportFilter::GetDescription() const
{
    return QStringLiteral("Abstract non-working export filter");
}

QString TKRExportFilter::GetExtension() const
{
    return QString();
}

QString TKRExportFilter::GetFilterName() const
{
    return QStringLiteral("Abstracte filter");
}

QString TKRExportFilter::GetVendorName() const
{
    return QStringLiteral("Korvel Rapport Verkenner");
}

bool TKRExportFilter::UsesWholePaper() const
{
    return false;
}

void TKRExportFilter::Start(int, int, const QFont &)
{
    Active = true;
}

void TKRExportFilter::EndPage() {}

void TKRExportFilter::Finish()
{
    Active = false;
}

void TKRExportFilter::NewPage() {}
void TKRExportFilter::AcceptGraphic(QObject *, double, double) {}
void TKRExportFilter::Reserved(double, double) {}
void TKRExportFilter::ExportBand(QObject *, double, double, double) {}
void TKRExportFilter::TextOut(const QFont &, const QColor &, double, double, int, const QString &) {}

TKRExportFilterLibrary &TKRExportFilterLibrary::instance()
{
    // A function-local static, created on first use and shared by the whole process.
    static TKRExportFilterLibrary library;
    return library;
}

std::unique_ptr<TKRExportFilter> TKRExportFilterLibrary::create(const QMetaObject &filterClass,
                                                                const QString &fileName)
{
    // newInstance needs an invokable constructor taking one QString; without it, or for an object
    // that is not a filter, the result is null and nothing leaks.
    if (!filterClass.inherits(&TKRExportFilter::staticMetaObject))
        return nullptr;
    QObject *object = filterClass.newInstance(Q_ARG(QString, fileName));
    auto *filter = qobject_cast<TKRExportFilter *>(object);
    if (!filter) {
        delete object;
        return nullptr;
    }
    return std::unique_ptr<TKRExportFilter>(filter);
}

void TKRExportFilterLibrary::AddFilter(const QMetaObject &filterClass)
{
    const QString className = QString::fromLatin1(filterClass.className());
    // A class whose name is already registered is ignored.
    for (const TKRExportFilterLibraryEntry &e : std::as_const(m_entries))
        if (QString::fromLatin1(e.FilterClass->className()) == className)
            return;
    // The probe has an empty file name and exists only to read the name and extension; it is
    // destroyed when this function returns.
    const std::unique_ptr<TKRExportFilter> probe = create(filterClass, QString());
    if (!probe)
        return;
    m_entries.append({&filterClass, probe->GetFilterName(), probe->GetExtension()});
}

void TKRExportFilterLibrary::RemoveFilter(const QMetaObject &filterClass)
{
    const std::unique_ptr<TKRExportFilter> probe = create(filterClass, QString());
    if (!probe)
        return;
    const QString name = probe->GetFilterName();
    // Matches by filter name, not by class, and removes only the first matching entry.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).FilterName == name) {
            m_entries.removeAt(i);
            return;
        }
    }
}

const TKRExportFilterLibraryEntry *TKRExportFilterLibrary::FindByExtension(const QString &extension) const
{
    // The comparison is case-sensitive. The pointer refers into m_entries and becomes invalid
    // after any later AddFilter or RemoveFilter.
    for (const TKRExportFilterLibraryEntry &e : m_entries)
        if (e.Extension == extension)
            return &e;
    return nullptr;
}

QString TKRExportFilterLibrary::SaveDialogFilter() const
{
    // Label and pattern pairs joined by "|", report files first; an entry "KRX document (XML)"
    // with extension "KRX" adds "|KRX document (XML) (*.KRX)|*.KRX".
    QString text = QStringLiteral("Rapportbestand(*.KRP)|*.KRP");
    for (const TKRExportFilterLibraryEntry &e : m_entries)
        text += QStringLiteral("|%1 (*.%2)|*.%2").arg(e.FilterName, e.Extension);
    return text;
}

} // namespace korvel
