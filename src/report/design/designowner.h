#pragma once

#include <QFont>
#include <QImage>
#include <QList>

namespace korvel {

class TDataSet;
class TDesignKorvelReport;
class TKRCustomBand;
class TKRPrintable;

// The report-file reader (viewing) or the designer a designable report
// belongs to. The report asks it around and during every run; the reader
// and the designer live in layers above the report model, so they reach
// it through this interface. Every hook has a harmless default.
class TKRDesignOwner
{
public:
    virtual ~TKRDesignOwner() = default;

    // Before a run: the query-parameter step (parameter hook, prompts,
    // reopening the changed datasets). False cancels the run.
    virtual bool PrepareQueryParameters(TDesignKorvelReport &report) { return true; }
    // The band hook: told of every band print decision, may change it.
    virtual void BandBeforePrint(TKRCustomBand *band, bool &printBand) {}
    // The picture hook of field pictures, before the picture is drawn.
    virtual void DBImageBeforePrint(TKRPrintable *image, QImage &picture) {}
    // Printer calibration in millimetres, applied to the margins per run.
    virtual double PrintOffsetVerticalMM() const { return 0; }
    virtual double PrintOffsetHorizontalMM() const { return 0; }
    // The datasets the owner manages (added to the run's dataset list).
    virtual QList<TDataSet *> KnownDataSets() const { return {}; }
    // Whether report scripts run at all.
    virtual bool ScriptsEnabled() const { return true; }
    // Design-surface decorations.
    virtual bool ShowBandNames() const { return false; }
    virtual bool ShowScriptMarkers() const { return false; }
    // The font and colour (a TColor) band names are drawn in; a colour equal
    // to the band's own is drawn white.
    virtual QFont BandNameFont() const
    {
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(8);
        return font;
    }
    virtual int BandNameColor() const { return 0; }
    // A frame around every element of a band, in a TColor and a Qt pen
    // style, so that empty or white elements can be found on the page.
    virtual bool ShowComponentFrames() const { return false; }
    virtual int ComponentFrameColor() const { return 0x808080; }
    virtual int ComponentFrameStyle() const { return 3; } // Qt::DotLine
};

} // namespace korvel
