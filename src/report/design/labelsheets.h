#pragma once

#include <QList>
#include <QPointer>

namespace korvel {

class TEKorvelRep;
class TKRCustomBand;

// Label sheets for one run: the label band ("LabelBand", else "DetailBand")
// prints LabelCount times when it is a loop band, and the first FirstLabel - 1
// positions of the sheet stay empty through auxiliary bands that are removed
// again after the run.
class TKRLabelSheet
{
public:
    TKRLabelSheet() = default;
    ~TKRLabelSheet();
    TKRLabelSheet(const TKRLabelSheet &) = delete;
    TKRLabelSheet &operator=(const TKRLabelSheet &) = delete;

    void Setup(TEKorvelRep &report);
    // Deletes the auxiliary bands and gives the label band its master back.
    void Cleanup();

    TKRCustomBand *LabelBand() const { return m_labelBand; }
    TKRCustomBand *RowSpaceBand() const { return m_rowSpace; }
    // Labels per column; 0 when no sheet is set up.
    int LabelsPerColumn() const { return m_perColumn; }
    // Positions left empty on the first page.
    int SkippedLabels() const { return m_skipped; }
    // The auxiliary bands of this run (the skipping band first).
    QList<TKRCustomBand *> AuxiliaryBands() const;

    // The band of that name on the report's form, ignoring case.
    static TKRCustomBand *FindBand(TEKorvelRep &report, const QString &name);

private:
    QPointer<TEKorvelRep> m_report;
    QPointer<TKRCustomBand> m_labelBand;
    QPointer<TKRCustomBand> m_rowSpace;
    QList<QPointer<TKRCustomBand>> m_auxiliary;
    QPointer<QObject> m_savedMaster;
    bool m_masterChanged = false;
    int m_savedPrintCount = 0;
    int m_perColumn = 0;
    int m_skipped = 0;
};

} // namespace korvel
