#pragma once

#include <QObject>
#include <QSizeF>
#include <QString>

namespace korvel {

namespace printerenums {
Q_NAMESPACE

// Ordinal = the Windows paper code, except Custom (user-defined, code 256).
enum class TKRPaperSize {
    Default, Letter, LetterSmall, Tabloid, Ledger, Legal, Statement, Executive, A3, A4, A4Small, A5, B4, B5,
    Folio, Quarto, kr10X14, kr11X17, Note, Env9, Env10, Env11, Env12, Env14, CSheet, DSheet, ESheet, EnvDL,
    EnvC5, EnvC3, EnvC4, EnvC6, EnvC65, EnvB4, EnvB5, EnvB6, EnvItaly, EnvMonarch, EnvPersonal, FanfoldUSStd,
    FanfoldGerStd, FanfoldGerLegal, B4ISO, PostcardJap, kr9X11, kr10X11, kr15X11, EnvInvite, Reserved1,
    Reserved2, LetterExtra, LegalExtra, TabloidExtra, A4Extra, LetterTrans, A4Trans, LetterExtraTrans,
    SuperASuperAA4, SuperBSuperBA3, LetterPlus, A4Plus, A5Trans, B5Trans, A3Extra, A5Extra, B5Extra, A2,
    A3Trans, A3ExtraTrans, Custom
};
Q_ENUM_NS(TKRPaperSize)

enum class TKRBin {
    First, Upper, Lower, Middle, Manual, Envelope, EnvManual, Auto, Tractor, SmallFormat, LargeFormat,
    LargeCapacity, Cassette, Last
};
Q_ENUM_NS(TKRBin)

} // namespace printerenums

using printerenums::TKRBin;
using printerenums::TKRPaperSize;

constexpr int PaperSizeCount = 70;
constexpr int CustomPaperCode = 256;

// Windows paper code of a size: its ordinal, 256 for Custom.
int paperCode(TKRPaperSize size);
// The size with that code; Default for a code not in the table.
TKRPaperSize paperSizeForCode(int code);
// Portrait width and height in millimetres; 0 x 0 for Default and Custom.
QSizeF paperDimensionsMM(TKRPaperSize size);
QString paperSizeName(TKRPaperSize size);

int binCode(TKRBin bin);
// The first bin with that code; First for a code not in the list.
TKRBin binForCode(int code);
QString binName(TKRBin bin);

} // namespace korvel
