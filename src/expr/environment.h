#pragma once

#include "expr/evaluator.h"
#include "platform/component.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace korvel {

// Named expressions: a report's Functions, or the process-wide
// GlobalEnvironment. While activated, every entry is compiled and its
// constant can be overwritten by the engine (page number, loop values).
//
// In report files the names are the list's Strings and the expressions the
// extra property DATA, in entry order: both are lists the environment writes
// itself ("Functions.Strings = (...)"), as a string list writes its lines.
class TKREvEnvironment : public QObject, public Persistent
{
    Q_OBJECT
    Q_PROPERTY(QStringList Strings READ Names WRITE SetNames STORED false)
    Q_PROPERTY(QStringList DATA READ Expressions WRITE SetExpressions STORED false)

public:
    explicit TKREvEnvironment(QObject *parent = nullptr);
    ~TKREvEnvironment() override;

    // A report's table: PAGENUMBER = 0, COLUMNNUMBER = 0, REPORTTITLE = ''.
    void AddReportEntries();

    QList<DefinedProperty> definedProperties() override;

    void AddEntry(const QString &name, const QString &expression);
    void DeleteEntry(const QString &name);

    void Activate();
    void Deactivate();
    bool Activated() const { return m_activations > 0; }

    // An owned list is freed when replaced. DataSets() creates an empty owned
    // list on first request.
    void SetDataSets(TKRDataSetList *list, bool owned = false);
    TKRDataSetList *DataSets();

    TKREvValue FindEntryValue(const QString &name);
    // The first queue entry of the named expression (its constant) while
    // activated; nullptr when not found or not compiled.
    TKREvElement *FindConstant(const QString &name) const;
    static void SetConstantString(TKREvElement *entry, const QString &text);
    static void SetConstantInteger(TKREvElement *entry, int value);
    static void SetConstantValue(TKREvElement *entry, const TKREvValue &value);

    int Count() const { return int(m_names.size()); }
    int IndexOf(const QString &name) const;
    QString Name(int index) const { return m_names.at(index); }
    TKREvEmbeddedFunction *Entry(int index) const { return m_entries[size_t(index)].get(); }
    TKREvEmbeddedFunction *Find(const QString &name) const;

    // The editor's cell edits: a new name as typed (upper-cased), and a new
    // expression, refused (false) while the environment is activated.
    void RenameEntry(int index, const QString &name);
    bool ReplaceExpression(int index, const QString &expression);

    QStringList Names() const { return m_names; }
    void SetNames(const QStringList &names);
    QStringList Expressions() const;
    // Position by position, replaces the entry of the name at that position.
    void SetExpressions(const QStringList &expressions);

private:
    void Prepare(TKREvEmbeddedFunction *entry);

    QStringList m_names;
    std::vector<std::unique_ptr<TKREvEmbeddedFunction>> m_entries;
    int m_activations = 0;
    bool m_deactivating = false;
    TKRDataSetList *m_dataSets = nullptr;
    bool m_ownsDataSets = false;
};

// The process-wide named expressions AppStartTime, AppStartDate and AppName.
TKREvEnvironment &GlobalEnvironment();

} // namespace korvel
