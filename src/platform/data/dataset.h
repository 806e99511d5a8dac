#pragma once

#include "platform/component.h"
#include "platform/data/datatypes.h"
#include "platform/data/field.h"
#include "platform/data/datasource.h"
#include "platform/data/rowstore.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace korvel {

class TDataSource;
class TDataSetPrivate;

// Definition of one result column, as the database describes it.
struct TFieldDef
{
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;       // characters for strings, decimals for BCD
    int Precision = 0;  // total digits for BCD
    bool Required = false;
    int FieldNo = 0;    // 1-based column
};
using TFieldDefs = QList<TFieldDef>;

// The rest of a long result, read as the dataset is walked: the statement
// stays open after the first rows were read.
class TRowSource
{
public:
    virtual ~TRowSource() = default;
    // Appends up to count rows of the result, from row rows.rowCount() on
    // (running the statement again when it has passed that row); returns
    // how many came (fewer when the result has no more).
    virtual int Read(TRowStore &rows, int count) = 0;
};

// A buffered, navigable dataset. Opening runs the statement and keeps its
// rows in memory, so moving back and forth, counting and master-detail
// filtering never go back to the database. A result longer than the row
// window (rowreading.h) is the exception: its rows are read as the dataset
// is walked and those well behind the cursor are let go of; going back to
// one of those runs the statement again, and filters, master ranges and
// lookups read the whole result into memory first. Subclasses say what to run
// (InternalExecute); this class does cursor, fields, filter, master-detail,
// calculated and lookup fields and events.
//
// Cursor rules: after Open and First, Bof is true; Next on the last record
// sets Eof and stays on it; Prior on the first sets Bof and stays on it. An
// empty dataset is both Bof and Eof. RecNo counts from 1 (0 when empty).
class TDataSet : public QObject, public Component
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(bool Filtered READ Filtered WRITE SetFiltered)
    Q_PROPERTY(bool AutoCalcFields READ AutoCalcFields WRITE SetAutoCalcFields)
    Q_CLASSINFO("default:Active", "False")
    Q_CLASSINFO("default:Filtered", "False")
    Q_CLASSINFO("default:AutoCalcFields", "True")

public:
    // What a statement produced; filled by InternalExecute.
    struct TResult
    {
        TFieldDefs columns;
        TRowStore rows;   // call rows.setColumnCount(columns.size()) before appending
        // Set when the statement has more rows than were read at open.
        std::unique_ptr<TRowSource> more;
        int totalRows = 0; // rows of the whole result when more is set
        int rowCount() const { return more ? totalRows : rows.rowCount(); }
    };

    // owner is the QObject parent; when it is a component it owns the
    // dataset too (a data module, a window).
    explicit TDataSet(QObject *owner = nullptr);
    ~TDataSet() override;

    // --- open and close ----------------------------------------------------
    // Open raises EDatabaseError when the dataset is already open (a second
    // Open is a caller's mistake); SetActive(true) on an open dataset does
    // nothing. Errors of the database come as EDatabaseError with the
    // dataset's name and the driver's text.
    void Open();
    void Close();
    bool Active() const;
    void SetActive(bool on);
    // Runs the statement again and keeps the position when possible.
    void Refresh();
    // A stored "Active = True" opens the dataset once the whole layout is
    // read (its connection and master may come later in the stream).
    void loaded() override;

    // --- navigation --------------------------------------------------------
    void First();
    void Next();
    void Prior();
    void Last();
    int MoveBy(int distance);              // returns the distance moved
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    int RecordCount() const;               // visible rows (after filter and master range); 0 when closed
    int RecNo() const;
    void SetRecNo(int recNo);

    // A bookmark names a row across filter and range changes; -1 = none.
    using TBookmark = int;
    TBookmark GetBookmark() const;
    bool BookmarkValid(TBookmark bookmark) const;
    void GotoBookmark(TBookmark bookmark);

    // Search the visible rows; key fields separated by ";", one value per
    // key field. Locate moves there on success.
    bool Locate(const QString &keyFields, const QVariantList &keyValues, TLocateOptions options = {});
    QVariant Lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultField);

    // Suppresses DataChanged notices (and so detail refreshes) until the
    // matching EnableControls, which sends one notice.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;

    // --- fields ------------------------------------------------------------
    const QList<TField *> &Fields() const;
    int FieldCount() const;
    TField *FindField(const QString &name) const;   // case-insensitive; nullptr when absent
    TField *FieldByName(const QString &name) const; // raises EDatabaseError when absent
    TField *FieldByNumber(int fieldNo) const;        // 1-based column
    QStringList GetFieldNames() const;
    // True when the fields were made by the dataset (no persistent fields).
    bool DefaultFields() const;
    // The result columns; read from the database when the dataset is closed
    // (the statement runs without fetching rows).
    const TFieldDefs &FieldDefs();
    void UpdateFieldDefs();
    // A persistent field of the right class for a column: nested in this
    // dataset, owned as a component by owner (or by the dataset's owner).
    TField *CreatePersistentField(const TFieldDef &def, QObject *owner);
    // Values of several fields ("a;b") of the current record.
    QVariantList FieldValues(const QString &fieldNames) const;

    // --- filter ------------------------------------------------------------
    // Filter text: comparisons (=, <>, <, >, <=, >=) of fields and constants,
    // joined with AND, OR, NOT and parentheses; strings in single quotes, a
    // trailing * in a string compares the start; IS NULL / IS NOT NULL.
    QString Filter() const;
    void SetFilter(const QString &filter);
    bool Filtered() const;
    void SetFiltered(bool on);
    std::function<void(TDataSet *sender, bool &accept)> OnFilterRecord;

    // --- master-detail through a master data source --------------------------
    // A detail shows only the rows whose detail fields equal the master
    // fields of the master's current record. MasterFields lists the master's
    // fields ("a;b"); DetailFields the own ones (empty: same names).
    TDataSource *MasterSource() const;
    void SetMasterSource(TDataSource *source);
    QString MasterFields() const;
    void SetMasterFields(const QString &fields);
    QString DetailFields() const;
    void SetDetailFields(const QString &fields);

    bool AutoCalcFields() const;
    void SetAutoCalcFields(bool on);

    // --- events ------------------------------------------------------------
    using TDataSetNotifyEvent = std::function<void(TDataSet *dataSet)>;
    TDataSetNotifyEvent BeforeOpen;
    TDataSetNotifyEvent AfterOpen;
    TDataSetNotifyEvent BeforeClose;
    TDataSetNotifyEvent AfterClose;
    TDataSetNotifyEvent BeforeScroll;
    TDataSetNotifyEvent AfterScroll;
    TDataSetNotifyEvent BeforeRefresh;
    TDataSetNotifyEvent AfterRefresh;
    // Set calculated fields of the current record (lookup fields are filled
    // before it is called).
    TDataSetNotifyEvent OnCalcFields;

    // The data sources attached to this dataset.
    QList<TDataSource *> DataSources() const;

    // Value of a field of the current record (used by TField).
    QVariant FieldValue(const TField *field) const;

protected:
    // Runs the statement; fills the columns and, unless describeOnly, the rows.
    virtual void InternalExecute(TResult &result, bool describeOnly) = 0;
    // Called when the master record changed; the base narrows the rows to
    // the master's range. Query datasets re-run with parameters instead.
    virtual void MasterChanged();
    // Text that names this dataset in error messages.
    QString DisplayNameForErrors() const;
    // Re-runs the statement keeping the cursor near where it was (for query
    // details after a master move).
    void Reexecute();
    // True while a master-detail range is in force from the base.
    virtual bool UsesMasterRange() const { return true; }
    void RaiseError(const QString &message) const;
    void CheckActive() const;
    TDataSource *MasterLink() const;

private:
    friend class TField;
    friend class TDataSource;
    friend class TDataSetPrivate;
    void attachField(TField *field);
    void detachField(TField *field);
    void moveField(TField *field, int index);
    void attachDataSource(TDataSource *source);
    void detachDataSource(TDataSource *source);
    void setCalcValue(TField *field, const QVariant &value);
    void masterNotify();

    std::unique_ptr<TDataSetPrivate> d;
};

} // namespace korvel
