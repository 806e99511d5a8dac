/*
 * Controllers decide which bands a report prints and in what order, and prepare groups and query
 * parameters for a run. CollectMembers gathers the controller bands and groups whose Master is the
 * controller's owner into before-members, after-members and groups, recursing into each member.
 * RegisterBands flattens this tree into a band list in which each band is followed by its chain of
 * child bands. BeginRun and EndRun compile and release the group expressions and look up a loop
 * constant named after the owner. TKRController also fills query parameters from the expression
 * environment, and the loop and strings controllers publish their current index or string through
 * that constant.
 */
#include "report/controller.h"

#include "expr/environment.h"
#include "expr/evaluator.h"
#include "platform/data/bdedatasets.h"
#include "platform/data/params.h"
#include "platform/formatsettings.h"
#include "report/band.h"
#include "report/controllerband.h"
#include "report/group.h"
#include "report/printable.h"
#include "report/report.h"

namespace korvel {

TKRCustomController::TKRCustomController(QObject *owner) : m_owner(owner) {}

TKRCustomController::~TKRCustomController() = default;

QObject *TKRCustomController::Master() const
{
    // Only a controller band owner has a master; with any other owner there is none, and
    // PrintBefore below is false.
    if (auto *band = qobject_cast<TKRControllerBand *>(m_owner.data()))
        return band->Master();
    return nullptr;
}

bool TKRCustomController::PrintBefore() const
{
    if (auto *band = qobject_cast<TKRControllerBand *>(m_owner.data()))
        return band->PrintBefore();
    return false;
}

QList<TKRGroup *> TKRCustomController::Groups() const
{
    QList<TKRGroup *> list;
    // Skips groups that have been deleted since they were collected.
    for (const auto &g : m_groups)
        if (g)
            list.append(g);
    return list;
}

void TKRCustomController::CollectMembers()
{
    // Rebuilt from scratch on each call.
    m_before.clear();
    m_after.clear();
    m_groups.clear();
    Component *self = Component::from(m_owner);
    if (!self)
        return;
    // Searches the components of the owner's owner, then those of the owner, so members may be
    // owned by either.
    if (Component *ownerOwner = self->owner())
        CollectFrom(ownerOwner->components());
    CollectFrom(self->components());
}

void TKRCustomController::CollectFrom(const QList<QObject *> &components)
{
    for (QObject *object : components) {
        if (auto *band = qobject_cast<TKRControllerBand *>(object)) {
            // A band counts only if its Master is this controller's owner and it is not the owner
            // itself; an already listed controller is skipped, so a band found in both lists is
            // collected once.
            if (band->Master() != m_owner || band == m_owner)
                continue;
            TKRCustomController *member = band->Controller();
            if (!member || m_before.contains(member) || m_after.contains(member))
                continue;
            // Each member gets this report and collects its own members, depth first; PrintBefore
            // puts it before or after this controller's band.
            member->SetReport(m_report);
            (band->PrintBefore() ? m_before : m_after).append(member);
            member->CollectMembers();
        } else if (auto *group = qobject_cast<TKRGroup *>(object)) {
            // Groups whose Master is another owner, or that are being destroyed, are left out.
            if (group->Master() != m_owner || group->hasState(Component::Destroying))
                continue;
            m_groups.append(group);
            group->AttachToReport(m_report);
        }
    }
}

void TKRCustomController::RegisterBand(QList<TKRCustomBand *> &list, TKRCustomBand *band)
{
    // The chain follows child bands; a hand-edited file could still hold a
    // cycle, which the "already listed" test ends.
    while (band && !band->hasState(Component::Destroying) && !list.contains(band)) {
        // Band A with child B and grandchild C adds A, B, C; a band already listed stops the
        // chain.
        list.append(band);
        band = band->ChildBand();
    }
}

void TKRCustomController::RegisterMembers(QList<TKRCustomBand *> &list,
                                          const QList<TKRCustomController *> &members) const
{
    for (TKRCustomController *member : members)
        member->RegisterBands(list);
}

void TKRCustomController::BeginRun()
{
    // Expression registrations from a previous run are dropped, then members start before this
    // controller's groups compile.
    m_expressions.clear();
    for (TKRCustomController *member : m_before)
        member->BeginRun();
    for (TKRCustomController *member : m_after)
        member->BeginRun();
    for (TKRGroup *group : Groups()) {
        // When a report is attached, the evaluator is pointed at the run's datasets and functions
        // before compiling; HasValue false and HeaderPage 1 reset the group for the new run.
        TKREvaluator &ev = group->Evaluator();
        if (m_report) {
            ev.SetDataSets(&m_report->Run().dataSets);
            ev.SetEnvironment(m_report->Functions());
        }
        ev.Compile(group->Expression());
        group->HasValue = false;
        group->HeaderPage = 1;
    }
    // Reset first so that a missing report, owner or environment leaves no constant from a
    // previous run.
    m_loopConstant = nullptr;
    if (m_report && m_owner && m_report->Functions())
        m_loopConstant = m_report->Functions()->FindConstant(m_owner->objectName());
}

void TKRCustomController::EndRun()
{
    for (TKRCustomController *member : m_before)
        member->EndRun();
    for (TKRCustomController *member : m_after)
        member->EndRun();
    for (TKRGroup *group : Groups())
        group->Evaluator().Release();
}

void TKRCustomController::Execute()
{
    // Without an engine this does nothing.
    if (TKRReportEngine *engine = ReportEngine())
        engine->ExecuteMember(*this);
}

void TKRCustomController::RegisterExpression(TKRPrintable *element)
{
    // Null and duplicate elements are ignored.
    if (element && !m_expressions.contains(element))
        m_expressions.append(element);
}

void TKRCustomController::NotifyExpressions()
{
    // Deleted elements are skipped.
    for (const auto &e : m_expressions)
        if (e)
            e->BandNotification(TKRPrintable::NotifyAccumulate);
}

// --- TKRController -----------------------------------------------------------------

TKRController::TKRController(QObject *owner) : TKRCustomController(owner) {}

void TKRController::RegisterBands(QList<TKRCustomBand *> &list) const
{
    // Order: header, group headers, before-members, detail, after-members, group footers in
    // reverse, footer. With groups G1 and G2, G2's footer comes before G1's, so the innermost
    // group closes first.
    RegisterBand(list, m_header);
    const QList<TKRGroup *> groups = Groups();
    for (TKRGroup *g : groups)
        RegisterBand(list, g);
    RegisterMembers(list, BeforeMembers());
    RegisterBand(list, m_detail);
    RegisterMembers(list, AfterMembers());
    for (auto it = groups.crbegin(); it != groups.crend(); ++it)
        if (TKRBand *footer = (*it)->FooterBand())
            RegisterBand(list, footer);
    RegisterBand(list, m_footer);
}

void TKRController::BeginRun()
{
    TKRCustomController::BeginRun();
    // Becomes true when any query parameter's upper-cased name is an entry of the report's
    // environment; it stays false for a non-query dataset or a missing report, environment or
    // parameter list.
    m_paramsFromExpressions = false;
    auto *query = qobject_cast<TQuery *>(m_dataSet.data());
    if (!query || !Report() || !Report()->Functions())
        return;
    TKREvEnvironment *env = Report()->Functions();
    TParams *params = query->Params();
    if (!params)
        return;
    for (int i = 0; i < params->Count(); ++i)
        if (env->IndexOf(params->Items(i)->Name().toUpper()) >= 0) {
            m_paramsFromExpressions = true;
            break;
        }
}

void TKRController::RefreshQueryParameters()
{
    auto *query = qobject_cast<TQuery *>(m_dataSet.data());
    if (!query || !Report() || !Report()->Functions())
        return;
    TKREvEnvironment *env = Report()->Functions();
    // Closed before parameters change and reopened at the end. Only parameters named in the
    // environment are touched, and only when the value's kind fits the field type; otherwise a
    // parameter keeps its value.
    query->Close();
    TParams *params = query->Params();
    const FormatSettings &fs = FormatSettings::current();
    for (int i = 0; params && i < params->Count(); ++i) {
        TParam *param = params->Items(i);
        const QString name = param->Name().toUpper();
        if (env->IndexOf(name) < 0)
            continue;
        const TKREvValue v = env->FindEntryValue(name);
        switch (param->DataType()) {
        case ftString: case ftFixedChar: case ftWideString: case ftMemo:
            if (v.kind == rkString)
                param->SetAsString(v.string());
            break;
        case ftSmallint:
            if (v.kind == rkInteger)
                param->SetAsSmallInt(v.intValue);
            break;
        case ftInteger: case ftAutoInc:
            if (v.kind == rkInteger)
                param->SetAsInteger(v.intValue);
            break;
        case ftWord:
            if (v.kind == rkInteger)
                param->SetAsWord(v.intValue);
            break;
        case ftBoolean:
            if (v.kind == rkBoolean)
                param->SetAsBoolean(v.boolValue());
            break;
        case ftFloat:
            if (v.kind == rkFloat)
                param->SetAsFloat(v.floatValue);
            break;
        case ftCurrency:
            if (v.kind == rkFloat)
                param->SetAsCurrency(v.floatValue);
            break;
        case ftBCD: case ftFMTBcd:
            if (v.kind == rkFloat)
                param->SetAsBCD(v.floatValue);
            break;
        case ftDate:
            if (v.kind == rkString) {
                // A string that fails the short date format leaves the parameter as it is.
                const QDate d = QDate::fromString(v.string(), fs.shortDateFormat);
                if (d.isValid())
                    param->SetAsDate(d);
            }
            break;
        case ftTime:
            if (v.kind == rkString) {
                // Tried with the long time format first, then the short one.
                QTime t = QTime::fromString(v.string(), fs.longTimeFormat);
                if (!t.isValid())
                    t = QTime::fromString(v.string(), fs.shortTimeFormat);
                if (t.isValid())
                    param->SetAsTime(t);
            }
            break;
        case ftDateTime: case ftTimeStamp:
            if (v.kind == rkString) {
                // Tried as date plus long time, then date plus short time, then date alone at
                // midnight; a string holding only a date fails the first two and becomes that date
                // at 00:00.
                QDateTime dt = QDateTime::fromString(v.string(), fs.shortDateFormat + QLatin1Char(' ') + fs.longTimeFormat);
                if (!dt.isValid())
                    dt = QDateTime::fromString(v.string(), fs.shortDateFormat + QLatin1Char(' ') + fs.shortTimeFormat);
                if (!dt.isValid())
                    dt = QDateTime(QDate::fromString(v.string(), fs.shortDateFormat), QTime(0, 0));
                if (dt.isValid())
                    param->SetAsDateTime(dt);
            }
            break;
        default:
            break;
        }
    }
    query->Open();
}

// --- loop and strings controllers ---------------------------------------------------------

TKRLoopController::TKRLoopController(TKRControllerBand *band) : TKRCustomController(band) {}

TKRControllerBand *TKRLoopController::Band() const
{
    // Null when the owner is not a controller band.
    return qobject_cast<TKRControllerBand *>(Owner());
}

void TKRLoopController::RegisterBands(QList<TKRCustomBand *> &list) const
{
    // A loop's members surround its own band: before-members, the band with its child chain,
    // after-members.
    RegisterMembers(list, BeforeMembers());
    RegisterBand(list, Band());
    RegisterMembers(list, AfterMembers());
}

void TKRLoopController::SetIndex(int index)
{
    CurrentIndex = index;
    // The index is published to expressions only if BeginRun found a constant named after the
    // band.
    if (m_loopConstant)
        TKREvEnvironment::SetConstantInteger(m_loopConstant, index);
}

TKRStringsController::TKRStringsController(TKRControllerBand *band) : TKRCustomController(band) {}

TKRControllerBand *TKRStringsController::Band() const
{
    return qobject_cast<TKRControllerBand *>(Owner());
}

void TKRStringsController::RegisterBands(QList<TKRCustomBand *> &list) const
{
    RegisterMembers(list, BeforeMembers());
    RegisterBand(list, Band());
    RegisterMembers(list, AfterMembers());
}

void TKRStringsController::SetIndex(int index)
{
    CurrentIndex = index;
    // The string is published only for an index inside Items, cut to its first 255 characters;
    // CurrentIndex is stored even when out of range.
    if (m_loopConstant && index >= 0 && index < Items.size())
        TKREvEnvironment::SetConstantString(m_loopConstant, Items.at(index).left(255));
}

} // namespace korvel
