/*
 * Registers the field, data source and dataset classes with a ClassRegistry, each under a string
 * equal to its C++ class name. The work is split into two functions: one for the field types
 * together with TDataSource, and one for the table, query and connection classes. Neither function
 * creates an object. Each one only adds name-to-class entries through the registry's registerClass
 * template, so the registry can later build these classes from their names.
 */
#include "platform/data/dataclasses.h"

#include "platform/classregistry.h"
#include "platform/data/bdedatasets.h"

namespace korvel {

// Covers every field class, from plain numeric and string fields to blob, object and reference
// kinds, and ends with TDataSource. A field class left out of this list cannot be found in the
// registry by its name.
void registerFieldClasses(ClassRegistry &registry)
{
    registry.registerClass<TADTField>(QStringLiteral("TADTField"));
    registry.registerClass<TAggregateField>(QStringLiteral("TAggregateField"));
    registry.registerClass<TArrayField>(QStringLiteral("TArrayField"));
    registry.registerClass<TDataSetField>(QStringLiteral("TDataSetField"));
    registry.registerClass<TLargeintField>(QStringLiteral("TLargeintField"));
    registry.registerClass<TObjectField>(QStringLiteral("TObjectField"));
    registry.registerClass<TReferenceField>(QStringLiteral("TReferenceField"));
    registry.registerClass<TAutoIncField>(QStringLiteral("TAutoIncField"));
    registry.registerClass<TBCDField>(QStringLiteral("TBCDField"));
    registry.registerClass<TBinaryField>(QStringLiteral("TBinaryField"));
    registry.registerClass<TBlobField>(QStringLiteral("TBlobField"));
    registry.registerClass<TBooleanField>(QStringLiteral("TBooleanField"));
    registry.registerClass<TBytesField>(QStringLiteral("TBytesField"));
    registry.registerClass<TCurrencyField>(QStringLiteral("TCurrencyField"));
    registry.registerClass<TDateField>(QStringLiteral("TDateField"));
    registry.registerClass<TDateTimeField>(QStringLiteral("TDateTimeField"));
    registry.registerClass<TFloatField>(QStringLiteral("TFloatField"));
    registry.registerClass<TGraphicField>(QStringLiteral("TGraphicField"));
    registry.registerClass<TIntegerField>(QStringLiteral("TIntegerField"));
    registry.registerClass<TMemoField>(QStringLiteral("TMemoField"));
    registry.registerClass<TNumericField>(QStringLiteral("TNumericField"));
    registry.registerClass<TSmallintField>(QStringLiteral("TSmallintField"));
    registry.registerClass<TStringField>(QStringLiteral("TStringField"));
    registry.registerClass<TTimeField>(QStringLiteral("TTimeField"));
    registry.registerClass<TVarBytesField>(QStringLiteral("TVarBytesField"));
    registry.registerClass<TWordField>(QStringLiteral("TWordField"));
    registry.registerClass<TSQLTimeStampField>(QStringLiteral("TSQLTimeStampField"));
    registry.registerClass<TFMTBCDField>(QStringLiteral("TFMTBCDField"));
    registry.registerClass<TInterfaceField>(QStringLiteral("TInterfaceField"));
    registry.registerClass<TVariantField>(QStringLiteral("TVariantField"));
    registry.registerClass<TWideStringField>(QStringLiteral("TWideStringField"));
    registry.registerClass<TGuidField>(QStringLiteral("TGuidField"));
    registry.registerClass<TIDispatchField>(QStringLiteral("TIDispatchField"));
    // TDataSource is registered here with the field classes, not in registerDataSetClasses.
    registry.registerClass<TDataSource>(QStringLiteral("TDataSource"));
}

// TTable and TQuery come from bdedatasets.h. TADOConnection is registered beside them, so the
// connection is found in the same registry as the datasets that use it.
void registerDataSetClasses(ClassRegistry &registry)
{
    registry.registerClass<TTable>(QStringLiteral("TTable"));
    registry.registerClass<TQuery>(QStringLiteral("TQuery"));
    registry.registerClass<TADOQuery>(QStringLiteral("TADOQuery"));
    registry.registerClass<TADOConnection>(QStringLiteral("TADOConnection"));
}

} // namespace korvel
