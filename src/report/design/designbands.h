#pragma once

#include "platform/component.h"
#include "report/band.h"
#include "report/controllerband.h"
#include "report/group.h"

#include <QImage>
#include <QObject>

#include <functional>

namespace korvel {

class TDesignKorvelReport;

// A picture shown only on the design surface. Files carry it as the defined
// property "Data": a 32-bit byte count followed by a BMP file.
class TKRDesignBitmap : public QObject, public Persistent
{
    Q_OBJECT
public:
    explicit TKRDesignBitmap(QObject *parent = nullptr) : QObject(parent) {}

    QImage Image() const { return m_image; }
    void SetImage(const QImage &image);
    bool IsEmpty() const { return m_image.isNull(); }
    // The stored form and back; bytes that hold no picture leave it empty.
    QByteArray ToData() const;
    void LoadFromData(const QByteArray &data);

    QList<DefinedProperty> definedProperties() override;
    std::function<void()> Changed;

private:
    QImage m_image;
};

// What every designable band adds to its base class: when it prints (the
// editor switch, a condition, a page range, not on the first or last page)
// and how it looks on the design surface. The report reads these during a
// run; the concrete band classes publish them.
class TKRDesignBandSettings
{
public:
    explicit TKRDesignBandSettings(TKRCustomBand *band);
    virtual ~TKRDesignBandSettings();
    TKRDesignBandSettings(const TKRDesignBandSettings &) = delete;
    TKRDesignBandSettings &operator=(const TKRDesignBandSettings &) = delete;

    TKRCustomBand *Band() const { return m_band; }

    bool EditorEnabled() const { return m_editorEnabled; }
    void SetEditorEnabled(bool on) { m_editorEnabled = on; }
    // The band's print condition (a group's PrintExpression); empty or not
    // Boolean means print.
    QString Expression() const { return m_expression; }
    void SetExpression(const QString &expression) { m_expression = expression; }
    int StartPageNum() const { return m_startPageNum; }
    void SetStartPageNum(int page) { m_startPageNum = qBound(0, page, 65535); }
    int EndPageNum() const { return m_endPageNum; }
    void SetEndPageNum(int page) { m_endPageNum = qBound(0, page, 65535); }
    int PageStep() const { return m_pageStep; }
    void SetPageStep(int step) { m_pageStep = qBound(0, step, 65535); }
    bool NotOnFirstPage() const { return m_notOnFirstPage; }
    void SetNotOnFirstPage(bool on) { m_notOnFirstPage = on; }
    bool NotOnLastPage() const { return m_notOnLastPage; }
    void SetNotOnLastPage(bool on) { m_notOnLastPage = on; }
    int BandNum() const { return m_bandNum; }
    void SetBandNum(int number) { m_bandNum = qBound(0, number, 65535); }
    TKRDesignBitmap *DesignBackground() const { return m_background; }
    int DesignBackgroundDX() const { return m_backgroundDX; }
    void SetDesignBackgroundDX(int dx);
    int DesignBackgroundDY() const { return m_backgroundDY; }
    void SetDesignBackgroundDY(int dy);

    // True when the band's page range settings say it prints on page
    // (1-based): start page, end page, every n-th page from the start, not
    // on the first page.
    bool PrintsOnPage(int page) const;
    bool HasPageRange() const;

    // The report's run hooks: the user's handlers while the built-in ones
    // are installed (see TDesignKorvelReport::RunSetup).
    TKRCustomBand::TKRBandBeforePrintEvent SavedBeforePrint;
    TKRCustomBand::TKRBandAfterPrintEvent SavedAfterPrint;
    bool HooksInstalled = false;

    // The band's settings object, or nullptr for a band that is not designable.
    static TKRDesignBandSettings *from(QObject *object);

protected:
    // Background, band name and script marker over the base painting.
    void PaintDecorations(QPainter &painter);

private:
    TKRCustomBand *m_band;
    bool m_editorEnabled = true;
    QString m_expression;
    int m_startPageNum = 0;
    int m_endPageNum = 0;
    int m_pageStep = 0;
    bool m_notOnFirstPage = false;
    bool m_notOnLastPage = false;
    int m_bandNum = 0;
    TKRDesignBitmap *m_background;
    int m_backgroundDX = 0;
    int m_backgroundDY = 0;
};

// The published band additions, written once for the seven classes below.
#define KR_DESIGN_BAND_COMMON_PROPERTIES                                                                             \
    Q_PROPERTY(bool EditorEnabled READ EditorEnabled WRITE SetEditorEnabled)                                       \
    Q_PROPERTY(int StartPageNum READ StartPageNum WRITE SetStartPageNum)                                           \
    Q_PROPERTY(int EndPageNum READ EndPageNum WRITE SetEndPageNum)                                                 \
    Q_PROPERTY(int PageStep READ PageStep WRITE SetPageStep)                                                       \
    Q_PROPERTY(bool NotOnFirstPage READ NotOnFirstPage WRITE SetNotOnFirstPage)                                    \
    Q_PROPERTY(int BandNum READ BandNum WRITE SetBandNum)                                                          \
    Q_PROPERTY(korvel::TKRDesignBitmap *DesignBackground READ DesignBackground)                                    \
    Q_PROPERTY(int DesignBackgroundDX READ DesignBackgroundDX WRITE SetDesignBackgroundDX)                          \
    Q_PROPERTY(int DesignBackgroundDY READ DesignBackgroundDY WRITE SetDesignBackgroundDY)                          \
    Q_CLASSINFO("default:StartPageNum", "0")                                                                       \
    Q_CLASSINFO("default:EndPageNum", "0")                                                                         \
    Q_CLASSINFO("default:PageStep", "0")                                                                           \
    Q_CLASSINFO("default:NotOnFirstPage", "False")

// A child band that counts how often it printed on the current page.
class TKREChildBand : public TKRChildBand
{
    Q_OBJECT
    Q_PROPERTY(int PagePrints READ PagePrints WRITE SetPagePrints STORED false)

public:
    Q_INVOKABLE explicit TKREChildBand(Component *owner = nullptr, QWidget *parent = nullptr);

    int PagePrints() const { return m_pagePrints; }
    void SetPagePrints(int count) { m_pagePrints = count; }

private:
    int m_pagePrints = 0;
};

class TKRDesignBand : public TKRBand, public TKRDesignBandSettings
{
    Q_OBJECT
    KR_DESIGN_BAND_COMMON_PROPERTIES
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
    Q_PROPERTY(bool NotOnLastPage READ NotOnLastPage WRITE SetNotOnLastPage)
    Q_CLASSINFO("default:NotOnLastPage", "False")

public:
    Q_INVOKABLE explicit TKRDesignBand(Component *owner = nullptr, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TKRDesignChildBand : public TKREChildBand, public TKRDesignBandSettings
{
    Q_OBJECT
    KR_DESIGN_BAND_COMMON_PROPERTIES
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)

public:
    Q_INVOKABLE explicit TKRDesignChildBand(Component *owner = nullptr, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A group header; its Expression stays the group expression and its print
// condition is PrintExpression. It keeps its latest print decision for
// GROUPPRINTED.
class TKRDesignGroup : public TKRGroup, public TKRDesignBandSettings
{
    Q_OBJECT
    KR_DESIGN_BAND_COMMON_PROPERTIES
    Q_PROPERTY(QString PrintExpression READ PrintExpression WRITE SetPrintExpression)
    Q_PROPERTY(bool CompMoverMoving READ CompMoverMoving WRITE SetCompMoverMoving STORED false)

public:
    Q_INVOKABLE explicit TKRDesignGroup(Component *owner = nullptr, QWidget *parent = nullptr);

    QString Expression() const { return TKRGroup::Expression(); }
    void SetExpression(const QString &expression) { TKRGroup::SetExpression(expression); }
    QString PrintExpression() const { return TKRDesignBandSettings::Expression(); }
    void SetPrintExpression(const QString &expression) { TKRDesignBandSettings::SetExpression(expression); }
    bool CompMoverMoving() const { return m_moving; }
    // Clearing it (the drop) rebuilds the report's band order.
    void SetCompMoverMoving(bool on);
    // The final decision of the latest print; false before the first.
    bool Printed() const { return m_printed; }
    void SetPrinted(bool printed) { m_printed = printed; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    bool m_moving = false;
    bool m_printed = false;
};

class TKRDesignSubdetail : public TKRSubDetail, public TKRDesignBandSettings
{
    Q_OBJECT
    KR_DESIGN_BAND_COMMON_PROPERTIES
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
    Q_PROPERTY(bool CompMoverMoving READ CompMoverMoving WRITE SetCompMoverMoving STORED false)

public:
    Q_INVOKABLE explicit TKRDesignSubdetail(Component *owner = nullptr, QWidget *parent = nullptr);

    bool CompMoverMoving() const { return m_moving; }
    void SetCompMoverMoving(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    bool m_moving = false;
};

class TKRDesignLoopband : public TKRLoopBand, public TKRDesignBandSettings
{
    Q_OBJECT
    KR_DESIGN_BAND_COMMON_PROPERTIES
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
    Q_PROPERTY(bool NotOnLastPage READ NotOnLastPage WRITE SetNotOnLastPage)
    Q_CLASSINFO("default:NotOnLastPage", "False")

public:
    Q_INVOKABLE explicit TKRDesignLoopband(Component *owner = nullptr, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TKRDesignStringsband : public TKRStringsBand, public TKRDesignBandSettings
{
    Q_OBJECT
    KR_DESIGN_BAND_COMMON_PROPERTIES
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
    Q_PROPERTY(bool NotOnLastPage READ NotOnLastPage WRITE SetNotOnLastPage)
    Q_CLASSINFO("default:NotOnLastPage", "False")

public:
    Q_INVOKABLE explicit TKRDesignStringsband(Component *owner = nullptr, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Design-time reordering: while a group or sub-detail band is dragged, it
// moves in its owner's component list (which is print order) before the
// first band of its class and master that lies below its new top.
void ReorderDraggedBand(TKRCustomBand *band, QObject *master);

} // namespace korvel
