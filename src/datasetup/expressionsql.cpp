/*
 * Expands expressions placed between "%%" markers in SQL texts and writes the results into the
 * datasets' SQL property. Each expression is evaluated once by a fresh TKREvaluator given the
 * datasets and the function environment. The global environment and the report's functions are
 * kept activated for the whole expansion by the RAII Activation. ApplyExpressionSQL keeps the
 * unexpanded master text in the data module's ExpressionSQL store, so each later call expands the
 * original template again, not the SQL produced last time.
 */
#include "datasetup/expressionsql.h"

#include "datasetup/runtimedatamodule.h"
#include "expr/environment.h"
#include "platform/data/dataset.h"
#include "report/report.h"

#include <QMetaProperty>

namespace korvel {

namespace {

const QString marker = QStringLiteral("%%");
const QString delMark = QStringLiteral("%DEL");

QString valueText(const QString &expression, TKREvEnvironment *functions, TKRDataSetList *dataSets)
{
    TKREvaluator evaluator;
    evaluator.SetDataSets(dataSets);
    evaluator.SetEnvironment(functions);
    const TKREvValue v = evaluator.EvaluateOnce(expression);
    // Values of any other kind, including errors, become empty text.
    switch (v.kind) {
    case rkString: return v.string();
    case rkInteger: return QString::number(v.intValue);
    default: return {};
    }
}

// Scanning resumes after each inserted value: a value that itself holds
// "%%" is SQL text, and rescanning it could expand without end.
QString expandLine(const QString &line, TKREvEnvironment *functions, TKRDataSetList *dataSets)
{
    QString out = line;
    qsizetype from = 0;
    // Example: "id = %%Id%% and %%Cond" with Id giving the integer 5 and Cond giving "a=1" becomes
    // "id = 5 and a=1". The second expression has no closing marker, so it runs to the end of the
    // line.
    for (;;) {
        const qsizetype open = out.indexOf(marker, from);
        if (open < 0)
            break;
        const qsizetype close = out.indexOf(marker, open + marker.size());
        const qsizetype end = close < 0 ? out.size() : close + marker.size();
        const QString expression = close < 0 ? out.mid(open + marker.size())
                                             : out.mid(open + marker.size(), close - open - marker.size());
        const QString value = valueText(expression, functions, dataSets);
        out.replace(open, end - open, value);
        from = open + value.size();
    }
    return out;
}

// Activated environments compile their named entries; nesting is counted,
// so a running report's activation is left as it was.
struct Activation
{
    // The report environment is activated after the global one and deactivated before it, so the
    // two nest in reverse order.
    TKREvEnvironment *functions;
    explicit Activation(TKREvEnvironment *f) : functions(f)
    {
        GlobalEnvironment().Activate();
        if (functions)
            functions->Activate();
    }
    ~Activation()
    {
        if (functions)
            functions->Deactivate();
        GlobalEnvironment().Deactivate();
    }
};

bool hasSqlProperty(const QObject *o)
{
    const int i = o->metaObject()->indexOfProperty("SQL");
    return i >= 0 && o->metaObject()->property(i).metaType() == QMetaType::fromType<QStringList>();
}

} // namespace

QString ExpandExpressionSQL(const QString &sql, TKREvEnvironment *functions, TKRDataSetList *dataSets)
{
    // The text is expanded one line at a time, so an unclosed marker stops at the end of its line.
    // Environments are activated only when some marker is present.
    QStringList lines = sql.split(QLatin1Char('\n'));
    if (sql.contains(marker)) {
        Activation activation(functions);
        for (QString &line : lines)
            if (line.contains(marker))
                line = expandLine(line, functions, dataSets);
    }
    QStringList kept;
    kept.reserve(lines.size());
    for (QString &line : lines) {
        // A line that is exactly "%DEL" is dropped whole, so an expression that yields "%DEL"
        // removes its line.
        if (line.trimmed() == delMark)
            continue;
        line.remove(delMark);
        kept.append(line);
    }
    return kept.join(QLatin1Char('\n'));
}

void ApplyExpressionSQL(TRuntimeDatamodule &dataModule, TKREvEnvironment *functions, TKRDataSetList *dataSets)
{
    for (TDataSet *dataSet : dataModule.DataSets()) {
        if (!hasSqlProperty(dataSet))
            continue;
        const QString name = dataSet->objectName();
        QString master;
        // A stored entry wins over the dataset's current SQL. Otherwise the current text is stored
        // only if it holds "%%". Texts without markers still pass through expansion, so their
        // "%DEL" marks are processed.
        if (dataModule.HasExpressionSQL(name)) {
            master = dataModule.ExpressionSQLText(name);
        } else {
            master = dataSet->property("SQL").toStringList().join(QLatin1Char('\n'));
            if (master.contains(marker))
                dataModule.SetExpressionSQLText(name, master);
        }
        const QStringList expanded = ExpandExpressionSQL(master, functions, dataSets).split(QLatin1Char('\n'));
        // Setting the SQL closes the dataset; leave untouched texts alone.
        if (expanded != dataSet->property("SQL").toStringList())
            dataSet->setProperty("SQL", expanded);
    }
}

void ApplyExpressionSQL(TRuntimeDatamodule &dataModule, TCustomKorvelRep &report)
{
    // The report's datasets come first; data-module datasets are added only when not already
    // listed.
    TKRDataSetList dataSets = report.GatherDataSets();
    for (TDataSet *ds : dataModule.DataSets())
        if (!dataSets.contains(ds))
            dataSets.append(ds);
    ApplyExpressionSQL(dataModule, report.Functions(), &dataSets);
}

} // namespace korvel
