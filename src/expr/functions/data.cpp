/*
 * Implements expression functions that read the report's datasets, query parameters, INI files and
 * the registry. Table names are resolved through the report host: dataSetArg finds a dataset and
 * fieldArgs finds a field of its current record. Wrong argument counts or kinds, missing datasets
 * or fields, and exceptions from the data layer all end in fail(). The exceptions are READINI's
 * missing or unopenable file, which returns an empty text, and QUERYPARAM's own error text.
 */
#include "expr/functions/support.h"

#include "expr/registry.h"
#include "expr/reporthost.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace korvel::fn {

namespace {

TDataSet *dataSetArg(const TKREvValue &name, const QString &fieldName = {})
{
    // Without a host, or when the name is not a string, there is no dataset. The field name is
    // passed on so the host can take it into account when it looks up the dataset.
    TKRReportHost *host = ReportHost();
    if (!host || name.kind != rkString)
        return nullptr;
    return host->FindDataSet(name.string(), fieldName);
}

// The field of the current record named by a table and a field argument.
TField *fieldArgs(const TKREvValue &table, const TKREvValue &field)
{
    if (field.kind != rkString)
        return nullptr;
    const QString name = field.string();
    TDataSet *dataSet = dataSetArg(table, name);
    return dataSet ? dataSet->FindField(name) : nullptr;
}

KR_FUNCTION(FnQueryParam)
{
    TKRReportHost *host = ReportHost();
    // Both the arguments and a host are required. The host answers through an optional, and a
    // missing answer is an error.
    if (ArgCount() != 2 || Arg(0).kind != rkString || Arg(1).kind != rkString || !host)
        return TKREvValue::error(u"(Error in expression)");
    const std::optional<QString> value = host->QueryParam(Arg(0).string(), Arg(1).string());
    return value ? TKREvValue::fromString(*value) : TKREvValue::error(u"(Error in expression)");
}

KR_FUNCTION(FnRecordCount)
{
    if (ArgCount() != 1)
        return fail();
    TDataSet *dataSet = dataSetArg(Arg(0));
    if (!dataSet)
        return fail();
    try {
        // A data-layer exception while counting is turned into fail().
        return TKREvValue::fromInteger(dataSet->RecordCount());
    } catch (const std::exception &) {
        return fail();
    }
}

template<bool AlsoEmpty>
class FnIsNull final : public TKREvElementFunction
{
public:
    TKREvValue Compute() override
    {
        if (ArgCount() != 2)
            return fail();
        TField *field = fieldArgs(Arg(0), Arg(1));
        if (!field)
            return fail();
        try {
            // ISNULL is true only for a null field. ISEMPTY is also true when the field's text is
            // empty.
            return TKREvValue::fromBoolean(field->IsNull() || (AlsoEmpty && field->AsString().isEmpty()));
        } catch (const std::exception &) {
            return fail();
        }
    }
};

KR_FUNCTION(FnFieldLen)
{
    if (ArgCount() != 2)
        return fail();
    TField *field = fieldArgs(Arg(0), Arg(1));
    return field ? TKREvValue::fromInteger(field->Size()) : fail();
}

KR_FUNCTION(FnMemoLine)
{
    // The third argument is a 1-based line number.
    if (ArgCount() != 3 || Arg(2).kind != rkInteger)
        return fail();
    TField *field = fieldArgs(Arg(0), Arg(1));
    if (!field)
        return fail();
    QString text;
    try {
        text = field->AsString();
    } catch (const std::exception &) {
        return fail();
    }
    // CRLF is tried first, so a Windows line break counts as one break and not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineBreak);
    const int n = Arg(2).intValue;
    if (n <= 0 || n > lines.size() || (n == lines.size() && lines.last().isEmpty() && n > 1))
        return TKREvValue::fromAnsi({});
    return TKREvValue::fromString(lines[n - 1]);
}

KR_FUNCTION(FnEof)
{
    if (ArgCount() != 1)
        return fail();
    TDataSet *dataSet = dataSetArg(Arg(0));
    // True when the named dataset is at its end.
    return dataSet ? TKREvValue::fromBoolean(dataSet->Eof()) : fail();
}

// An INI file is small; anything larger is not one, and a device or pipe
// named as one (/dev/zero, a FIFO) would never end or never answer.
constexpr qint64 MaxIniFileSize = 16 * 1024 * 1024;

KR_FUNCTION(FnReadIni)
{
    if (ArgCount() != 3 || Arg(0).kind != rkString || Arg(1).kind != rkString || Arg(2).kind != rkString)
        return fail();
    // A relative name is taken from the current directory.
    const QFileInfo info(Arg(0).string());
    // A missing file counts as an empty value, not as an error.
    if (!info.exists())
        return TKREvValue::fromString(QString());
    if (!info.isFile() || info.size() > MaxIniFileSize)
        return fail();
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return TKREvValue::fromString(QString());
    // Reading one byte past the limit catches a file that grew after its size was checked.
    const QByteArray bytes = file.read(MaxIniFileSize + 1);
    if (bytes.size() > MaxIniFileSize)
        return fail();
    // The second and third arguments select the entry; the default is empty.
    return TKREvValue::fromString(IniFile::fromBytes(bytes).value(Arg(1).string(), Arg(2).string(), QString()));
}

KR_FUNCTION(FnReadRegistry)
{
    if (ArgCount() != 3 || Arg(0).kind != rkString || Arg(1).kind != rkString || Arg(2).kind != rkString)
        return fail();
    // Looks up the value named by the three string arguments. No value gives fail().
    const std::optional<QString> value = RegistryValue(Arg(0).string(), Arg(1).string(), Arg(2).string());
    return value ? TKREvValue::fromString(*value) : fail();
}

KR_FUNCTION(FnVar)
{
    // No host program answers VAR here.
    return fail();
}

} // namespace

// Registers each data function class under its upper-case name.
void AddDataFunctions(ClassTable &t)
{
    t.insert(QStringLiteral("QUERYPARAM"), KRFunctionClass<FnQueryParam>);
    t.insert(QStringLiteral("RECORDCOUNT"), KRFunctionClass<FnRecordCount>);
    t.insert(QStringLiteral("ISNULL"), KRFunctionClass<FnIsNull<false>>);
    t.insert(QStringLiteral("ISEMPTY"), KRFunctionClass<FnIsNull<true>>);
    t.insert(QStringLiteral("FIELDLEN"), KRFunctionClass<FnFieldLen>);
    t.insert(QStringLiteral("MEMOLINE"), KRFunctionClass<FnMemoLine>);
    t.insert(QStringLiteral("EOF"), KRFunctionClass<FnEof>);
    t.insert(QStringLiteral("READINI"), KRFunctionClass<FnReadIni>);
    t.insert(QStringLiteral("READREGISTRY"), KRFunctionClass<FnReadRegistry>);
    t.insert(QStringLiteral("VAR"), KRFunctionClass<FnVar>);
}

} // namespace korvel::fn
