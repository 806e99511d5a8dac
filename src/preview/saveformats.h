#pragma once

#include <QList>
#include <QString>

struct QMetaObject;

namespace korvel {

class TKRPrinter;

// One format the preview's save dialog offers.
struct SaveFormat
{
    QString name;      // what the dialog shows
    QString extension; // upper case, without the dot: "KRP", "PDF", "PNG"
};

// The formats in the order the dialog lists them, each once: the report's
// default type, the page file, the registered export formats, PNG pages.
// defaultExtension may carry its dot and be longer than three letters
// (".HTML"); only the first three count, as in every other extension here.
QList<SaveFormat> saveFormats(const QString &defaultExtension);

// "name (*.ext *.EXT)|*.ext *.EXT|..." for the save dialog: both cases, as
// the file dialog matches patterns by case.
QString saveDialogFilter(const QList<SaveFormat> &formats);

struct SaveTarget
{
    QString fileName;
    QString extension; // one of the formats' extensions
};

// What to write for the name the user typed and the format chosen
// (1-based index into formats). An extension the user typed that names one
// of the formats decides the format and stays as typed; otherwise the chosen
// format's extension is appended in lower case.
SaveTarget saveTarget(const QString &typed, int formatIndex, const QList<SaveFormat> &formats);

// The registered export filter class writing files of that extension (the
// first three letters count, case aside), or nullptr.
const QMetaObject *exportFilterClass(const QString &extension);

// Writes every page of the producer as "<base>-001.png", "<base>-002.png" ...
// beside fileName, base being its name without a ".png". Nothing is replaced
// unless every page could be written. Returns an empty text or the Dutch
// reason of the failure.
QString savePagesAsPng(TKRPrinter &printer, const QString &fileName);

// Resolution of the pages written by savePagesAsPng.
constexpr double PngPageDotsPerInch = 150;

} // namespace korvel
