/*
 * Builds and drives the designer's test host. The constructor registers the report and storage
 * classes, places an A4 report with fixed margins in a scroll area, and attaches the component
 * editor, whose mover reads the host's now field as its clock. The Add methods create bands and
 * elements owned by the host. The mouse methods map a widget point into window coordinates and
 * send events through the window, so the widget under the point receives them. Click and Drag move
 * now forward themselves, so gestures never depend on real time.
 */
#include "designer_support.h"

#include "platform/formatsettings.h"
#include "report/design/classregistration.h"
#include "report/page.h"
#include "storage/fileparts.h"

#include <QTest>
#include <QWindow>

namespace korvel::test {

DesignerHost::DesignerHost(bool showWindow) : QWidget(nullptr), Component(this)
{
    setObjectName(QStringLiteral("ReportDesignForm"));
    setUserPrompt(&prompt);
    // Registration comes before the report and its page are created.
    RegisterReportClasses();
    RegisterStorageClasses();
    resize(1000, 800);
    scroll = new QScrollArea(this);
    scroll->setGeometry(0, 0, 1000, 800);
    report = new TDesignKorvelReport(this, nullptr);
    report->setObjectName(QStringLiteral("KorvelReport"));
    report->SetShowProgress(false);
    report->Page()->SetPaperSize(TKRPaperSize::A4);
    report->SetUnits(TKRUnit::MM);
    for (int i : {TKRPage::iTopMargin, TKRPage::iBottomMargin, TKRPage::iLeftMargin, TKRPage::iRightMargin})
        report->Page()->SetNative(i, 100);
    scroll->setWidget(report);
    editor = new TRuntimeComponentEditor(this, this);
    editor->setObjectName(QStringLiteral("KRepDesigner1"));
    editor->SetParentControl(report);
    editor->SetBoundsRectControl(scroll);
    // The lambda reads now at each call, so changes made by tests or by Click and Drag take effect
    // at once.
    editor->Mover()->SetClock([this] { return now; });
    editor->SetEditingEnabled(true);
    if (showWindow) {
        show();
        // A window that never gets exposed only logs a warning; the test goes on.
        if (!QTest::qWaitForWindowExposed(this))
            qWarning("the designer test window was not exposed");
    }
}

DesignerHost::~DesignerHost()
{
    setState(Destroying, true);
    // The editor is deleted while the report and scroll area still exist: the widget base class
    // destroys its children only after this body has run.
    delete editor;
    // The prompt is a member that dies with the host, so it is detached first.
    setUserPrompt(nullptr);
}

TKRDesignBand *DesignerHost::AddBand(const QString &name, int heightPx, TKRBandType type)
{
    auto *band = new TKRDesignBand(this, report);
    band->SetBandType(type);
    band->setObjectName(name);
    band->show();
    band->SetHeight(heightPx);
    // Arranging after the height is set lays the new band out at its final size.
    report->ArrangeBands();
    return band;
}

TKRDesignLabel *DesignerHost::AddLabel(QWidget *band, const QString &name, const QRect &r)
{
    auto *label = new TKRDesignLabel(this, band);
    label->setObjectName(name);
    // AutoSize is switched off before the bounds are set.
    label->SetAutoSize(false);
    label->SetCaption(name);
    label->SetBounds(r.x(), r.y(), r.width(), r.height());
    label->show();
    return label;
}

TKRDesignImage *DesignerHost::AddImage(QWidget *band, const QString &name, const QRect &r)
{
    auto *image = new TKRDesignImage(this, band);
    image->setObjectName(name);
    image->SetAutoSize(false);
    image->SetBounds(r.x(), r.y(), r.width(), r.height());
    image->show();
    return image;
}

void DesignerHost::Hover(QWidget *w, const QPoint &p)
{
    // The host is the top-level window, so mapping to this gives window coordinates.
    QTest::mouseMove(windowHandle(), w->mapTo(this, p));
}

void DesignerHost::Press(QWidget *w, const QPoint &p, Qt::KeyboardModifiers shift, Qt::MouseButton b)
{
    const QPoint at = w->mapTo(this, p);
    QTest::mouseMove(windowHandle(), at);
    QTest::mousePress(windowHandle(), b, shift, at);
}

void DesignerHost::MoveTo(QWidget *w, const QPoint &p)
{
    QTest::mouseMove(windowHandle(), w->mapTo(this, p));
}

void DesignerHost::Release(QWidget *w, const QPoint &p, Qt::KeyboardModifiers shift, Qt::MouseButton b)
{
    QTest::mouseRelease(windowHandle(), b, shift, w->mapTo(this, p));
}

void DesignerHost::Click(QWidget *w, const QPoint &p, Qt::KeyboardModifiers shift, Qt::MouseButton b)
{
    // Points are taken before the press: the press may move the frame.
    const QPoint at = w->mapTo(this, p);
    QTest::mouseMove(windowHandle(), at);
    QTest::mousePress(windowHandle(), b, shift, at);
    // The release comes 20 ms after the press on the test clock.
    now += 20;
    QTest::mouseRelease(windowHandle(), b, shift, at);
}

void DesignerHost::Drag(QWidget *w, const QPoint &from, const QPoint &to, Qt::KeyboardModifiers shift, int holdMs)
{
    const QPoint a = w->mapTo(this, from);
    const QPoint b = w->mapTo(this, to);
    // A fresh gesture: never the second click of a double click.
    now += 1000;
    QTest::mouseMove(windowHandle(), a);
    QTest::mousePress(windowHandle(), Qt::LeftButton, {}, a);
    // Example: from (10,10) to (50,30), the intermediate move goes through (30,20).
    const QPoint mid = a + (b - a) / 2;
    QTest::mouseMove(windowHandle(), mid);
    QTest::mouseMove(windowHandle(), b);
    now += holdMs;
    QTest::mouseRelease(windowHandle(), Qt::LeftButton, shift, b);
}

void DesignerHost::Key(int key, Qt::KeyboardModifiers shift)
{
    // Keys go straight to the mover widget.
    QTest::keyClick(mover(), Qt::Key(key), shift);
}

} // namespace korvel::test
