#pragma once

#include <QLoggingCategory>

// Errors an element drops on purpose while printing (a field that cannot be
// read prints empty) are told here. They are off by default;
// QT_LOGGING_RULES="korvel.*=true" turns them on.
Q_DECLARE_LOGGING_CATEGORY(lcKorvelReport)
