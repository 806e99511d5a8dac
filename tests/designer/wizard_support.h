#pragma once

// The wizard tests' host: the report designer on the demo database with a
// query "Plaatsen" of three fields in its data module. Header only, so the
// other designer test programs do not carry it.

#include "reportdesigner_support.h"

#include "datasetup/runtimedatamodule.h"
#include "designer/dialogs/dialogtoolkit.h"
#include "designer/wizards/reportcreator.h"
#include "designer/wizards/reportwizard.h"
#include "platform/data/adoconnection.h"
#include "platform/data/bdedatasets.h"
#include "platform/data/field.h"
#include "platform/formatsettings.h"
#include "report/band.h"
#include "report/controllerband.h"
#include "report/elements/customlabel.h"
#include "report/elements/graphicelements.h"
#include "report/elements/textelements.h"
#include "report/page.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <memory>

namespace korvel::test {

class WizardTest : public ::testing::Test
{
protected:
    std::unique_ptr<ReportDesignerHost> host;
    TADOConnection connection;
    TQuery *plaatsen = nullptr;

    void SetUp() override
    {
        FormatSettings::setCurrent(FormatSettings::dutch());
        host = std::make_unique<ReportDesignerHost>(false);
        connection.SetConnectionString(QStringLiteral("Data Source=") + demoDatabasePath());
        connection.SetLoginPrompt(false);
        TSession::SetDefaultConnection(&connection);
        plaatsen = new TQuery(host->designer->Datamodule());
        plaatsen->setObjectName(QStringLiteral("Plaatsen"));
        plaatsen->SetSQLText(QStringLiteral("select plt_id, plt_naam, plt_postcode from plaatsen where plt_id <= 4 "
                                            "order by plt_id"));
        plaatsen->Open();
    }
    void TearDown() override
    {
        SetDialogRunner({});
        host.reset();
        TSession::SetDefaultConnection(nullptr);
    }

    std::unique_ptr<TKRDesignReportExpert> Wizard(TDataSet *given = nullptr)
    {
        return std::make_unique<TKRDesignReportExpert>(host->designer, given, true, true);
    }
    TDesignKorvelReport *Report() const { return host->report; }
    // The report's band of that name, or nullptr.
    TKRCustomBand *Band(const QString &name) const
    {
        for (TKRCustomBand *b : Report()->findChildren<TKRCustomBand *>())
            if (b->objectName() == name)
                return b;
        return nullptr;
    }
    static int BandHeightPx(const TKRCustomBand *band)
    {
        return int(std::lround(TKorvelreportCreator::PixelsOfNative(band->Size()->Native(TKRBandSize::iHeight))));
    }
    // Left, top, width, height of an element in pixels at 100 %.
    static QRect Box(const QObject *element)
    {
        auto *p = qobject_cast<const TKRPrintable *>(element);
        auto px = [p](int i) {
            return int(std::lround(TKorvelreportCreator::PixelsOfNative(p->Size()->Native(i))));
        };
        return QRect(px(TKRPrintableSize::iLeft), px(TKRPrintableSize::iTop), px(TKRPrintableSize::iWidth),
                     px(TKRPrintableSize::iHeight));
    }
    // The elements of a band of one class, in creation order.
    template <class T>
    static QList<T *> On(const TKRCustomBand *band)
    {
        return band ? band->findChildren<T *>(QString(), Qt::FindDirectChildrenOnly) : QList<T *>();
    }
};

} // namespace korvel::test
