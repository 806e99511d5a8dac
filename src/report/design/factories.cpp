/*
 * Builds the bands, groups, report and printable elements of a report, so code that asks a factory
 * for an object gets whichever class that factory picks. TKRCtrlFactory returns the plain classes.
 * TKRDCtrlFactory returns a design variant from every creator except CreateReport, which it
 * inherits, so its reports are still plain TKorvelRep objects. Each call allocates a new object
 * and passes the given owner straight to its constructor.
 */
#include "report/design/factories.h"

#include "report/band.h"
#include "report/controllerband.h"
#include "report/design/designbands.h"
#include "report/design/designelements.h"
#include "report/group.h"
#include "report/report.h"

namespace korvel {

// The factory has no Qt parent; its Component base receives both the factory itself and owner.
TKRCtrlFactory::TKRCtrlFactory(Component *owner) : QObject(nullptr), Component(this, owner) {}

// Each creator passes owner unchanged and keeps no pointer to the object, so the caller or that
// owner is left holding it.
TKRBand *TKRCtrlFactory::CreateBand(Component *owner) { return new TKRBand(owner); }
TKRSubDetail *TKRCtrlFactory::CreateSubDetail(Component *owner) { return new TKRSubDetail(owner); }
TKRChildBand *TKRCtrlFactory::CreateChildBand(Component *owner) { return new TKRChildBand(owner); }
TKRGroup *TKRCtrlFactory::CreateGroup(Component *owner) { return new TKRGroup(owner); }
TKorvelRep *TKRCtrlFactory::CreateReport(Component *owner) { return new TKorvelRep(owner); }
TKRSysData *TKRCtrlFactory::CreateSysData(Component *owner) { return new TKRSysData(owner); }
TKRLabel *TKRCtrlFactory::CreateLabel(Component *owner) { return new TKRLabel(owner); }
TKRDBText *TKRCtrlFactory::CreateDBText(Component *owner) { return new TKRDBText(owner); }
TKRShape *TKRCtrlFactory::CreateShape(Component *owner) { return new TKRShape(owner); }
TKRExpr *TKRCtrlFactory::CreateExpr(Component *owner) { return new TKRExpr(owner); }
TKRMemo *TKRCtrlFactory::CreateMemo(Component *owner) { return new TKRMemo(owner); }
TKRImage *TKRCtrlFactory::CreateImage(Component *owner) { return new TKRImage(owner); }
TKRDBImage *TKRCtrlFactory::CreateDBImage(Component *owner) { return new TKRDBImage(owner); }
TKRRichText *TKRCtrlFactory::CreateRichText(Component *owner) { return new TKRRichText(owner); }
TKRDBRichText *TKRCtrlFactory::CreateDBRichText(Component *owner) { return new TKRDBRichText(owner); }

// Adds no state of its own; only the creators below differ from the base.
TKRDCtrlFactory::TKRDCtrlFactory(Component *owner) : TKRCtrlFactory(owner) {}

// The design classes are handed back through the base-class return types, so a caller asking for a
// TKRBand gets a TKRDesignBand without changing its code.
TKRBand *TKRDCtrlFactory::CreateBand(Component *owner) { return new TKRDesignBand(owner); }
TKRSubDetail *TKRDCtrlFactory::CreateSubDetail(Component *owner) { return new TKRDesignSubdetail(owner); }
TKRChildBand *TKRDCtrlFactory::CreateChildBand(Component *owner) { return new TKRDesignChildBand(owner); }
TKRGroup *TKRDCtrlFactory::CreateGroup(Component *owner) { return new TKRDesignGroup(owner); }
TKRSysData *TKRDCtrlFactory::CreateSysData(Component *owner) { return new TKRDesignSysdata(owner); }
TKRLabel *TKRDCtrlFactory::CreateLabel(Component *owner) { return new TKRDesignLabel(owner); }
TKRDBText *TKRDCtrlFactory::CreateDBText(Component *owner) { return new TKRDesignDBText(owner); }
TKRShape *TKRDCtrlFactory::CreateShape(Component *owner) { return new TKRDesignShape(owner); }
TKRExpr *TKRDCtrlFactory::CreateExpr(Component *owner) { return new TKRDesignExpr(owner); }
TKRMemo *TKRDCtrlFactory::CreateMemo(Component *owner) { return new TKRDesignMemo(owner); }
TKRImage *TKRDCtrlFactory::CreateImage(Component *owner) { return new TKRDesignImage(owner); }
TKRDBImage *TKRDCtrlFactory::CreateDBImage(Component *owner) { return new TKRDesignDBImage(owner); }
TKRRichText *TKRDCtrlFactory::CreateRichText(Component *owner) { return new TKRDesignRichtext(owner); }
TKRDBRichText *TKRDCtrlFactory::CreateDBRichText(Component *owner) { return new TKRDesignDBRichtext(owner); }

} // namespace korvel
