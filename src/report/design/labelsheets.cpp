/*
 * Prepares a label report to print from a chosen starting position on the sheet, and undoes that
 * preparation afterwards. Setup finds the label band (LabelBand, else DetailBand) and an optional
 * RowSpace band, adjusts a loop band's master and print count, and works out how many labels fit
 * in one column. When the first label is past position one, it also inserts zero-height bands that
 * use up the skipped positions. Cleanup restores the saved master and count, deletes the inserted
 * bands and rebuilds the band list. Setup calls it first and the destructor calls it last, so
 * preparations never accumulate.
 */
#include "report/design/labelsheets.h"

#include "report/band.h"
#include "report/controllerband.h"
#include "report/design/designbands.h"
#include "report/group.h"
#include "report/report.h"

#include <cmath>

namespace korvel {

namespace {

QString freeName(Component *owner, const QString &base)
{
    // The bare base when free, else base1, base2 and so on; the loop ends only at a free name.
    if (owner->isNameFree(base))
        return base;
    for (int n = 1;; ++n)
        if (owner->isNameFree(base + QString::number(n)))
            return base + QString::number(n);
}

} // namespace

TKRLabelSheet::~TKRLabelSheet()
{
    // Ensures a sheet never leaves its bands or altered master behind in the report.
    Cleanup();
}

TKRCustomBand *TKRLabelSheet::FindBand(TEKorvelRep &report, const QString &name)
{
    // Case-insensitive, first match among all descendants; bands already being destroyed are
    // ignored.
    for (TKRCustomBand *band : report.findChildren<TKRCustomBand *>())
        if (band->objectName().compare(name, Qt::CaseInsensitive) == 0 && !band->hasState(Component::Destroying))
            return band;
    return nullptr;
}

QList<TKRCustomBand *> TKRLabelSheet::AuxiliaryBands() const
{
    QList<TKRCustomBand *> list;
    // Entries whose band has been deleted elsewhere are left out.
    for (const QPointer<TKRCustomBand> &band : m_auxiliary)
        if (band)
            list.append(band);
    return list;
}

void TKRLabelSheet::Setup(TEKorvelRep &report)
{
    // Undoes any earlier Setup, so repeated calls do not stack skip bands.
    Cleanup();
    m_report = &report;
    TKRCustomBand *label = FindBand(report, QStringLiteral("LabelBand"));
    if (!label)
        label = FindBand(report, QStringLiteral("DetailBand"));
    m_labelBand = label;
    m_rowSpace = FindBand(report, QStringLiteral("RowSpace"));
    if (!label)
        return;

    auto *loop = qobject_cast<TKRLoopBand *>(label);
    if (loop) {
        m_savedMaster = loop->Master();
        m_savedPrintCount = loop->PrintCount();
        m_masterChanged = true;
        // Only a band named LabelBand takes the label count and the report as master; a DetailBand
        // loop keeps its own values, but both are restored by Cleanup.
        if (label->objectName().compare(QLatin1String("LabelBand"), Qt::CaseInsensitive) == 0) {
            loop->SetPrintCount(report.LabelSettings()->LabelCount());
            loop->SetMaster(&report);
        }
    }

    const TKRPage *page = report.Page();
    const double body = page->Native(TKRPage::iLength) - page->Native(TKRPage::iTopMargin)
                      - page->Native(TKRPage::iBottomMargin);
    const double labelHeight = label->Size()->Native(TKRBandSize::iHeight);
    const double rowSpace = m_rowSpace ? m_rowSpace->Size()->Native(TKRBandSize::iHeight) : 0.0;
    const double pitch = labelHeight + rowSpace;
    // A label of no height would make the sheet endless; one per column
    // still skips the right number of positions.
    int perColumn = pitch > 0 ? int(std::nearbyint((body + rowSpace) / pitch)) : 1;
    perColumn = qMax(1, perColumn);
    m_perColumn = perColumn;

    const int first = report.LabelSettings()->FirstLabel();
    // Starting at position one (or below) skips nothing, so no bands are added.
    if (first <= 1)
        return;
    int k = first - 1;
    m_skipped = k;

    Component *formOwner = report.owner() ? report.owner() : static_cast<Component *>(&report);
    TKRCustomBand *skip = nullptr;
    if (loop) {
        // For a loop band, the skip band prints once under the report, and the label band is
        // re-mastered under it.
        auto *aux = new TKRLoopBand(formOwner, &report);
        aux->setObjectName(freeName(formOwner, QStringLiteral("LabelSkipBand")));
        aux->SetPrintCount(1);
        aux->SetMaster(&report);
        loop->SetMaster(aux);
        skip = aux;
    } else {
        auto *aux = new TKRGroup(formOwner, &report);
        aux->setObjectName(freeName(formOwner, QStringLiteral("LabelSkipBand")));
        aux->SetMaster(&report);
        // The outermost group: no other group's break can repeat it.
        formOwner->setComponentIndex(aux, 0);
        skip = aux;
    }
    skip->Size()->SetNative(TKRBandSize::iHeight, 0);
    skip->show();
    m_auxiliary.append(skip);

    auto newChild = [&](TKRCustomBand *parent) {
        auto *child = new TKREChildBand(formOwner, &report);
        child->setObjectName(freeName(formOwner, QStringLiteral("LabelSkipChild")));
        child->Size()->SetNative(TKRBandSize::iHeight, 0);
        child->SetParentBand(parent);
        child->show();
        m_auxiliary.append(child);
        return child;
    };
    TKREChildBand *firstChild = newChild(skip);
    TKREChildBand *last = firstChild;
    // Whole columns are skipped by column breaks; the first break only arms
    // the engine's column switch, so the chain carries one break more.
    while (k >= perColumn) {
        firstChild->SetForceNewColumn(true);
        TKREChildBand *next = newChild(last);
        next->SetForceNewColumn(true);
        last = next;
        k -= perColumn;
    }
    last->Size()->SetNative(TKRBandSize::iHeight, k * pitch);
    // The report's band order is rebuilt so the new bands take part in printing.
    report.RebuildBandList();
}

void TKRLabelSheet::Cleanup()
{
    if (m_masterChanged) {
        // qobject_cast gives null when the label band is gone or not a loop band, and then nothing
        // is restored.
        if (auto *loop = qobject_cast<TKRLoopBand *>(m_labelBand.data())) {
            loop->SetMaster(m_savedMaster);
            loop->SetPrintCount(m_savedPrintCount);
        }
        m_masterChanged = false;
    }
    // Children first, so no band is left pointing at a deleted parent.
    for (auto it = m_auxiliary.crbegin(); it != m_auxiliary.crend(); ++it)
        if (*it)
            delete it->data();
    m_auxiliary.clear();
    // Skipped while the report is being destroyed, since its band list is going away anyway.
    if (m_report && !m_report->hasState(Component::Destroying))
        m_report->RebuildBandList();
    m_labelBand = nullptr;
    m_rowSpace = nullptr;
    m_perColumn = 0;
    m_skipped = 0;
}

} // namespace korvel
