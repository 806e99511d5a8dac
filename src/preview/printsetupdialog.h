#pragma once

namespace korvel {

// Lets the report's print setup show the platform's print dialog.
void InstallPrintSetupDialog();

} // namespace korvel
