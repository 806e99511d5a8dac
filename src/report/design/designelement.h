#pragma once

#include <QObject>

namespace korvel {

// What the designable report asks of its designable elements around a run.
// Implemented by the TKRDesign… element classes next to their base class.
class TKRDesignElement
{
public:
    virtual ~TKRDesignElement() = default;

    // Elements that keep to the band's bottom edge print after the elements
    // that stretch the band (the report brings them to the front).
    virtual bool FixBottomPosition() const { return false; }
    virtual bool StretchHeightWithBand() const { return false; }
    // Called by the report before and after each run (rich text enables
    // itself per EditorEnabled; captions are refreshed afterwards).
    virtual void BeginDesignRun() {}
    virtual void EndDesignRun() {}
    // A field text forgets the value it printed last: at the start of a
    // run always, and when a group header of its detail band prints only
    // with ReprintOnNewGroup.
    virtual void ForgetLastPrintedValue() {}
    virtual void GroupHeaderPrinted() {}

    static TKRDesignElement *from(QObject *object) { return dynamic_cast<TKRDesignElement *>(object); }
};

} // namespace korvel
