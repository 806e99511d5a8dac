#pragma once

#include <QString>
#include <QWidget>

#include "platform/component.h"

namespace korvel {

class TDesignKorvelReport;
class TKRDLoader;

// The hidden window a report is viewed from: it owns the loaded report,
// its loader (and through it the data module) and, after loading, the
// report's bands and elements. It is never shown itself.
class TReportPrintForm : public QWidget, public Component
{
    Q_OBJECT

public:
    // settingsFolder: where KRDESIGN.INI is looked for (the executable's
    // folder); empty skips it.
    explicit TReportPrintForm(const QString &settingsFolder, QWidget *parent = nullptr);
    ~TReportPrintForm() override;

    TDesignKorvelReport *KorvelReport = nullptr;
    TKRDLoader *KRDLoader1 = nullptr;
    // The report the window shows (the loader's report after a load).
    TDesignKorvelReport *Report() const { return m_report; }
    void SetReport(TDesignKorvelReport *report) { m_report = report; }

    // The language file named by KRDESIGN.INI, with its folder; empty when none.
    QString LanguageFile() const { return m_languageFile; }

    // Reads the designer settings file when it exists in folder.
    void ReadDesignSettings(const QString &folder);

private:
    TDesignKorvelReport *m_report = nullptr;
    QString m_languageFile;
};

// The Dutch message list of the viewing loader.
QStringList ViewerRuntimeMessages();

} // namespace korvel
