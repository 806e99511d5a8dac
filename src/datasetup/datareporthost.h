#pragma once

#include "engine/runninghost.h"

namespace korvel {

// The running-report host with the data questions answered: finding a
// dataset by name for the expression functions, and QUERYPARAM through the
// dataset kinds. Elements, captions and designer restrictions are left to a
// subclass in a higher layer.
class TKRDataReportHost : public TKREngineReportHost
{
public:
    // Search order: for each generating report, newest first, the report
    // owner's components, then the datasets its reader or designer manages;
    // then every data module, newest first; then every window, newest
    // first. With a field name, datasets without that field are passed over.
    TDataSet *FindDataSet(const QString &name, const QString &fieldName = {}) override;
    // The parameter's value as the query kinds show it (a query no kind
    // handles answers through its own parameters); nullopt on any failure.
    std::optional<QString> QueryParam(const QString &dataSet, const QString &param) override;
    // The total a report with PrepareAutomatically counted before its run.
    std::optional<int> PageCount() override;
};

// Installs a TKRDataReportHost unless a host other than the engine's own is
// in place (a fuller host of a higher layer stays). Call at program start,
// before or after InstallReportEngine.
void InstallDataReportHost();

} // namespace korvel
