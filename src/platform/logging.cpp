/*
 * Defines the korvel.data logging category; debug and info messages start disabled.
 */
#include "platform/logging.h"

Q_LOGGING_CATEGORY(lcKorvelData, "korvel.data", QtWarningMsg)
