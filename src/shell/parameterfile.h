#pragma once

#include <QString>
#include <QStringList>

namespace korvel {

// The value between the first "<Tag>" and the first "</Tag>" of the joined
// lines (each followed by CR LF), taken as it stands; empty when either tag
// is missing or the closing tag comes first. Matches the dispatch system's
// own reader, which is a plain text search rather than an XML parse.
QString ReadXMLTag(const QStringList &lines, const QString &tag);

// Loads a text file as lines: a byte-order mark decides the encoding
// (UTF-8, UTF-16 LE/BE), else the encoding an XML declaration names; without
// either the file is in the ANSI code page (Windows-1252). A missing,
// unreadable, oversized or not regular file (a pipe, a device) gives an
// empty list.
QStringList loadTextLines(const QString &path);

// What is wrong with the parameter file at path whose lines were loaded, in
// Dutch and naming the file; empty when it can give a connection.
QString parameterFileProblem(const QString &path, const QStringList &lines);

// The program's connection string, rebuilt from p_parameters.xml before
// every connect. Nothing is quoted or escaped: the dispatch system writes
// the values and the provider reads them the same way.
QString connectionStringFromParameters(const QStringList &parameterLines);

} // namespace korvel
