#pragma once

#include "designer/engine/componenteditor.h"
#include "platform/component.h"
#include "platform/userprompt.h"
#include "report/design/designbands.h"
#include "report/design/designelements.h"
#include "report/design/designreport.h"

#include <QScrollArea>
#include <QWidget>

namespace korvel::test {

// The designer's test host: a window that owns the report's components, a
// scroll area with a designable A4 report (10 mm margins) in it, and the
// engine attached with editing on. The selection frame reads a clock the
// test moves by hand, so drags and double clicks never depend on how busy
// the machine is. Every message box goes to prompt.
class DesignerHost : public QWidget, public Component
{
public:
    explicit DesignerHost(bool showWindow = true);
    ~DesignerHost() override;

    TDesignKorvelReport *report = nullptr;
    TRuntimeComponentEditor *editor = nullptr;
    QScrollArea *scroll = nullptr;
    RecordingPrompt prompt;
    qint64 now = 100000;

    TRuntimeComponentMover *mover() const { return editor->Mover(); }
    // A detail-like band of the given pixel height, at the end of the band list.
    TKRDesignBand *AddBand(const QString &name, int heightPx, TKRBandType type = rbDetail);
    // A label at a pixel rectangle of its band, without AutoSize.
    TKRDesignLabel *AddLabel(QWidget *band, const QString &name, const QRect &r);
    // A picture element: no text, so no smallest height of its own.
    TKRDesignImage *AddImage(QWidget *band, const QString &name, const QRect &r);

    // The mouse through the window, as the platform delivers it (the
    // widget under the point receives it; moves after a press go to the
    // pressed widget). p is in w's coordinates.
    void Hover(QWidget *w, const QPoint &p);
    void Press(QWidget *w, const QPoint &p, Qt::KeyboardModifiers shift = {}, Qt::MouseButton b = Qt::LeftButton);
    void MoveTo(QWidget *w, const QPoint &p);
    void Release(QWidget *w, const QPoint &p, Qt::KeyboardModifiers shift = {}, Qt::MouseButton b = Qt::LeftButton);
    void Click(QWidget *w, const QPoint &p, Qt::KeyboardModifiers shift = {}, Qt::MouseButton b = Qt::LeftButton);
    // Press at from, move in steps to to, hold holdMs on the clock and release
    // with shift held (pressed during the drag, as the user does).
    void Drag(QWidget *w, const QPoint &from, const QPoint &to, Qt::KeyboardModifiers shift = {}, int holdMs = 200);
    void Key(int key, Qt::KeyboardModifiers shift = {});

    // The centre of w in its own coordinates.
    static QPoint Mid(const QWidget *w) { return QPoint(w->width() / 2, w->height() / 2); }
};

} // namespace korvel::test
