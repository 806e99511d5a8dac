/*
 * Creates new bands and elements for the designer's insert tool codes. InsertCodes maps each
 * numeric code to a kind and an action name. InsertByCode creates the object through the factory,
 * or through a creator registered in TKRAdditionalElementKinds for codes with no built-in kind. It
 * then gives the object a unique name, binds a dataset where one is required, and places it in the
 * target that InsertTarget picks. Bands are appended to the report with a fixed height, and
 * elements get a default size for their kind.
 */
#include "designer/engine/insertkinds.h"

#include "designer/engine/uniquenames.h"
#include "platform/component.h"
#include "platform/data/dataset.h"
#include "report/band.h"
#include "report/controllerband.h"
#include "report/design/designbands.h"
#include "report/design/designelements.h"
#include "report/design/designreport.h"
#include "report/design/factories.h"
#include "report/group.h"
#include "report/printable.h"
#include "report/report.h"
#include "script/scriptinterpreter.h"

#include <QMetaProperty>

namespace korvel {

namespace {

// The native height set on each newly inserted band.
constexpr double BandHeight = 100;

struct DefaultSize
{
    double width;
    double height;
};

// Native width and height for each kind. For example, a Checkbox starts at 45×45, and any kind not
// listed, such as Label, at 300×45.
DefaultSize defaultSize(TKRInsertKind kind)
{
    switch (kind) {
    case TKRInsertKind::Memo:
    case TKRInsertKind::RichText:
    case TKRInsertKind::DBRichText:
        return {300, 150};
    case TKRInsertKind::Shape:
    case TKRInsertKind::Image:
    case TKRInsertKind::DBImage:
        return {200, 200};
    case TKRInsertKind::Checkbox:
        return {45, 45};
    case TKRInsertKind::Chart:
        return {800, 500};
    case TKRInsertKind::Grid:
        return {800, 300};
    default:
        return {300, 45};
    }
}

// Writes only when the class declares the property, so a class without "DataSet" is left
// unchanged.
void setObjectProperty(QObject *o, const char *name, QObject *value)
{
    const int index = o->metaObject()->indexOfProperty(name);
    if (index >= 0)
        o->metaObject()->property(index).write(o, QVariant::fromValue(value));
}

QWidget *createBand(TKRDCtrlFactory &factory, TKRInsertKind kind, Component *owner)
{
    switch (kind) {
    case TKRInsertKind::Band: return factory.CreateBand(owner);
    case TKRInsertKind::SubDetail: return factory.CreateSubDetail(owner);
    case TKRInsertKind::Group: return factory.CreateGroup(owner);
    case TKRInsertKind::ChildBand: return factory.CreateChildBand(owner);
    default: return nullptr;
    }
}

QWidget *createElement(TKRDCtrlFactory &factory, TKRInsertKind kind, Component *owner)
{
    switch (kind) {
    case TKRInsertKind::Label: return factory.CreateLabel(owner);
    case TKRInsertKind::DBText: return factory.CreateDBText(owner);
    case TKRInsertKind::Expression: return factory.CreateExpr(owner);
    case TKRInsertKind::SysData: return factory.CreateSysData(owner);
    case TKRInsertKind::Shape: return factory.CreateShape(owner);
    case TKRInsertKind::Image: return factory.CreateImage(owner);
    case TKRInsertKind::DBImage: return factory.CreateDBImage(owner);
    case TKRInsertKind::Memo: return factory.CreateMemo(owner);
    case TKRInsertKind::RichText: return factory.CreateRichText(owner);
    case TKRInsertKind::DBRichText: return factory.CreateDBRichText(owner);
    // These three kinds are constructed directly instead of through the factory.
    case TKRInsertKind::Chart: return new TKRDesignTeeChart(owner);
    case TKRInsertKind::Checkbox: return new TKRDesignCheckbox(owner);
    case TKRInsertKind::Grid: return new TKRDesignGrid(owner);
    default: return nullptr;
    }
}

// A printable element gets its size set in native units and is then positioned at point, with
// SetBounds given its width and height as they stand after that. Other widgets are only moved.
// Label auto-size is turned off first so that the given size is kept.
void place(QWidget *element, QWidget *target, const QPoint &point, DefaultSize size)
{
    element->setParent(target);
    if (auto *printable = qobject_cast<TKRPrintable *>(element)) {
        if (auto *label = qobject_cast<TKRCustomLabel *>(element))
            label->SetAutoSize(false);
        printable->Size()->SetNative(TKRPrintableSize::iWidth, size.width);
        printable->Size()->SetNative(TKRPrintableSize::iHeight, size.height);
        printable->SetBounds(point.x(), point.y(), printable->width(), printable->height());
    } else {
        element->move(point);
    }
    element->show();
}

} // namespace

const QList<TKRInsertCode> &InsertCodes()
{
    // Code 1 has no entry, so InsertCodeOf(1) returns nullopt.
    static const QList<TKRInsertCode> codes = {
        {0, TKRInsertKind::Select, "NormalDesign"},    {2, TKRInsertKind::Band, "NewBand"},
        {3, TKRInsertKind::Label, "NewLabel"},         {4, TKRInsertKind::DBText, "NewDBText"},
        {5, TKRInsertKind::Expression, "NewExpression"}, {6, TKRInsertKind::SysData, "NewSysData"},
        {7, TKRInsertKind::Shape, "NewShape"},         {8, TKRInsertKind::Image, "NewImage"},
        {9, TKRInsertKind::DBImage, "NewDBImage"},     {10, TKRInsertKind::Memo, "NewMemo"},
        {11, TKRInsertKind::RichText, "NewRichtext"},  {12, TKRInsertKind::DBRichText, "NewDBRichtext"},
        {13, TKRInsertKind::SubDetail, "NewSubdetail"}, {14, TKRInsertKind::Group, "NewGroup"},
        {15, TKRInsertKind::ChildBand, "NewChildBand"}, {16, TKRInsertKind::Chart, "NewChart"},
        {17, TKRInsertKind::Checkbox, "NewCheckbox"},  {18, TKRInsertKind::Grid, "NewGrid"},
        {19, TKRInsertKind::DBBarcode, "NewDBBarcode"}, {20, TKRInsertKind::Barcode, "NewBarcode"},
    };
    return codes;
}

std::optional<TKRInsertCode> InsertCodeOf(int code)
{
    for (const TKRInsertCode &c : InsertCodes())
        if (c.code == code)
            return c;
    return std::nullopt;
}

bool IsBandInsertCode(int code)
{
    // The codes of Band, SubDetail, Group and ChildBand in InsertCodes.
    return code == 2 || code == 13 || code == 14 || code == 15;
}

bool NeedsDataset(int code)
{
    // The codes of DBText, DBImage and DBRichText, the data-field kinds that InsertByCode refuses
    // without a dataset.
    return code == 4 || code == 9 || code == 12;
}

TKRAdditionalElementKinds &TKRAdditionalElementKinds::instance()
{
    static TKRAdditionalElementKinds kinds;
    return kinds;
}

void TKRAdditionalElementKinds::Register(int code, Creator creator)
{
    m_creators.insert(code, std::move(creator));
}

void TKRAdditionalElementKinds::Unregister(int code)
{
    m_creators.remove(code);
}

TKRAdditionalElementKinds::Creator TKRAdditionalElementKinds::Find(int code) const
{
    return m_creators.value(code);
}

std::function<bool(const QString &name)> NamesWithScripts(const QStringList &script)
{
    // The script list is captured by value, so the returned predicate stays usable after the
    // caller's list is gone.
    return [script](const QString &name) { return ScriptSections::HasElement(script, name); };
}

QWidget *InsertTarget(QWidget *clicked, TCustomKorvelRep *report)
{
    // With no clicked widget the target is the report, and a click on the report or on a band
    // inserts there. For example, a click on a label inside a band returns its parent band; a
    // widget with no parent falls back to the report.
    if (!clicked)
        return report;
    if (clicked == report || qobject_cast<TKRCustomBand *>(clicked))
        return clicked;
    return clicked->parentWidget() ? clicked->parentWidget() : report;
}

QWidget *InsertByCode(TKRDCtrlFactory &factory, int code, const TKRInsertRequest &request)
{
    if (!request.window)
        return nullptr;
    const std::optional<TKRInsertCode> known = InsertCodeOf(code);
    // Unknown codes continue because an additional kind may be registered under them; only the
    // select tool's code 0 inserts nothing.
    if (known && known->kind == TKRInsertKind::Select)
        return nullptr;

    if (IsBandInsertCode(code)) {
        if (!request.report)
            return nullptr;
        // known is set here because every band code is listed in InsertCodes.
        QWidget *band = createBand(factory, known->kind, request.window);
        // Every band kind takes the base name "BAND".
        band->setObjectName(UniqueDesignName(request.window, QStringLiteral("BAND"), false, request.reserved));
        // Bands carry no caption of their own here; a band class that does
        // starts with an empty one.
        if (band->metaObject()->indexOfProperty("Caption") >= 0)
            band->setProperty("Caption", QString());
        band->setParent(request.report); // the last child: the end of the band list
        if (auto *b = qobject_cast<TKRCustomBand *>(band))
            b->Size()->SetNative(TKRBandSize::iHeight, BandHeight);
        band->show();
        return band;
    }

    if (!request.target)
        return nullptr;
    if (NeedsDataset(code) && !request.dataSet)
        return nullptr;

    QWidget *element = nullptr;
    DefaultSize size{300, 45};
    // Barcode codes have a kind but no built-in creator. Like unknown codes, they go to the
    // registry of additional kinds, and they keep the 300×45 default size.
    if (known && known->kind != TKRInsertKind::DBBarcode && known->kind != TKRInsertKind::Barcode) {
        element = createElement(factory, known->kind, request.window);
        size = defaultSize(known->kind);
    } else if (const TKRAdditionalElementKinds::Creator creator = TKRAdditionalElementKinds::instance().Find(code)) {
        // A kind from elsewhere that fails inserts nothing and says nothing.
        try {
            element = creator(request.window);
        } catch (...) {
            element = nullptr;
        }
    }
    if (!element)
        return nullptr;
    // An element whose owner isn't the window is passed to the window through insertComponent
    // before it is named.
    if (Component *c = Component::from(element); c && c->owner() != request.window)
        request.window->insertComponent(c);
    element->setObjectName(UniqueDesignName(request.window, DesignBaseName(element), false, request.reserved));
    // This request.dataSet was already checked non-null for these codes.
    if (NeedsDataset(code))
        setObjectProperty(element, "DataSet", request.dataSet);
    // A new label shows its own unique name as its caption.
    if (auto *label = qobject_cast<TKRLabel *>(element))
        label->SetCaption(element->objectName());
    place(element, request.target, request.point, size);
    return element;
}

} // namespace korvel
