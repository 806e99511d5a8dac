#pragma once

#include "output/export/abstractexportfilter.h"

namespace korvel {

// Comma-separated values: one line per text line of every page, each cell
// between double quotes, separated by the process-wide separator, written in
// the shared text encoding when the export finishes.
class TKRCommaSeparatedFilter : public TKRAbstractExportFilter
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRCommaSeparatedFilter(const QString &fileName = QString());

    QString GetDescription() const override;
    QString GetExtension() const override;
    QString GetFilterName() const override;

    void Finish() override;

    // A cell as it appears in the file: quoted, inner quotes doubled.
    static QString QuoteCell(const QString &text);

protected:
    void ProcessPage() override;
};

} // namespace korvel
