/*
 * Looks up the integer value of a colour given by name and decides which properties hold colours.
 * colourOfName scans a fixed table of names and values in order. isColourProperty judges a
 * property by its name alone.
 */
#include "storage/stream/colournames.h"

#include <iterator>

namespace korvel::stream {

namespace {

struct NamedColour
{
    const char *name;
    int value;
};

// A system colour is its index in the system's colour table with the top
// byte set.
constexpr int system(int index) { return int(0xFF000000u | unsigned(index)); }

// Names are unique in this table, so at most one entry can match.
constexpr NamedColour Colours[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
    {"clLtGray", 0xC0C0C0}, {"clDkGray", 0x808080}, {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0}, {"clNone", 0x1FFFFFFF}, {"clDefault", 0x20000000},
    {"clScrollBar", system(0)}, {"clBackground", system(1)}, {"clActiveCaption", system(2)},
    {"clInactiveCaption", system(3)}, {"clMenu", system(4)}, {"clWindow", system(5)},
    {"clWindowFrame", system(6)}, {"clMenuText", system(7)}, {"clWindowText", system(8)},
    {"clCaptionText", system(9)}, {"clActiveBorder", system(10)}, {"clInactiveBorder", system(11)},
    {"clAppWorkSpace", system(12)}, {"clHighlight", system(13)}, {"clHighlightText", system(14)},
    {"clBtnFace", system(15)}, {"clBtnShadow", system(16)}, {"clGrayText", system(17)},
    {"clBtnText", system(18)}, {"clInactiveCaptionText", system(19)}, {"clBtnHighlight", system(20)},
    {"cl3DDkShadow", system(21)}, {"cl3DLight", system(22)}, {"clInfoText", system(23)},
    {"clInfoBk", system(24)}, {"clHotLight", system(26)}, {"clGradientActiveCaption", system(27)},
    {"clGradientInactiveCaption", system(28)}, {"clMenuHighlight", system(29)}, {"clMenuBar", system(30)},
};

} // namespace

bool isColourProperty(const QString &propertyName)
{
    // The test is on the end of the whole name: "Font.Color" and "BackgroundColor" match, while
    // "ColorDepth" does not.
    return propertyName.endsWith(QLatin1String("Color"), Qt::CaseInsensitive);
}

bool colourOfName(const QString &name, int *value)
{
    // A linear scan comparing names without regard to case, so "CLRED" finds "clRed".
    for (const NamedColour &c : Colours) {
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            *value = c.value;
            return true;
        }
    }
    // On an unknown name, *value is left untouched.
    return false;
}

} // namespace korvel::stream
