#include "report/design/classregistration.h"

#include "platform/classregistry.h"
#include "platform/data/dataclasses.h"
#include "platform/data/datasource.h"
#include "report/design/designbands.h"
#include "report/design/designreport.h"

namespace korvel {

void RegisterReportClasses()
{
    ClassRegistry &r = ClassRegistry::instance();
    r.registerClass<TKRDesignBand>(QStringLiteral("TKRDesignBand"));
    r.registerClass<TKRDesignSubdetail>(QStringLiteral("TKRDesignSubdetail"));
    r.registerClass<TKRDesignChildBand>(QStringLiteral("TKRDesignChildBand"));
    r.registerClass<TKRDesignGroup>(QStringLiteral("TKRDesignGroup"));
    r.registerClass<TKRDesignLoopband>(QStringLiteral("TKRDesignLoopband"));
    r.registerClass<TKRDesignStringsband>(QStringLiteral("TKRDesignStringsband"));
    r.registerClass<TDesignKorvelReport>(QStringLiteral("TDesignKorvelReport"));
    registerFieldClasses(r);
    r.registerClass<TStrings>(QStringLiteral("TStrings"));
    r.registerClass<TKRRichEdit>(QStringLiteral("TKRRichEdit"));
    r.registerClass<TForm>(QStringLiteral("TForm"));
}

} // namespace korvel
