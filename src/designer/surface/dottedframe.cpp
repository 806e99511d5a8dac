/*
 * Draws a one-pixel black dotted outline just inside its own rectangle, lets mouse events pass
 * through to the widgets beneath, and registers itself with
 * TRuntimeComponentMover::MarkDecoration.
 */
#include "designer/surface/dottedframe.h"

#include "designer/surface/componentmover.h"

#include <QPainter>
#include <QPen>

namespace korvel {

TDottedFrame::TDottedFrame(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    TRuntimeComponentMover::MarkDecoration(this);
}

void TDottedFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace korvel
