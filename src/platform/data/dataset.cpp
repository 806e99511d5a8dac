/*
 * Runs a query through InternalExecute, keeps its rows and columns, and moves a cursor over the
 * rows it lets through. Fields are bound to result columns by name, either made automatically on
 * each open or supplied as persistent fields, while calculated and lookup fields get values from
 * calculate() whenever the current record changes. The visible rows are rebuilt by buildView from
 * two steps in order: the range that matches the master data source's current record, then the
 * filter expression and OnFilterRecord. A long result keeps only a window of rows, which holdRow
 * pages in. Filters, master ranges and lookups first read it whole through holdAll. Record changes
 * reach the attached data sources through notifySources, which DisableControls defers until the
 * matching EnableControls.
 */
#include "platform/data/dataset.h"

#include "platform/data/datasource.h"
#include "platform/data/filterexpression.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

// Splits a ';'-separated name list and trims each name, dropping empty entries, so " a ; ;b" gives
// ["a", "b"].
QStringList splitNames(const QString &names)
{
    QStringList out;
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// Key text of a value for equality between master and detail: numbers by
// value (1 and 1.0 and "1" meet), texts as they are.
QString keyText(const QVariant &v)
{
    // A null becomes a control-character marker, so it meets neither an empty string (which keeps
    // its text "") nor zero.
    if (v.isNull())
        return QStringLiteral("\x01");
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort:
        return QString::number(v.toLongLong());
    case QMetaType::Double: case QMetaType::Float: {
        const double d = v.toDouble();
        // Whole values below 1e15 print as integers, so 1.0 gives "1", the same as int 1. Other
        // values use 15 significant digits, so 2.5 gives "2.5".
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::Bool:
        // Booleans map to "1" and "0", so true meets the number 1.
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: {
        const QString s = v.toString();
        bool ok = false;
        const double d = s.toDouble(&ok);
        // Text that parses as a number is normalised like a double, so "1" and "1.0" both give
        // "1". Text starting with whitespace keeps its own text.
        if (ok && !s.isEmpty() && !s.at(0).isSpace()) {
            if (d == std::floor(d) && std::fabs(d) < 1e15)
                return QString::number(qint64(d));
            return QString::number(d, 'g', 15);
        }
        return s;
    }
    }
}

// Joins the key texts with the 0x1f separator, so the parts cannot run together: ["a", "bc"] and
// ["ab", "c"] give different keys.
QString joinKey(const QVariantList &values)
{
    QString k;
    for (int i = 0; i < values.size(); ++i) {
        if (i)
            k += QChar(0x1f);
        k += keyText(values.at(i));
    }
    return k;
}

} // namespace

class TDataSetPrivate
{
public:
    explicit TDataSetPrivate(TDataSet *q) : q(q) {}

    TDataSet *q;
    bool active = false;
    TDataSet::TResult result;
    int colCount = 0;

    std::vector<int> view;      // visible physical rows when !viewAll
    bool viewAll = true;
    int pos = -1;               // index into the visible rows
    // Both flags are true while closed or empty. First sets bof and Last sets eof, and MoveBy sets
    // them when it runs past an end.
    bool eof = true, bof = true;
    int probeRow = -1;          // row under test while filtering

    QList<TField *> fields;
    QHash<QString, TField *> byName; // lower-case name
    // True when the fields were made by bindFields from the result columns rather than supplied as
    // persistent fields.
    bool defaultFields = false;
    TFieldDefs fieldDefs;
    // FieldDefs() calls UpdateFieldDefs while this is false. Open sets it and refreshes fieldDefs
    // from the result columns.
    bool fieldDefsValid = false;

    QString filter;
    bool filtered = false;
    // Parsed lazily by buildView. SetFilter resets it, so a changed text is parsed again on the
    // next build.
    std::unique_ptr<FilterExpression> filterExpr;

    QPointer<TDataSource> masterSource;
    QString masterFields, detailFields;
    QHash<QString, std::vector<int>> masterIndex; // detail key -> rows
    bool masterIndexValid = false;
    // The lower-cased, ';'-joined detail names that masterIndex was built for, so the index is
    // rebuilt only when those names change.
    QString masterIndexFields;

    QList<QPointer<TDataSource>> sources;
    // Nesting depth of DisableControls. While it is above zero, notifySources only sets
    // pendingNotify.
    int disableCount = 0;
    bool pendingNotify = false;
    bool autoCalc = true;
    // Set by masterNotify while it rebuilds the view, so a notification arriving again in the
    // meantime is ignored.
    bool inMasterChange = false;
    bool computedWhileOpen = true; // field kinds cannot change while open
    // The Active value set while the component was loading. loaded() opens the dataset once
    // loading is over.
    bool streamedActive = false;

    QHash<QString, QHash<QString, int>> lookupIndex; // key fields -> key -> physical row

    int visibleCount() const { return viewAll ? result.rowCount() : int(view.size()); }
    int physicalRow(int visibleIndex) const { return viewAll ? visibleIndex : view[visibleIndex]; }
    // probeRow takes precedence, so filters and lookups can evaluate fields on a row without
    // moving the cursor. Otherwise the result is -1 when closed or with no current position.
    int currentRow() const
    {
        if (probeRow >= 0)
            return probeRow;
        if (!active || pos < 0 || pos >= visibleCount())
            return -1;
        return physicalRow(pos);
    }
    // A row let go of reads as empty rather than as garbage.
    QVariant cell(int row, int col) const
    {
        return result.rows.holds(row) ? result.rows.value(row, col) : QVariant();
    }
    // A pending statement in result.more means only part of the rows may be held in memory.
    bool windowed() const { return result.more != nullptr; }
    bool holdRow(int row);
    void holdAll();

    int columnOf(const QString &name) const
    {
        // Returns the first result column whose name matches case-insensitively, or -1.
        for (int i = 0; i < result.columns.size(); ++i)
            if (result.columns.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    // Unnamed fields are skipped. With duplicate names ignoring case, the earlier field in the
    // list keeps the name.
    void rebuildNames()
    {
        byName.clear();
        for (TField *f : std::as_const(fields))
            if (!f->FieldName().isEmpty() && !byName.contains(f->FieldName().toLower()))
                byName.insert(f->FieldName().toLower(), f);
    }

    // While open this returns the value cached at Open. attachField sets it to true when a
    // non-data field is added. While closed it scans the fields.
    bool hasComputedFields() const
    {
        if (active)
            return computedWhileOpen;
        for (TField *f : fields)
            if (f->FieldKind() != fkData)
                return true;
        return false;
    }

    // Works on a copy, because a notified source may attach or detach sources. Sources already
    // destroyed read as null and are skipped.
    void notifySources()
    {
        if (sources.isEmpty())
            return;
        if (disableCount > 0) {
            pendingNotify = true;
            return;
        }
        const auto list = sources;
        for (const QPointer<TDataSource> &s : list)
            if (s)
                s->notify();
    }

    // True when following master links from here comes back here: such a
    // link is ignored.
    bool masterLoops() const
    {
        // The seen set stops the walk at a loop that does not pass through this dataset, which
        // would otherwise never end.
        QSet<const TDataSource *> seen;
        for (TDataSource *s = masterSource.data(); s && !seen.contains(s);) {
            seen.insert(s);
            TDataSet *ds = s->DataSet();
            if (!ds)
                return false;
            if (ds == q)
                return true;
            s = ds->MasterLink();
        }
        return false;
    }

    void calculate();
    // Rebuilds the visible rows and puts the cursor on the first of them. Unlike First, it fires
    // AfterScroll and notifies the sources whatever the old position was.
    void resetView()
    {
        buildView();
        if (windowed())
            holdRow(0);
        pos = visibleCount() > 0 ? 0 : -1;
        bof = true;
        eof = visibleCount() == 0;
        calculate();
        if (q->AfterScroll)
            q->AfterScroll(q);
        notifySources();
    }
    void recordChanged()
    {
        calculate();
        notifySources();
    }
    void bindFields();
    void buildView();
    void ensureMasterIndex(const QStringList &detailNames);
    QString sourceName() const
    {
        // Without an object name, the class name is used without its namespace, for example
        // "korvel::TTable" gives "TTable".
        return q->objectName().isEmpty() ? QString::fromLatin1(q->metaObject()->className()).section(QLatin1String("::"), -1)
                                         : q->objectName();
    }
};

// ---------------------------------------------------------------- lifetime

TDataSet::TDataSet(QObject *owner)
    : QObject(owner), Component(this, Component::from(owner)), d(std::make_unique<TDataSetPrivate>(this))
{
}

// Automatic fields are deleted. Persistent fields, attached sources and the master's detail list
// only lose their reference to this dataset, so none of them points at it afterwards.
TDataSet::~TDataSet()
{
    // Fields of others (persistent fields) outlive us: detach them quietly.
    const auto fields = d->fields;
    for (TField *f : fields) {
        f->m_dataSet = nullptr;
        if (f->m_automatic)
            delete f;
    }
    d->fields.clear();
    const auto sources = d->sources;
    for (const QPointer<TDataSource> &s : sources)
        if (s)
            s->m_dataSet = nullptr;
    if (d->masterSource)
        d->masterSource->m_details.removeAll(this);
}

// ---------------------------------------------------------------- errors

QString TDataSet::DisplayNameForErrors() const { return d->sourceName(); }

// Throws an EDatabaseError whose message is prefixed with the dataset's name. Callers rely on it
// not returning.
void TDataSet::RaiseError(const QString &message) const
{
    throw EDatabaseError(QStringLiteral("%1: %2").arg(d->sourceName(), message));
}

void TDataSet::CheckActive() const
{
    if (!d->active)
        RaiseError(QStringLiteral("bewerking niet mogelijk op een gesloten dataset"));
}

// ---------------------------------------------------------------- open/close

void TDataSet::Open()
{
    if (d->active)
        RaiseError(QStringLiteral("de dataset is al geopend"));
    if (BeforeOpen)
        BeforeOpen(this);
    // The query runs into a local result, so a failing InternalExecute leaves the dataset closed
    // and unchanged.
    TResult r;
    InternalExecute(r, false);
    d->result = std::move(r);
    d->colCount = d->result.columns.size();
    d->fieldDefs = d->result.columns;
    d->fieldDefsValid = true;
    // If a persistent field finds no column, the result is dropped again and the dataset stays
    // closed.
    try {
        d->bindFields();
    } catch (const std::exception &) {
        d->result = TResult();
        d->colCount = 0;
        throw;
    }
    // Field kinds are fixed while open, so calculate() can use this cached answer instead of
    // scanning the fields.
    d->computedWhileOpen = d->hasComputedFields();
    // active is set before buildView, because buildView returns early on a closed dataset.
    d->active = true;
    d->masterIndexValid = false;
    d->lookupIndex.clear();
    try {
        d->buildView();
    } catch (const std::exception &) {
        // The dataset already counts as active here, so Close is needed to undo the open before
        // rethrowing.
        Close();
        throw;
    }
    // The cursor starts on the first visible row, or at -1 when there is none. eof is true only
    // for an empty view.
    d->pos = d->visibleCount() > 0 ? 0 : -1;
    d->bof = true;
    d->eof = d->visibleCount() == 0;
    d->calculate();
    if (AfterOpen)
        AfterOpen(this);
    if (AfterScroll)
        AfterScroll(this);
    d->notifySources();
}

void TDataSetPrivate::bindFields()
{
    // One persistent field is enough to use only the persistent set. Automatic fields are then not
    // made.
    const bool persistent = std::any_of(fields.begin(), fields.end(), [](TField *f) { return !f->m_automatic; });
    if (!persistent) {
        // Automatic fields: remade on every open, since the columns may differ.
        const auto old = fields;
        for (TField *f : old)
            delete f;
        fields.clear();
        for (int c = 0; c < result.columns.size(); ++c) {
            const TFieldDef &def = result.columns.at(c);
            // no parent at first: an automatic field must not join as a
            // persistent one, nor be owned by (and stored with) a component
            TField *f = createFieldForType(def.DataType, nullptr);
            f->setParent(q);
            f->m_automatic = true;
            f->m_fieldName = def.Name;
            // The size is copied only for string, BCD and byte types.
            if (def.DataType == ftString || def.DataType == ftWideString || def.DataType == ftFixedChar
                || def.DataType == ftBCD || def.DataType == ftFMTBcd || def.DataType == ftBytes || def.DataType == ftVarBytes)
                f->m_size = def.Size;
            if (auto *bcd = qobject_cast<TBCDField *>(f))
                bcd->SetPrecision(def.Precision);
            f->m_required = def.Required;
            f->m_column = c;
            f->m_dataSet = q;
            fields.append(f);
        }
        defaultFields = true;
        rebuildNames();
        return;
    }
    // Each persistent data field must find its column by name, case-insensitively, or the open
    // fails. Calculated and lookup fields keep column -1 and read m_calcValue instead.
    defaultFields = false;
    for (TField *f : std::as_const(fields)) {
        if (f->FieldKind() != fkData) {
            f->m_column = -1;
            continue;
        }
        const int c = columnOf(f->FieldName());
        if (c < 0)
            throw EDatabaseError(QStringLiteral("%1: veld '%2' niet gevonden").arg(sourceName(), f->FieldName()));
        f->m_column = c;
    }
    rebuildNames();
}

void TDataSet::Close()
{
    // Closing a closed dataset does nothing and fires no events.
    if (!d->active)
        return;
    if (BeforeClose)
        BeforeClose(this);
    d->active = false;
    d->result = TResult();
    d->colCount = 0;
    d->view.clear();
    d->viewAll = true;
    d->pos = -1;
    d->eof = d->bof = true;
    d->masterIndex.clear();
    d->masterIndexValid = false;
    d->lookupIndex.clear();
    // Iterates over a copy, because automatic fields are removed from d->fields inside the loop.
    const auto fields = d->fields;
    for (TField *f : fields) {
        if (f->m_automatic) {
            d->fields.removeOne(f);
            f->m_dataSet = nullptr;
            delete f;
        } else {
            // Persistent fields stay attached but unbound, so FieldValue returns empty until the
            // next open binds them again.
            f->m_column = -1;
            f->m_calcValue = QVariant();
        }
    }
    d->rebuildNames();
    if (AfterClose)
        AfterClose(this);
    d->notifySources();
}

bool TDataSet::Active() const { return d->active; }

void TDataSet::SetActive(bool on)
{
    // While loading, only the wanted state is stored. loaded() performs the open afterwards.
    if (hasState(Component::Loading)) {
        d->streamedActive = on;
        return;
    }
    if (on == d->active)
        return;
    if (on)
        Open();
    else
        Close();
}

void TDataSet::loaded()
{
    if (d->streamedActive && !d->active) {
        d->streamedActive = false;
        Open();
    }
}

void TDataSet::Refresh()
{
    CheckActive();
    if (BeforeRefresh)
        BeforeRefresh(this);
    // The record number is kept and clamped to the new size: at record 7 with 5 visible rows
    // afterwards, the cursor lands on 5. With no current record it stays on the first row.
    const int recNo = RecNo();
    Reexecute();
    if (recNo > 0 && d->visibleCount() > 0)
        SetRecNo(std::min(recNo, d->visibleCount()));
    if (AfterRefresh)
        AfterRefresh(this);
}

void TDataSet::Reexecute()
{
    TResult r;
    InternalExecute(r, false);
    // Fields are rebound only when the column names differ in count or order. Otherwise the
    // existing column indexes stay valid.
    bool sameColumns = r.columns.size() == d->result.columns.size();
    for (int i = 0; sameColumns && i < r.columns.size(); ++i)
        sameColumns = r.columns.at(i).Name == d->result.columns.at(i).Name;
    d->result = std::move(r);
    d->colCount = d->result.columns.size();
    d->fieldDefs = d->result.columns;
    if (!sameColumns)
        d->bindFields();
    d->masterIndexValid = false;
    d->lookupIndex.clear();
    d->buildView();
    d->pos = d->visibleCount() > 0 ? 0 : -1;
    d->bof = true;
    d->eof = d->visibleCount() == 0;
    // The cursor goes back to the first row, and only recordChanged is called: no scroll events
    // fire here.
    d->recordChanged();
}

// ---------------------------------------------------------------- long results

// Brings a row of a long result into memory, reading on from where the
// statement is or, for a row let go of, from its start. One segment before
// the row stays, since the engine steps back one row at a group's end.
// False when the statement ended before that row (rows were deleted since
// it was counted): the result then ends there.
bool TDataSetPrivate::holdRow(int row)
{
    TRowStore &rows = result.rows;
    if (rows.holds(row))
        return true;
    // Rows of a result read whole, and rows outside 0..totalRows-1, cannot be fetched.
    if (!result.more || row < 0 || row >= result.totalRows)
        return false;
    const int segment = rows.segmentRows();
    // A row before the first one held can only be reached by reading the statement again from its
    // start.
    if (row < rows.firstRow())
        rows.restart();
    // Each round releases rows more than a segment behind the end, then reads a segment. With
    // segment 100, holding 0..99 and asking for row 250: two rounds read up to 300, then rows
    // before 150 are released, leaving 150..299.
    while (rows.rowCount() <= row) {
        rows.releaseBefore(rows.rowCount() - segment);
        const int wanted = std::min(segment, result.totalRows - rows.rowCount());
        if (result.more->Read(rows, wanted) < wanted) {
            // The statement ended early, so the result now ends at the rows actually read.
            result.totalRows = rows.rowCount();
            return rows.holds(row);
        }
    }
    rows.releaseBefore(row - segment);
    return true;
}

// Filters, master ranges and lookups look at every row: a long result is
// read into memory whole for them.
void TDataSetPrivate::holdAll()
{
    if (!result.more)
        return;
    // Restarts so rows already released are read again. Read returns 0 once the statement has no
    // more rows.
    result.rows.restart();
    while (result.more->Read(result.rows, result.rows.segmentRows()) > 0) {
    }
    // With the statement dropped, windowed() is false from here on.
    result.more.reset();
    // The whole read may hold fewer rows than were counted, so the cursor is clamped.
    if (pos >= visibleCount())
        pos = visibleCount() - 1;
}

// ---------------------------------------------------------------- view

void TDataSetPrivate::ensureMasterIndex(const QStringList &detailNames)
{
    // The detail names form the cache key, so a changed master record reuses the same index. Only
    // a new set of detail fields rebuilds it.
    const QString key = detailNames.join(QLatin1Char(';')).toLower();
    if (masterIndexValid && masterIndexFields == key)
        return;
    holdAll();
    masterIndex.clear();
    std::vector<int> cols;
    for (const QString &n : detailNames) {
        const int c = columnOf(n);
        if (c < 0)
            throw EDatabaseError(QStringLiteral("%1: detailveld '%2' niet gevonden").arg(sourceName(), n));
        cols.push_back(c);
    }
    // Groups the physical rows by their joined detail key. Each list stays in ascending row order,
    // so the detail view keeps the result's order.
    for (int r = 0; r < result.rowCount(); ++r) {
        QVariantList vals;
        for (int c : cols)
            vals << cell(r, c);
        masterIndex[joinKey(vals)].push_back(r);
    }
    masterIndexValid = true;
    masterIndexFields = key;
}

void TDataSetPrivate::buildView()
{
    view.clear();
    viewAll = true;
    if (!active)
        return;

    // Master range first: only rows that match the master's current record.
    const std::vector<int> *range = nullptr;
    std::vector<int> empty;
    // A master link that leads back here is treated as absent.
    TDataSet *master = masterSource && !masterLoops() ? masterSource->DataSet() : nullptr;
    const QStringList masterNames = splitNames(masterFields);
    if (q->UsesMasterRange() && master && !masterNames.isEmpty()) {
        QStringList detailNames = splitNames(detailFields);
        // Detail names default to the master names. Extra detail names are dropped, and when there
        // are fewer detail names, only that many master fields are compared.
        if (detailNames.isEmpty())
            detailNames = masterNames;
        if (detailNames.size() > masterNames.size())
            detailNames = detailNames.mid(0, masterNames.size());
        // An inactive, empty or disabled master gives an empty detail view rather than all rows.
        if (!master->Active() || master->IsEmpty() || !masterSource->Enabled()) {
            range = &empty;
        } else {
            ensureMasterIndex(detailNames);
            QVariantList vals;
            for (int i = 0; i < detailNames.size(); ++i) {
                TField *mf = master->FindField(masterNames.at(i));
                if (!mf)
                    throw EDatabaseError(QStringLiteral("%1: hoofdveld '%2' niet gevonden").arg(sourceName(), masterNames.at(i)));
                // Values come from the master's current record. keyText lets a master 1.0 meet a
                // detail 1.
                vals << mf->Value();
            }
            auto it = masterIndex.constFind(joinKey(vals));
            range = it == masterIndex.constEnd() ? &empty : &it.value();
        }
    }

    // The filter applies only while Filtered is on and there is either filter text or an
    // OnFilterRecord handler.
    const bool useFilter = filtered && (!filter.trimmed().isEmpty() || q->OnFilterRecord);
    // With neither a range nor a filter, every row is visible and the long result stays windowed.
    if (!range && !useFilter)
        return;
    holdAll();

    if (useFilter && !filterExpr) {
        // The resolver gives the parser each name's column and type, or -1 with ftUnknown when no
        // column matches.
        filterExpr = FilterExpression::parse(filter, [this](const QString &name, TFieldType &type) {
            const int c = columnOf(name);
            type = c >= 0 ? result.columns.at(c).DataType : ftUnknown;
            return c;
        });
    }

    viewAll = false;
    auto consider = [&](int r) {
        if (useFilter) {
            // probeRow makes the fields read row r, so calculate() and OnFilterRecord see that
            // row's values. The handler may change accept, and it runs only for rows the
            // expression accepted.
            probeRow = r;
            bool accept = filterExpr->accepts([&](int col) { return cell(r, col); });
            if (accept && q->OnFilterRecord) {
                calculate();
                q->OnFilterRecord(q, accept);
            }
            probeRow = -1;
            if (!accept)
                return;
        }
        view.push_back(r);
    };
    try {
        if (range) {
            for (int r : *range)
                consider(r);
        } else {
            view.reserve(result.rowCount());
            for (int r = 0; r < result.rowCount(); ++r)
                consider(r);
        }
    } catch (const std::exception &) {
        // probeRow is cleared before rethrowing, so the fields read the cursor row again.
        probeRow = -1;
        throw;
    }
    // Lookup indexes hold visible rows, so they are dropped whenever the view changes.
    lookupIndex.clear();
}

void TDataSetPrivate::calculate()
{
    if (!hasComputedFields())
        return;
    const bool haveRecord = currentRow() >= 0;
    for (TField *f : std::as_const(fields)) {
        if (f->FieldKind() == fkData)
            continue;
        // Every computed value is cleared first. Plain calculated fields are then left for
        // OnCalcFields to set.
        f->m_calcValue = QVariant();
        if (f->FieldKind() != fkLookup || !haveRecord)
            continue;
        TDataSet *lookup = f->LookupDataSet();
        if (!lookup || !lookup->Active() || f->LookupResultField().isEmpty())
            continue;
        try {
            const QVariantList keys = q->FieldValues(f->KeyFields());
            // An empty key list or any null key leaves the lookup field empty, without searching.
            bool anyNull = keys.isEmpty();
            for (const QVariant &k : keys)
                anyNull = anyNull || k.isNull();
            if (!anyNull)
                f->m_calcValue = lookup->Lookup(f->LookupKeyFields(), keys, f->LookupResultField());
        } catch (const EDatabaseError &) {
            // a badly set up lookup field stays empty rather than stopping the run
        }
    }
    // OnCalcFields runs only with a current or probed record, and only while AutoCalcFields is on.
    if (haveRecord && autoCalc && q->OnCalcFields)
        q->OnCalcFields(q);
}

void TDataSet::MasterChanged()
{
    if (d->active)
        d->resetView();
}

// ---------------------------------------------------------------- navigation

void TDataSet::First()
{
    CheckActive();
    if (BeforeScroll)
        BeforeScroll(this);
    // Physical rows are compared, so the computed fields are recalculated and sources notified
    // only when the record really changes. AfterScroll fires either way.
    const int old = d->currentRow();
    if (d->windowed())
        d->holdRow(0);
    d->pos = d->visibleCount() > 0 ? 0 : -1;
    d->bof = true;
    d->eof = d->visibleCount() == 0;
    if (d->currentRow() != old)
        d->recordChanged();
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::Last()
{
    CheckActive();
    if (BeforeScroll)
        BeforeScroll(this);
    const int old = d->currentRow();
    if (d->windowed())
        d->holdRow(d->visibleCount() - 1);
    // eof is set even on a non-empty view. bof is true only when the view is empty.
    d->pos = d->visibleCount() - 1;
    d->eof = true;
    d->bof = d->visibleCount() == 0;
    if (d->currentRow() != old)
        d->recordChanged();
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

int TDataSet::MoveBy(int distance)
{
    CheckActive();
    if (distance == 0)
        return 0;
    // Moving further past an end does nothing and fires no events.
    if ((distance > 0 && d->eof) || (distance < 0 && d->bof))
        return 0;
    if (BeforeScroll)
        BeforeScroll(this);
    if (d->windowed())
        d->holdRow(std::clamp(d->pos + distance, 0, std::max(0, d->visibleCount() - 1)));
    const int count = d->visibleCount();
    if (d->pos >= count)
        d->pos = count - 1; // the result turned out shorter than counted
    int moved = 0;
    if (distance > 0) {
        d->bof = false;
        const int target = d->pos + distance;
        // The move stops at an end. With 10 rows, pos 8 and distance 5, it moves 1, lands on 9 and
        // sets eof. From pos 9, Next moves 0 and only sets eof.
        if (target >= count) {
            moved = count - 1 - d->pos;
            d->pos = count - 1;
            d->eof = true;
        } else {
            moved = distance;
            d->pos = target;
        }
    } else {
        d->eof = false;
        const int target = d->pos + distance;
        // With pos 2 and distance -5, it moves -2, lands on 0 and sets bof.
        if (target < 0) {
            moved = -d->pos;
            d->pos = count > 0 ? 0 : -1;
            d->bof = true;
        } else {
            moved = distance;
            d->pos = target;
        }
    }
    if (moved != 0)
        d->recordChanged();
    if (AfterScroll)
        AfterScroll(this);
    return moved;
}

// A closed dataset reads as being at both ends and empty. RecNo is 1-based and 0 when there is no
// record.
bool TDataSet::Eof() const { return !d->active || d->eof; }
bool TDataSet::Bof() const { return !d->active || d->bof; }
bool TDataSet::IsEmpty() const { return !d->active || d->visibleCount() == 0; }
int TDataSet::RecordCount() const { return d->active ? d->visibleCount() : 0; }
int TDataSet::RecNo() const { return d->active && d->pos >= 0 ? d->pos + 1 : 0; }

void TDataSet::SetRecNo(int recNo)
{
    CheckActive();
    // A windowed row that cannot be read, because the statement ended early, counts as
    // non-existent.
    if (recNo < 1 || recNo > d->visibleCount() || (d->windowed() && !d->holdRow(recNo - 1)))
        RaiseError(QStringLiteral("recordnummer %1 bestaat niet").arg(recNo));
    // Choosing the current record again fires no events.
    if (recNo - 1 == d->pos)
        return;
    if (BeforeScroll)
        BeforeScroll(this);
    d->pos = recNo - 1;
    d->bof = d->eof = false;
    d->recordChanged();
    if (AfterScroll)
        AfterScroll(this);
}

// A bookmark is the physical row, or -1 with no record. It keeps its meaning across filter and
// master changes until the result is executed again.
TDataSet::TBookmark TDataSet::GetBookmark() const { return d->currentRow(); }

bool TDataSet::BookmarkValid(TBookmark bookmark) const
{
    if (!d->active || bookmark < 0 || bookmark >= d->result.rowCount())
        return false;
    // Under a filter or master range, the row must also be visible. This is a linear search of the
    // view.
    return d->viewAll || std::find(d->view.begin(), d->view.end(), bookmark) != d->view.end();
}

void TDataSet::GotoBookmark(TBookmark bookmark)
{
    CheckActive();
    int index = -1;
    if (bookmark >= 0 && bookmark < d->result.rowCount()) {
        if (d->viewAll) {
            index = bookmark;
        } else {
            // Converts the physical row to its index in the view, and raises an error when it is
            // not visible.
            auto it = std::find(d->view.begin(), d->view.end(), bookmark);
            if (it != d->view.end())
                index = int(it - d->view.begin());
        }
    }
    if (index < 0)
        RaiseError(QStringLiteral("record niet gevonden"));
    SetRecNo(index + 1);
}

bool TDataSet::Locate(const QString &keyFields, const QVariantList &keyValues, TLocateOptions options)
{
    CheckActive();
    const QStringList names = splitNames(keyFields);
    // Needs at least one name, and exactly one value per name.
    if (names.isEmpty() || names.size() != keyValues.size())
        RaiseError(QStringLiteral("aantal zoekwaarden past niet bij de zoekvelden '%1'").arg(keyFields));
    std::vector<int> cols;
    for (const QString &n : names) {
        const int c = d->columnOf(n);
        if (c < 0)
            RaiseError(QStringLiteral("veld '%1' niet gevonden").arg(n));
        cols.push_back(c);
    }
    const Qt::CaseSensitivity cs = options.testFlag(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const int count = d->visibleCount();
    // Scans the visible rows in order and stops at the first match. In a windowed result, a row
    // that cannot be read ends the search.
    for (int i = 0; i < count; ++i) {
        const int r = d->physicalRow(i);
        if (d->windowed() && !d->holdRow(r))
            break;
        bool match = true;
        for (size_t k = 0; match && k < cols.size(); ++k) {
            const QVariant cell = d->cell(r, cols[k]);
            const QVariant &want = keyValues.at(int(k));
            // A null only matches a null.
            if (cell.isNull() || want.isNull()) {
                match = cell.isNull() && want.isNull();
            } else if (want.metaType().id() == QMetaType::QString || cell.metaType().id() == QMetaType::QString) {
                const QString a = cell.toString(), b = want.toString();
                // With loPartialKey the cell must start with the wanted text. A failed exact,
                // case-sensitive text compare falls back to keyText, so the text "1.0" still meets
                // an integer 1.
                match = options.testFlag(loPartialKey) ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
                if (!match && cs == Qt::CaseSensitive && !options.testFlag(loPartialKey))
                    match = keyText(cell) == keyText(want);
            } else {
                // Non-text values compare by key text, so 1 and 1.0 match.
                match = keyText(cell) == keyText(want);
            }
        }
        if (match) {
            if (i != d->pos || d->eof || d->bof)
                SetRecNo(i + 1);
            return true;
        }
    }
    // the search may have let go of the current row
    if (d->windowed() && d->pos >= 0)
        d->holdRow(d->physicalRow(d->pos));
    return false;
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultField)
{
    CheckActive();
    const QStringList names = splitNames(keyFields);
    if (names.isEmpty() || names.size() != keyValues.size())
        RaiseError(QStringLiteral("aantal zoekwaarden past niet bij de zoekvelden '%1'").arg(keyFields));
    // The result field can be a column, or a calculated field found by name.
    const int resultCol = d->columnOf(resultField);
    TField *resultCalc = resultCol < 0 ? FindField(resultField) : nullptr;
    if (resultCol < 0 && !resultCalc)
        RaiseError(QStringLiteral("veld '%1' niet gevonden").arg(resultField));
    // One index is cached per set of key fields, ignoring case. It covers the visible rows, and
    // the first row wins for duplicate keys.
    const QString indexKey = names.join(QLatin1Char(';')).toLower();
    auto it = d->lookupIndex.find(indexKey);
    if (it == d->lookupIndex.end()) {
        d->holdAll();
        std::vector<int> cols;
        for (const QString &n : names) {
            const int c = d->columnOf(n);
            if (c < 0)
                RaiseError(QStringLiteral("veld '%1' niet gevonden").arg(n));
            cols.push_back(c);
        }
        QHash<QString, int> index;
        const int count = d->visibleCount();
        for (int i = 0; i < count; ++i) {
            const int r = d->physicalRow(i);
            QVariantList vals;
            for (int c : cols)
                vals << d->cell(r, c);
            const QString k = joinKey(vals);
            if (!index.contains(k))
                index.insert(k, r);
        }
        it = d->lookupIndex.insert(indexKey, index);
    }
    // The wanted values get the same keyText treatment, so an int 5 finds a row that holds 5.0.
    const auto hit = it->constFind(joinKey(keyValues));
    if (hit == it->constEnd())
        return {};
    if (resultCol >= 0)
        return d->cell(hit.value(), resultCol);
    // a calculated result field: compute it on that row
    const int saved = d->probeRow;
    // The calculated field is evaluated on the found row through probeRow. Afterwards the old
    // probe is restored and the current record is calculated again.
    d->probeRow = hit.value();
    d->calculate();
    const QVariant v = resultCalc->Value();
    d->probeRow = saved;
    d->calculate();
    return v;
}

// Calls nest: notifications resume only when each call has been matched by EnableControls.
void TDataSet::DisableControls() { ++d->disableCount; }

void TDataSet::EnableControls()
{
    // An unmatched EnableControls is ignored.
    if (d->disableCount == 0)
        return;
    // Changes made while disabled lead to a single notification at the last EnableControls.
    if (--d->disableCount == 0 && d->pendingNotify) {
        d->pendingNotify = false;
        d->notifySources();
    }
}

bool TDataSet::ControlsDisabled() const { return d->disableCount > 0; }

// ---------------------------------------------------------------- fields

const QList<TField *> &TDataSet::Fields() const { return d->fields; }
int TDataSet::FieldCount() const { return d->fields.size(); }

TField *TDataSet::FindField(const QString &name) const
{
    // Names are matched ignoring case, through the index that rebuildNames keeps.
    return d->byName.value(name.toLower(), nullptr);
}

TField *TDataSet::FieldByName(const QString &name) const
{
    TField *f = FindField(name);
    if (!f)
        RaiseError(QStringLiteral("veld '%1' niet gevonden").arg(name));
    return f;
}

TField *TDataSet::FieldByNumber(int fieldNo) const
{
    // Linear search by FieldNo, returning null when nothing matches.
    for (TField *f : d->fields)
        if (f->FieldNo() == fieldNo)
            return f;
    return nullptr;
}

QStringList TDataSet::GetFieldNames() const
{
    QStringList names;
    // With no fields while closed, the names come from FieldDefs, which may run InternalExecute to
    // learn the columns.
    if (d->fields.isEmpty() && !d->active) {
        for (const TFieldDef &def : const_cast<TDataSet *>(this)->FieldDefs())
            names << def.Name;
        return names;
    }
    for (TField *f : d->fields)
        names << f->FieldName();
    return names;
}

// Also true when there are no fields at all, since Open would then make automatic ones.
bool TDataSet::DefaultFields() const { return d->defaultFields || d->fields.isEmpty(); }

const TFieldDefs &TDataSet::FieldDefs()
{
    if (!d->fieldDefsValid)
        UpdateFieldDefs();
    return d->fieldDefs;
}

void TDataSet::UpdateFieldDefs()
{
    // While open, the definitions come from the result. While closed, InternalExecute runs with
    // its second argument true and only its columns are kept.
    if (d->active) {
        d->fieldDefs = d->result.columns;
    } else {
        TResult r;
        InternalExecute(r, true);
        d->fieldDefs = r.columns;
    }
    d->fieldDefsValid = true;
}

TField *TDataSet::CreatePersistentField(const TFieldDef &def, QObject *owner)
{
    // New fields are allowed only while closed, and their names must be unique ignoring case.
    if (d->active)
        RaiseError(QStringLiteral("velden kunnen niet worden toegevoegd aan een geopende dataset"));
    if (FindField(def.Name))
        RaiseError(QStringLiteral("dubbele veldnaam '%1'").arg(def.Name));
    TField *f = createFieldForType(def.DataType, this);
    if (Component *c = Component::from(owner))
        c->insertComponent(f);
    f->SetFieldName(def.Name);
    if (def.DataType == ftString || def.DataType == ftWideString || def.DataType == ftFixedChar
        || def.DataType == ftBytes || def.DataType == ftVarBytes || def.DataType == ftBCD || def.DataType == ftFMTBcd)
        f->SetSize(def.Size);
    f->SetRequired(def.Required);
    // The object name is the dataset name plus the field name, with other characters replaced:
    // "Orders" and "Order Date" give "OrdersOrder_Date".
    QString name = objectName() + def.Name;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
    f->setObjectName(name);
    return f;
}

QVariantList TDataSet::FieldValues(const QString &fieldNames) const
{
    QVariantList out;
    // Each name goes through FieldByName, so an unknown name raises an error.
    for (const QString &n : splitNames(fieldNames))
        out << FieldByName(n)->Value();
    return out;
}

QVariant TDataSet::FieldValue(const TField *field) const
{
    const int row = d->currentRow();
    // Returns an empty value when there is no current record, when the field is not bound to a
    // column, or when the column is beyond the result.
    if (row < 0 || field->m_column < 0 || field->m_column >= d->colCount)
        return {};
    return d->cell(row, field->m_column);
}

void TDataSet::setCalcValue(TField *field, const QVariant &value)
{
    field->m_calcValue = value;
}

void TDataSet::attachField(TField *field)
{
    // Only calculated and lookup fields may be added while open, since data fields would need
    // binding to a column.
    if (d->active && field->FieldKind() == fkData)
        RaiseError(QStringLiteral("velden kunnen niet worden toegevoegd aan een geopende dataset"));
    if (!field->FieldName().isEmpty()) {
        if (TField *other = FindField(field->FieldName()); other && other != field)
            RaiseError(QStringLiteral("dubbele veldnaam '%1'").arg(field->FieldName()));
    }
    // Persistent fields replace automatic ones.
    if (!d->active) {
        const auto fields = d->fields;
        for (TField *f : fields)
            if (f->m_automatic) {
                d->fields.removeOne(f);
                delete f;
            }
    }
    field->m_dataSet = this;
    d->fields.append(field);
    // Keeps the cached open-time answer correct, so calculate() also covers the new field.
    if (field->FieldKind() != fkData)
        d->computedWhileOpen = true;
    d->fieldDefsValid = d->fieldDefsValid && true;
    d->rebuildNames();
}

void TDataSet::detachField(TField *field)
{
    d->fields.removeOne(field);
    field->m_dataSet = nullptr;
    field->m_column = -1;
    d->rebuildNames();
}

void TDataSet::moveField(TField *field, int index)
{
    const int from = d->fields.indexOf(field);
    if (from < 0)
        return;
    // An index out of range, or equal to the current one, leaves the order unchanged.
    if (index >= 0 && index < d->fields.size() && index != from)
        d->fields.move(from, index);
    if (!field->FieldName().isEmpty()) {
        // Raises an error if another field has the same name, ignoring case.
        for (TField *f : std::as_const(d->fields))
            if (f != field && f->FieldName().compare(field->FieldName(), Qt::CaseInsensitive) == 0)
                RaiseError(QStringLiteral("dubbele veldnaam '%1'").arg(field->FieldName()));
    }
    d->rebuildNames();
}

// ---------------------------------------------------------------- filter

QString TDataSet::Filter() const { return d->filter; }

void TDataSet::SetFilter(const QString &filter)
{
    if (filter == d->filter)
        return;
    const QString old = d->filter;
    d->filter = filter;
    // The parsed expression is dropped, so the next view build parses the new text.
    d->filterExpr.reset();
    if (d->active && d->filtered) {
        try {
            d->resetView();
        } catch (const std::exception &) {
            // If the new filter fails to parse or evaluate, the old filter is restored and the
            // view rebuilt before the error propagates.
            d->filter = old;
            d->filterExpr.reset();
            d->resetView();
            throw;
        }
    }
}

bool TDataSet::Filtered() const { return d->filtered; }

void TDataSet::SetFiltered(bool on)
{
    if (on == d->filtered)
        return;
    d->filtered = on;
    if (d->active) {
        try {
            d->resetView();
        } catch (const std::exception &) {
            // A failing view build restores the old Filtered state before rethrowing.
            d->filtered = !on;
            d->resetView();
            throw;
        }
    }
}

// ---------------------------------------------------------------- master-detail

TDataSource *TDataSet::MasterSource() const { return d->masterSource.data(); }
TDataSource *TDataSet::MasterLink() const { return d->masterSource.data(); }

void TDataSet::SetMasterSource(TDataSource *source)
{
    if (source == d->masterSource)
        return;
    // A link that would lead back to this dataset is ignored. (A loop
    // further up, made by re-pointing a data source, must not hang us.)
    QSet<const TDataSource *> seen;
    // Walks the new master's chain of master links. If it reaches this dataset, the call returns
    // and leaves the link unchanged. The seen set stops at loops elsewhere in the chain.
    for (TDataSource *s = source; s && !seen.contains(s); ) {
        seen.insert(s);
        TDataSet *ds = s->DataSet();
        if (!ds)
            break;
        if (ds == this)
            return;
        s = ds->MasterLink();
    }
    // Leaves the old master's detail list, so that master stops notifying this dataset.
    if (d->masterSource)
        d->masterSource->m_details.removeAll(this);
    d->masterSource = source;
    // The index itself does not depend on the master, but the view is rebuilt here against the new
    // master's record.
    d->masterIndexValid = false;
    if (source)
        source->m_details.append(this);
    if (d->active)
        MasterChanged();
}

void TDataSet::masterNotify()
{
    // Ignores a notification that arrives while a master change is already being handled, and does
    // nothing while closed.
    if (d->inMasterChange || !d->active)
        return;
    d->inMasterChange = true;
    try {
        MasterChanged();
    } catch (const std::exception &) {
        // The guard is cleared before rethrowing, so later notifications still get through.
        d->inMasterChange = false;
        throw;
    }
    d->inMasterChange = false;
}

QString TDataSet::MasterFields() const { return d->masterFields; }

void TDataSet::SetMasterFields(const QString &fields)
{
    // The master index does not depend on master names, so it stays valid. Only the view is
    // rebuilt.
    d->masterFields = fields;
    if (d->active)
        MasterChanged();
}

QString TDataSet::DetailFields() const { return d->detailFields; }

void TDataSet::SetDetailFields(const QString &fields)
{
    d->detailFields = fields;
    // The detail names key the master index, so it must be rebuilt.
    d->masterIndexValid = false;
    if (d->active)
        MasterChanged();
}

bool TDataSet::AutoCalcFields() const { return d->autoCalc; }
void TDataSet::SetAutoCalcFields(bool on) { d->autoCalc = on; }

QList<TDataSource *> TDataSet::DataSources() const
{
    QList<TDataSource *> out;
    // Sources that were already destroyed are left out.
    for (const QPointer<TDataSource> &s : d->sources)
        if (s)
            out << s.data();
    return out;
}

void TDataSet::attachDataSource(TDataSource *source)
{
    // A source is attached at most once.
    if (!d->sources.contains(source))
        d->sources.append(source);
}

void TDataSet::detachDataSource(TDataSource *source)
{
    d->sources.removeAll(source);
}

} // namespace korvel
