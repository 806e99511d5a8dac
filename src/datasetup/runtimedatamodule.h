#pragma once

#include "platform/component.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace korvel {

class TDataSet;

// The data part of a report file: a non-visual container that owns the
// report's datasets, their persistent fields and their data sources (all as
// QObject children and owned components). Beside them it keeps two lists:
//
//  - ParamPromptList: "Dataset.Param" for every query parameter whose value
//    is asked from the user before a run;
//  - ExpressionSQL: "Dataset=SQL text" (line breaks as the three characters
//    "\~n") holding the master text of SQL with embedded %% expressions.
//
// Both lists follow their datasets: renaming a dataset (any change of its
// objectName) renames "Old." prefixes and "Old=" keys, deleting it removes
// its lines.
//
// Every live data module is in a process-wide list, so the loader can tell
// whether a name is taken by a window or a data module.
class TRuntimeDatamodule : public QObject, public Component
{
    Q_OBJECT
    Q_PROPERTY(bool OldCreateOrder READ OldCreateOrder WRITE SetOldCreateOrder)
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int HorizontalOffset READ HorizontalOffset WRITE SetHorizontalOffset)
    Q_PROPERTY(int VerticalOffset READ VerticalOffset WRITE SetVerticalOffset)
    Q_PROPERTY(QStringList ParamPromptList READ ParamPromptList WRITE SetParamPromptList)
    Q_PROPERTY(QStringList ExpressionSQL READ ExpressionSQL WRITE SetExpressionSQL)
    Q_CLASSINFO("default:OldCreateOrder", "False")
    Q_CLASSINFO("default:Left", "0")
    Q_CLASSINFO("default:Top", "0")
    Q_CLASSINFO("default:HorizontalOffset", "0")
    Q_CLASSINFO("default:VerticalOffset", "0")

public:
    Q_INVOKABLE explicit TRuntimeDatamodule(QObject *parent = nullptr);
    TRuntimeDatamodule(Component *owner, QObject *parent);
    ~TRuntimeDatamodule() override;

    // --- standard data-module properties (kept, no meaning for reports) ----
    bool OldCreateOrder() const { return m_oldCreateOrder; }
    void SetOldCreateOrder(bool on) { m_oldCreateOrder = on; }
    int Left() const { return m_left; }
    void SetLeft(int v) { m_left = v; }
    int Top() const { return m_top; }
    void SetTop(int v) { m_top = v; }
    int Height() const { return m_height; }
    void SetHeight(int v) { m_height = v; }
    int Width() const { return m_width; }
    void SetWidth(int v) { m_width = v; }
    int HorizontalOffset() const { return m_horizontalOffset; }
    void SetHorizontalOffset(int v) { m_horizontalOffset = v; }
    int VerticalOffset() const { return m_verticalOffset; }
    void SetVerticalOffset(int v) { m_verticalOffset = v; }

    // --- prompted parameters -------------------------------------------------
    QStringList ParamPromptList() const { return m_paramPromptList; }
    void SetParamPromptList(const QStringList &lines) { m_paramPromptList = lines; }
    // Names compare without regard to case.
    bool IsParamPrompted(const QString &dataSetName, const QString &paramName) const;
    void SetParamPrompted(const QString &dataSetName, const QString &paramName, bool prompted);

    // --- SQL master texts ------------------------------------------------------
    QStringList ExpressionSQL() const { return m_expressionSQL; }
    void SetExpressionSQL(const QStringList &lines) { m_expressionSQL = lines; }
    bool HasExpressionSQL(const QString &dataSetName) const;
    // The master text with real line breaks ("\n"); empty when there is none.
    QString ExpressionSQLText(const QString &dataSetName) const;
    // Stores (or replaces) the entry; line breaks become "\~n".
    void SetExpressionSQLText(const QString &dataSetName, const QString &sql);
    void RemoveExpressionSQL(const QString &dataSetName);

    // --- list upkeep (done automatically for owned datasets) ------------------
    void DataSetRenamed(const QString &oldName, const QString &newName);
    void DataSetRemoved(const QString &name);

    // --- contents ------------------------------------------------------------------
    // The owned datasets in component order.
    QList<TDataSet *> DataSets() const;
    // Ignoring case; nullptr when absent.
    TDataSet *FindDataSet(const QString &name) const;

    // --- process-wide ---------------------------------------------------------------
    // Live data modules, oldest first.
    static QList<TRuntimeDatamodule *> DataModules();
    // Ignoring case; nullptr when absent.
    static TRuntimeDatamodule *FindDataModule(const QString &name);
    // True when a top-level window (not being destroyed) or a data module
    // other than except bears name, ignoring case.
    static bool IsNameTaken(const QString &name, const QObject *except = nullptr);

protected:
    void childEvent(QChildEvent *event) override;

private:
    void track(QObject *child);
    void childRenamed(QObject *child, const QString &newName);
    void childDestroyed(QObject *child);

    bool m_oldCreateOrder = false;
    int m_left = 0;
    int m_top = 0;
    int m_height = 150;
    int m_width = 215;
    int m_horizontalOffset = 0;
    int m_verticalOffset = 0;
    QStringList m_paramPromptList;
    QStringList m_expressionSQL;
    struct Tracked { QString name; bool dataSet = false; };
    QHash<QObject *, Tracked> m_children; // last known name of each child
};

// "\n" (and "\r\n") to the three characters "\~n", and back.
QString EncodeLineBreaks(const QString &text);
QString DecodeLineBreaks(const QString &text);

} // namespace korvel
