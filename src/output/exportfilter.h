#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace korvel {

// The base of every export filter. During an export run the report draws
// nothing on the page producer; each printed item reaches the filter through
// these calls instead. Positions are in 0.1 mm from the paper's top-left
// corner unless a call says otherwise.
//
// A filter class needs a Q_INVOKABLE constructor taking the file name, so the
// filter library can create it from its class.
class TKRExportFilter : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRExportFilter(const QString &fileName = QString());
    ~TKRExportFilter() override;

    QString FileName;
    QObject *Owner = nullptr; // the report
    bool Active = false;
    QStringList Lines;        // output lines built up by text-like filters

    virtual QString GetDescription() const;
    virtual QString GetExtension() const;   // without the dot
    virtual QString GetFilterName() const;  // shown in file dialogs
    virtual QString GetVendorName() const;
    // True makes the report count the whole paper length as room on a page.
    virtual bool UsesWholePaper() const;
    // True when the filter writes the report's stored pages rather than the
    // items of the export run; the report then makes sure there are some.
    virtual bool NeedsStoredPages() const { return false; }

    // Once per run, with the report page's size in whole 0.1 mm and the
    // report font.
    virtual void Start(int paperWidth, int paperLength, const QFont &font);
    virtual void EndPage();
    virtual void Finish();
    virtual void NewPage();
    // A graphic item (element is the report element) at its device position.
    virtual void AcceptGraphic(QObject *element, double x, double y);
    // Kept for the order of the contract; nothing calls it.
    virtual void Reserved(double x, double y);
    virtual void ExportBand(QObject *band, double x, double y, double expansion);
    // One output line of a text element: its font, background colour, line
    // position, alignment and text.
    virtual void TextOut(const QFont &font, const QColor &colour, double x, double y, int alignment,
                         const QString &text);
};

struct TKRExportFilterLibraryEntry
{
    const QMetaObject *FilterClass = nullptr;
    QString FilterName;
    QString Extension;
};

// The registered export formats of the process; filter components add their
// class when created and remove it when destroyed.
class TKRExportFilterLibrary
{
public:
    static TKRExportFilterLibrary &instance();

    // Ignored for a class that is not a TKRExportFilter with an invokable
    // constructor, and for a class name already registered.
    void AddFilter(const QMetaObject &filterClass);
    template <class Filter> void AddFilter() { AddFilter(Filter::staticMetaObject); }
    void RemoveFilter(const QMetaObject &filterClass);
    template <class Filter> void RemoveFilter() { RemoveFilter(Filter::staticMetaObject); }

    const TKRExportFilterLibraryEntry *FindByExtension(const QString &extension) const;
    QString SaveDialogFilter() const;
    QList<TKRExportFilterLibraryEntry> entries() const { return m_entries; }

    // A new filter of the entry's class writing to fileName.
    static std::unique_ptr<TKRExportFilter> create(const QMetaObject &filterClass, const QString &fileName);

private:
    QList<TKRExportFilterLibraryEntry> m_entries;
};

} // namespace korvel
