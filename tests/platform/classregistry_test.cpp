/*
 * Tests ClassRegistry, a process-wide table that maps class names, ignoring case, to Qt
 * meta-objects and builds objects by name with an owner and a parent. It does this whatever
 * constructor shape each class has. The fixture registers three local classes before each test and
 * removes them afterwards, so the singleton keeps no test classes between tests. streamClassName
 * and the fixed startup list are checked separately.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/classregistry.h"
#include "platform/component.h"

using namespace korvel;

namespace korvel::registrytest {

// Q_OBJECT, backed by the moc include at the end, lets the registry and qobject_cast find this
// class.
class TRegBand : public QWidget, public Component
{
    Q_OBJECT
public:
    explicit TRegBand(QWidget *parent = nullptr) : QWidget(parent), Component(this) {}
};

class TRegField : public QObject, public Component
{
    Q_OBJECT
public:
    // Records the owner it receives, to prove create passes it to the constructor rather than
    // setting it afterwards.
    TRegField(Component *owner, QObject *parent) : QObject(parent), Component(this, owner) { ownerAtConstruction = owner; }
    Component *ownerAtConstruction = nullptr;
};

// Has no Component base, so create can give it a parent but no owner.
class TRegPlain : public QObject
{
    Q_OBJECT
public:
    explicit TRegPlain(QObject *parent = nullptr) : QObject(parent) {}
};

} // namespace korvel::registrytest

using namespace korvel::registrytest;

class ClassRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto &r = ClassRegistry::instance();
        // An ASSERT in SetUp stops the test before its body runs if a registration is refused.
        ASSERT_TRUE(r.registerClass<TRegBand>("TRegBand"));
        ASSERT_TRUE(r.registerClass<TRegField>("TRegField"));
        ASSERT_TRUE(r.registerClass<TRegPlain>("TRegPlain"));
    }
    void TearDown() override
    {
        for (const char *name : {"TRegBand", "TRegField", "TRegPlain"})
            ClassRegistry::instance().unregisterClass(name);
    }
};

TEST_F(ClassRegistryTest, CreatesWithOwnerAndParentWhateverTheConstructor)
{
    auto &r = ClassRegistry::instance();
    TRegBand owner;

    // The owner is also the widget parent, so the band becomes a child widget and the owner's
    // first component.
    QObject *band = r.create("tregband", &owner, &owner); // names ignore case
    ASSERT_TRUE(qobject_cast<TRegBand *>(band));
    EXPECT_EQ(static_cast<QWidget *>(qobject_cast<TRegBand *>(band))->parentWidget(), &owner);
    EXPECT_EQ(owner.components(), QList<QObject *>{band});

    // The field gets the band as its QObject parent but the root as its owner, and it counts among
    // the owner's components.
    QObject *field = r.create("TRegField", &owner, band);
    ASSERT_TRUE(qobject_cast<TRegField *>(field));
    EXPECT_EQ(qobject_cast<TRegField *>(field)->ownerAtConstruction, &owner);
    EXPECT_EQ(field->parent(), band);
    EXPECT_EQ(owner.componentCount(), 2);

    // With a null parent nothing else frees this object, hence the unique_ptr.
    std::unique_ptr<QObject> plain(r.create("TRegPlain", &owner, nullptr));
    EXPECT_TRUE(qobject_cast<TRegPlain *>(plain.get()));
    EXPECT_EQ(owner.componentCount(), 2) << "a plain QObject is no component and has no owner";

    EXPECT_EQ(r.create("TNotThere", &owner, nullptr), nullptr);
}

TEST_F(ClassRegistryTest, NamesAreUniqueAndFoundBothWays)
{
    auto &r = ClassRegistry::instance();
    // Registering again returns true because the class is the same; the name clash with a
    // different class, ignoring case, returns false.
    EXPECT_TRUE(r.registerClass<TRegBand>("TRegBand")) << "the same class again is harmless";
    EXPECT_FALSE(r.registerClass<TRegPlain>("TREGBAND")) << "another class under a taken name is refused";
    EXPECT_EQ(r.metaObject("TRegBand"), &TRegBand::staticMetaObject);
    // Lookups work from name to meta-object and from meta-object to name; nameOf gives an empty
    // string once the class is gone.
    EXPECT_EQ(r.nameOf(&TRegField::staticMetaObject), "TRegField");
    EXPECT_TRUE(r.classNames().contains("TRegPlain"));

    r.unregisterClass("TRegPlain");
    EXPECT_FALSE(r.isRegistered("TRegPlain"));
    EXPECT_EQ(r.nameOf(&TRegPlain::staticMetaObject), "");
}

TEST_F(ClassRegistryTest, StreamClassNameDropsTheNamespace)
{
    // The class is unregistered before the call, so the name comes from the object itself, with
    // korvel::registrytest:: dropped.
    TRegPlain unregistered;
    ClassRegistry::instance().unregisterClass("TRegPlain");
    EXPECT_EQ(streamClassName(&unregistered), "TRegPlain");
    QObject plain;
    EXPECT_EQ(streamClassName(&plain), "QObject");
    EXPECT_EQ(streamClassName(nullptr), "");
}

TEST(ClassRegistryStartup, ListsTheFiftySevenClassesOnce)
{
    const QStringList &names = ClassRegistry::startupClassNames();
    EXPECT_EQ(names.size(), 57);
    // A QSet removes duplicates, so its size stays 57 only if no name repeats.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 57);
    EXPECT_EQ(names.first(), "TKRDesignBand");
    EXPECT_EQ(names.last(), "TForm");
    // TForm is on the startup list, but nothing in this test binary registers it.
    EXPECT_TRUE(ClassRegistry::instance().missingStartupClasses().contains("TForm"));
}

#include "classregistry_test.moc"
