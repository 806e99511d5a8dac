#include "output/papersizes.h"

#include <QMetaEnum>

namespace korvel {

namespace {

// Portrait width and height in millimetres of the Windows paper codes 0..68
// and Custom, as the report page and the printer both use them. Envelope and
// inch sizes carry the rounded millimetres reports have always been laid out
// with (Env10 104.8, not 104.775); the "Trans" sizes lie across.
const QSizeF PaperMM[PaperSizeCount] = {
    {0, 0},                 // Default
    {215.9, 279.4},         // Letter
    {215.9, 279.4},         // LetterSmall
    {279.4, 431.8},         // Tabloid
    {431.8, 279.4},         // Ledger
    {215.9, 355.6},         // Legal
    {139.7, 215.9},         // Statement
    {190.5, 254.0},         // Executive
    {297, 420},             // A3
    {210, 297},             // A4
    {210, 297},             // A4Small
    {148, 210},             // A5
    {250, 354},             // B4
    {182, 257},             // B5
    {215.9, 330.2},         // Folio
    {215, 275},             // Quarto
    {254.0, 355.6},         // kr10X14
    {279.4, 431.8},         // kr11X17
    {215.9, 279.4},         // Note
    {98.43, 225.4},         // Env9
    {104.8, 241.3},         // Env10
    {114.3, 263.5},         // Env11
    {120.7, 279.4},         // Env12
    {127.0, 292.1},         // Env14
    {431.8, 558.8},         // CSheet
    {558.8, 863.6},         // DSheet
    {863.6, 1117.6},        // ESheet
    {110, 220},             // EnvDL
    {162, 229},             // EnvC5
    {324, 458},             // EnvC3
    {229, 324},             // EnvC4
    {114, 162},             // EnvC6
    {114, 229},             // EnvC65
    {250, 353},             // EnvB4
    {176, 250},             // EnvB5
    {176, 125},             // EnvB6
    {110, 230},             // EnvItaly
    {98.43, 190.5},         // EnvMonarch
    {92.01, 165.1},         // EnvPersonal
    {377.8, 279.4},         // FanfoldUSStd
    {215.9, 304.8},         // FanfoldGerStd
    {215.9, 330.2},         // FanfoldGerLegal
    {250, 353},             // B4ISO
    {100, 148},             // PostcardJap
    {228.6, 279.4},         // kr9X11
    {254.0, 279.4},         // kr10X11
    {381.0, 279.4},         // kr15X11
    {220, 220},             // EnvInvite
    {100, 100},             // Reserved1
    {100, 100},             // Reserved2
    {241.3, 304.8},         // LetterExtra
    {241.3, 381.0},         // LegalExtra
    {296.9, 457.2},         // TabloidExtra
    {236, 322},             // A4Extra
    {279.4, 215.9},         // LetterTrans
    {297, 210},             // A4Trans
    {304.8, 241.3},         // LetterExtraTrans
    {227, 356},             // SuperASuperAA4
    {305, 487},             // SuperBSuperBA3
    {215.9, 322.3},         // LetterPlus
    {210, 330},             // A4Plus
    {210, 148},             // A5Trans
    {257, 182},             // B5Trans
    {322, 445},             // A3Extra
    {174, 235},             // A5Extra
    {201, 276},             // B5Extra
    {420, 594},             // A2
    {420, 297},             // A3Trans
    {445, 322},             // A3ExtraTrans
    {0, 0},                 // Custom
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
