#pragma once

#include <QString>

// Report files made by other programs write colours by name ("clRed",
// "clBtnFace"); ours write numbers. Both read to the same value.
namespace korvel::stream {

// True for a property that holds a colour: its last name segment ends in
// "Color" ("Color", "Font.Color", "BackgroundColor", "FirstRowColor").
bool isColourProperty(const QString &propertyName);

// The value of a standard or system colour name, ignoring case: 0x00BBGGRR
// for the standard colours, negative for the system colours. False for an
// unknown name.
bool colourOfName(const QString &name, int *value);

} // namespace korvel::stream
