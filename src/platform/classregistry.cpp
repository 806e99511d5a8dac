/*
 * Keeps one process-wide table from a class name to its meta-object and creator, keyed by the
 * lower-case name so lookups ignore case, plus a list of the names as first spelled in
 * registration order. create looks up the creator and calls it with the owner and parent; nameOf
 * and streamClassName go the other way, from a class to the name a stream writes.
 * missingStartupClasses compares the table with a fixed list of names report files may contain.
 */
#include "platform/classregistry.h"

namespace korvel {

ClassRegistry &ClassRegistry::instance()
{
    // A function-local static, built on first call.
    static ClassRegistry registry;
    return registry;
}

bool ClassRegistry::registerClass(const QString &name, const QMetaObject *meta, Creator creator)
{
    if (name.isEmpty() || !creator)
        return false;
    // The entry keeps the spelling given here, which nameOf and classNames return, while the key
    // is lowered for case-insensitive lookup.
    const QString key = name.toLower();
    auto it = m_entries.find(key);
    // A taken name keeps its first entry and creator; the result only says whether the same class
    // was offered again. Example: TKRDesignBand then tkrdesignband for the same class returns true
    // and adds nothing to the order.
    if (it != m_entries.end())
        return it->meta == meta;
    m_entries.insert(key, Entry{name, meta, std::move(creator)});
    m_order.append(name);
    return true;
}

void ClassRegistry::unregisterClass(const QString &name)
{
    auto it = m_entries.find(name.toLower());
    if (it == m_entries.end())
        return;
    // Removes the stored spelling, which may differ in case from the name passed in.
    m_order.removeAll(it->name);
    m_entries.erase(it);
}

bool ClassRegistry::isRegistered(const QString &name) const
{
    return m_entries.contains(name.toLower());
}

const QMetaObject *ClassRegistry::metaObject(const QString &name) const
{
    auto it = m_entries.constFind(name.toLower());
    return it == m_entries.cend() ? nullptr : it->meta;
}

QObject *ClassRegistry::create(const QString &name, Component *owner, QObject *parent) const
{
    auto it = m_entries.constFind(name.toLower());
    // The creator decides the object's type, its owner and its parent.
    return it == m_entries.cend() ? nullptr : it->creator(owner, parent);
}

QString ClassRegistry::nameOf(const QMetaObject *meta) const
{
    if (!meta)
        return {};
    // In registration order, so a class known under two names is always
    // written under the first.
    for (const QString &name : m_order) {
        auto it = m_entries.constFind(name.toLower());
        if (it != m_entries.cend() && it->meta == meta)
            return it->name;
    }
    return {};
}

QStringList ClassRegistry::classNames() const
{
    return m_order;
}

const QStringList &ClassRegistry::startupClassNames()
{
    static const QStringList names = {
        "TKRDesignBand", "TKRDesignExpr", "TKRDesignLabel", "TKRDesignSubdetail",
        "TKRDesignChildBand", "TKRDesignGroup", "TKRDesignLoopband", "TKRDesignStringsband",
        "TKRDesignRichtext", "TKRDesignDBRichtext", "TKRDesignDBText", "TKRDesignTeeChart",
        "TKRDesignCheckbox", "TKRDesignGrid", "TKRDesignShape", "TKRDesignSysdata",
        "TKRDesignImage", "TKRDesignDBImage", "TKRDesignMemo", "TDesignKorvelReport",
        "TADTField", "TAggregateField", "TArrayField", "TDataSetField", "TLargeintField",
        "TObjectField", "TReferenceField", "TAutoIncField", "TBCDField", "TBinaryField",
        "TBlobField", "TBooleanField", "TBytesField", "TCurrencyField", "TDateField",
        "TDateTimeField", "TFloatField", "TGraphicField", "TIntegerField", "TMemoField",
        "TNumericField", "TSmallintField", "TStringField", "TTimeField", "TVarBytesField",
        "TWordField", "TSQLTimeStampField", "TFMTBCDField", "TInterfaceField", "TVariantField",
        "TWideStringField", "TGuidField", "TIDispatchField",
        "TDataSource", "TStrings", "TKRRichEdit", "TForm",
    };
    return names;
}

QStringList ClassRegistry::missingStartupClasses() const
{
    QStringList missing;
    // Each name goes through isRegistered, so a registration that differs only in case counts as
    // present.
    for (const QString &name : startupClassNames())
        if (!isRegistered(name))
            missing.append(name);
    return missing;
}

QString streamClassName(const QObject *object)
{
    if (!object)
        return {};
    const QMetaObject *meta = object->metaObject();
    QString name = ClassRegistry::instance().nameOf(meta);
    if (!name.isEmpty())
        return name;
    // Example: korvel::TKRBand gives TKRBand; with nested namespaces only the part after the last
    // :: is kept.
    name = QString::fromLatin1(meta->className());
    const int colons = name.lastIndexOf(QLatin1String("::"));
    return colons >= 0 ? name.mid(colons + 2) : name;
}

} // namespace korvel
