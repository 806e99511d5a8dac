#pragma once

#include "platform/component.h"
#include "platform/data/datatypes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

namespace korvel {

class TDataSet;
class TDataSource;
class TkrbaseDatasetInterface;

// What a dataset kind needs of the designer it is attached to: the kind's
// editor dialog and the "report changed" notice. The designer sets itself
// on every kind (SetRuntimeEditor); without one, creating and editing
// datasets raise "RuntimeEditor not assigned!".
class TKRDatasetEditor
{
public:
    virtual ~TKRDatasetEditor() = default;
    // The table or query editor for dataSet; true when the user changed it.
    virtual bool EditDataSet(TkrbaseDatasetInterface &kind, Component *owner, TDataSet *dataSet, bool isNew) = 0;
    // The report was changed through a kind.
    virtual void Modified() {}
};

// Raised when a kind is used without a designer attached.
class EDatasetKindError : public std::runtime_error
{
public:
    explicit EDatasetKindError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString Message() const { return m_message; }

private:
    QString m_message;
};

// A kind of dataset a report may contain (tables, queries). Placed once on a
// window; while it lives it is in the global list of kinds, and the classes
// of its datasets and TDataSource are registered, so report files may name
// them.
class TkrbaseDatasetInterface : public QObject, public Component
{
    Q_OBJECT
    Q_PROPERTY(QString MenuTitle READ MenuTitle WRITE SetMenuTitle)
    Q_CLASSINFO("default:MenuTitle", "'Dataset'")

public:
    using TDataSetEvent = std::function<void(QObject *sender, TDataSet *dataSet)>;
    using TDataSourceEvent = std::function<void(QObject *sender, TDataSource *dataSource)>;
    using TDataSetEditEvent = std::function<void(QObject *sender, TDataSet *dataSet, bool isNew, bool &changed)>;

    explicit TkrbaseDatasetInterface(QObject *parent = nullptr);
    TkrbaseDatasetInterface(Component *owner, QObject *parent);
    ~TkrbaseDatasetInterface() override;

    QString MenuTitle() const { return m_menuTitle; }
    void SetMenuTitle(const QString &title) { m_menuTitle = title; }

    TDataSetEvent AfterDatasetCreated;
    TDataSourceEvent AfterDatasourceCreated;
    TDataSetEditEvent OnDatasetEdit;

    // The designer attachment (not owned; nullptr detaches).
    TKRDatasetEditor *RuntimeEditor() const { return m_editor; }
    void SetRuntimeEditor(TKRDatasetEditor *editor) { m_editor = editor; }

    // --- the kind's operations -----------------------------------------------
    // The editor dialog; true when changed. Raises without a designer.
    virtual bool EditDataSet(Component *owner, TDataSet *dataSet, bool isNew);
    // Names an unnamed dataset "Dataset" + first free number, calls
    // OnDatasetEdit or else the editor dialog; on change tells the designer,
    // and when the name changed inside a data module, renames its
    // ParamPromptList entries. Returns whether the dataset changed.
    bool EditDataSetNamed(Component *owner, TDataSet *dataSet, bool isNew);
    // A new dataset of DataSetClass owned by owner, set up with the kind's
    // settings. Raises "RuntimeEditor not assigned!" without a designer.
    virtual TDataSet *CreateDataSet(Component *owner);
    // A data source named dataset name + "Datasource" (made unique),
    // owned by the dataset's owner.
    virtual TDataSource *CreateDataSource(TDataSet *dataSet);
    // Name, tab, database and table as lists show them; " (closed)" when
    // the dataset is closed.
    virtual QString DescribeDataSet(TDataSet *dataSet) const;
    virtual const QMetaObject *DataSetClass() const = 0;
    virtual const QMetaObject *DataSourceClass() const;
    // The table name without extension, else the menu title, reduced to
    // letters, digits and "_".
    virtual QString DefaultName(TDataSet *dataSet) const;

    // True when dataSet is of this kind's dataset class.
    bool HandlesDataSet(const TDataSet *dataSet) const;

    // --- global list of kinds --------------------------------------------------
    static QList<TkrbaseDatasetInterface *> Kinds();
    // The first live kind that handles dataSet, or nullptr.
    static TkrbaseDatasetInterface *KindOf(const TDataSet *dataSet);

protected:
    // The concrete kinds register their dataset class and, through this,
    // TDataSource when they are created.
    static void RegisterDataSourceClass();
    // The kind's settings on a new dataset (read-only, live, database ...).
    virtual void ApplySettings(TDataSet *dataSet) {}
    void RequireEditor() const;

private:
    QString m_menuTitle = QStringLiteral("Dataset");
    TKRDatasetEditor *m_editor = nullptr;
};

class TkrbaseTableInterface : public TkrbaseDatasetInterface
{
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_CLASSINFO("default:MenuTitle", "'Table'")
    Q_CLASSINFO("default:ReadOnly", "False")

public:
    explicit TkrbaseTableInterface(QObject *parent = nullptr);
    TkrbaseTableInterface(Component *owner, QObject *parent);

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }

protected:
    void ApplySettings(TDataSet *dataSet) override;

private:
    bool m_readOnly = false;
};

class TkrbaseQueryInterface : public TkrbaseDatasetInterface
{
    Q_OBJECT
    Q_PROPERTY(bool RequestLive READ RequestLive WRITE SetRequestLive)
    Q_PROPERTY(bool UniDirectional READ UniDirectional WRITE SetUniDirectional)
    Q_CLASSINFO("default:MenuTitle", "'Query'")
    Q_CLASSINFO("default:RequestLive", "False")
    Q_CLASSINFO("default:UniDirectional", "False")

public:
    explicit TkrbaseQueryInterface(QObject *parent = nullptr);
    TkrbaseQueryInterface(Component *owner, QObject *parent);

    bool RequestLive() const { return m_requestLive; }
    void SetRequestLive(bool on) { m_requestLive = on; }
    bool UniDirectional() const { return m_uniDirectional; }
    void SetUniDirectional(bool on) { m_uniDirectional = on; }

protected:
    void ApplySettings(TDataSet *dataSet) override;

private:
    bool m_requestLive = false;
    bool m_uniDirectional = false;
};

// Query parameters reached through the query's Params. Names compare
// without regard to case; an unknown dataset or parameter raises
// EDatabaseError.
class TTParamQueryInterface : public TkrbaseQueryInterface
{
    Q_OBJECT

public:
    explicit TTParamQueryInterface(QObject *parent = nullptr);
    TTParamQueryInterface(Component *owner, QObject *parent);

    virtual int ParamCount(TDataSet *dataSet) const;
    virtual QString ParamName(TDataSet *dataSet, int index) const;
    // Dates with the short date format, times with the long time format,
    // date-times with both, others as they are.
    virtual QString ParamValueText(TDataSet *dataSet, const QString &name) const;
    virtual TFieldType ParamDataType(TDataSet *dataSet, const QString &name) const;
    virtual void SetParamDataType(TDataSet *dataSet, const QString &name, TFieldType type);
    virtual void SetParamValue(TDataSet *dataSet, const QString &name, const QVariant &value);
    virtual bool ParamBound(TDataSet *dataSet, const QString &name) const;
    virtual void SetParamBound(TDataSet *dataSet, const QString &name, bool bound);
};

// Tables of a named database (TTable).
class TKRDesignBDETableInterface : public TkrbaseTableInterface
{
    Q_OBJECT
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(QString SessionName READ SessionName WRITE SetSessionName)
    Q_PROPERTY(bool DefaultDatabaseOnly READ DefaultDatabaseOnly WRITE SetDefaultDatabaseOnly)
    Q_CLASSINFO("default:DefaultDatabaseOnly", "False")

public:
    Q_INVOKABLE explicit TKRDesignBDETableInterface(QObject *parent = nullptr);
    TKRDesignBDETableInterface(Component *owner, QObject *parent);

    QString DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString &name) { m_databaseName = name; }
    QString SessionName() const { return m_sessionName; }
    void SetSessionName(const QString &name) { m_sessionName = name; }
    bool DefaultDatabaseOnly() const { return m_defaultDatabaseOnly; }
    void SetDefaultDatabaseOnly(bool on) { m_defaultDatabaseOnly = on; }

    const QMetaObject *DataSetClass() const override;

protected:
    void ApplySettings(TDataSet *dataSet) override;

private:
    QString m_databaseName;
    QString m_sessionName;
    bool m_defaultDatabaseOnly = false;
};

// SQL queries of a named database (TQuery).
class TKRDesignBDEQueryInterface : public TTParamQueryInterface
{
    Q_OBJECT
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(QString SessionName READ SessionName WRITE SetSessionName)
    Q_PROPERTY(bool DefaultDatabaseOnly READ DefaultDatabaseOnly WRITE SetDefaultDatabaseOnly)
    Q_CLASSINFO("default:DefaultDatabaseOnly", "False")

public:
    Q_INVOKABLE explicit TKRDesignBDEQueryInterface(QObject *parent = nullptr);
    TKRDesignBDEQueryInterface(Component *owner, QObject *parent);

    QString DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString &name) { m_databaseName = name; }
    QString SessionName() const { return m_sessionName; }
    void SetSessionName(const QString &name) { m_sessionName = name; }
    bool DefaultDatabaseOnly() const { return m_defaultDatabaseOnly; }
    void SetDefaultDatabaseOnly(bool on) { m_defaultDatabaseOnly = on; }

    const QMetaObject *DataSetClass() const override;

protected:
    void ApplySettings(TDataSet *dataSet) override;

private:
    QString m_databaseName;
    QString m_sessionName;
    bool m_defaultDatabaseOnly = false;
};

// Registers the data-part classes a report file names beside the field
// classes: TRuntimeDatamodule, TTable, TQuery and TDataSource (the kinds do
// the same for their own classes when they are created).
void RegisterDatasetupClasses();

} // namespace korvel
