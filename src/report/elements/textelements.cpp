/*
 * Turns database fields, expressions and system values into the print text of report labels. The
 * free functions format a field or an evaluated value by a mask, and FormatMoney expands money
 * placeholders. Each element follows the same run cycle. BeginElementRun resolves its source and
 * clears the state of any earlier run, PreparePrintText sets the text before measuring or
 * printing, and EndElementRun clears that state and restores the design caption. TKRDBText keeps
 * memo text aside as source lines rather than as print text, and TKRExpr registers with a
 * controller so that its aggregates accumulate per detail.
 */
#include "report/elements/textelements.h"
#include "report/logging.h"

#include "expr/environment.h"
#include "expr/evaluator.h"
#include "platform/data/dataset.h"
#include "platform/data/displayformat.h"
#include "platform/data/field.h"
#include "report/controller.h"
#include "report/controllerband.h"
#include "report/report.h"

#include <QDateTime>
#include <QRegularExpression>

namespace korvel {

namespace {
// True for the long-text and binary types listed, and for any other type that the field itself
// reports as a blob; a null field is never one.
bool isMemoOrBlob(const TField *field)
{
    if (!field)
        return false;
    switch (field->DataType()) {
    case ftMemo: case ftFmtMemo: case ftBlob: case ftGraphic: case ftTypedBinary: case ftOraBlob: case ftOraClob:
        return true;
    default:
        return field->IsBlob();
    }
}
} // namespace

QString FieldTextWithMask(TField *field, const QString &mask)
{
    if (!field)
        return {};
    try {
        // Memo and blob fields are tested first, so a mask is never applied to them.
        if (isMemoOrBlob(field))
            return field->AsString();
        const TFieldType type = field->DataType();
        // String types always print their display text, even when a mask is set.
        const bool stringField = type == ftString || type == ftFixedChar || type == ftWideString || type == ftGuid;
        if (mask.isEmpty() || stringField)
            return field->DisplayText();
        // A missing value prints nothing rather than a formatted zero.
        if (field->IsNull())
            return {};
        // Types not listed here fall back on the display text, so a mask has no effect on them.
        switch (type) {
        case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
            // Integer types are widened to double, so one float formatter serves both integers and
            // floats.
            return formatFloat(mask, double(field->AsInteger()));
        case ftBCD: case ftFMTBcd: case ftFloat: case ftCurrency:
            return formatFloat(mask, field->AsFloat());
        case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
            return formatDateTime(mask, field->AsDateTime());
        default:
            return field->DisplayText();
        }
    } catch (const std::exception &e) {
        qCInfo(lcKorvelReport) << "field" << field->FieldName() << "prints empty:" << e.what();
        return {};
    }
}

QString FormatMoney(const QString &format, double value)
{
    // Group 1 is the left-justify sign, group 2 the width and group 3 the decimals; "%-10.2m"
    // gives "-", "10" and "2", while "%%" matches with all three groups empty.
    static const QRegularExpression moneyField(QStringLiteral("%(-?)(\\d*)(?:\\.(\\d+))?m|%%"));
    const FormatSettings &fs = FormatSettings::current();
    QString out;
    qsizetype last = 0;
    auto it = moneyField.globalMatch(format);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Copies the literal text between the previous match and this one unchanged.
        out += format.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        if (m.captured(0) == QStringLiteral("%%")) {
            out += QLatin1Char('%');
            continue;
        }
        // An explicit precision wins; without one, the current settings' currency decimals apply.
        const int decimals = m.captured(3).isEmpty() ? fs.currencyDecimals : m.captured(3).toInt();
        QString money = floatToCurrencyText(value, decimals, fs);
        // An empty width capture gives 0, so nothing is padded. For a money text of 5 characters,
        // "%8m" puts three spaces before it and "%-8m" three after it; a longer text is never cut.
        const int width = m.captured(2).toInt();
        if (money.size() < width)
            money = m.captured(1).isEmpty() ? money.rightJustified(width) : money.leftJustified(width);
        out += money;
    }
    // Appends the text after the last match, or the whole format when nothing matched.
    out += format.mid(last);
    return out;
}

QString ExpressionValueText(const TKREvValue &value, const QString &mask)
{
    switch (value.kind) {
    case rkInteger:
        return formatFloat(mask, double(value.intValue));
    case rkFloat:
        // Only floats can take the money format, which is chosen when the mask holds a money
        // placeholder such as "%m" or "%-8.2m"; any other mask goes to the float formatter.
        if (mask.contains(QStringLiteral("%m")) || QRegularExpression(QStringLiteral("%-?\\d*(\\.\\d+)?m")).match(mask).hasMatch())
            return FormatMoney(mask, value.floatValue);
        return formatFloat(mask, value.floatValue);
    case rkString:
        // Strings ignore the mask, booleans print fixed words, and an error prints its message.
        return value.string();
    case rkBoolean:
        return value.boolValue() ? QStringLiteral("True") : QStringLiteral("False");
    case rkError:
        return value.message();
    }
    // A kind outside the switch prints nothing.
    return {};
}

// --- TKRDBText ---------------------------------------------------------------------------

TKRDBText::TKRDBText(Component *owner, QWidget *parent) : TKRCustomLabel(owner, parent) {}

void TKRDBText::SetDataField(const QString &field)
{
    m_dataField = field;
    SetCaption(field);
}

TField *TKRDBText::CurrentField() const
{
    // Returns null when there is no data set, the data set is closed, or the stored index is out
    // of range, as -1 is when BeginElementRun found no field.
    if (!m_dataSet || !m_dataSet->Active())
        return nullptr;
    const QList<TField *> &fields = m_dataSet->Fields();
    // Looks the field up by the index resolved at run start, not by name, on each call.
    if (m_fieldIndex >= 0 && m_fieldIndex < fields.size())
        return fields.at(m_fieldIndex);
    return nullptr;
}

void TKRDBText::BeginElementRun(TCustomKorvelRep *report)
{
    // The run state is reset before the lookup, so a field from an earlier run is never reused.
    TKRCustomLabel::BeginElementRun(report);
    m_field = nullptr;
    m_fieldIndex = -1;
    m_memoField = false;
    m_memoLines.clear();
    if (m_dataSet && !m_dataField.isEmpty()) {
        try {
            if (TField *field = m_dataSet->FindField(m_dataField)) {
                m_field = field;
                // The position within Fields() is what CurrentField uses from here on.
                m_fieldIndex = m_dataSet->Fields().indexOf(field);
                m_memoField = isMemoOrBlob(field);
            }
        } catch (const std::exception &e) {
            qCInfo(lcKorvelReport) << objectName() << "prints without its field:" << e.what();
            m_field = nullptr;
        }
    }
    // The print text stays empty until PreparePrintText fills it for a record.
    SetPrintText(QString());
}

QString TKRDBText::FieldText()
{
    return FieldTextWithMask(CurrentField(), m_mask);
}

void TKRDBText::PreparePrintText()
{
    const QString text = FieldText();
    // A memo's text goes into the source lines and the print text is cleared. IsCaptionBased is
    // false for a memo, so the label then draws from SourceTexts instead of the print text.
    if (m_memoField) {
        m_memoLines = QStringList{text};
        SetPrintText(QString());
    } else {
        SetPrintText(text);
    }
}

QStringList TKRDBText::SourceTexts() const
{
    // The memo lines apply only while printing; at design time the label's own source texts are
    // used.
    if (Printing() && m_memoField)
        return m_memoLines;
    return TKRCustomLabel::SourceTexts();
}

int TKRDBText::MeasuredHeight()
{
    // Refreshes the text from the current record before measuring, so a stretching element gets
    // the height of this record's value.
    if (Printing())
        PreparePrintText();
    return TKRCustomLabel::MeasuredHeight();
}

void TKRDBText::EndElementRun()
{
    m_field = nullptr;
    m_fieldIndex = -1;
    m_memoField = false;
    m_memoLines.clear();
    TKRCustomLabel::EndElementRun();
    // Restores the design caption: the field name, or the object name when no field is set.
    SetCaption(m_dataField.isEmpty() ? objectName() : m_dataField);
}

// --- TKRExpr ------------------------------------------------------------------------------------

TKRExpr::TKRExpr(Component *owner, QWidget *parent)
    : TKRCustomLabel(owner, parent), m_evaluator(std::make_unique<TKREvaluator>())
{
}

TKRExpr::~TKRExpr() = default;

void TKRExpr::SetExpression(const QString &expression)
{
    m_expression = expression;
    SetCaption(expression.isEmpty() ? QStringLiteral("(geen)") : expression);
}

void TKRExpr::BeginElementRun(TCustomKorvelRep *report)
{
    // The evaluator receives the run's data sets and function environment before compiling, so
    // that names in the expression can resolve.
    TKRCustomLabel::BeginElementRun(report);
    if (report) {
        m_evaluator->SetDataSets(&report->Run().dataSets);
        m_evaluator->SetEnvironment(report->Functions());
    }
    m_evaluator->Compile(m_expression);
    // The master decides which controller sends band notifications: the report's main controller,
    // a sub-detail's controller, or, with no master, the main controller only when the expression
    // has aggregates. A master of any other kind registers nowhere.
    if (report) {
        if (m_master == report)
            report->MainController()->RegisterExpression(this);
        else if (auto *sub = qobject_cast<TKRSubDetail *>(m_master.data()))
            sub->Controller()->RegisterExpression(this);
        else if (!m_master && m_evaluator->HasAggregates())
            report->MainController()->RegisterExpression(this);
    }
    // Aggregates start from zero at every run.
    m_evaluator->ResetAggregates();
}

void TKRExpr::BandNotification(int operation)
{
    // Only accumulate notifications count, and only for an expression that compiled.
    if (operation == NotifyAccumulate && m_evaluator->Compiled())
        m_evaluator->Accumulate();
}

QString TKRExpr::FieldText()
{
    // An expression that did not compile prints empty text.
    if (!m_evaluator->Compiled())
        return {};
    return ExpressionValueText(m_evaluator->Evaluate(), m_mask);
}

void TKRExpr::PreparePrintText()
{
    SetPrintText(FieldText());
}

void TKRExpr::ResetAggregates()
{
    m_evaluator->ResetAggregates();
}

void TKRExpr::PrintAt(double offsetX, double offsetY)
{
    // Prints first and resets after, so the printed value includes everything accumulated so far
    // and the next group starts from zero.
    TKRCustomLabel::PrintAt(offsetX, offsetY);
    if (m_resetAfterPrint)
        m_evaluator->ResetAggregates();
}

void TKRExpr::EndElementRun()
{
    // The evaluator is released before the base ends the run; the caption then returns to the
    // expression or its placeholder.
    m_evaluator->Release();
    TKRCustomLabel::EndElementRun();
    SetCaption(m_expression.isEmpty() ? QStringLiteral("(geen)") : m_expression);
}

// --- TKRSysData ----------------------------------------------------------------------------------

TKRSysData::TKRSysData(Component *owner, QWidget *parent) : TKRCustomLabel(owner, parent)
{
    UpdateCaption();
}

QString TKRSysData::DataName(TKRSysDataType data)
{
    switch (data) {
    case krsTime: return QStringLiteral("Tijd");
    case krsDate: return QStringLiteral("Datum");
    case krsDateTime: return QStringLiteral("Datum/Tijd");
    case krsPageNumber: return QStringLiteral("Pagina#");
    case krsReportTitle: return QStringLiteral("Rapporttitel");
    case krsDetailCount: return QStringLiteral("Detail telling");
    case krsDetailNo: return QStringLiteral("Detail nr.");
    }
    return {};
}

void TKRSysData::SetData(TKRSysDataType data)
{
    m_data = data;
    UpdateCaption();
}

void TKRSysData::SetText(const QString &text)
{
    m_text = text;
    UpdateCaption();
}

// The design caption is the prefix text followed by the data name in parentheses.
void TKRSysData::UpdateCaption()
{
    SetCaption(m_text + QLatin1Char('(') + DataName(m_data) + QLatin1Char(')'));
}

QString TKRSysData::ValueText() const
{
    // Prefers the report that is running; otherwise uses the parent report, as at design time.
    TCustomKorvelRep *report = RunReport() ? RunReport() : ParentReport();
    const QDateTime now = QDateTime::currentDateTime();
    switch (m_data) {
    case krsTime:
        return formatDateTime(QStringLiteral("t"), now);
    case krsDate:
        // The date is passed at midnight, so the time part is zero.
        return formatDateTime(QStringLiteral("c"), QDateTime(now.date(), QTime(0, 0)));
    case krsDateTime:
        return formatDateTime(QStringLiteral("c"), now);
    case krsPageNumber:
        // Without a report the page number prints as 0.
        return QString::number(report ? report->PageNumber() : 0);
    case krsReportTitle:
        return report ? report->ReportTitle() : QString();
    case krsDetailCount: {
        auto *rep = qobject_cast<TKorvelRep *>(report);
        if (!rep)
            return {};
        // Counts only for a TKorvelRep; it stays 1 when the report has no data set or the data set
        // is closed.
        int count = 1;
        if (TDataSet *ds = rep->DataSet(); ds && ds->Active())
            count = ds->RecordCount();
        return QString::number(count);
    }
    case krsDetailNo: {
        auto *rep = qobject_cast<TKorvelRep *>(report);
        if (!rep)
            return {};
        return QString::number(rep->MainController()->DetailNumber);
    }
    }
    return {};
}

void TKRSysData::BeginElementRun(TCustomKorvelRep *report)
{
    TKRCustomLabel::BeginElementRun(report);
    // At run start the print text is the prefix alone, until PreparePrintText appends the value.
    SetPrintText(m_text);
}

void TKRSysData::PreparePrintText()
{
    SetPrintText(m_text + ValueText());
}

void TKRSysData::EndElementRun()
{
    TKRCustomLabel::EndElementRun();
    UpdateCaption();
}

} // namespace korvel
