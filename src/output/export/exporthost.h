#pragma once

#include "output/papersizes.h"

#include <QColor>
#include <QString>

class QFont;
class QObject;

namespace korvel {

class TKRPrinter;

// The page of the report being exported, in 0.1 mm. Width and length are as
// the page lies: swapped already for a landscape page.
struct TKRExportPageGeometry
{
    double paperWidth = 0;
    double paperLength = 0;
    double topMargin = 0;
    double bottomMargin = 0;
    double leftMargin = 0;
    double rightMargin = 0;
    bool landscape = false;
    TKRPaperSize paperSize = TKRPaperSize::Default;
};

// What the export filters need of the report that owns them. The report lives
// in a higher layer; it implements this beside QObject, and the filters find
// it through their Owner. Without it (a filter driven on its own) the filters
// fall back to sensible defaults.
class TKRExportHost
{
public:
    virtual ~TKRExportHost() = default;

    virtual TKRExportPageGeometry exportPageGeometry() const = 0;

    // The integer value of the report's named expression (constant) name;
    // false when the report has no such entry.
    virtual bool exportConstant(const QString &name, int &value) const = 0;
    // Sets the constant, adding the named expression when it is missing.
    virtual void setExportConstant(const QString &name, int value) = 0;

    // The page producer holding the stored pages the preview shows: an
    // export run itself draws nothing, so the metafile export saves these.
    virtual TKRPrinter *exportPageStore() const = 0;
    // The page producer of the export run itself, whose conversions turned
    // the positions handed to the filter into device pixels.
    virtual TKRPrinter *exportRunningPrinter() const { return nullptr; }

    // The caption of the topmost progress window and the percentage of the
    // running page producer, for filters that take long over one page.
    virtual void setExportProgressCaption(const QString &caption) = 0;
    virtual void setExportProgress(int percentage) = 0;

    // The font colour of the text element that is printing: TextOut hands
    // over its background colour only.
    virtual QColor exportTextColour() const { return QColor(Qt::black); }
};

// The host behind a filter's owner, or nullptr.
TKRExportHost *exportHost(QObject *owner);

// The font size in whole points, as every export writes it (10 when unset).
int exportFontPoints(const QFont &font);

// Width and height of the character cell the text-like filters lay texts out
// in: the font size in points converted to 0.1 mm.
double exportCharacterSize(const QFont &font);

} // namespace korvel
