/*
 * Registers with the shared ClassRegistry each designable report, band and element class a report
 * file can name, each under its own class name, then the field classes through
 * registerFieldClasses, then the platform classes TStrings, TKRRichEdit and TForm.
 */
#include "report/design/classregistration.h"

#include "platform/classregistry.h"
#include "platform/data/dataclasses.h"
#include "platform/data/datasource.h"
#include "report/design/designbands.h"
#include "report/design/designelements.h"
#include "report/design/designreport.h"

namespace korvel {

void RegisterReportClasses()
{
    // Every registration goes into the one instance that ClassRegistry::instance() returns.
    ClassRegistry &r = ClassRegistry::instance();
    // Each registered name string is spelled exactly like the C++ class it is registered with.
    r.registerClass<TKRDesignBand>(QStringLiteral("TKRDesignBand"));
    r.registerClass<TKRDesignExpr>(QStringLiteral("TKRDesignExpr"));
    r.registerClass<TKRDesignLabel>(QStringLiteral("TKRDesignLabel"));
    r.registerClass<TKRDesignSubdetail>(QStringLiteral("TKRDesignSubdetail"));
    r.registerClass<TKRDesignChildBand>(QStringLiteral("TKRDesignChildBand"));
    r.registerClass<TKRDesignGroup>(QStringLiteral("TKRDesignGroup"));
    r.registerClass<TKRDesignLoopband>(QStringLiteral("TKRDesignLoopband"));
    r.registerClass<TKRDesignStringsband>(QStringLiteral("TKRDesignStringsband"));
    r.registerClass<TKRDesignRichtext>(QStringLiteral("TKRDesignRichtext"));
    r.registerClass<TKRDesignDBRichtext>(QStringLiteral("TKRDesignDBRichtext"));
    r.registerClass<TKRDesignDBText>(QStringLiteral("TKRDesignDBText"));
    r.registerClass<TKRDesignTeeChart>(QStringLiteral("TKRDesignTeeChart"));
    r.registerClass<TKRDesignCheckbox>(QStringLiteral("TKRDesignCheckbox"));
    r.registerClass<TKRDesignGrid>(QStringLiteral("TKRDesignGrid"));
    r.registerClass<TKRDesignShape>(QStringLiteral("TKRDesignShape"));
    r.registerClass<TKRDesignSysdata>(QStringLiteral("TKRDesignSysdata"));
    r.registerClass<TKRDesignImage>(QStringLiteral("TKRDesignImage"));
    r.registerClass<TKRDesignDBImage>(QStringLiteral("TKRDesignDBImage"));
    r.registerClass<TKRDesignMemo>(QStringLiteral("TKRDesignMemo"));
    r.registerClass<TDesignKorvelReport>(QStringLiteral("TDesignKorvelReport"));
    // The data field classes are added by a separate helper that receives this same registry.
    registerFieldClasses(r);
    // These platform classes are registered too, so report files that mention them can name them.
    r.registerClass<TStrings>(QStringLiteral("TStrings"));
    r.registerClass<TKRRichEdit>(QStringLiteral("TKRRichEdit"));
    r.registerClass<TForm>(QStringLiteral("TForm"));
}

} // namespace korvel
