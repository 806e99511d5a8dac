#pragma once

#include <QLoggingCategory>

// Errors this layer drops on purpose (a grid that shows what it could read, a
// connection closed while being destroyed) are told here. They are off by
// default; QT_LOGGING_RULES="korvel.*=true" turns them on.
Q_DECLARE_LOGGING_CATEGORY(lcKorvelData)
