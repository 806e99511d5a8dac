#pragma once

#include <QtGlobal>

#include <functional>

namespace korvel::rowreading {

// Asked now and then while a query's rows are read; true stops the read
// with an EDatabaseError that names the dataset. A run installs one so its
// "Stop" also ends a query that returns rows without end.
using CancelCheck = std::function<bool()>;

// Installs check for as long as the scope lives (scopes nest; the innermost
// is asked).
class CancelScope
{
public:
    explicit CancelScope(CancelCheck check);
    ~CancelScope();
    CancelScope(const CancelScope &) = delete;
    CancelScope &operator=(const CancelScope &) = delete;

private:
    CancelCheck m_previous;
};

// True when the installed check asks to stop.
bool cancelRequested();

// The most rows one query may read before the read stops with an error;
// 0 is no limit. Taken from the environment variable KORVEL_MAX_ROWS unless
// set here.
qint64 rowLimit();
void setRowLimit(qint64 limit);

// How many rows of a SQLite query are read when it is opened. A longer
// result is read further as the dataset is walked, and rows it has passed
// are let go of, so a long report needs no more memory than a short one.
// 0 keeps every row. Taken from the environment variable
// KORVEL_ROW_WINDOW unless set here (tests make it small).
int rowWindow();
void setRowWindow(int rows);

// Bytes of memory the process may still take, as far as the machine and
// the process's limits tell; a result too big to be held in that much is
// refused, whether it is held or walked.
qint64 memoryRoom();

} // namespace korvel::rowreading
