#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/component.h"

namespace korvel {

class TComponentFileHeader;
class TComponentLoader;
class TCustomKorvelRep;
class TDataSet;
class TField;
class TPropertyAddons;
class TRuntimeDatamodule;

// A report file's bytes and the reading position in them.
struct TReportFileData
{
    QByteArray bytes;
    qsizetype pos = 0;
    // Only blanks and line ends left.
    bool AtEnd() const;
};

// Turns a report file into a live report with its data module. The report
// (ParentControl) belongs to a window; after loading, its bands and elements
// are owned by that window, as the designer expects to find them.
class TRuntimeComponentLoader : public QObject, public Component
{
    Q_OBJECT
    Q_PROPERTY(QObject *ParentControl READ ParentControlObject WRITE SetParentControlObject)
    Q_PROPERTY(bool ScriptsEnabled READ ScriptsEnabled WRITE SetScriptsEnabled)
    Q_PROPERTY(QStringList RuntimeMessages READ RuntimeMessages WRITE SetRuntimeMessages)
    Q_PROPERTY(QString Version READ Version WRITE SetVersion)
    Q_PROPERTY(bool UseDatamodules READ UseDatamodules WRITE SetUseDatamodules)

public:
    explicit TRuntimeComponentLoader(Component *owner = nullptr, QObject *parent = nullptr);
    ~TRuntimeComponentLoader() override;

    TCustomKorvelRep *ParentControl() const { return m_report; }
    void SetParentControl(TCustomKorvelRep *report) { m_report = report; }
    QObject *ParentControlObject() const;
    void SetParentControlObject(QObject *report);
    bool ScriptsEnabled() const { return m_scriptsEnabled; }
    void SetScriptsEnabled(bool on) { m_scriptsEnabled = on; }
    QStringList RuntimeMessages() const { return m_runtimeMessages; }
    void SetRuntimeMessages(const QStringList &lines) { m_runtimeMessages = lines; }
    // The text of key (ignoring case); key itself when absent.
    QString RuntimeMessage(const QString &key) const;
    QString Version() const { return QStringLiteral("1.59.0"); }
    void SetVersion(const QString &) {}
    bool UseDatamodules() const { return m_useDatamodules; }
    void SetUseDatamodules(bool on) { m_useDatamodules = on; }

    // The window whose datasets a report may name as "DatabaseOwner.".
    QObject *DatasetOwner() const { return m_datasetOwner; }
    void SetDatasetOwner(QObject *owner) { m_datasetOwner = owner; }

    // Item 0 is the report's own data module.
    QList<TRuntimeDatamodule *> Datamodules() const;
    TRuntimeDatamodule *Datamodule() const;
    // The data module's name as the file had it; the live module may bear
    // another, since names are unique across the program.
    QString StoredDatamoduleName() const { return m_storedDatamoduleName; }
    TComponentFileHeader *Header() const { return m_header; }
    TPropertyAddons *Addons() const { return m_addons; }
    TComponentLoader *Loader() const { return m_loader; }
    // The window that holds the report: the report's owner.
    QObject *ReportWindow() const;
    // Set only while LoadReportFile runs.
    QString LoadingFileName() const { return m_loadingFileName; }
    // Of the last report loaded or saved.
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &name) { m_fileName = name; }
    // The datasets of the report's data module, in component order.
    QList<TDataSet *> DataSets() const;

    // --- events
    std::function<void(QObject *sender)> BeforeOpenDatasets;
    std::function<void(TDataSet *dataSet)> BeforeOpenDataset;
    std::function<void(TDataSet *dataSet)> OnCalcFields;
    std::function<void(TRuntimeDatamodule *datamodule)> OnDatamoduleLoaded;
    std::function<void(const QByteArray &userData)> OnLoadUserData;

    // --- reading; every one throws on failure (stream::Error or std::exception)
    virtual void ReadReport(TReportFileData &data);
    virtual void ReadDataModule(TReportFileData &data);
    virtual void ReadHeader(TReportFileData &data);
    // Reads from the device's position to its end.
    virtual void LoadReportStream(QIODevice &device);
    virtual void LoadReportBytes(const QByteArray &bytes);
    void LoadReportBlob(TField *field);
    void LoadReportFile(const QString &fileName);
    virtual void FreeReportElements();
    virtual void ResetDatamodule();
    virtual void ClearReport();

    // Is name borne by a window or a report data module of the program?
    // (ignoring case; windows being destroyed and except not counted)
    static bool IsApplicationNameTaken(const QString &name, const QObject *except = nullptr);

protected:
    // The loading sequence proper (clear, header, data, report, renaming).
    void LoadSequence(TReportFileData &data);
    // The text hook applied to the data, report and add-on parts.
    void ApplyReadingTextHook(QByteArray &text) const;
    // Called after the data part was read.
    virtual void AfterDatamoduleRead(TRuntimeDatamodule *datamodule);
    // Takes name over for a root, or the first free name_1, name_2 ...
    static QString UniqueRootName(const QString &stored, const QObject *root);
    // Makes the data module's name free again after loading.
    void RenameDatamodule();
    // Hands the report's components to its window, keeping band references.
    void HandReportToWindow();
    void ReadAddons(TReportFileData &data);
    TRuntimeDatamodule *CreateDatamodule();

private:
    void SetChildName(QObject *child, QString &name) const;
    QObject *FindExternal(const QString &rootName, const QString &objectName) const;

    QPointer<TCustomKorvelRep> m_report;
    bool m_scriptsEnabled = true;
    bool m_useDatamodules = false;
    QStringList m_runtimeMessages;
    QPointer<QObject> m_datasetOwner;
    QList<QPointer<TRuntimeDatamodule>> m_datamodules;
    TComponentFileHeader *m_header;
    TPropertyAddons *m_addons;
    TComponentLoader *m_loader;
    QString m_loadingFileName;
    QString m_fileName;
    QString m_storedDatamoduleName;
};

// Band references survive a change of owner: recorded before, set after.
class BandReferences
{
public:
    explicit BandReferences(QObject *report);
    void Restore() const;

private:
    struct Entry { QPointer<QObject> object; QByteArray property; QVariant value; };
    QList<Entry> m_entries;
};

} // namespace korvel
