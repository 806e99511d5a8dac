#pragma once

#include <QWidget>

namespace korvel {

// The dotted rectangle of a drag outline or a rubber band: a child widget
// over the elements (Qt draws nothing on the screen outside paint events),
// never in the way of the mouse and never part of the report.
class TDottedFrame : public QWidget
{
public:
    explicit TDottedFrame(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace korvel
