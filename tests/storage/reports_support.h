#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "platform/component.h"
#include "platform/data/adoconnection.h"
#include "platform/userprompt.h"
#include "report/reportenums.h"
#include "platform/data/dataset.h"
#include "report/report.h"
#include "report/design/designelements.h"

namespace korvel {
class TADOQuery;
class TDataSet;
class TDesignKorvelReport;
class TKRCustomBand;
class TKRDesignBand;
class TKRPrintable;
class TKRReportWriter;
class TQuery;
}

namespace korvel::test {

// Registers what report files of the tests name (report classes, the
// file-part classes, the query and table classes) and the report engine.
void prepareReportClasses();

// A window with components of its own, as the program's windows are.
class OwnerWindow : public QWidget, public Component
{
    Q_OBJECT
public:
    explicit OwnerWindow(const QString &name);
    ~OwnerWindow() override;
};

// The main window's data part as a report sees it: "Hoofdscherm" owning
// ADO (on the demo database) and the dataset ADOTOSBDR.
class MainWindowStandIn : public OwnerWindow
{
    Q_OBJECT
public:
    MainWindowStandIn();
    ~MainWindowStandIn() override;
    TADOConnection *ado = nullptr;
    TADOQuery *ADOTOSBDR = nullptr;
};

// A window holding a designable report and the writer that saves it, as
// the designer window does.
class ReportHost : public OwnerWindow
{
    Q_OBJECT
public:
    explicit ReportHost(QObject *datasetOwner = nullptr, const QString &name = QStringLiteral("ReportDesignForm"));
    ~ReportHost() override;

    TDesignKorvelReport *report = nullptr;
    TKRReportWriter *writer = nullptr;

    // Building blocks (positions and sizes in 0.1 mm).
    TQuery *query(const QString &name, const QString &sql);
    TKRDesignBand *band(TKRBandType type, const QString &name, double height);
    TKRDesignLabel *label(TKRCustomBand *band, const QString &name, const QString &caption, double left, double top,
                        double width, bool bold = false);
    TKRDesignDBText *field(TKRCustomBand *band, const QString &name, TDataSet *dataSet, const QString &field,
                        double left, double top, double width, bool right = false);
    TKRDesignExpr *expression(TKRCustomBand *band, const QString &name, const QString &expression, double left,
                             double top, double width, const QString &mask = QString(), bool right = false);
    void a4(bool landscape = false);
};

// The names of the demo reports, in the order they are built.
QStringList demoReportNames();
// Builds the named demo report into host (host's dataset owner must be a
// MainWindowStandIn for "Bedrijven.KR3").
void buildDemoReport(const QString &name, ReportHost &host);
// The bytes our saver writes for the named demo report.
QByteArray demoReportBytes(const QString &name, MainWindowStandIn &owner);

// Dutch formats and a recording prompt for the life of a test.
class DutchSession
{
public:
    DutchSession();
    ~DutchSession();
    RecordingPrompt prompt;

private:
    QLocale m_savedLocale;
};

} // namespace korvel::test
