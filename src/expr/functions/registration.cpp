#include "expr/library.h"

namespace korvel {

void RegisterBaseFunctions(TKRFunctionLibrary &) {}
void RegisterReportElementFunctions(TKRFunctionLibrary &) {}
void RegisterDesignerFunctions(TKRFunctionLibrary &) {}

} // namespace korvel
