/*
 * Tests how designer element names are chosen. Trailing digits are cut from the requested base,
 * and the smallest number not yet used is appended. A name counts as used if an element owned by
 * the window has it in any letter case, or if the optional predicate reports it. With the
 * keep-base flag set, the bare base is returned as long as nothing uses it. DesignBaseName turns
 * an element into its kind's name.
 */
#include "designer/engine/uniquenames.h"

#include "platform/component.h"
#include "platform/data/dataset.h"
#include "report/design/designelements.h"
#include "report/design/designreport.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace korvel {
namespace {

// Serves as both the parent widget and the owning component of the labels, so UniqueDesignName can
// see the names in use through it.
class Window : public QWidget, public Component
{
public:
    Window() : Component(this) {}
};

QObject *owned(Window &window, const QString &name)
{
    // The window is passed as owner and as parent, so every test's names are visible to the
    // lookup.
    auto *label = new TKRDesignLabel(&window, &window);
    label->setObjectName(name);
    return label;
}

TEST(UniqueDesignNames, TrailingDigitsAreDroppedAndTheSmallestFreeNumberTaken)
{
    Window window;
    owned(window, QStringLiteral("BAND1"));
    owned(window, QStringLiteral("band3"));
    EXPECT_EQ(UniqueDesignName(&window, QStringLiteral("BAND")), QStringLiteral("BAND2"));
    // "BAND17" loses its digits and becomes "BAND"; BAND1 is taken, so the smallest free number is
    // 2, not 18.
    EXPECT_EQ(UniqueDesignName(&window, QStringLiteral("BAND17")), QStringLiteral("BAND2"));
    // Taken ignoring case: "band3" blocks BAND3.
    owned(window, QStringLiteral("BAND2"));
    // BAND1, BAND2 and "band3" are now all taken, so the next free number is 4.
    EXPECT_EQ(UniqueDesignName(&window, QStringLiteral("BAND")), QStringLiteral("BAND4"));
}

TEST(UniqueDesignNames, KeepBaseUsesTheBaseOnlyWhileItIsFree)
{
    Window window;
    EXPECT_EQ(UniqueDesignName(&window, QStringLiteral("Titel"), true), QStringLiteral("Titel"));
    owned(window, QStringLiteral("Titel"));
    EXPECT_EQ(UniqueDesignName(&window, QStringLiteral("Titel"), true), QStringLiteral("Titel1"));
}

TEST(UniqueDesignNames, ReservedNamesAreSkipped)
{
    Window window;
    // Nothing owns BAND1 here; the predicate alone marks it as taken, so the result moves on to 2.
    const auto scripted = [](const QString &name) { return name.compare(QLatin1String("BAND1"), Qt::CaseInsensitive) == 0; };
    EXPECT_EQ(UniqueDesignName(&window, QStringLiteral("BAND"), false, scripted), QStringLiteral("BAND2"));
}

TEST(UniqueDesignNames, TheBaseOfAnElementIsItsKind)
{
    Window window;
    // An unnamed label still yields its kind; a null element yields an empty string.
    EXPECT_EQ(DesignBaseName(owned(window, QString())), QStringLiteral("Label"));
    EXPECT_EQ(DesignBaseName(nullptr), QString());
}

} // namespace
} // namespace korvel
