#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace korvel {

// A number written with a float mask: digit placeholders 0 (always a digit)
// and # (a digit when significant), the first '.' as the decimal point, ','
// anywhere for thousands separators, E+ E- e+ e- for scientific notation,
// text in single or double quotes copied as is, and up to three sections
// separated by ';' (positive; negative; zero). Separators come from the
// locale. An empty mask gives the general format. False in *ok for a mask
// that cannot be read (an unclosed quote, more than three sections).
QString FormatFloatMask(QStringView mask, double value, bool *ok = nullptr);

// A format text with string arguments: %s (with optional index "%0:s", '-'
// for left alignment, width and precision) and %%. Anything else, or too few
// arguments, is an error (false in *ok).
QString FormatStrings(QStringView format, const QStringList &args, bool *ok = nullptr);

// A format text with one number, for expression elements whose mask holds a
// '%' directive: %d (whole number), %f (fixed), %n (fixed with thousands
// separators), %m (money: the locale's currency symbol and decimals), %e
// (scientific), %g (general), each with optional '-', width and precision,
// and %%. False in *ok for any other directive or a second number.
QString FormatNumberText(QStringView format, double value, bool *ok = nullptr);

} // namespace korvel
