/*
 * Keeps the registered report host in one file-local pointer; SetReportHost replaces it and
 * ReportHost returns it.
 */
#include "expr/reporthost.h"

namespace korvel {

namespace {
TKRReportHost *registeredHost = nullptr;
}

TKRReportHost *ReportHost()
{
    return registeredHost;
}

void SetReportHost(TKRReportHost *host)
{
    registeredHost = host;
}

} // namespace korvel
