/*
 * Tests the Component mixin, which gives a QObject an owner and an ordered list of owned
 * components, kept apart from its QObject or widget parent. An owner frees what it owns when it is
 * deleted, and a component freed some other way drops out of its owner's list. Components can move
 * between owners, be found by name ignoring case, and be reordered. The file also checks
 * publishedProperties and declaredDefaultText, which read a class's stored upper-case Qt
 * properties and its "default:" class info.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include "platform/component.h"

using namespace korvel;

namespace {

// Passes this and the owner to Component so the mixin can reach the object it belongs to; the
// widget parent is set separately.
class Box : public QWidget, public Component
{
public:
    explicit Box(Component *owner = nullptr, QWidget *parent = nullptr)
        : QWidget(parent), Component(this, owner) {}
};

class Thing : public QObject, public Component
{
public:
    explicit Thing(Component *owner = nullptr, QObject *parent = nullptr)
        : QObject(parent), Component(this, owner) {}
};

// Names the box and returns it, so it can be created, named and stored in one expression.
Box *named(Box *b, const char *name)
{
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

TEST(Component, OwnerFreesWhatItOwnsAndKeepsOrder)
{
    auto *owner = new Box;
    QPointer<Box> first = named(new Box(owner), "First");
    QPointer<Thing> second = new Thing(owner);
    QPointer<Box> third = named(new Box(owner, first), "Third"); // visually inside first
    // The list keeps creation order whatever the visual nesting.
    EXPECT_EQ(owner->components(), (QList<QObject *>{first, second, third}));
    EXPECT_EQ(third->owner(), owner);
    EXPECT_EQ(first->componentCount(), 0) << "the visual parent is not the owner";

    // A QPointer becomes null when its object is destroyed, which shows all three were freed with
    // the owner.
    delete owner;
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(third.isNull());
}

TEST(Component, ComponentFreedElsewhereLeavesItsOwnersList)
{
    Box owner;
    auto *panel = new QWidget(&owner);
    Box *inPanel = new Box(&owner, panel);
    Thing *plain = new Thing(&owner);
    ASSERT_EQ(owner.componentCount(), 2);

    delete panel; // frees inPanel through its visual parent
    // Only plain remains, because inPanel left owner's list when panel freed it.
    EXPECT_EQ(owner.components(), QList<QObject *>{plain});
    delete plain;
    EXPECT_EQ(owner.componentCount(), 0);
    // An index past the end gives nullptr instead of failing.
    EXPECT_EQ(owner.component(0), nullptr);
    (void)inPanel;
}

TEST(Component, InsertMovesBetweenOwnersAndRemoveLetsGo)
{
    Box a, b;
    Box *c = named(new Box(&a), "Child");
    // Inserting into b first takes c out of a's list, so a component has one owner at a time.
    b.insertComponent(c);
    EXPECT_EQ(a.componentCount(), 0);
    EXPECT_EQ(b.components(), QList<QObject *>{c});
    EXPECT_EQ(c->owner(), &b);

    b.insertComponent(&b); // never its own owner
    EXPECT_EQ(b.componentCount(), 1);

    // Removing only detaches: c lives on with no owner, so the test frees it.
    b.removeComponent(c);
    EXPECT_EQ(c->owner(), nullptr);
    EXPECT_EQ(b.componentCount(), 0);
    delete c;
}

TEST(Component, FindByNameIgnoresCaseAndReordering)
{
    Box owner;
    Box *x = named(new Box(&owner), "KRLabel1");
    Box *y = named(new Box(&owner), "KRLabel2");
    Box *z = named(new Box(&owner), "DetailBand");
    EXPECT_EQ(owner.findComponent("krlabel2"), y);
    EXPECT_EQ(owner.findComponent("Missing"), nullptr);
    // An empty name matches nothing.
    EXPECT_EQ(owner.findComponent(QString()), nullptr);
    EXPECT_FALSE(owner.isNameFree("DETAILBAND"));
    // Passing z as the object to skip lets z keep its own name, as a rename check needs.
    EXPECT_TRUE(owner.isNameFree("DetailBand", z));
    EXPECT_TRUE(owner.isNameFree("KRLabel3"));

    owner.setComponentIndex(z, 0);
    EXPECT_EQ(owner.components(), (QList<QObject *>{z, x, y}));
    // An index beyond the end is clamped to the last position, 2 when there are three components.
    owner.setComponentIndex(z, 99);
    EXPECT_EQ(owner.componentIndex(z), 2);
}

TEST(Component, OwnedComponentsDeletingEachOtherDoNotDoubleFree)
{
    // The first owned box is the visual parent of the second: deleting the
    // owner frees the second (last first), then the first.
    auto *owner = new Box;
    auto *outer = new Box(owner);
    QPointer<Box> inner = new Box(owner, outer);
    // third is both owned and a QObject child of outer, so deleting outer also frees it; the test
    // passes only if neither path frees it twice.
    auto *third = new Thing(owner, outer); // QObject child of outer as well
    Q_UNUSED(third);
    delete owner;
    EXPECT_TRUE(inner.isNull());
}

TEST(Component, FromFindsTheMixinOnlyWhereItIs)
{
    Box box;
    QObject plain;
    // from returns the mixin for an object built with it, and nullptr for a plain QObject or null.
    EXPECT_EQ(Component::from(&box), static_cast<Component *>(&box));
    EXPECT_EQ(Component::from(&plain), nullptr);
    EXPECT_EQ(Component::from(nullptr), nullptr);
}

namespace {

// Columns is the only published property here: hidden starts lower case and Transient is not
// stored.
class Published : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Columns MEMBER columns)
    Q_PROPERTY(int hidden MEMBER hidden)
    Q_PROPERTY(int Transient MEMBER transient STORED false)
    Q_CLASSINFO("default:Columns", "1")
public:
    int columns = 1, hidden = 0, transient = 0;
};

class MorePublished : public Published
{
    Q_OBJECT
    Q_PROPERTY(bool Ruler MEMBER ruler)
    Q_CLASSINFO("default:Ruler", "True")
public:
    bool ruler = true;
};

// Declares Columns again so that it is no longer stored.
class UnstoredColumns : public Published
{
    Q_OBJECT
    Q_PROPERTY(int Columns MEMBER columns STORED false)
};

} // namespace

TEST(Component, PublishedPropertiesAreUpperCaseAndStored)
{
    QStringList names;
    for (const QMetaProperty &p : publishedProperties(&MorePublished::staticMetaObject))
        names.append(QString::fromLatin1(p.name()));
    // Base-class properties come before the derived class's own.
    EXPECT_EQ(names, (QStringList{"Columns", "Ruler"}));
    // A "default:" class info declared on the base is found too, and where none is declared the
    // text is empty.
    EXPECT_EQ(declaredDefaultText(&MorePublished::staticMetaObject, "Columns"), "1") << "inherited from the base";
    EXPECT_EQ(declaredDefaultText(&MorePublished::staticMetaObject, "Ruler"), "True");
    EXPECT_EQ(declaredDefaultText(&Published::staticMetaObject, "Ruler"), "");
}

TEST(Component, AGivenAgainPropertyHidesTheBaseDeclaration)
{
    QStringList names;
    for (const QMetaProperty &p : publishedProperties(&UnstoredColumns::staticMetaObject))
        names.append(QString::fromLatin1(p.name()));
    // UnstoredColumns declares Columns again with STORED false, and the empty list shows that the
    // most derived declaration is the one that counts.
    EXPECT_TRUE(names.isEmpty()) << names.join(',').toStdString();
}

#include "component_test.moc"
