#include "output/papersizes.h"

#include <QMetaEnum>

namespace korvel {

namespace {

constexpr double Inch = 25.4;

// The standard dimensions of the Windows paper codes 0..68 and Custom.
const QSizeF PaperMM[PaperSizeCount] = {
    {0, 0},                                // Default
    {8.5 * Inch, 11 * Inch},               // Letter
    {8.5 * Inch, 11 * Inch},               // LetterSmall
    {11 * Inch, 17 * Inch},                // Tabloid
    {17 * Inch, 11 * Inch},                // Ledger
    {8.5 * Inch, 14 * Inch},               // Legal
    {5.5 * Inch, 8.5 * Inch},              // Statement
    {7.25 * Inch, 10.5 * Inch},            // Executive
    {297, 420},                            // A3
    {210, 297},                            // A4
    {210, 297},                            // A4Small
    {148, 210},                            // A5
    {250, 354},                            // B4 (JIS)
    {182, 257},                            // B5 (JIS)
    {8.5 * Inch, 13 * Inch},               // Folio
    {215, 275},                            // Quarto
    {10 * Inch, 14 * Inch},                // 10x14
    {11 * Inch, 17 * Inch},                // 11x17
    {8.5 * Inch, 11 * Inch},               // Note
    {3.875 * Inch, 8.875 * Inch},          // Env9
    {4.125 * Inch, 9.5 * Inch},            // Env10
    {4.5 * Inch, 10.375 * Inch},           // Env11
    {4.75 * Inch, 11 * Inch},              // Env12
    {5 * Inch, 11.5 * Inch},               // Env14
    {17 * Inch, 22 * Inch},                // CSheet
    {22 * Inch, 34 * Inch},                // DSheet
    {34 * Inch, 44 * Inch},                // ESheet
    {110, 220},                            // EnvDL
    {162, 229},                            // EnvC5
    {324, 458},                            // EnvC3
    {229, 324},                            // EnvC4
    {114, 162},                            // EnvC6
    {114, 229},                            // EnvC65
    {250, 353},                            // EnvB4
    {176, 250},                            // EnvB5
    {176, 125},                            // EnvB6
    {110, 230},                            // EnvItaly
    {3.875 * Inch, 7.5 * Inch},            // EnvMonarch
    {3.625 * Inch, 6.5 * Inch},            // EnvPersonal
    {14.875 * Inch, 11 * Inch},            // FanfoldUSStd
    {8.5 * Inch, 12 * Inch},               // FanfoldGerStd
    {8.5 * Inch, 13 * Inch},               // FanfoldGerLegal
    {250, 353},                            // B4ISO
    {100, 148},                            // PostcardJap
    {9 * Inch, 11 * Inch},                 // 9x11
    {10 * Inch, 11 * Inch},                // 10x11
    {15 * Inch, 11 * Inch},                // 15x11
    {220, 220},                            // EnvInvite
    {100, 100},                            // Reserved1
    {100, 100},                            // Reserved2
    {9.5 * Inch, 12 * Inch},               // LetterExtra
    {9.5 * Inch, 15 * Inch},               // LegalExtra
    {11.69 * Inch, 18 * Inch},             // TabloidExtra
    {236, 322},                            // A4Extra
    {8.5 * Inch, 11 * Inch},               // LetterTrans
    {210, 297},                            // A4Trans
    {9.5 * Inch, 12 * Inch},               // LetterExtraTrans
    {227, 356},                            // SuperA/SuperA/A4
    {305, 487},                            // SuperB/SuperB/A3
    {8.5 * Inch, 12.69 * Inch},            // LetterPlus
    {210, 330},                            // A4Plus
    {148, 210},                            // A5Trans
    {182, 257},                            // B5Trans
    {322, 445},                            // A3Extra
    {174, 235},                            // A5Extra
    {201, 276},                            // B5Extra
    {420, 594},                            // A2
    {297, 420},                            // A3Trans
    {322, 445},                            // A3ExtraTrans
    {0, 0},                                // Custom
};

constexpr int BinCodes[] = {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 14};

} // namespace

int paperCode(TKRPaperSize size)
{
    return size == TKRPaperSize::Custom ? CustomPaperCode : int(size);
}

TKRPaperSize paperSizeForCode(int code)
{
    if (code == CustomPaperCode)
        return TKRPaperSize::Custom;
    if (code >= 0 && code < int(TKRPaperSize::Custom))
        return TKRPaperSize(code);
    return TKRPaperSize::Default;
}

QSizeF paperDimensionsMM(TKRPaperSize size)
{
    const int i = int(size);
    return i >= 0 && i < PaperSizeCount ? PaperMM[i] : QSizeF(0, 0);
}

QString paperSizeName(TKRPaperSize size)
{
    return QString::fromLatin1(QMetaEnum::fromType<TKRPaperSize>().valueToKey(int(size)));
}

int binCode(TKRBin bin)
{
    const int i = int(bin);
    return i >= 0 && i < int(std::size(BinCodes)) ? BinCodes[i] : 1;
}

TKRBin binForCode(int code)
{
    for (int i = 0; i < int(std::size(BinCodes)); ++i)
        if (BinCodes[i] == code)
            return TKRBin(i);
    return TKRBin::First;
}

QString binName(TKRBin bin)
{
    return QString::fromLatin1(QMetaEnum::fromType<TKRBin>().valueToKey(int(bin)));
}

} // namespace korvel
