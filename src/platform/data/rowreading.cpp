/*
 * Holds the process-wide settings for reading query rows: an installed cancel check, a row limit,
 * a row window and an estimate of free memory. Each setting lives in a function-local static, so
 * it is created on first use. CancelScope objects save and restore the installed check, which
 * makes nested scopes act as a stack.
 */
#include "platform/data/rowreading.h"

#include <QString>

#include <algorithm>
#include <optional>

#include <sys/resource.h>
#include <unistd.h>
#include <cstdio>

namespace korvel::rowreading {

namespace {

// One check is shared by the whole process; it is empty when no scope is installed, and
// cancelRequested treats that as no stop.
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

int &windowSet()
{
    // The environment is read once, on first use, so later changes to it are not seen. A value
    // that is unset, unreadable or negative gives 32768 rows, and setRowWindow overrides it.
    static int rows = [] {
        bool ok = false;
        const int fromEnvironment = qEnvironmentVariable("KORVEL_ROW_WINDOW").toInt(&ok);
        return ok && fromEnvironment >= 0 ? fromEnvironment : 32768;
    }();
    return rows;
}

} // namespace

// The current check is moved aside before the new one is installed, so the destructor can put it
// back; scopes therefore have to end in the reverse order of their creation.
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

// A value set through setRowLimit wins, even 0 or a negative number. When nothing was set, the
// environment is read on every call, and a non-positive or unreadable value means no limit.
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

int rowWindow()
{
    return windowSet();
}

void setRowWindow(int rows)
{
    // A negative count becomes 0, which keeps every row.
    windowSet() = rows > 0 ? rows : 0;
}

// Starts from the machine's physical memory. Each finite address-space or data-segment limit then
// lowers it to what the limit leaves above the pages already mapped; for example, a 4 GiB
// RLIMIT_AS with 1 GiB mapped gives at most 3 GiB.
qint64 memoryRoom()
{
    const long pageSize = sysconf(_SC_PAGESIZE);
    qint64 room = qint64(sysconf(_SC_PHYS_PAGES)) * pageSize;
    long mappedPages = 0;
    // The first number in /proc/self/statm is the process's total size in pages; when the file
    // cannot be read, nothing counts as already mapped.
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &mappedPages) != 1)
            mappedPages = 0;
        std::fclose(f);
    }
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            room = std::min(room, qint64(limit.rlim_cur) - qint64(mappedPages) * pageSize);
    }
    // When the mapped size is already past a limit, the difference is negative and comes back as
    // 0.
    return std::max<qint64>(room, 0);
}

} // namespace korvel::rowreading
