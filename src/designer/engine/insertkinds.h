#pragma once

#include <QHash>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace korvel {

class Component;
class TCustomKorvelRep;
class TDataSet;
class TKRDCtrlFactory;

// What an insert code of the tool buttons makes.
enum class TKRInsertKind {
    Select,
    Band,
    Label,
    DBText,
    Expression,
    SysData,
    Shape,
    Image,
    DBImage,
    Memo,
    RichText,
    DBRichText,
    SubDetail,
    Group,
    ChildBand,
    Chart,
    Checkbox,
    Grid,
    DBBarcode,
    Barcode,
};

struct TKRInsertCode
{
    int code;
    TKRInsertKind kind;
    const char *slot; // the tool-button slot that sets it
};

// Codes 0 and 2 to 20 (1 is not used).
const QList<TKRInsertCode> &InsertCodes();
std::optional<TKRInsertCode> InsertCodeOf(int code);
bool IsBandInsertCode(int code);
// Data-field kinds are bound to a dataset when they are made.
bool NeedsDataset(int code);

// Element kinds beyond the built-in ones, keyed by insert code. Empty in
// this program: the bar-code codes 19 and 20 insert nothing.
class TKRAdditionalElementKinds
{
public:
    using Creator = std::function<QWidget *(Component *owner)>;
    static TKRAdditionalElementKinds &instance();
    void Register(int code, Creator creator);
    void Unregister(int code);
    Creator Find(int code) const;

private:
    QHash<int, Creator> m_creators;
};

// Where an element inserted on clicked goes: a band itself, the report
// itself, otherwise the clicked element's parent.
QWidget *InsertTarget(QWidget *clicked, TCustomKorvelRep *report);

struct TKRInsertRequest
{
    Component *window = nullptr;         // owns the new band or element
    TCustomKorvelRep *report = nullptr;  // new bands go here
    QWidget *target = nullptr;           // new elements go here
    QPoint point;                        // in target coordinates
    TDataSet *dataSet = nullptr;         // for the data-field kinds
    // Names taken although no component bears them: the script sections of
    // deleted elements, so a new element never runs a script it was not given.
    std::function<bool(const QString &name)> reserved;
};

// The names that still have sections in the report's script: reserved for
// new elements (a pasted element keeps its name and so its script).
std::function<bool(const QString &name)> NamesWithScripts(const QStringList &script);

// The new band or element of code, named, sized and placed; nullptr when
// the code inserts nothing (selection, a data-field kind without dataset,
// an unregistered or failing additional kind).
//
// Default sizes in 0.1 mm (the factory gives none): bands 100 high;
// labels, expressions, system values and field texts 300 x 45, so one line
// of the default font fits; memos and rich texts 300 x 150; shapes,
// pictures and field pictures 200 x 200; check boxes 45 x 45; charts
// 800 x 500; grids 800 x 300. Labels start with their name as caption so
// they can be seen and grabbed.
QWidget *InsertByCode(TKRDCtrlFactory &factory, int code, const TKRInsertRequest &request);

} // namespace korvel
