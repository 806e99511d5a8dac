#pragma once

#include <QString>

#include <optional>

class QObject;

namespace korvel {

class TDataSet;

// What the function library asks of the running report and the open forms.
// The report layer implements it and registers it with SetReportHost; with no
// host registered every question is answered as when no report runs, which
// the functions turn into error values.
class TKRReportHost
{
public:
    enum class ElementKind {
        None,       // not an element the property functions accept
        Printable,  // a printable element (may have a Font)
        Shape,      // a shape element: fill and outline colour instead of font colour
        Other,      // band, panel, the report, a dataset or data source
    };

    virtual ~TKRReportHost() = default;

    // State of the running report; nullopt when no report runs.
    virtual std::optional<int> PageNumber() { return std::nullopt; }
    virtual std::optional<int> PageCount() { return std::nullopt; }
    virtual std::optional<int> DetailCount() { return std::nullopt; }
    virtual std::optional<int> DetailNo() { return std::nullopt; }
    virtual std::optional<int> ColumnNo() { return std::nullopt; }
    virtual std::optional<int> VertPrintPos() { return std::nullopt; }
    // A value in the report's unit as screen pixels at the report's zoom.
    virtual std::optional<int> Pixels(double value) { return std::nullopt; }
    // False when no report runs or the page break failed.
    virtual bool NewPage() { return false; }

    // The printed flag of the designable group band of that name.
    virtual std::optional<bool> GroupPrinted(const QString &bandName) { return std::nullopt; }
    // Resets the aggregates of the designable expression element of that name.
    virtual void ResetExpression(const QString &elementName) {}

    // The dataset of that name as the running reports, data modules and
    // forms see it; when fieldName is not empty, datasets without that field
    // are passed over.
    virtual TDataSet *FindDataSet(const QString &name, const QString &fieldName = {}) { return nullptr; }
    // A query parameter's value as text, through the dataset kinds of the
    // report's data setup; nullopt on any failure.
    virtual std::optional<QString> QueryParam(const QString &dataSet, const QString &param) { return std::nullopt; }

    // A report element, band, the report, a dataset or data source of that
    // name on the open forms (newest first); the setters also search the
    // data modules (includeDataModules).
    virtual QObject *FindElement(const QString &name, bool includeDataModules = false) { return nullptr; }
    virtual ElementKind KindOf(QObject *element) { return ElementKind::None; }
    // Whether the element carries a designer restriction ("BlockEdit", "BlockChange").
    virtual bool HasRestriction(QObject *element, const QString &restriction) { return false; }
    // The caption of the component of that name (an expression element's
    // current text); nullopt when no such component has one.
    virtual std::optional<QString> Caption(const QString &name) { return std::nullopt; }
};

// nullptr when none is registered.
TKRReportHost *ReportHost();
// Registers host (not owned); nullptr removes it.
void SetReportHost(TKRReportHost *host);

} // namespace korvel
