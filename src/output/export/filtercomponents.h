#pragma once

#include "output/export/textencoding.h"

#include <QChar>
#include <QMetaObject>
#include <QObject>

namespace korvel {

// A non-visual component that offers one export format: creating it adds the
// format to the process's filter library, destroying it removes it again.
// The main window owns one of each for the whole run of the program.
class TKRExportFilterComponent : public QObject
{
    Q_OBJECT
public:
    ~TKRExportFilterComponent() override;
    const QMetaObject &FilterClass() const { return m_filterClass; }

protected:
    TKRExportFilterComponent(const QMetaObject &filterClass, QObject *owner);

private:
    const QMetaObject &m_filterClass;
};

// The four text-like components read and write the same process-wide
// encoding: the last one set wins.
class TKRTextFilter : public TKRExportFilterComponent
{
    Q_OBJECT
    Q_PROPERTY(korvel::exportenums::TKRTextEncoding TextEncoding READ TextEncoding WRITE SetTextEncoding)
public:
    explicit TKRTextFilter(QObject *owner = nullptr);
    TKRTextEncoding TextEncoding() const;
    void SetTextEncoding(TKRTextEncoding encoding);
};

class TKRCSVFilter : public TKRExportFilterComponent
{
    Q_OBJECT
    Q_PROPERTY(QChar Separator READ Separator WRITE SetSeparator)
    Q_PROPERTY(korvel::exportenums::TKRTextEncoding TextEncoding READ TextEncoding WRITE SetTextEncoding)
public:
    // Sets the process-wide separator to ",".
    explicit TKRCSVFilter(QObject *owner = nullptr);
    QChar Separator() const;
    void SetSeparator(QChar separator);
    TKRTextEncoding TextEncoding() const;
    void SetTextEncoding(TKRTextEncoding encoding);
};

class TKRExcelFilter : public TKRExportFilterComponent
{
    Q_OBJECT
    Q_PROPERTY(korvel::exportenums::TKRTextEncoding TextEncoding READ TextEncoding WRITE SetTextEncoding)
public:
    explicit TKRExcelFilter(QObject *owner = nullptr);
    TKRTextEncoding TextEncoding() const;
    void SetTextEncoding(TKRTextEncoding encoding);
};

class TKRRTFFilter : public TKRExportFilterComponent
{
    Q_OBJECT
    Q_PROPERTY(korvel::exportenums::TKRTextEncoding TextEncoding READ TextEncoding WRITE SetTextEncoding)
public:
    explicit TKRRTFFilter(QObject *owner = nullptr);
    TKRTextEncoding TextEncoding() const;
    void SetTextEncoding(TKRTextEncoding encoding);
};

class TKRWMFFilter : public TKRExportFilterComponent
{
    Q_OBJECT
    Q_PROPERTY(bool Enhanced READ Enhanced WRITE SetEnhanced)
public:
    // Sets the process-wide Enhanced flag to false.
    explicit TKRWMFFilter(QObject *owner = nullptr);
    bool Enhanced() const;
    void SetEnhanced(bool enhanced);
};

} // namespace korvel
