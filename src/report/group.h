#pragma once

#include "report/band.h"
#include "expr/value.h"

#include <memory>

namespace korvel {

class TKRBand;
class TKREvaluator;

// A group header: prints when the value of its expression changes, with an
// optional footer when the group ends.
class TKRGroup : public TKRCustomBand
{
    Q_OBJECT
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
    Q_PROPERTY(korvel::TKRBand *FooterBand READ FooterBand WRITE SetFooterBand)
    Q_PROPERTY(QObject *Master READ Master WRITE SetMaster)
    Q_PROPERTY(bool ReprintOnNewPage READ ReprintOnNewPage WRITE SetReprintOnNewPage)

public:
    Q_INVOKABLE explicit TKRGroup(Component *owner = nullptr, QWidget *parent = nullptr);
    ~TKRGroup() override;

    QString Expression() const { return m_expression; }
    void SetExpression(const QString &expression) { m_expression = expression; }
    TKRBand *FooterBand() const;
    // The footer's type becomes rbGroupFooter.
    void SetFooterBand(TKRBand *band);
    QObject *Master() const { return m_master; }
    // Only a report or a controller band is accepted.
    void SetMaster(QObject *master);
    bool ReprintOnNewPage() const { return m_reprintOnNewPage; }
    void SetReprintOnNewPage(bool on) { m_reprintOnNewPage = on; }

    void SetBandType(TKRBandType) override {}
    void AttachToReport(TCustomKorvelRep *report) override;

    TKREvaluator &Evaluator() { return *m_evaluator; }

    // --- run state (the engine's) ---
    TKREvValue LastValue;
    bool HasValue = false;
    bool Changed = false;
    bool InGroup = false;
    int HeaderPage = 1;

private:
    std::unique_ptr<TKREvaluator> m_evaluator;
    QString m_expression;
    QPointer<TKRCustomBand> m_footer;
    QPointer<QObject> m_master;
    bool m_reprintOnNewPage = false;
};

} // namespace korvel
