/*
 * Builds a wizard report on an existing report object. Generate sets the page options and then
 * hands off to one generator per report type. Each generator clears the report, adds bands through
 * the factory, and places labels, data texts and shapes on them. Positions are given in 96-dpi
 * pixels and stored as native tenths of a millimetre. New names are made unique against the owner
 * component, and each new component goes to Register. TKRDReportCreator sends clearing and
 * registration through the designer, and Generate finishes by calling ArrangeBands.
 */
#include "designer/wizards/reportcreator.h"

#include "designer/engine/elementsettings.h"
#include "designer/engine/reportdesigner.h"
#include "designer/engine/uniquenames.h"
#include "platform/component.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "report/band.h"
#include "report/controllerband.h"
#include "report/design/designbands.h"
#include "report/design/designreport.h"
#include "report/design/factories.h"
#include "report/elements/customlabel.h"
#include "report/elements/graphicelements.h"
#include "report/elements/textelements.h"
#include "report/graphics.h"
#include "report/page.h"
#include "report/report.h"

#include <QFontMetrics>

#include <cmath>

namespace korvel {

namespace {

// Half to the even neighbour, as the wizard's sizes are computed.
int roundEven(double value)
{
    // nearbyint follows the current rounding mode, which defaults to round half to even: 2.5 gives
    // 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

void applyFont(TFont *target, const QFont &font)
{
    if (!target)
        return;
    target->SetName(font.family());
    // QFont reports -1 for a font sized in pixels, so sizes of zero or less are clamped to 1
    // point.
    target->SetSize(qMax(1, int(std::lround(font.pointSizeF() > 0 ? font.pointSizeF() : font.pointSize()))));
    TFontStyles style;
    if (font.bold())
        style |= TFontStyle::fsBold;
    if (font.italic())
        style |= TFontStyle::fsItalic;
    if (font.underline())
        style |= TFontStyle::fsUnderline;
    target->SetStyle(style);
}

int pointsOf(const QFont &font)
{
    return qMax(1, int(std::lround(font.pointSizeF() > 0 ? font.pointSizeF() : font.pointSize())));
}

QString captionOf(TDataSet *dataSet, const QString &fieldName)
{
    // The display label is used when there is one. A null dataset, an unknown field or an empty
    // label all fall back to the field name.
    TField *field = dataSet ? dataSet->FindField(fieldName) : nullptr;
    QString caption = field ? field->DisplayLabel() : QString();
    if (caption.isEmpty())
        caption = fieldName;
    return caption;
}

// The amount the bottom margin of a label sheet is made smaller by, so the
// last row is not pushed onto a new page by rounding; in the report's unit.
double labelBottomAllowance(TKRUnit unit)
{
    // The value is in the page's own unit because GenerateLabels subtracts it with Value/SetValue,
    // and that result is clamped at zero.
    switch (unit) {
    case TKRUnit::MM: return 3;
    case TKRUnit::Inches: return 0.03;
    case TKRUnit::Pixels: return 12;
    case TKRUnit::Characters: return 0.3;
    default: return 30;
    }
}

} // namespace

QList<int> ListColumnWidths(const QList<int> &displayWidths, int fontSize, int bandWidth)
{
    QList<int> widths;
    // Each column is one font-size per display character plus a 5 px gap: 10 characters at size 10
    // gives 105. Only the first 200 fields get a width, and GenerateList places a text only for
    // those.
    for (int i = 0; i < displayWidths.size() && i < 200; ++i)
        widths << displayWidths.at(i) * fontSize + 5;
    auto sum = [&widths] {
        long long total = 0;
        for (int w : widths)
            total += w;
        return total;
    };
    // Example: three columns of 105 on a 250 px band add up to 315. They shrink to 94 (94.5
    // rounded to even), then 85, then 76 (76.5 rounded to even), totalling 228, and the loop
    // stops.
    while (sum() > bandWidth) {
        bool changed = false;
        for (int &w : widths)
            if (w > fontSize + 5) {
                const int narrower = roundEven(w * 0.9);
                if (narrower != w) {
                    w = narrower;
                    changed = true;
                }
            }
        if (!changed)
            break;
    }
    return widths;
}

TKorvelreportCreator::TKorvelreportCreator(TCustomKorvelRep *report, Component *owner, TKRDCtrlFactory *factory)
    : m_report(report)
    , m_owner(owner)
    , m_factory(factory)
{
}

TKorvelreportCreator::~TKorvelreportCreator() = default;

double TKorvelreportCreator::NativeOfPixels(double pixels)
{
    // 96 pixels and 254 tenths of a millimetre both make one inch, so 96 px converts to 254
    // native.
    return pixels * 254.0 / 96.0;
}

double TKorvelreportCreator::PixelsOfNative(double native)
{
    return native * 96.0 / 254.0;
}

QString TKorvelreportCreator::NewName(const QString &base) const
{
    return UniqueDesignName(m_owner, base);
}

void TKorvelreportCreator::ClearReport()
{
    if (!m_report)
        return;
    // Only the report's direct band children are deleted; their elements go with them as Qt
    // children. The list is collected before any deletion.
    for (TKRCustomBand *band : m_report->findChildren<TKRCustomBand *>(Qt::FindDirectChildrenOnly))
        delete band;
}

void TKorvelreportCreator::Register(QWidget *component)
{
    Q_UNUSED(component);
}

TKRCustomBand *TKorvelreportCreator::AddBand(TKRBandType type, int height, const QString &name)
{
    TKRBand *band = m_factory->CreateBand(m_owner);
    // The requested name is used when it is free; otherwise UniqueDesignName derives one from it.
    band->setObjectName(m_owner->isNameFree(name) ? name : NewName(name));
    band->SetBandType(type);
    band->setParent(m_report);
    band->Size()->SetNative(TKRBandSize::iHeight, NativeOfPixels(height));
    band->show();
    Register(band);
    return band;
}

TKRCustomBand *TKorvelreportCreator::AddLoopBand(int height, const QString &name)
{
    // Unlike the other bands, the loop band is constructed directly rather than through the
    // factory, and it is parented to the report in the constructor.
    auto *band = new TKRDesignLoopband(m_owner, m_report);
    band->setObjectName(m_owner->isNameFree(name) ? name : NewName(name));
    band->Size()->SetNative(TKRBandSize::iHeight, NativeOfPixels(height));
    band->show();
    Register(band);
    return band;
}

TKRCustomBand *TKorvelreportCreator::AddChildBand(TKRCustomBand *parent, int height, const QString &name)
{
    TKRChildBand *band = m_factory->CreateChildBand(m_owner);
    band->setObjectName(m_owner->isNameFree(name) ? name : NewName(name));
    band->setParent(m_report);
    // The child band stays a child of the report as a QObject; SetParentBand is what links it to
    // its band.
    band->SetParentBand(parent);
    band->Size()->SetNative(TKRBandSize::iHeight, NativeOfPixels(height));
    band->show();
    Register(band);
    return band;
}

void TKorvelreportCreator::SetSize(QWidget *element, int left, int top, int width, int height)
{
    // Widgets that are not printable are silently left unsized.
    auto *printable = qobject_cast<TKRPrintable *>(element);
    if (!printable)
        return;
    printable->Size()->SetNative(TKRPrintableSize::iLeft, NativeOfPixels(left));
    printable->Size()->SetNative(TKRPrintableSize::iTop, NativeOfPixels(top));
    printable->Size()->SetNative(TKRPrintableSize::iWidth, NativeOfPixels(width));
    printable->Size()->SetNative(TKRPrintableSize::iHeight, NativeOfPixels(height));
}

QWidget *TKorvelreportCreator::AddDataText(TKRCustomBand *band, TDataSet *dataSet, const QFont &font, int top,
                                           int left, const QString &fieldName)
{
    TKRDBText *text = m_factory->CreateDBText(m_owner);
    text->setObjectName(NewName(QStringLiteral("KRDBText")));
    text->setParent(band);
    text->SetParentFont(false);
    applyFont(text->Font(), font);
    text->SetDataSet(dataSet);
    text->setProperty("DataField", fieldName);
    text->SetCaption(captionOf(dataSet, fieldName));
    // The 60 x 20 size is only a starting size before AutoSize. GenerateList switches AutoSize off
    // and sets the real size afterwards.
    SetSize(text, left, top, 60, 20);
    text->SetAutoSize(true);
    text->show();
    Register(text);
    return text;
}

QWidget *TKorvelreportCreator::AddLabel(TKRCustomBand *band, const QString &caption, const QFont &font, int top,
                                        int left)
{
    TKRLabel *label = m_factory->CreateLabel(m_owner);
    label->setObjectName(NewName(QStringLiteral("KRLabel")));
    label->setParent(band);
    label->SetParentFont(false);
    applyFont(label->Font(), font);
    label->SetCaption(caption);
    SetSize(label, left, top, 60, 20);
    label->SetAutoSize(true);
    label->show();
    Register(label);
    return label;
}

QWidget *TKorvelreportCreator::AddShape(TKRCustomBand *band, TKRShapeType shape, int height, int width, int top,
                                        int left)
{
    TKRShape *element = m_factory->CreateShape(m_owner);
    element->setObjectName(NewName(QStringLiteral("KRShape")));
    element->setParent(band);
    element->SetShape(shape);
    SetSize(element, left, top, width, height);
    element->show();
    Register(element);
    return element;
}

QString TKorvelreportCreator::FieldNameOfCaption(TDataSet *dataSet, const QString &caption)
{
    // The first field with a matching display label wins. With no match or no dataset, the caption
    // is returned unchanged.
    if (dataSet)
        for (TField *f : dataSet->Fields())
            if (f->DisplayLabel() == caption)
                return f->FieldName();
    return caption;
}

int TKorvelreportCreator::BodyWidth() const
{
    // This gives the width of one page column. For example, a width of 2100 native with margins of
    // 100 each leaves 1900. With 2 columns spaced 100 apart, each column is 900 native, which
    // rounds to 340 px.
    const TKRPage *page = m_report->Page();
    const double native = page->Native(TKRPage::iWidth) - page->Native(TKRPage::iLeftMargin) -
                          page->Native(TKRPage::iRightMargin);
    const int columns = qMax(1, page->Columns());
    const double column = (native - page->Native(TKRPage::iColumnSpace) * (columns - 1)) / columns;
    return int(std::lround(PixelsOfNative(column)));
}

int TKorvelreportCreator::BodyHeight() const
{
    const TKRPage *page = m_report->Page();
    return int(std::lround(PixelsOfNative(page->Native(TKRPage::iLength) - page->Native(TKRPage::iTopMargin) -
                                          page->Native(TKRPage::iBottomMargin))));
}

void TKorvelreportCreator::Generate(const TKRWizardChoices &c)
{
    // An empty type leaves the report untouched; it is not cleared either.
    if (!m_report || c.type == TKRWizardReportType::Empty)
        return;
    TKRPage *page = m_report->Page();
    // Label sheets take their orientation and columns from the label page in GenerateLabels, so
    // they are skipped here.
    if (c.type != TKRWizardReportType::Labels) {
        page->SetOrientation(c.landscape ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait);
        page->SetColumns(qMax(1, c.columns));
        bool ok = false;
        // The copy accepts a decimal comma without changing the choices. Unreadable or negative
        // text keeps the page's current spacing. SetValue works in the page's units, not native
        // units.
        const double spacing = QString(c.columnSpacing).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok && spacing >= 0)
            page->SetValue(TKRPage::iColumnSpace, spacing);
    }
    switch (c.type) {
    case TKRWizardReportType::List: GenerateList(c); break;
    case TKRWizardReportType::Single: GenerateSingle(c); break;
    case TKRWizardReportType::Form:
    case TKRWizardReportType::Columns: GenerateForm(c); break;
    case TKRWizardReportType::Labels: GenerateLabels(c); break;
    default: break;
    }
    // Called once, after all bands exist, so they are placed in their order.
    m_report->ArrangeBands();
}

void TKorvelreportCreator::AddTitle(const TKRWizardChoices &c)
{
    if (!c.title)
        return;
    // The title is a 50 px band with an 18-point copy of the header font at (5, 5).
    TKRCustomBand *title = AddBand(TKRBandType::rbTitle, 50, QStringLiteral("Titleband"));
    QFont big = c.headerFont;
    big.setPointSize(18);
    AddLabel(title, c.reportTitle, big, 5, 5);
}

void TKorvelreportCreator::AddOptionalBands(const TKRWizardChoices &c)
{
    if (c.pageFooter)
        AddBand(TKRBandType::rbPageFooter, 50, QStringLiteral("Pagefooter"));
    if (c.summary)
        AddBand(TKRBandType::rbSummary, 50, QStringLiteral("Summary"));
}

void TKorvelreportCreator::GenerateList(const TKRWizardChoices &c)
{
    ClearReport();
    m_report->SetDataSet(c.dataSet);
    // Point sizes are used directly as pixel sizes in the arithmetic below.
    const int s = pointsOf(c.dataFont);
    const int h = pointsOf(c.headerFont);
    // At a data font of 10, (10 + 7) × 1.1 = 18.7 rounds to 19.
    const int detailHeight = roundEven((s + 7) * 1.1);
    TKRCustomBand *detail = AddBand(TKRBandType::rbDetail, detailHeight, QStringLiteral("Detailband"));
    const int bandWidth = BodyWidth();

    QList<int> displayWidths;
    for (const QString &name : c.fields) {
        TField *field = c.dataSet ? c.dataSet->FindField(name) : nullptr;
        displayWidths << (field ? field->DisplayWidth() : 10);
    }
    const QList<int> widths = ListColumnWidths(displayWidths, s, bandWidth);
    QList<int> lefts;
    int x = 3;
    for (int i = 0; i < widths.size(); ++i) {
        // This centres the text vertically: (19 - 10 - 7) / 2 = 1.
        QWidget *text = AddDataText(detail, c.dataSet, c.dataFont, (detailHeight - s - 7) / 2, x, c.fields.at(i));
        if (auto *label = qobject_cast<TKRCustomLabel *>(text))
            label->SetAutoSize(false);
        SetSize(text, x, (detailHeight - s - 7) / 2, widths.at(i) - 5, s + 7);
        lefts << x;
        x += widths.at(i);
    }

    // With a header font of 10 this is 54 px high; captions sit at roundEven(8.5) + 20 = 28.
    const int headerHeight = (h + 7) * 2 + 20;
    if (c.pageHeader)
        AddBand(TKRBandType::rbPageHeader, headerHeight, QStringLiteral("Pageheader"));
    TKRCustomBand *columnHeader = AddBand(TKRBandType::rbColumnHeader, headerHeight, QStringLiteral("Columnheader"));
    const int captionTop = roundEven((h + 7) * 0.5) + 20;
    for (int i = 0; i < widths.size(); ++i) {
        QString caption = captionOf(c.dataSet, c.fields.at(i));
        caption.replace(QLatin1Char('_'), QLatin1Char(' '));
        QWidget *label = AddLabel(columnHeader, caption, c.headerFont, captionTop, lefts.at(i));
        if (auto *l = qobject_cast<TKRCustomLabel *>(label))
            l->SetAutoSize(false);
        SetSize(label, lefts.at(i), captionTop, widths.at(i) - 5, h + 7);
    }
    AddTitle(c);
    AddOptionalBands(c);

    if (c.horizontalLines) {
        // The horizontal lines are 3 px high, span the band width, and run along the bottom of
        // each band.
        AddShape(detail, TKRShapeType::krsHorLine, 3, bandWidth, detailHeight - 3, 0);
        AddShape(columnHeader, TKRShapeType::krsHorLine, 3, bandWidth, headerHeight - 3, 0);
    }
    if (c.columnLines) {
        // The detail lines start at -1 and are one pixel taller than the band, so consecutive rows
        // join up. In the header, the lines cover only 20 px starting at 18.
        AddShape(detail, TKRShapeType::krsVertLine, detailHeight + 1, 5, -1, 0);
        AddShape(detail, TKRShapeType::krsVertLine, detailHeight + 1, 5, -1, bandWidth - 5);
        AddShape(columnHeader, TKRShapeType::krsVertLine, 20, 5, 18, 0);
        AddShape(columnHeader, TKRShapeType::krsVertLine, 20, 5, 18, bandWidth - 5);
    }
    if (c.verticalLines)
        for (int i = 1; i < lefts.size(); ++i) {
            // Each separator sits 5 px left of a column's start; the first column has none because
            // the outer lines frame it.
            AddShape(detail, TKRShapeType::krsVertLine, detailHeight + 1, 5, -1, lefts.at(i) - 5);
            AddShape(columnHeader, TKRShapeType::krsVertLine, 20, 5, 18, lefts.at(i) - 5);
        }
}

int TKorvelreportCreator::LayOutFormFields(TKRCustomBand *band, const TKRWizardChoices &c, int top)
{
    const int s = pointsOf(c.dataFont);
    const int h = pointsOf(c.headerFont);
    // Each row is two of the larger size plus 7: fonts of 10 and 12 give a pitch of 31.
    const int pitch = 2 * qMax(s, h) + 7;
    QStringList captions;
    int widest = 0;
    const QFontMetrics metrics(c.headerFont);
    for (const QString &name : c.fields) {
        QString caption = captionOf(c.dataSet, name);
        caption.replace(QLatin1Char('_'), QLatin1Char(' '));
        captions << caption;
        widest = qMax(widest, metrics.horizontalAdvance(caption));
    }
    // The values line up 10 px to the right of the widest caption as measured in the header font.
    const int valueLeft = 5 + widest + 10;
    const int width = BodyWidth();
    for (int i = 0; i < c.fields.size(); ++i) {
        const int y = top + i * pitch;
        AddLabel(band, captions.at(i), c.headerFont, y, 5);
        AddDataText(band, c.dataSet, c.dataFont, y, valueLeft, c.fields.at(i));
        // A separator goes between rows, 5 px above the next one, and not after the last row.
        if (c.horizontalLines && i + 1 < c.fields.size())
            AddShape(band, TKRShapeType::krsHorLine, 3, width - 10, y + pitch - 5, 5);
    }
    // The height used is the number of fields times the pitch. The frame's top edge sits 4 px
    // above top and its bottom edge 4 px above top + used.
    const int used = int(c.fields.size()) * pitch;
    if (c.columnLines && !c.fields.isEmpty()) {
        // A frame around the fields.
        AddShape(band, TKRShapeType::krsHorLine, 3, width - 4, top - 4, 2);
        AddShape(band, TKRShapeType::krsHorLine, 3, width - 4, top + used - 4, 2);
        AddShape(band, TKRShapeType::krsVertLine, used + 1, 5, top - 3, 0);
        AddShape(band, TKRShapeType::krsVertLine, used + 1, 5, top - 3, width - 5);
    }
    return used;
}

void TKorvelreportCreator::GenerateSingle(const TKRWizardChoices &c)
{
    ClearReport();
    // The report gets no dataset. The fields sit on a title band as tall as the page body,
    // starting 50 px down, below the 18-point title.
    m_report->SetDataSet(nullptr);
    TKRCustomBand *title = AddBand(TKRBandType::rbTitle, BodyHeight(), QStringLiteral("Titleband"));
    QFont big = c.headerFont;
    big.setPointSize(18);
    AddLabel(title, c.reportTitle, big, 5, 5);
    LayOutFormFields(title, c, 50);
}

void TKorvelreportCreator::GenerateForm(const TKRWizardChoices &c)
{
    ClearReport();
    m_report->SetDataSet(c.dataSet);
    TKRCustomBand *detail = AddBand(TKRBandType::rbDetail, 20, QStringLiteral("Detailband"));
    const int used = LayOutFormFields(detail, c, 10);
    // The band's height is only known after layout, so it is reset to the used height plus 20.
    detail->Size()->SetNative(TKRBandSize::iHeight, NativeOfPixels(used + 20));
    // One record per page for the form style.
    if (c.type == TKRWizardReportType::Form)
        detail->SetForceNewPage(true);
    if (c.pageHeader)
        AddBand(TKRBandType::rbPageHeader, (pointsOf(c.headerFont) + 7) * 2 + 20, QStringLiteral("Pageheader"));
    AddTitle(c);
    AddOptionalBands(c);
}

void TKorvelreportCreator::GenerateLabels(const TKRWizardChoices &c)
{
    ClearReport();
    const TKRLabelPage &l = c.labels;
    TKRPage *page = m_report->Page();
    if (auto *sheet = qobject_cast<TEKorvelRep *>(m_report))
        sheet->LabelSettings()->SetFirstLabel(1);

    TKRPaperSize paper = TKRPaperSize::A4;
    // The extra pass with code == PaperSizeCount also checks the custom paper. Names match
    // case-insensitively, and an unmatched name stays A4.
    for (int code = 0; code <= PaperSizeCount; ++code) {
        const TKRPaperSize size = paperSizeForCode(code == PaperSizeCount ? CustomPaperCode : code);
        if (paperSizeName(size).compare(c.paperName, Qt::CaseInsensitive) == 0) {
            paper = size;
            break;
        }
    }
    page->SetOrientation(l.landscape ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait);
    page->SetPaperSize(paper);
    if (paper == TKRPaperSize::Custom) {
        const bool landscape = l.landscape;
        // The custom sizes are portrait millimetres, so landscape swaps them before the ×10 to
        // native.
        page->SetNative(TKRPage::iWidth, (landscape ? l.customLength : l.customWidth) * 10);
        page->SetNative(TKRPage::iLength, (landscape ? l.customWidth : l.customLength) * 10);
    }
    page->SetNative(TKRPage::iLeftMargin, l.left * 10);
    // LabelPageOf can produce negative right and bottom margins when the labels overfill the
    // sheet, so they are clamped to zero.
    page->SetNative(TKRPage::iRightMargin, qMax(0.0, l.right * 10));
    page->SetNative(TKRPage::iTopMargin, l.top * 10);
    page->SetNative(TKRPage::iBottomMargin, qMax(0.0, l.bottom * 10));
    // A margin cannot go below the paper's edge.
    page->SetValue(TKRPage::iBottomMargin,
                   qMax(0.0, page->Value(TKRPage::iBottomMargin) - labelBottomAllowance(page->Units())));
    page->SetColumns(qMax(1, l.columns));
    page->SetNative(TKRPage::iColumnSpace, qMax(0.0, l.columnSpacing * 10));
    m_report->SetDataSet(c.dataSet);

    // AddBand takes pixels, so the millimetre height goes to native and then to pixels. The exact
    // native height is set again below to undo the pixel rounding.
    const int labelHeight = int(std::lround(PixelsOfNative(l.labelHeight * 10)));
    TKRCustomBand *band = nullptr;
    // With a dataset, each record fills one label through the form layout. Without one, a loop
    // band prints columns × rows copies, and the same count goes to the label settings.
    if (c.dataSet) {
        band = AddBand(TKRBandType::rbDetail, labelHeight, QStringLiteral("Detailband"));
        LayOutFormFields(band, c, 5);
    } else {
        band = AddLoopBand(labelHeight, QStringLiteral("LabelBand"));
        auto *loop = qobject_cast<TKRLoopBand *>(band);
        const int count = qMax(1, l.columns) * qMax(1, l.rows);
        if (loop)
            loop->SetPrintCount(count);
        if (auto *sheet = qobject_cast<TEKorvelRep *>(m_report))
            sheet->LabelSettings()->SetLabelCount(count);
    }
    band->Size()->SetNative(TKRBandSize::iHeight, l.labelHeight * 10);
    // Rows are spaced by a child band as tall as the spacing. Zero or negative spacing adds none.
    if (l.rowSpacing > 0) {
        TKRCustomBand *space = AddChildBand(band, 10, QStringLiteral("RowSpace"));
        space->Size()->SetNative(TKRBandSize::iHeight, l.rowSpacing * 10);
    }
}

TKRDReportCreator::TKRDReportCreator(TKRepDesigner *designer)
    : TKorvelreportCreator(designer->KReport(), Component::from(designer->ReportWindow()), designer->Factory())
    , m_designer(designer)
{
}

void TKRDReportCreator::ClearReport()
{
    // The selection is cleared before the elements it may point to are freed.
    m_designer->ClearSelection();
    // Element settings stay suspended until this object goes out of scope at the end of the
    // method.
    const TElementSettingsSuspend suspend(m_designer->ElementSettings());
    // Bands and elements only: the data module and its datasets stay.
    m_designer->FreeReportElements();
}

void TKRDReportCreator::Register(QWidget *component)
{
    // The designer's callback is optional; with none set, nothing is told about the component.
    if (m_designer->AfterReportComponentCreated)
        m_designer->AfterReportComponentCreated(component);
}

} // namespace korvel
