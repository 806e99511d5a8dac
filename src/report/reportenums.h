/*
 * Gathers the report model's enumerations and flag sets into one Q_GADGET, TKREnums, so that Qt's
 * meta-object system registers each one and report files can name values through QMetaEnum.
 * Q_DECLARE_FLAGS and Q_FLAG turn report options and font styles into QFlags bit sets. The
 * operators declared after the class let those bits combine. Type aliases and using-enum
 * declarations then bring most types and their values into namespace korvel. The file ends with
 * the integer colour type and its named constants.
 */
#pragma once

#include <QMetaType>
#include <QObject>

#include "output/papersizes.h"
#include "platform/data/datatypes.h"

namespace korvel {

// The enumerations of the report model, in one gadget so that report files
// can name their values ("rbDetail", "krsRoundRect") through QMetaEnum. The
// short-prefixed values are also available unqualified in namespace korvel.
// Paper sizes and bins belong to the page producer (output/papersizes.h).
class TKREnums
{
    Q_GADGET
public:
    // No using enum follows for this type, so its values stay qualified, as in TKRUnit::MM.
    enum TKRUnit { MM, Inches, Pixels, Characters, Native };
    Q_ENUM(TKRUnit)

    enum TKRBandType {
        // TKorvelRepBands switches only six of these: title, page header, column header, detail,
        // page footer and summary.
        rbTitle, rbPageHeader, rbDetail, rbPageFooter, rbSummary, rbGroupHeader,
        rbGroupFooter, rbSubDetail, rbColumnHeader, rbOverlay, rbWild, rbChild
    };
    Q_ENUM(TKRBandType)

    enum TCBPrintOrder { cboBeforeParent, cboAfterParent, cboBeforeAndAfter };
    Q_ENUM(TCBPrintOrder)

    enum TPrinterOrientation { poPortrait, poLandscape };
    Q_ENUM(TPrinterOrientation)

    enum TKRReportOption { FirstPageHeader = 0x1, LastPageFooter = 0x2, Compression = 0x4 };
    // Q_FLAG registers the QFlags type as well, so a report file can name a combination of values
    // and not only a single one.
    Q_DECLARE_FLAGS(TKRReportOptions, TKRReportOption)
    Q_FLAG(TKRReportOptions)

    enum TKRZoomState { krZoomToFit, krZoomToWidth, krZoomOther, krZoom100 };
    Q_ENUM(TKRZoomState)

    enum TPrevSaveType { stKRP, stPDF, stXL, stHTML, stRTF, stCSV, stASCII, stXML };
    // stKRP is the preview's default save type.
    Q_ENUM(TPrevSaveType)

    enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
    // No using enum follows for this type, so the report writes TFormStyle::fsNormal.
    Q_ENUM(TFormStyle)

    enum TWindowState { wsNormal, wsMinimized, wsMaximized };
    Q_ENUM(TWindowState)

    enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
    Q_ENUM(TPenStyle)

    enum TPenMode { pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
                    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor };
    Q_ENUM(TPenMode)

    enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
    Q_ENUM(TBrushStyle)

    enum TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

    enum TFontPitch { fpDefault, fpVariable, fpFixed };
    // No using enum follows for this type either, so its values stay qualified.
    Q_ENUM(TFontPitch)

    enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
    Q_ENUM(TBiDiMode)

    enum TKRShapeType {
        krsRectangle, krsCircle, krsVertLine, krsHorLine, krsTopAndBottom, krsRightAndLeft,
        krsRoundRect, krsLeftDiagonal, krsRightDiagonal
    };
    Q_ENUM(TKRShapeType)

    enum TKRSysDataType { krsTime, krsDate, krsDateTime, krsPageNumber, krsReportTitle, krsDetailCount, krsDetailNo };
    Q_ENUM(TKRSysDataType)

    enum TKRPCheckmarkType { cmCross, cmHook, cmGlyph };
    Q_ENUM(TKRPCheckmarkType)

    enum TExportType { exptText, exptNumeric, exptFormula };
    Q_ENUM(TExportType)

    enum THorizAlignment { haNone, haLeft, haCenter, haRight };
    Q_ENUM(THorizAlignment)

    enum TVertAlignment { vaNone, vaTop, vaCenter, vaBottom };
    Q_ENUM(TVertAlignment)

    enum TTeePrintMethod { tpmBitmap, tpmMetafile };
    Q_ENUM(TTeePrintMethod)
};

// These operators sit at namespace scope, after the class. OR-ing two single options therefore
// yields the flags type and not a plain int.
Q_DECLARE_OPERATORS_FOR_FLAGS(TKREnums::TKRReportOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKREnums::TFontStyles)

using TKRUnit = TKREnums::TKRUnit;
using TKRBandType = TKREnums::TKRBandType;
using TCBPrintOrder = TKREnums::TCBPrintOrder;
using TPrinterOrientation = TKREnums::TPrinterOrientation;
using TKRReportOption = TKREnums::TKRReportOption;
using TKRReportOptions = TKREnums::TKRReportOptions;
using TKRZoomState = TKREnums::TKRZoomState;
using TPrevSaveType = TKREnums::TPrevSaveType;
using TFormStyle = TKREnums::TFormStyle;
using TWindowState = TKREnums::TWindowState;
using TPenStyle = TKREnums::TPenStyle;
using TPenMode = TKREnums::TPenMode;
using TBrushStyle = TKREnums::TBrushStyle;
using TFontStyle = TKREnums::TFontStyle;
using TFontStyles = TKREnums::TFontStyles;
using TFontPitch = TKREnums::TFontPitch;
using TBiDiMode = TKREnums::TBiDiMode;
using TKRShapeType = TKREnums::TKRShapeType;
using TKRSysDataType = TKREnums::TKRSysDataType;
using TKRPCheckmarkType = TKREnums::TKRPCheckmarkType;
using TExportType = TKREnums::TExportType;
using THorizAlignment = TKREnums::THorizAlignment;
using TVertAlignment = TKREnums::TVertAlignment;
using TTeePrintMethod = TKREnums::TTeePrintMethod;

using enum TKREnums::TKRBandType;
using enum TKREnums::TCBPrintOrder;
using enum TKREnums::TPrinterOrientation;
using enum TKREnums::TKRZoomState;
using enum TKREnums::TPrevSaveType;
using enum TKREnums::TPenStyle;
using enum TKREnums::TPenMode;
using enum TKREnums::TBrushStyle;
using enum TKREnums::TFontStyle;
using enum TKREnums::TBiDiMode;
using enum TKREnums::TKRShapeType;
using enum TKREnums::TKRSysDataType;
using enum TKREnums::TKRPCheckmarkType;
using enum TKREnums::TExportType;
using enum TKREnums::THorizAlignment;
using enum TKREnums::TVertAlignment;
using enum TKREnums::TTeePrintMethod;

// Colours as report files hold them: 0x00BBGGRR, or a negative system colour.
using TColor = int;
// Red sits in the low byte, so 0x0000FF is pure red and 0xFF0000 is pure blue.
inline constexpr TColor clBlack = 0;
// This is the report's default background colour.
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clSilver = 0xC0C0C0;
// These three are negative system-colour values and are kept as the report files hold them, not as
// RGB.
inline constexpr TColor clBtnFace = -16777201;
inline constexpr TColor clWindow = -16777211;
inline constexpr TColor clWindowText = -16777208;
// This value lies above 0xFFFFFF, so it never matches a plain 0x00BBGGRR colour.
inline constexpr TColor clNone = 0x1FFFFFFF;

} // namespace korvel
