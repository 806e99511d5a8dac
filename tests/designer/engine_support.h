#pragma once

#include <QLocale>
#include <QString>
#include <QWidget>

#include "platform/component.h"
#include "platform/userprompt.h"
#include "report/reportenums.h"

namespace korvel {
class TDesignKorvelReport;
class TKRCustomBand;
class TKRDesignBand;
class TKRDesignLabel;
class TKRReportWriter;
class TQuery;
}

namespace korvel::test {

// Registers the classes report files name (report, file parts, queries)
// and the report engine.
void prepareEngineClasses();

// The demo report of that name, from demo/reports.
QString engineDemoReportPath(const QString &name);

// A window owning a designable report and a writer attached to it, as the
// designer window holds them. Sizes in 0.1 mm.
class EngineHost : public QWidget, public Component
{
public:
    explicit EngineHost(const QString &name = QStringLiteral("ReportDesignForm"));
    ~EngineHost() override;

    TDesignKorvelReport *report = nullptr;
    TKRReportWriter *writer = nullptr;

    TKRDesignBand *band(TKRBandType type, const QString &name, double height);
    TKRDesignLabel *label(TKRCustomBand *band, const QString &name, const QString &caption, double left,
                          double top, double width = 300);
    TQuery *query(const QString &name, const QString &sql = QStringLiteral("select 1"));
    // A title band, a detail band with two labels: the usual starting point.
    void smallReport();
};

// Dutch formats and a recording prompt for the life of a test.
class EngineSession
{
public:
    EngineSession();
    ~EngineSession();
    RecordingPrompt prompt;

private:
    QLocale m_savedLocale;
};

} // namespace korvel::test
