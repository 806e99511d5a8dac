// libFuzzer target for reading text into live objects: property paths,
// kinds, references, collections and child creation must never crash, and
// whatever was read must write out as text that reads again.
#include <cstdint>
#include <cstdlib>

#include <QDateTime>
#include <QPointer>

#include "platform/classregistry.h"
#include "platform/component.h"
#include "storage/stream/componentstream.h"

using namespace korvel;
using namespace korvel::stream;

// A persistent sub-object with a flags property, a Size default declared through class info, and
// one defined property, "Values". Its getter reports size and 1.5; its setter stores whatever list
// it receives.
class TFFont : public QObject, public Persistent
{
    Q_OBJECT
public:
    enum Style { fsBold = 1, fsItalic = 2 };
    Q_DECLARE_FLAGS(Styles, Style)
    Q_FLAG(Styles)
    Q_PROPERTY(QString Name MEMBER name)
    Q_PROPERTY(int Size MEMBER size)
    Q_PROPERTY(Styles Style READ style WRITE setStyle)
    Q_CLASSINFO("default:Size", "10")
    Styles style() const { return m_style; }
    void setStyle(Styles s) { m_style = s; }
    // Both lambdas capture this, so they are valid only while the font lives inside its item.
    QList<DefinedProperty> definedProperties() override
    {
        return {{"Values", [this] { return QVariant(QVariantList{double(size), 1.5}); },
                 [this](const QVariant &v) { values = v.toList(); }}};
    }
    QString name;
    int size = 10;
    Styles m_style;
    QVariantList values;
};

// One collection element, with a name and a value of any kind.
class TFParam : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER name)
    Q_PROPERTY(QVariant Value MEMBER value)
public:
    QString name;
    QVariant value;
};

// A parameter collection that the reader fills through addItem.
class TFParams : public QObject, public Collection
{
    Q_OBJECT
public:
    int itemCount() const override { return int(items.size()); }
    QObject *item(int i) const override { return items.value(i); }
    QObject *addItem() override
    {
        // Returning null at 1000 items bounds how many elements a fuzzed input can create.
        if (items.size() >= 1000)
            return nullptr;
        items.append(new TFParam);
        // Parenting to the collection makes QObject delete the items along with it when clearItems
        // was not called.
        items.last()->setParent(this);
        return items.last();
    }
    void clearItems() override { qDeleteAll(items); items.clear(); }
    QList<TFParam *> items;
};

// The root type for the reader. It has one property of each stored kind, an object reference, two
// owned sub-objects, and Self, a read-only property that leads back to the same item.
class TFItem : public QObject, public Component
{
    Q_OBJECT
public:
    enum Kind { kA, kB, kC };
    Q_ENUM(Kind)
    Q_PROPERTY(int Int MEMBER i)
    Q_PROPERTY(short Short MEMBER s)
    Q_PROPERTY(quint8 Byte MEMBER b)
    Q_PROPERTY(qint64 Big MEMBER big)
    Q_PROPERTY(quint64 UBig MEMBER ubig)
    Q_PROPERTY(Kind Kind MEMBER kind)
    Q_PROPERTY(bool Flag MEMBER flag)
    Q_PROPERTY(double Real MEMBER real)
    Q_PROPERTY(float Single MEMBER single)
    Q_PROPERTY(QString Text MEMBER text)
    Q_PROPERTY(QStringList Lines MEMBER lines)
    Q_PROPERTY(QByteArray Data MEMBER data)
    Q_PROPERTY(QDateTime When MEMBER when)
    Q_PROPERTY(QDate Day MEMBER day)
    Q_PROPERTY(QVariant Any MEMBER any)
    Q_PROPERTY(QVariantList List MEMBER list)
    Q_PROPERTY(TFItem *Link READ link WRITE setLink)
    Q_PROPERTY(TFFont *Font READ font)
    Q_PROPERTY(TFParams *Params READ params)
    Q_PROPERTY(TFItem *Self READ self)
public:
    // Hands Component the parent's component, as found by Component::from.
    explicit TFItem(QObject *parent = nullptr) : QObject(parent), Component(this, Component::from(parent)) {}
    TFItem *link() const { return m_link; }
    void setLink(TFItem *l) { m_link = l; }
    TFFont *font() { return &m_font; }
    TFParams *params() { return &m_params; }
    TFItem *self() { return this; }
    int i = 0;
    short s = 0;
    quint8 b = 0;
    qint64 big = 0;
    quint64 ubig = 0;
    Kind kind = kA;
    bool flag = false;
    double real = 0;
    float single = 0;
    QString text;
    QStringList lines;
    QByteArray data;
    QDateTime when;
    QDate day;
    QVariant any;
    QVariantList list;
    // QPointer clears itself when the linked item is deleted, so a stale reference reads as null.
    QPointer<TFItem> m_link;
    TFFont m_font;
    TFParams m_params;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The static initialiser runs the registration once per process, so the reader can create
    // TFItem children by name.
    static const bool registered = ClassRegistry::instance().registerClass<TFItem>("TFItem");
    (void)registered;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    TFItem root;
    ReadOptions options;
    // Outside references are resolved only among components under root; the first argument is
    // ignored.
    options.resolveExternal = [&root](const QString &, const QString &name) { return root.findComponent(name); };
    try {
        readComponent(input, nullptr, &root, options);
    } catch (const Error &) {
        // partly read: what is there must still write out
    }
    // Writing happens whether reading finished or threw, so a half-built tree is written too.
    const QByteArray text = writeComponent(&root);
    try {
        // Only acceptance is checked here; the re-read tree is discarded.
        readText(text);
    } catch (const Error &) {
        abort(); // the writer produced text the reader refuses
    }
    return 0;
}

#include "fuzz_objects.moc"
