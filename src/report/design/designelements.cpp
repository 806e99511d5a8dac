/*
 * Gives the designable report elements their run-time behaviour: "%%expression%%" macros evaluated
 * against the run, rotated text for labels and expressions, repeat suppression and value mapping
 * for field texts, macro expansion for memos and rich text, and pictures loaded from a field or a
 * file it names. Most elements pass their base PrintAt as a callback to TKRBandFollow::Print,
 * which shifts or stretches them by the band's growth and then restores the height. Memo and rich
 * text keep per-run state (expanded lines, the saved design RTF) that EndElementRun clears.
 * TKRDesignDBText only updates its suppression memory during its own PrintAt, which brackets the
 * base print with m_committing and m_continuing.
 */
#include "report/design/designelements.h"
#include "report/logging.h"

#include "expr/evaluator.h"
#include "output/exportfilter.h"
#include "output/printer.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/pagemetafile.h"
#include "report/band.h"
#include "report/design/designowner.h"
#include "report/elements/graphicprint.h"
#include "report/design/designreport.h"
#include "report/report.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>
#include <numbers>

namespace korvel {

// --- macros -------------------------------------------------------------------------------------------

QString EvaluateMacroExpression(TCustomKorvelRep *report, const QString &expression)
{
    // A blank or whitespace-only expression gives empty text without building an evaluator.
    if (expression.trimmed().isEmpty())
        return {};
    TKREvaluator evaluator;
    // Without a report the evaluator runs with no data sets and no function environment.
    if (report) {
        evaluator.SetDataSets(&report->Run().dataSets);
        evaluator.SetEnvironment(report->Functions());
    }
    const TKREvValue value = evaluator.EvaluateOnce(expression);
    // Only string and integer results become text; any other result kind gives an empty string.
    switch (value.kind) {
    case rkString:
        return value.string();
    case rkInteger:
        return QString::number(value.intValue);
    default:
        return {};
    }
}

QString ExpandMacroLine(TCustomKorvelRep *report, const QString &line)
{
    static const QString marker = QStringLiteral("%%");
    QString out;
    qsizetype from = 0;
    // Pairs "%%" markers left to right and replaces each pair with its value, e.g. "a%%1%%b" gives
    // "a" + "1" + "b" = "a1b"; an opening marker with no partner takes the rest of the line as its
    // expression.
    for (;;) {
        const qsizetype open = line.indexOf(marker, from);
        if (open < 0) {
            out += line.mid(from);
            break;
        }
        out += line.mid(from, open - from);
        // The search starts after the opening marker so that marker is not found again; "%%%%"
        // gives an empty expression and so empty text.
        const qsizetype close = line.indexOf(marker, open + 2);
        if (close < 0) {
            out += EvaluateMacroExpression(report, line.mid(open + 2));
            break;
        }
        out += EvaluateMacroExpression(report, line.mid(open + 2, close - open - 2));
        // Resumes after the closing marker, so a later "%%" opens a new macro rather than closing
        // this one.
        from = close + 2;
    }
    return out;
}

QStringList ExpandMacroLines(TCustomKorvelRep *report, const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines) {
        // A line that reads "%DEL" once trimmed is dropped entirely, not kept as an empty line.
        if (line.trimmed() == QStringLiteral("%DEL"))
            continue;
        // Lines without a marker are copied as they are, with no evaluation.
        out.append(line.contains(QStringLiteral("%%")) ? ExpandMacroLine(report, line) : line);
    }
    return out;
}

// --- following the band's bottom edge --------------------------------------------------------------

void TKRBandFollow::Print(TKRPrintable &element, double offsetX, double offsetY,
                          const std::function<void(double, double)> &print) const
{
    TKRCustomBand *band = element.ParentBand();
    // Elements outside a band, or with neither option set, print at the given offset unchanged.
    if (!band || (!fixBottom && !stretchHeight)) {
        print(offsetX, offsetY);
        return;
    }
    // The band's expansion only grows: the larger of the stored value and GrowthSoFar is written
    // back for the band's later elements. Example: Expansion 0, GrowthSoFar 12 stores 12; a
    // stretching element 30 high prints 42 high, and a bottom-fixed one prints 12 lower.
    const double expansion = std::max(band->Expansion, band->GrowthSoFar);
    band->Expansion = expansion;
    TKRPrintableSize *size = element.Size();
    const double savedHeight = size->Native(TKRPrintableSize::iHeight);
    // The height is clamped at 0 so a negative expansion cannot give a negative height.
    if (stretchHeight && expansion != 0)
        size->SetNative(TKRPrintableSize::iHeight, std::max(0.0, savedHeight + expansion));
    print(offsetX, fixBottom ? offsetY + expansion : offsetY);
    // Puts the element's own height back after the print so the next print starts from the
    // designed size.
    if (size->Native(TKRPrintableSize::iHeight) != savedHeight)
        size->SetNative(TKRPrintableSize::iHeight, savedHeight);
}

// --- rotated text ---------------------------------------------------------------------------------

QPoint RotatedTextOrigin(int tenthsOfDegree, int w, int h)
{
    // Returns the offset from the box's top-left corner at which the unrotated text must start so
    // that the rotated text's bounding box begins at that corner. Example: 900 tenths gives t =
    // π/2 and (0, round(sin·w)), so a text 40 wide starts at (0, 40) and runs upward; 1800 gives
    // (w, h).
    const double degrees = tenthsOfDegree / 10.0;
    const double t = degrees * std::numbers::pi / 180.0;
    auto rad = [](double d) { return d * std::numbers::pi / 180.0; };
    auto rnd = [](double v) { return int(std::nearbyint(v)); };
    int x = 0;
    int y = 0;
    // The boundaries 90, 180 and 270 each belong to the lower range.
    if (degrees <= 90) {
        x = 0;
        y = rnd(std::sin(t) * w);
    } else if (degrees <= 180) {
        x = rnd(-std::cos(t) * w);
        y = rnd(std::cos(rad(180 - degrees)) * h + std::sin(t) * w);
    } else if (degrees <= 270) {
        x = rnd(std::sin(rad(degrees - 180)) * h - std::cos(t) * w);
        y = rnd(std::sin(rad(270 - degrees)) * h);
    } else {
        x = rnd(std::sin(rad(360 - degrees)) * h);
        y = 0;
    }
    return {x, y};
}

namespace {

int normalisedDegree(int tenths)
{
    if (tenths < 0)
        tenths = 0; // a Word in the file; a negative value cannot be stored
    // Values above 3600 are brought back by whole turns: 4000 gives 400 and 7250 gives 50, while
    // 3600 itself is kept.
    while (tenths > 3600)
        tenths -= 3600;
    return tenths;
}

// Prints a label's text as one line rotated by degree (tenths of a degree,
// counter-clockwise) so that its bounding box starts at the element's
// top-left corner. The element's OnPrint may still change the text.
void printRotated(TKRCustomLabel &label, const QString &printText, int degree, double offsetX, double offsetY,
                  const std::function<void(double, double, double, double)> &printFrame)
{
    TCustomKorvelRep *report = label.RunReport();
    TKRPrinter *printer = label.Printer();
    // Without a report or printer nothing prints, not even the frame, and Finished stays as it
    // was.
    if (!report || !printer)
        return;
    // The filter is taken only while the report is exporting; otherwise every filter step below is
    // skipped.
    TKRExportFilter *filter = report->Exporting() ? report->ExportFilter() : nullptr;
    CurrentElementName() = label.objectName();

    QString text = printText;
    // The handler gets the text by reference and may change it; it runs only while report events
    // are enabled.
    if (label.OnPrint && report->EventsEnabled())
        label.OnPrint(&label, text);
    // Taken after the handler, which may have begun a page with a canvas of its own.
    QPainter *canvas = printer->PageCanvas();
    // On a pass that is not final, or without a canvas, nothing is drawn, but export and Finished
    // still take place.
    const bool finalPass = report->FinalPass() && canvas;
    // A rotated text is one line: line breaks would otherwise print as boxes.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));

    const TKRPrintableSize *size = label.Size();
    const double x = size->Native(TKRPrintableSize::iLeft) + offsetX;
    const double y = size->Native(TKRPrintableSize::iTop) + offsetY;
    const double w = size->Native(TKRPrintableSize::iWidth);
    const double h = size->Native(TKRPrintableSize::iHeight);
    const QFont font = label.Font()->toQFont();
    const QColor background = ToQColor(label.Color());
    // The box is in device pixels; the right and bottom edges are one less so the box ends just
    // before x + w and y + h.
    const QRect box(QPoint(printer->DeviceX(x), printer->DeviceY(y)),
                    QPoint(printer->DeviceX(x + w) - 1, printer->DeviceY(y + h) - 1));

    // A background is exported as a graphic only when the label is opaque and its colour is not
    // white.
    if (filter && !label.Transparent() && label.Color() != clWhite)
        filter->AcceptGraphic(&label, box.left(), box.top());
    if (finalPass) {
        if (!label.Transparent())
            canvas->fillRect(box, background);
        const QFontMetricsF metrics(font, canvas->device());
        // Text size is measured on the canvas's own device so the origin matches the printer's
        // resolution rather than the screen's.
        const int textWidth = int(std::ceil(metrics.horizontalAdvance(text)));
        const int textHeight = int(std::ceil(metrics.height()));
        const QPoint origin = RotatedTextOrigin(degree, textWidth, textHeight);
        canvas->save();
        canvas->setFont(font);
        canvas->setPen(label.Font()->qcolor());
        canvas->setBackgroundMode(Qt::TransparentMode);
        canvas->translate(box.left() + origin.x(), box.top() + origin.y());
        // The angle is negated because Qt's positive rotation turns clockwise on a y-down surface,
        // while the element's degree is counter-clockwise.
        canvas->rotate(-degree / 10.0);
        drawAlignedText(*canvas, QPointF(0, 0), TextAlign::Left | TextAlign::Top, text);
        canvas->restore();
    }
    // The filter receives the unrotated text at the element's native position, with its alignment.
    if (filter)
        filter->TextOut(font, background, x, y, int(label.Alignment()), text);
    label.Finished = true;
    // A frame prints only when something was drawn or exported, and only if the label has at least
    // one frame side.
    if ((finalPass || filter) && label.Frame()->AnyFrame())
        printFrame(x, y, w, h);
}

// The design surface shows a rotated element as it will print.
void paintRotated(QPainter &painter, TKRCustomLabel &label, int degree)
{
    if (!label.Transparent())
        painter.fillRect(label.rect(), ToQColor(label.Color()));
    QFont font = label.Font()->toQFont();
    // The font is scaled by the zoom percentage, rounded, and kept at least 1 point: size 10 at
    // zoom 150 gives 15, size 1 at zoom 25 gives 0.25, which rounds to 0 and becomes 1.
    font.setPointSizeF(std::max(1.0, std::nearbyint(label.Font()->Size() * label.Zoom() / 100.0)));
    // Each run of CR and LF characters becomes a single space, as in the printed form.
    const QString text = label.Caption().split(QRegularExpression(QStringLiteral("[\\r\\n]+"))).join(QLatin1Char(' '));
    const QFontMetricsF metrics(font, painter.device());
    const QPoint origin = RotatedTextOrigin(degree, int(std::ceil(metrics.horizontalAdvance(text))),
                                            int(std::ceil(metrics.height())));
    painter.save();
    painter.setFont(font);
    painter.setPen(label.Font()->qcolor());
    // Only the origin is added: the painter already draws in the label's own coordinates, whose
    // top-left is (0, 0).
    painter.translate(origin);
    painter.rotate(-degree / 10.0);
    drawAlignedText(painter, QPointF(0, 0), TextAlign::Left | TextAlign::Top, text);
    painter.restore();
}

} // namespace

// --- TKRDesignLabel -----------------------------------------------------------------------------------

TKRDesignLabel::TKRDesignLabel(Component *owner, QWidget *parent) : TKRLabel(owner, parent) {}

void TKRDesignLabel::SetDegree(int tenths)
{
    // Any non-zero angle switches AutoSize off, so the box keeps the size set in the designer
    // rather than following the text.
    m_degree = normalisedDegree(tenths);
    if (m_degree != 0)
        SetAutoSize(false);
    update();
}

void TKRDesignLabel::PaintContent(QPainter &painter)
{
    if (m_degree == 0)
        TKRLabel::PaintContent(painter);
    else
        paintRotated(painter, *this, m_degree);
}

void TKRDesignLabel::PrintAt(double offsetX, double offsetY)
{
    m_follow.Print(*this, offsetX, offsetY, [this](double ox, double oy) {
        if (m_degree == 0) {
            TKRLabel::PrintAt(ox, oy);
            return;
        }
        // Prepares the text first so that printRotated prints the same text the base print would.
        PreparePrintText();
        printRotated(*this, PrintText(), m_degree, ox, oy,
                     [this](double x, double y, double w, double h) { PrintFrame(x, y, w, h); });
    });
}

// --- TKRDesignExpr ------------------------------------------------------------------------------------

TKRDesignExpr::TKRDesignExpr(Component *owner, QWidget *parent) : TKRExpr(owner, parent) {}

void TKRDesignExpr::SetDegree(int tenths)
{
    m_degree = normalisedDegree(tenths);
    if (m_degree != 0)
        SetAutoSize(false);
    update();
}

void TKRDesignExpr::PaintContent(QPainter &painter)
{
    if (m_degree == 0)
        TKRExpr::PaintContent(painter);
    else
        paintRotated(painter, *this, m_degree);
}

void TKRDesignExpr::PrintAt(double offsetX, double offsetY)
{
    m_follow.Print(*this, offsetX, offsetY, [this](double ox, double oy) {
        if (m_degree == 0) {
            TKRExpr::PrintAt(ox, oy);
            return;
        }
        PreparePrintText();
        printRotated(*this, PrintText(), m_degree, ox, oy,
                     [this](double x, double y, double w, double h) { PrintFrame(x, y, w, h); });
        // The rotated path resets the evaluator's aggregates itself when ResetAfterPrint is set.
        if (ResetAfterPrint())
            Evaluator().ResetAggregates();
    });
}

void TKRDesignExpr::EndDesignRun()
{
    const QString expression = Expression();
    if (expression.isEmpty())
        return; // keeps "(geen)": an empty caption would vanish from the surface
    // Long expressions are shortened: a 60-character expression becomes its first 50 characters
    // plus "...", 53 in all.
    SetCaption(expression.size() > 50 ? expression.left(50) + QStringLiteral("...") : expression);
}

// --- TKRDesignDBText ----------------------------------------------------------------------------------

TKRDesignDBText::TKRDesignDBText(Component *owner, QWidget *parent) : TKRDBText(owner, parent) {}

void TKRDesignDBText::BeginElementRun(TCustomKorvelRep *report)
{
    TKRDBText::BeginElementRun(report);
    // Each run starts with no remembered value, so the first row always prints.
    ForgetLastPrintedValue();
}

void TKRDesignDBText::ForgetLastPrintedValue()
{
    m_lastValue.clear();
    m_hasLastValue = false;
    m_lastPage = 0;
}

void TKRDesignDBText::GroupHeaderPrinted()
{
    // A group header only clears the memory when ReprintOnNewGroup is set; otherwise repeats stay
    // suppressed across groups.
    if (m_reprintOnNewGroup)
        ForgetLastPrintedValue();
}

QString TKRDesignDBText::MappedText(const QString &text) const
{
    QString result = text;
    // Each list line reads display, tab, stored value; when the current text equals the stored
    // part it becomes the display part, e.g. "Yes\t1" turns "1" into "Yes". Lines apply in order
    // to the running result, so a later line sees an earlier line's output; a line without a tab
    // never matches, and an empty list leaves the text unchanged.
    for (const QString &line : m_mapList) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        const QString display = tab < 0 ? line : line.left(tab);
        const QString stored = tab < 0 ? QString() : line.mid(tab + 1);
        if (tab >= 0 && result == stored)
            result = display;
        // At least five characters means at least one character between the markers, so "%%%%"
        // stays as it is.
        if (result.size() >= 5 && result.startsWith(QStringLiteral("%%")) && result.endsWith(QStringLiteral("%%")))
            result = EvaluateMacroExpression(RunReport(), result.mid(2, result.size() - 4));
    }
    return result;
}

void TKRDesignDBText::PreparePrintText()
{
    TKRDBText::PreparePrintText();
    if (!IsCaptionBased())
        return; // memo fields print their lines as they are
    // While continuing an unfinished print, the text shown at its start is reused so that mapping
    // and suppression are not applied a second time.
    if (m_continuing) {
        SetPrintText(m_shownText);
        return;
    }
    QString text = MappedText(PrintText());

    if (m_suppress) {
        TCustomKorvelRep *report = RunReport();
        const int page = report ? report->PageNumber() : 0;
        // A value equal to the last committed one is blanked unless ReprintOnNewPage is set and
        // the page changed. Example: "A" printed on page 1, next "A" on page 1 is blank, next "A"
        // on page 2 prints and records page 2.
        if (m_hasLastValue && text == m_lastValue) {
            const bool reprint = m_reprintOnNewPage && page != m_lastPage;
            if (!reprint)
                text.clear();
            else if (m_committing)
                m_lastPage = page;
        } else if (m_committing) {
            m_lastValue = text;
            m_hasLastValue = true;
            m_lastPage = page;
        }
    }

    // A numeric field that is not null and equals 0 prints empty; a null field keeps its text, and
    // a failed lookup logs and keeps the text too.
    if (m_blankIfZero) {
        TField *field = nullptr;
        try {
            if (DataSet() && DataSet()->Active() && !DataField().isEmpty())
                field = DataSet()->FindField(DataField());
            if (field && field->IsNumeric() && !field->IsNull() && field->AsFloat() == 0)
                text.clear();
        } catch (const std::exception &e) {
            // The text stays as the field gave it.
            qCInfo(lcKorvelReport) << objectName() << "cannot test its field for zero:" << e.what();
        }
    }
    SetPrintText(text);
    // Keeps the final text so that a continuation of this print shows it again.
    if (m_committing)
        m_shownText = text;
}

void TKRDesignDBText::PrintAt(double offsetX, double offsetY)
{
    m_follow.Print(*this, offsetX, offsetY, [this](double ox, double oy) {
        // Finished false means the previous call left the text unfinished, so this call continues
        // it.
        m_continuing = !Finished;
        m_committing = true;
        const bool onReport = !ParentBand();
        const bool stretch = AutoStretch();
        // On the report itself, with no parent band, AutoStretch is switched off for this print
        // and restored afterwards.
        if (onReport)
            SetAutoStretch(false);
        TKRDBText::PrintAt(ox, oy);
        if (onReport)
            SetAutoStretch(stretch);
        m_committing = false;
        m_continuing = false;
    });
}

void TKRDesignDBText::EndDesignRun()
{
    TField *field = nullptr;
    try {
        // The caption becomes the field's display label; with no data set or field name, no such
        // field, or a failed lookup, it stays unchanged.
        if (DataSet() && !DataField().isEmpty())
            field = DataSet()->FindField(DataField());
    } catch (const std::exception &e) {
        qCInfo(lcKorvelReport) << objectName() << "keeps its caption:" << e.what();
        field = nullptr;
    }
    if (field)
        SetCaption(field->DisplayLabel());
}

// --- TKRDesignSysdata ------------------------------------------------------------------------------

TKRDesignSysdata::TKRDesignSysdata(Component *owner, QWidget *parent) : TKRSysData(owner, parent) {}

void TKRDesignSysdata::PrintAt(double offsetX, double offsetY)
{
    m_follow.Print(*this, offsetX, offsetY, [this](double ox, double oy) { TKRSysData::PrintAt(ox, oy); });
}

// --- TKRDesignMemo -------------------------------------------------------------------------------------

TKRDesignMemo::TKRDesignMemo(Component *owner, QWidget *parent) : TKRMemo(owner, parent) {}

QStringList TKRDesignMemo::SourceTexts() const
{
    // The expanded lines are used only while printing and after Expand; otherwise the memo's own
    // lines are used.
    if (m_useExpanded && Printing())
        return m_expanded;
    return TKRMemo::SourceTexts();
}

void TKRDesignMemo::Expand()
{
    m_expanded = ExpandMacroLines(RunReport(), Lines());
    m_useExpanded = true;
}

void TKRDesignMemo::PrintAt(double offsetX, double offsetY)
{
    m_follow.Print(*this, offsetX, offsetY, [this](double ox, double oy) {
        // A new print (the previous one finished) or a memo with nothing expanded re-expands,
        // while a continuation keeps the same expansion so the remaining lines match the part
        // already printed.
        if (Finished || !m_useExpanded)
            Expand();
        TKRMemo::PrintAt(ox, oy);
        // Once finished, the expansion is dropped so the next record evaluates its macros afresh.
        if (Finished) {
            m_useExpanded = false;
            m_expanded.clear();
        }
    });
}

int TKRDesignMemo::MeasuredHeight()
{
    // Outside a print the memo is measured by its own lines.
    if (!Printing())
        return TKRMemo::MeasuredHeight();
    const bool wasExpanded = m_useExpanded;
    // Measures with expanded lines so the height matches what will print; an expansion made only
    // for measuring is discarded afterwards, so PrintAt expands again.
    if (!wasExpanded || Finished)
        Expand();
    const int height = TKRMemo::MeasuredHeight();
    if (!wasExpanded) {
        m_useExpanded = false;
        m_expanded.clear();
    }
    return height;
}

void TKRDesignMemo::EndElementRun()
{
    // Clears the expansion before the base ends the run so no expanded lines outlast it.
    m_useExpanded = false;
    m_expanded.clear();
    TKRMemo::EndElementRun();
}

// --- rich text ---------------------------------------------------------------------------------------

namespace {

// Replaces the "%%expression%%" parts of every paragraph by their values (the
// replacement takes the format of the opening marker) and removes the
// paragraphs that read "%DEL".
void expandDocumentMacros(TCustomKorvelRep *report, QTextDocument &document)
{
    QTextBlock block = document.begin();
    while (block.isValid()) {
        const QTextBlock next = block.next();
        const QString text = block.text();
        if (text.trimmed() == QStringLiteral("%DEL")) {
            QTextCursor cursor(block);
            cursor.select(QTextCursor::BlockUnderCursor);
            // For a last paragraph that has a predecessor, the block selection includes the break
            // before it, so the whole paragraph goes.
            if (!next.isValid() && block.previous().isValid()) {
                cursor.removeSelectedText(); // takes the break before the last paragraph
            } else {
                // Otherwise the selection runs from the block start to the next block's start,
                // taking the block's own break; a lone paragraph only loses its text, because
                // length - 1 excludes its break.
                cursor.setPosition(block.position());
                cursor.setPosition(next.isValid() ? next.position() : block.position() + block.length() - 1,
                                   QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            }
            block = next;
            continue;
        }
        // Right to left, so that earlier positions stay valid.
        QList<std::pair<qsizetype, qsizetype>> parts; // start, length within the block
        qsizetype from = 0;
        for (;;) {
            const qsizetype open = text.indexOf(QStringLiteral("%%"), from);
            if (open < 0)
                break;
            const qsizetype close = text.indexOf(QStringLiteral("%%"), open + 2);
            // An unclosed marker runs to the end of the paragraph, as in ExpandMacroLine.
            const qsizetype end = close < 0 ? text.size() : close + 2;
            parts.append({open, end - open});
            if (close < 0)
                break;
            from = end;
        }
        for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
            const QString macro = text.mid(it->first, it->second);
            // A closed part loses both markers, an unclosed one only the opening marker; "%%%" has
            // fewer than four characters, so its expression is "%".
            const QString expression = macro.endsWith(QStringLiteral("%%")) && macro.size() >= 4
                                           ? macro.mid(2, macro.size() - 4)
                                           : macro.mid(2);
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + int(it->first));
            cursor.setPosition(block.position() + int(it->first + it->second), QTextCursor::KeepAnchor);
            cursor.insertText(EvaluateMacroExpression(report, expression));
        }
        block = next;
    }
}

} // namespace

// The element paints its document itself; there is no inner editor that
// could take the designer's clicks, so only the run switches it.
TKRDesignRichtext::TKRDesignRichtext(Component *owner, QWidget *parent) : TKRRichText(owner, parent) {}

void TKRDesignRichtext::BeginDesignRun()
{
    // A second Begin without an End is ignored, so m_enabledBeforeRun keeps the state from before
    // the run.
    if (m_inRun)
        return;
    m_inRun = true;
    m_enabledBeforeRun = Enabled();
    // During the run the element is enabled only if both its editor switch and its previous state
    // allow it.
    SetEnabled(m_editorEnabled && m_enabledBeforeRun);
}

void TKRDesignRichtext::EndDesignRun()
{
    // Restores only after a matching Begin, so an End alone changes nothing.
    if (!m_inRun)
        return;
    m_inRun = false;
    SetEnabled(m_enabledBeforeRun);
}

void TKRDesignRichtext::BeginElementRun(TCustomKorvelRep *report)
{
    // The design RTF is saved so each load can start from it and EndElementRun can put it back.
    m_savedRtf = Rtf();
    m_haveSavedRtf = true;
    TKRRichText::BeginElementRun(report);
}

void TKRDesignRichtext::LoadContent()
{
    // Outside a print, or without a saved copy, the content loads as it is, with no macros
    // expanded.
    if (!Printing() || !m_haveSavedRtf) {
        TKRRichText::LoadContent();
        return;
    }
    // Each load restores the saved RTF first, so macros are evaluated from the design text for
    // every record and never from text already expanded.
    SetRtf(m_savedRtf);
    TKRRichText::LoadContent();
    expandDocumentMacros(RunReport(), m_document);
}

void TKRDesignRichtext::EndElementRun()
{
    TKRRichText::EndElementRun();
    // Puts the design content back after the base ends the run.
    if (m_haveSavedRtf)
        SetRtf(m_savedRtf);
    m_haveSavedRtf = false;
    m_savedRtf.clear();
}

void TKRDesignRichtext::PrintAt(double offsetX, double offsetY)
{
    m_follow.Print(*this, offsetX, offsetY, [this](double ox, double oy) { TKRRichText::PrintAt(ox, oy); });
}

QList<DefinedProperty> TKRDesignRichtext::definedProperties()
{
    DefinedProperty lines;
    lines.name = QStringLiteral("RichtextLines");
    // While a run holds a saved copy, the design RTF is written, so expanded text is never stored.
    lines.write = [this] { return QVariant(m_haveSavedRtf ? m_savedRtf : Rtf()); };
    lines.read = [this](const QVariant &v) {
        const QByteArray bytes = v.toByteArray();
        // Empty bytes leave the current content unchanged.
        if (!bytes.isEmpty())
            SetRtf(bytes);
    };
    return TKRRichText::definedProperties() << lines;
}

TKRDesignDBRichtext::TKRDesignDBRichtext(Component *owner, QWidget *parent) : TKRDBRichText(owner, parent) {}

void TKRDesignDBRichtext::BeginDesignRun()
{
    // Begin and End pair the same way as TKRDesignRichtext's.
    if (m_inRun)
        return;
    m_inRun = true;
    m_enabledBeforeRun = Enabled();
    SetEnabled(m_editorEnabled && m_enabledBeforeRun);
}

void TKRDesignDBRichtext::EndDesignRun()
{
    if (!m_inRun)
        return;
    m_inRun = false;
    SetEnabled(m_enabledBeforeRun);
}

void TKRDesignDBRichtext::PrintAt(double offsetX, double offsetY)
{
    m_follow.Print(*this, offsetX, offsetY, [this](double ox, double oy) { TKRDBRichText::PrintAt(ox, oy); });
}

// --- graphics ----------------------------------------------------------------------------------------

TKRDesignShape::TKRDesignShape(Component *owner, QWidget *parent) : TKRShape(owner, parent) {}

void TKRDesignShape::PrintAt(double offsetX, double offsetY)
{
    m_follow.Print(*this, offsetX, offsetY, [this](double ox, double oy) { TKRShape::PrintAt(ox, oy); });
}

TKRDesignImage::TKRDesignImage(Component *owner, QWidget *parent) : TKRImage(owner, parent) {}

void TKRDesignImage::PrintAt(double offsetX, double offsetY)
{
    m_follow.Print(*this, offsetX, offsetY, [this](double ox, double oy) { TKRImage::PrintAt(ox, oy); });
}

// --- TKRDesignDBImage ----------------------------------------------------------------------------------

namespace {

// The full name of a picture file a field names: ".BMP" when it has no
// extension. Report data often comes from Windows, where names ignore
// letter case; a name that does not match exactly is looked up ignoring case.
QString pictureFileName(const QString &text)
{
    QString name = text.trimmed();
    if (name.isEmpty())
        return {};
    // Backslashes become slashes so Windows-style paths resolve here.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QFileInfo info(name);
    // A name without an extension gets ".BMP": "logo" becomes "logo.BMP".
    if (info.suffix().isEmpty())
        info = QFileInfo(info.filePath() + QStringLiteral(".BMP"));
    const QString full = info.absoluteFilePath();
    // An exact match wins; the directory is scanned only when it misses.
    if (QFileInfo::exists(full))
        return full;
    const QDir dir = info.absoluteDir();
    // A missing directory returns the full name, which the caller then finds does not exist.
    if (!dir.exists())
        return full;
    const QStringList entries = dir.entryList(QDir::Files);
    // The first entry that matches ignoring case is returned, so "logo.BMP" finds "Logo.bmp"; with
    // none, the unmatched full name is returned.
    for (const QString &entry : entries)
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.absoluteFilePath(entry);
    return full;
}

bool isPictureBlob(const TField *field)
{
    // A blob counts as a picture unless it is a memo type; a memo's text is treated as a file name
    // instead.
    return field->IsBlob() && !qobject_cast<const TMemoField *>(field) && field->DataType() != ftMemo &&
           field->DataType() != ftFmtMemo;
}

// Scales the printer's dots per unit by 254/96: 0.1 gives about 0.2646.
double dotsPerPicturePixel(long double dotsPerUnit) { return 1.0 / 96.0 * 254.0 * double(dotsPerUnit); }

TKRDesignOwner *OwnerOf(TCustomKorvelRep *report)
{
    // Reports that are not TDesignKorvelReport have no design owner, so the hook below is skipped.
    auto *designReport = qobject_cast<TDesignKorvelReport *>(report);
    return designReport ? designReport->DesignOwner() : nullptr;
}

} // namespace

TKRDesignDBImage::TKRDesignDBImage(Component *owner, QWidget *parent) : TKRDBImage(owner, parent) {}

QImage TKRDesignDBImage::FieldImage() const
{
    TField *field = nullptr;
    try {
        // With no active data set, no field name or no such field, the image is null.
        if (DataSet() && DataSet()->Active() && !DataField().isEmpty())
            field = DataSet()->FindField(DataField());
        if (!field)
            return {};
        // Picture blobs give the element's current image; any other field is read as a file name.
        if (isPictureBlob(field))
            return CurrentImage();
        const QString file = pictureFileName(field->AsString());
        QImage image;
        // A file is loaded only if it exists; a failed load also leaves the image null.
        if (!file.isEmpty() && QFileInfo::exists(file))
            image.load(file);
        return image;
    } catch (const std::exception &e) {
        qCInfo(lcKorvelReport) << objectName() << "prints no picture:" << e.what();
        return {};
    }
}

QImage TKRDesignDBImage::PreparedImage()
{
    QImage image = FieldImage();
    // The design owner's hook sees the image first, then BeforePrint, which gets it wrapped in a
    // TPicture and may replace it; the picture's image is read back.
    if (TKRDesignOwner *owner = OwnerOf(RunReport()))
        owner->DBImageBeforePrint(this, image);
    if (BeforePrint) {
        TPicture picture;
        picture.SetImage(image);
        BeforePrint(this, &picture);
        image = picture.Image();
    }
    return image;
}

void TKRDesignDBImage::PrintAt(double offsetX, double offsetY)
{
    m_follow.Print(*this, offsetX, offsetY, [this](double ox, double oy) {
        const auto print = startGraphicPrint(*this, ox, oy);
        // When startGraphicPrint gives nothing, the element prints nothing and
        // TKRPrintable::PrintAt is not reached.
        if (!print)
            return;
        const QImage image = PreparedImage();
        // The background is filled only with a canvas; a null image leaves just the background.
        if (print->canvas) {
            print->canvas->fillRect(print->rect, ToQColor(Color()));
            if (!image.isNull())
                DrawPicture(*print->canvas, image, print->rect, Stretch(), Center(),
                            dotsPerPicturePixel(print->printer->DotsPerUnitX()),
                            dotsPerPicturePixel(print->printer->DotsPerUnitY()));
        }
        // Calls the TKRPrintable base rather than TKRDBImage::PrintAt, so the picture is drawn
        // only by the code above.
        TKRPrintable::PrintAt(ox, oy);
    });
}

int TKRDesignDBImage::MeasuredHeight()
{
    // While printing the height is the picture's pixel height; otherwise, or with no picture, it
    // is the widget's height.
    const QImage image = Printing() ? FieldImage() : QImage();
    return image.isNull() ? height() : image.height();
}

// --- the rest -------------------------------------------------------------------------------------------

TKRDesignCheckbox::TKRDesignCheckbox(Component *owner, QWidget *parent) : TKRPExprCheckbox(owner, parent) {}

TKRDesignGrid::TKRDesignGrid(Component *owner, QWidget *parent) : TKRPGrid(owner, parent) {}

void TKRDesignGrid::PrintAt(double offsetX, double offsetY)
{
    // The grid takes both options from TKRPGrid on each print, not from a stored m_follow.
    TKRBandFollow follow{TKRPGrid::FixBottomPosition(), TKRPGrid::StretchHeightWithBand()};
    follow.Print(*this, offsetX, offsetY, [this](double ox, double oy) { TKRPGrid::PrintAt(ox, oy); });
}

TKRDesignTeeChart::TKRDesignTeeChart(Component *owner, QWidget *parent) : TKRChart(owner, parent) {}

} // namespace korvel
