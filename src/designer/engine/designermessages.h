#pragma once

#include <QString>
#include <QStringList>

namespace korvel {

// The lines (key=text) about bands, elements, the element menu and saving
// that the designer window gives its engine as RuntimeMessages, followed by
// the engine's own keys that the window's table never had.
QStringList DesignerMessageTable();

// The text of key in table: the first line whose key matches, ignoring
// case. The engine's keys the table may lack ("Verwijder band", "Verwijder
// geselecteerde banden", "Rapport is nog niet opgeslagen", "Systemfield",
// "BandChildband") fall back to the window table's texts of the same
// question; any other missing key shows as "[key]".
QString DesignerMessage(const QStringList &table, const QString &key);

} // namespace korvel
