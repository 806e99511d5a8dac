#pragma once

#include "report/design/designelement.h"
#include "report/elements/chart.h"
#include "report/elements/graphicelements.h"
#include "report/elements/image.h"
#include "report/elements/richtext.h"
#include "report/elements/textelements.h"

#include <QImage>
#include <QStringList>

#include <functional>

namespace korvel {

class TCustomKorvelRep;
class TKRCustomBand;

// The value of a "%%…%%" macro: the expression evaluated against the running
// report's datasets and functions. Strings print as they are, integers as
// decimal numbers, every other kind (errors included) as an empty text.
QString EvaluateMacroExpression(TCustomKorvelRep *report, const QString &expression);
// Replaces each "%%expression%%" part of a line by its value; a marker
// without a partner takes the rest of the line as its expression.
QString ExpandMacroLine(TCustomKorvelRep *report, const QString &line);
// Expands every line and drops the lines that are "%DEL" once trimmed.
QStringList ExpandMacroLines(TCustomKorvelRep *report, const QStringList &lines);

// Keeping an element at the band's stretched bottom edge, or growing it with
// the band, for the length of one print.
struct TKRBandFollow
{
    bool fixBottom = false;
    bool stretchHeight = false;
    // Prints element through print(offsetX, offsetY), moved down by the band's
    // Expansion and/or taller by it; the element's size is restored afterwards.
    void Print(TKRPrintable &element, double offsetX, double offsetY,
               const std::function<void(double, double)> &print) const;
};

// A designable element that may keep to the band's stretched bottom edge
// (FixBottomPosition) or grow with the band (StretchHeightWithBand).
class TKRFollowingDesignElement : public TKRDesignElement
{
public:
    bool FixBottomPosition() const override { return m_follow.fixBottom; }
    void SetFixBottomPosition(bool on) { m_follow.fixBottom = on; }
    bool StretchHeightWithBand() const override { return m_follow.stretchHeight; }
    void SetStretchHeightWithBand(bool on) { m_follow.stretchHeight = on; }

protected:
    TKRBandFollow m_follow;
};

// Where the bounding box of a text rotated by tenthsOfDegree counter-clockwise
// around its drawing origin starts: the offset of that origin inside the
// element so that the box touches the element's top-left corner (device pixels).
QPoint RotatedTextOrigin(int tenthsOfDegree, int textWidth, int textHeight);

// --- text elements ---------------------------------------------------------------------------------

class TKRDesignLabel : public TKRLabel, public TKRFollowingDesignElement
{
    Q_OBJECT
    Q_PROPERTY(int Degree READ Degree WRITE SetDegree)
    Q_PROPERTY(bool FixBottomPosition READ FixBottomPosition WRITE SetFixBottomPosition)
    Q_PROPERTY(bool StretchHeightWithBand READ StretchHeightWithBand WRITE SetStretchHeightWithBand)
    Q_CLASSINFO("default:Degree", "0")

public:
    Q_INVOKABLE explicit TKRDesignLabel(Component *owner = nullptr, QWidget *parent = nullptr);

    int Degree() const { return m_degree; }
    // A rotated element does not size itself; above 3600 wraps round.
    void SetDegree(int tenths);
    void PrintAt(double offsetX, double offsetY) override;

protected:
    void PaintContent(QPainter &painter) override;

private:
    int m_degree = 0;
};

class TKRDesignExpr : public TKRExpr, public TKRFollowingDesignElement
{
    Q_OBJECT
    Q_PROPERTY(int Degree READ Degree WRITE SetDegree)
    Q_PROPERTY(bool FixBottomPosition READ FixBottomPosition WRITE SetFixBottomPosition)
    Q_PROPERTY(bool StretchHeightWithBand READ StretchHeightWithBand WRITE SetStretchHeightWithBand)
    Q_CLASSINFO("default:Degree", "0")

public:
    Q_INVOKABLE explicit TKRDesignExpr(Component *owner = nullptr, QWidget *parent = nullptr);

    int Degree() const { return m_degree; }
    void SetDegree(int tenths);
    void PrintAt(double offsetX, double offsetY) override;
    // The caption after a run: the expression's first 50 characters.
    void EndDesignRun() override;

protected:
    void PaintContent(QPainter &painter) override;

private:
    int m_degree = 0;
};

class TKRDesignDBText : public TKRDBText, public TKRFollowingDesignElement
{
    Q_OBJECT
    Q_PROPERTY(bool SuppressRepeatedValues READ SuppressRepeatedValues WRITE SetSuppressRepeatedValues)
    Q_PROPERTY(bool ReprintOnNewPage READ ReprintOnNewPage WRITE SetReprintOnNewPage)
    Q_PROPERTY(bool ReprintOnNewGroup READ ReprintOnNewGroup WRITE SetReprintOnNewGroup)
    Q_PROPERTY(bool BlankIfZero READ BlankIfZero WRITE SetBlankIfZero)
    Q_PROPERTY(QStringList MapList READ MapList WRITE SetMapList)
    Q_PROPERTY(bool FixBottomPosition READ FixBottomPosition WRITE SetFixBottomPosition)
    Q_PROPERTY(bool StretchHeightWithBand READ StretchHeightWithBand WRITE SetStretchHeightWithBand)
    Q_CLASSINFO("default:SuppressRepeatedValues", "False")
    Q_CLASSINFO("default:ReprintOnNewPage", "False")
    Q_CLASSINFO("default:ReprintOnNewGroup", "False")
    Q_CLASSINFO("default:BlankIfZero", "False")

public:
    Q_INVOKABLE explicit TKRDesignDBText(Component *owner = nullptr, QWidget *parent = nullptr);

    bool SuppressRepeatedValues() const { return m_suppress; }
    void SetSuppressRepeatedValues(bool on) { m_suppress = on; }
    bool ReprintOnNewPage() const { return m_reprintOnNewPage; }
    void SetReprintOnNewPage(bool on) { m_reprintOnNewPage = on; }
    bool ReprintOnNewGroup() const { return m_reprintOnNewGroup; }
    void SetReprintOnNewGroup(bool on) { m_reprintOnNewGroup = on; }
    bool BlankIfZero() const { return m_blankIfZero; }
    void SetBlankIfZero(bool on) { m_blankIfZero = on; }
    // Lines of display text, tab, stored value.
    QStringList MapList() const { return m_mapList; }
    void SetMapList(const QStringList &lines) { m_mapList = lines; }
    // The value printed last; suppression compares against it.
    QString LastPrintedValue() const { return m_lastValue; }

    void BeginElementRun(TCustomKorvelRep *report) override;
    void PrintAt(double offsetX, double offsetY) override;
    void EndDesignRun() override;
    void ForgetLastPrintedValue() override;
    void GroupHeaderPrinted() override;

protected:
    void PreparePrintText() override;

private:
    QString MappedText(const QString &text) const;

    bool m_suppress = false;
    bool m_reprintOnNewPage = false;
    bool m_reprintOnNewGroup = false;
    bool m_blankIfZero = false;
    QStringList m_mapList;
    QString m_lastValue;
    bool m_hasLastValue = false;
    int m_lastPage = 0;
    // Set while PrintAt runs: only a real print moves the last printed value
    // (measuring the band's height asks for the text too).
    bool m_committing = false;
    // A text continued on the next page prints what it began with.
    bool m_continuing = false;
    QString m_shownText;
};

class TKRDesignSysdata : public TKRSysData, public TKRFollowingDesignElement
{
    Q_OBJECT
    Q_PROPERTY(bool FixBottomPosition READ FixBottomPosition WRITE SetFixBottomPosition)
    Q_PROPERTY(bool StretchHeightWithBand READ StretchHeightWithBand WRITE SetStretchHeightWithBand)

public:
    Q_INVOKABLE explicit TKRDesignSysdata(Component *owner = nullptr, QWidget *parent = nullptr);

    void PrintAt(double offsetX, double offsetY) override;
};

// A memo whose lines may carry "%%expression%%" macros and "%DEL" lines;
// the stored lines stay as written.
class TKRDesignMemo : public TKRMemo, public TKRFollowingDesignElement
{
    Q_OBJECT
    Q_PROPERTY(bool FixBottomPosition READ FixBottomPosition WRITE SetFixBottomPosition)
    Q_PROPERTY(bool StretchHeightWithBand READ StretchHeightWithBand WRITE SetStretchHeightWithBand)

public:
    Q_INVOKABLE explicit TKRDesignMemo(Component *owner = nullptr, QWidget *parent = nullptr);

    void PrintAt(double offsetX, double offsetY) override;
    void EndElementRun() override;
    int MeasuredHeight() override;

protected:
    QStringList SourceTexts() const override;

private:
    void Expand();

    QStringList m_expanded;
    bool m_useExpanded = false;
};

// --- rich text ---------------------------------------------------------------------------------------

class TKRDesignRichtext : public TKRRichText, public TKRFollowingDesignElement
{
    Q_OBJECT
    // The content travels as "RichtextLines"; the plain list is not stored.
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines STORED false)
    Q_PROPERTY(bool EditorEnabled READ EditorEnabled WRITE SetEditorEnabled)
    Q_PROPERTY(bool FixBottomPosition READ FixBottomPosition WRITE SetFixBottomPosition)
    Q_PROPERTY(bool StretchHeightWithBand READ StretchHeightWithBand WRITE SetStretchHeightWithBand)

public:
    Q_INVOKABLE explicit TKRDesignRichtext(Component *owner = nullptr, QWidget *parent = nullptr);

    bool EditorEnabled() const { return m_editorEnabled; }
    void SetEditorEnabled(bool on) { m_editorEnabled = on; }
    void BeginDesignRun() override;
    void EndDesignRun() override;
    void BeginElementRun(TCustomKorvelRep *report) override;
    void PrintAt(double offsetX, double offsetY) override;
    void EndElementRun() override;

    QList<DefinedProperty> definedProperties() override;

protected:
    // The stored text with its macros expanded while printing.
    void LoadContent() override;

private:
    QByteArray m_savedRtf;
    bool m_haveSavedRtf = false;
    bool m_editorEnabled = true;
    bool m_inRun = false;
    bool m_enabledBeforeRun = true;
};

class TKRDesignDBRichtext : public TKRDBRichText, public TKRFollowingDesignElement
{
    Q_OBJECT
    Q_PROPERTY(bool EditorEnabled READ EditorEnabled WRITE SetEditorEnabled)
    Q_PROPERTY(bool FixBottomPosition READ FixBottomPosition WRITE SetFixBottomPosition)
    Q_PROPERTY(bool StretchHeightWithBand READ StretchHeightWithBand WRITE SetStretchHeightWithBand)

public:
    Q_INVOKABLE explicit TKRDesignDBRichtext(Component *owner = nullptr, QWidget *parent = nullptr);

    bool EditorEnabled() const { return m_editorEnabled; }
    void SetEditorEnabled(bool on) { m_editorEnabled = on; }
    void BeginDesignRun() override;
    void EndDesignRun() override;
    void PrintAt(double offsetX, double offsetY) override;

private:
    bool m_editorEnabled = true;
    bool m_inRun = false;
    bool m_enabledBeforeRun = true;
};

// --- graphics ----------------------------------------------------------------------------------------

class TKRDesignShape : public TKRShape, public TKRFollowingDesignElement
{
    Q_OBJECT
    Q_PROPERTY(bool FixBottomPosition READ FixBottomPosition WRITE SetFixBottomPosition)
    Q_PROPERTY(bool StretchHeightWithBand READ StretchHeightWithBand WRITE SetStretchHeightWithBand)

public:
    Q_INVOKABLE explicit TKRDesignShape(Component *owner = nullptr, QWidget *parent = nullptr);

    void PrintAt(double offsetX, double offsetY) override;
};

class TKRDesignImage : public TKRImage, public TKRFollowingDesignElement
{
    Q_OBJECT
    Q_PROPERTY(QString Filename READ Filename WRITE SetFilename)
    Q_PROPERTY(bool FixBottomPosition READ FixBottomPosition WRITE SetFixBottomPosition)
    Q_PROPERTY(bool StretchHeightWithBand READ StretchHeightWithBand WRITE SetStretchHeightWithBand)

public:
    Q_INVOKABLE explicit TKRDesignImage(Component *owner = nullptr, QWidget *parent = nullptr);

    // Where the picture came from; kept in the file, never read again.
    QString Filename() const { return m_filename; }
    void SetFilename(const QString &name) { m_filename = name; }
    void PrintAt(double offsetX, double offsetY) override;

private:
    QString m_filename;
};

// A picture from a blob field, or from the file a text field names.
class TKRDesignDBImage : public TKRDBImage, public TKRFollowingDesignElement
{
    Q_OBJECT
    Q_PROPERTY(bool FixBottomPosition READ FixBottomPosition WRITE SetFixBottomPosition)
    Q_PROPERTY(bool StretchHeightWithBand READ StretchHeightWithBand WRITE SetStretchHeightWithBand)

public:
    using TKRDBImageBeforePrintEvent = std::function<void(TKRDesignDBImage *sender, TPicture *picture)>;

    Q_INVOKABLE explicit TKRDesignDBImage(Component *owner = nullptr, QWidget *parent = nullptr);

    TKRDBImageBeforePrintEvent BeforePrint;

    // The picture for the current record, after the owner's picture hook and
    // BeforePrint (null when none).
    QImage PreparedImage();
    void PrintAt(double offsetX, double offsetY) override;
    int MeasuredHeight() override;

private:
    QImage FieldImage() const;

};

class TKRDesignCheckbox : public TKRPExprCheckbox, public TKRDesignElement
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRDesignCheckbox(Component *owner = nullptr, QWidget *parent = nullptr);
};

class TKRDesignGrid : public TKRPGrid, public TKRDesignElement
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRDesignGrid(Component *owner = nullptr, QWidget *parent = nullptr);

    bool FixBottomPosition() const override { return TKRPGrid::FixBottomPosition(); }
    bool StretchHeightWithBand() const override { return TKRPGrid::StretchHeightWithBand(); }
    void PrintAt(double offsetX, double offsetY) override;
};

class TKRDesignTeeChart : public TKRChart, public TKRDesignElement
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRDesignTeeChart(Component *owner = nullptr, QWidget *parent = nullptr);
};

} // namespace korvel
