#pragma once

#include "output/export/abstractexportfilter.h"

namespace korvel {

// Comma-separated values: one line per text line of every page, each cell
// between double quotes, separated by the process-wide separator, in the
// shared text encoding. The file takes the target's place when the export
// finishes well.
class TKRCommaSeparatedFilter : public TKRAbstractExportFilter
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRCommaSeparatedFilter(const QString &fileName = QString());

    QString GetDescription() const override;
    QString GetExtension() const override;
    QString GetFilterName() const override;

    void Start(int paperWidth, int paperLength, const QFont &font) override;
    void Finish() override;

    // A cell as it appears in the file: quoted, inner quotes doubled.
    static QString QuoteCell(const QString &text);

protected:
    void ProcessPage() override;

private:
    bool m_started = false; // the byte-order mark and earlier pages are written
};

} // namespace korvel
