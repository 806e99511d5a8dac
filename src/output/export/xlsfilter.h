#pragma once

#include "output/export/abstractexportfilter.h"

#include <QPointer>

namespace korvel {

// A worksheet in the BIFF record format. Every text line of every page
// becomes a sheet row; a cell that reads as a number in the user's number
// format (thousands separators ignored) is stored as a number, any other as
// text in the system's 8-bit code page.
//
// The running sheet row is kept in the report constant "___XLGlobRow", so
// that the rows of later pages (and of later reports of a chain) follow on.
class TKRXLSFilter : public TKRAbstractExportFilter
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRXLSFilter(const QString &fileName = QString());

    QString GetDescription() const override;
    QString GetExtension() const override;
    QString GetFilterName() const override;

    static inline const QString GlobalRowConstant = QStringLiteral("___XLGlobRow");
    static inline const QString ProgressCaption = QStringLiteral("XLS bestand schrijven...");

    // The text as a number in the current format settings: thousands
    // separators removed, the decimal separator as the only decimal point.
    static bool ParseNumber(const QString &text, double *value);

    // Record writers, public for the few callers that build a sheet by hand.
    static QByteArray RecordBeginOfFile();
    static QByteArray RecordDimensions(quint16 lastRow, quint16 lastColumn);
    static QByteArray RecordInteger(quint16 row, quint16 column, qint32 value);
    static QByteArray RecordNumber(quint16 row, quint16 column, double value);
    static QByteArray RecordText(quint16 row, quint16 column, const QString &text);
    static QByteArray RecordEndOfFile();

protected:
    void OpenStream(const QString &fileName) override;
    void CloseStream() override;
    void ProcessPage() override;

private:
    bool globalRow(int *row) const;
    void setGlobalRow(int row);
    void writeCell(int row, int column, const QString &text);

    // Used when no report hosts the constant.
    bool m_hasOwnGlobalRow = false;
    int m_ownGlobalRow = 0;
    int m_rowReached = 0;
    QPointer<QObject> m_lastOwner;
    bool m_wrotePage = false;
};

} // namespace korvel
