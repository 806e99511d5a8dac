#include "platform/data/rowreading.h"

#include <QString>

#include <optional>

namespace korvel::rowreading {

namespace {

CancelCheck &installed()
{
    static CancelCheck check;
    return check;
}

std::optional<qint64> &limitSet()
{
    static std::optional<qint64> limit;
    return limit;
}

} // namespace

CancelScope::CancelScope(CancelCheck check) : m_previous(std::move(installed()))
{
    installed() = std::move(check);
}

CancelScope::~CancelScope()
{
    installed() = std::move(m_previous);
}

bool cancelRequested()
{
    return installed() && installed()();
}

qint64 rowLimit()
{
    if (limitSet())
        return *limitSet();
    bool ok = false;
    const qint64 fromEnvironment = qEnvironmentVariable("KORVEL_MAX_ROWS").toLongLong(&ok);
    return ok && fromEnvironment > 0 ? fromEnvironment : 0;
}

void setRowLimit(qint64 limit)
{
    limitSet() = limit;
}

} // namespace korvel::rowreading
