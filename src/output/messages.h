#pragma once

#include <QEvent>

namespace korvel {

// Notices between the page producer, its viewer and its report travel as
// posted events, so they are handled after the current drawing step returns.
namespace KRMessage {
inline constexpr QEvent::Type Progress = QEvent::Type(QEvent::User + 0);      // wParam: percentage
inline constexpr QEvent::Type PageAvailable = QEvent::Type(QEvent::User + 1); // wParam: pages available
inline constexpr QEvent::Type PrintAgain = QEvent::Type(QEvent::User + 2);    // to the report
inline constexpr QEvent::Type ProducerClosed = QEvent::Type(QEvent::User + 4); // lParam: the producer
} // namespace KRMessage

class TKRMessageEvent : public QEvent
{
public:
    TKRMessageEvent(QEvent::Type type, qintptr wParam, void *lParam = nullptr)
        : QEvent(type), wParam(wParam), lParam(lParam)
    {
    }
    qintptr wParam;
    void *lParam;
};

} // namespace korvel
