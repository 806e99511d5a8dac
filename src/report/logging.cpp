/*
 * Defines the report category; only warnings and worse are enabled by default.
 */
#include "report/logging.h"

Q_LOGGING_CATEGORY(lcKorvelReport, "korvel.report", QtWarningMsg)
