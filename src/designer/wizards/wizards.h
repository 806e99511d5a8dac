#pragma once

// What the designer window uses of the wizards: the new-report wizard and
// the installation of the expression builders.
#include "designer/wizards/expressionbuilder.h"
#include "designer/wizards/reportwizard.h"
