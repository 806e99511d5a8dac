#include "expr/fieldvalue.h"

namespace korvel {

// Filled in once the data layer's headers are available.
int FindFieldIndex(TDataSet *, const QString &, TField **field)
{
    *field = nullptr;
    return -1;
}

QString DataSetName(TDataSet *)
{
    return {};
}

TKREvValue FieldValue(TDataSet *, int, TField *)
{
    return TKREvValue::error();
}

} // namespace korvel
