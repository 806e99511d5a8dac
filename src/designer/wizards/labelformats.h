#pragma once

#include "output/papersizes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace korvel {

// One label sheet: lengths in centimetres as the format file has them.
struct TKRLabelFormat
{
    QString code;          // "_" already turned into blanks
    double top = 0;
    double left = 0;
    double width = 0;
    double height = 0;
    int columns = 0;
    int rows = 0;
    double verticalPitch = 0;   // 0: no space between rows
    double horizontalPitch = 0; // 0: no space between columns
    TKRPaperSize paper = TKRPaperSize::A4;
    bool landscape = false;
    // The custom page of "P" and "M", in millimetres (portrait).
    double customWidthMM = 0;
    double customLengthMM = 0;
};

// A label maker and the lines of its formats, kept as written so that a
// line that cannot be read only fails when it is chosen.
struct TKRLabelMaker
{
    QString name;
    QStringList lines;
};

// Reads the format text (Windows-1252): a line without ";" names a maker,
// the lines with ";" after it are its formats. Blank lines are skipped.
QList<TKRLabelMaker> ParseLabelMakers(const QByteArray &windows1252);
// The makers shipped with the program.
QList<TKRLabelMaker> BuiltInLabelMakers();

// "code;top;left;width;height;columns;rows;vpitch;hpitch;paper" with
// decimal commas; nullopt when the line cannot be read.
std::optional<TKRLabelFormat> ParseLabelFormat(const QString &line);

// The entry of the format list: code + " (" + width + " x " + height + ")",
// the lengths cut (not rounded) to two decimals in the shortest form with
// the given decimal separator. A line that cannot be read shows its first
// field.
QString LabelFormatCaption(const QString &line, QChar decimalSeparator);
QString CutToTwoDecimals(double value, QChar decimalSeparator);

// What choosing a format puts into the wizard's fields, in millimetres.
struct TKRLabelPage
{
    TKRPaperSize paper = TKRPaperSize::A4;
    double customWidth = 210;
    double customLength = 297;
    bool landscape = false;
    double top = 10, bottom = 10, left = 10, right = 10;
    double labelWidth = 50, labelHeight = 20;
    int columns = 3, rows = 10;
    double columnSpacing = 5, rowSpacing = 5;
};

// The page of a format. A pitch of 0 means the labels touch: the spacing is
// then 0 and the margins are what is left of the page around the labels.
TKRLabelPage LabelPageOf(const TKRLabelFormat &format);
// Width and length of a paper in an orientation, in millimetres.
QSizeF PaperPageMM(TKRPaperSize paper, bool landscape, double customWidth, double customLength);

} // namespace korvel
