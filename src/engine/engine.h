#pragma once

#include <QList>

namespace korvel {

class TCustomKorvelRep;
class TKRCustomBand;

// Registers the generation engine with the report layer and the running-report
// answers with the function library. Safe to call more than once; the program
// and every test that generates pages call it at start-up.
void InstallReportEngine();

// Process-wide run state that other layers read.
// Set while a column or page break is started because a detail band or its
// elements did not fit; forced page breaks of bands are ignored meanwhile.
bool &DetailBreakInProgress();
// The CompositePart argument of the current run.
bool &CompositePartRun();
// The DetailNumber of the controller loop that prints, before it counts the
// current record (read by the XML export).
int &CurrentDetailNumber();

// The reports generating now, oldest first (a report may run another one
// from an event).
QList<TCustomKorvelRep *> RunningReports();

// Height of a band plus the bands linked to it (0.1 mm): what must fit
// together in one column.
double ChainHeight(TKRCustomBand *band);
// The band's height once its stretching elements have taken their measured
// height (0.1 mm).
double ContentHeight(TKRCustomBand *band);

} // namespace korvel
