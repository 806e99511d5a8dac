#pragma once

#include "support/testsupport.h"

#include "expr/evaluator.h"
#include "platform/component.h"
#include "platform/data/adoconnection.h"
#include "platform/data/datasource.h"
#include "platform/data/sqldataset.h"
#include "report/band.h"
#include "report/controllerband.h"
#include "report/elements/customlabel.h"
#include "report/elements/textelements.h"
#include "report/group.h"
#include "report/report.h"

#include <QLocale>
#include <QWidget>

#include <memory>
#include <vector>

namespace korvel::test {

// One text as printed: its text and its top-left anchor on the page in
// 0.1 mm (read back from the page metafile, so within a device pixel).
struct PrintedText
{
    QString text;
    double x = 0;
    double y = 0;
};
using PageTexts = QList<PrintedText>;

// The report's own field and expression elements.
using FieldText = TKRDBText;
using ExpressionText = TKRExpr;

class EngineForm : public QWidget, public Component
{
public:
    EngineForm() : QWidget(nullptr), Component(this) {}
};

// Metric A4 portrait with 10 mm margins, without a progress window.
void SetUpA4Report(TCustomKorvelRep &report);

// A metric A4 report (10 mm margins) on a form, and queries on the demo
// database. Sizes are given in 0.1 mm.
class EngineFixture
{
public:
    EngineFixture();
    ~EngineFixture();

    TKorvelRep *report = nullptr;
    EngineForm *form() const { return m_form.get(); }

    // Later queries read this SQLite file instead of the demo database.
    void useDatabase(const QString &file);
    TADOQuery *query(const QString &name, const QString &sql, TDataSource *master = nullptr);
    TDataSource *source(TDataSet *dataSet);

    TKRBand *band(TKRBandType type, double height);
    TKRGroup *group(const QString &expression, double height);
    TKRSubDetail *subDetail(TDataSet *dataSet, double height);
    TKRLoopBand *loopBand(const QString &name, int count, double height);
    TKRLabel *label(TKRCustomBand *band, const QString &text, double left, double top = 0);
    TKRMemo *memo(TKRCustomBand *band, const QStringList &lines, double left, double top, double width, double height);
    FieldText *field(TKRCustomBand *band, TDataSet *dataSet, const QString &field, double left, double top = 0);
    ExpressionText *expression(TKRCustomBand *band, const QString &expression, double left, double top = 0);

    // Generates into the page store and reads every page back.
    QList<PageTexts> run();
    // Writes page n (1-based) of the last run as a PNG.
    bool savePng(int page, const QString &fileName);

private:
    void place(TKRPrintable *e, double left, double top, double width = -1, double height = -1);

    QLocale m_savedLocale;
    std::unique_ptr<EngineForm> m_form;
    TADOConnection m_ado;
    std::vector<std::unique_ptr<QObject>> m_data;
};

// A program we did not write, run to read an output back.
struct ProgramResult
{
    bool started = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
ProgramResult runProgram(const QString &program, const QStringList &arguments, int timeoutMs = 180000);

// Every stored page's texts, read back from the page metafiles.
QList<PageTexts> PrintedPages(TKRPrinter &printer);

// Texts of a page in print order.
QStringList textsOf(const PageTexts &page);
// The first text equal to text, or nullptr.
const PrintedText *find(const PageTexts &page, const QString &text);

} // namespace korvel::test
