#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

namespace korvel {

class TDatafieldListform;
class TKRepDesigner;

// What the designer does once a report was read: its datasets are opened
// for designing (fields with the captions of FieldDisplayLabels, query
// parameters read again from the SQL text), the data-field list is rebuilt
// and the font list refilled.
//
// Opening must not change the file: an opened dataset would be written
// "Active = True" with a persistent field for every column. So the data
// part is remembered as it was read and as it was after opening; a save
// that finds the data part still as opened writes it as it was read. Once
// the user changed the datasets (the data setup), the data part is written
// as it stands.
class TDesignerAfterLoad : public QObject
{
    Q_OBJECT

public:
    TDesignerAfterLoad(TKRepDesigner *designer, TDatafieldListform *fieldList, QObject *parent = nullptr);
    ~TDesignerAfterLoad() override;

    // After a report was read (opened, or put back after a failed open).
    void Run();
    // The window's font list anew, keeping the name shown (after loading
    // and after the printer setup, which may bring other fonts).
    void RefillFontList();
    // Why the datasets could not all be opened, empty when they could.
    QString LastOpenError() const { return m_lastOpenError; }

private:
    QByteArray DataPartText() const;

    QPointer<TKRepDesigner> m_designer;
    QPointer<TDatafieldListform> m_fieldList;
    QByteArray m_asRead;
    QByteArray m_asOpened;
    QString m_lastOpenError;
};

} // namespace korvel
