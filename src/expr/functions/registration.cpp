/*
 * Decides which expression functions are offered and under what text, pairing the function classes
 * built by the fn Add functions with tables of names, descriptions and kind codes. A single class
 * table is filled on first use. registerSet walks one table in order, looks each name up in the
 * class table and hands class, name, description, kinds and vendor to a library call. The three
 * public Register functions differ only in that call: plain registration, registration only when
 * absent, or replacing the class. RegisterPageCountFunction adds or removes PAGECOUNT alone.
 */
#include "expr/functions/support.h"

namespace korvel {

namespace {

// One entry of a function table, kept as UTF-16 literals and converted to QString only when
// registered.
struct Registration
{
    // The upper-case function name; it is both the key looked up in the class table and the name
    // registered.
    const char16_t *name;
    // The signature, a vertical bar, then the explanation, as in "TIME|Return current time as a
    // string".
    const char16_t *description;
    // Passed to the library unchanged; nothing in this file reads it.
    const char16_t *kinds;
};

// Sent as the vendor of every registration here, PAGECOUNT included.
const char16_t *const vendor = u"Korvel";

// The base set.
const Registration baseSet[] = {
    {u"IF", u"IF(<Exp>, <X>, <Y>)|Returns <X> or <Y> depending on the boolean expression <Exp>", u"5BVV"},
    {u"STR", u"STR(<X>)|Convert a numeric <X> to a string", u"7N"},
    {u"UPPER", u"UPPER(<X>)|Converts a string to upper case letters", u"7S"},
    {u"LOWER", u"LOWER(<X>)|Converts a string to lower case letters", u"7S"},
    {u"PRETTY", u"PRETTY(<X>)|Makes the first character upper case and the rest lower case", u"7S"},
    {u"TIME", u"TIME|Return current time as a string", u"1"},
    {u"DATE", u"DATE|Return current date as a string", u"1"},
    {u"COPY", u"COPY(<X>, <St>,<Len>)|Returns a substring of string X", u"7SNN"},
    {u"SUM", u"SUM(<X>)|Sums the numeric <X>", u"3N"},
    {u"COUNT", u"COUNT|Increments for each iteration", u"3"},
    {u"MAX", u"MAX(<X>)|Returns the highest <X>", u"3V"},
    {u"MIN", u"MIN(<X>)|Returns the lowest <X>", u"3V"},
    {u"AVERAGE", u"AVERAGE(<X>)|Returns the average of numeric <X>", u"3N"},
    {u"TRUE", u"TRUE|logische waarde", u"5"},
    {u"FALSE", u"FALSE|logische waarde", u"5"},
    {u"INT", u"INT(<X>)|Returns the integer part of <X>", u"2N"},
    {u"FRAC", u"FRAC(<X>)|Returns the fractional part of <X>", u"2N"},
    {u"SQRT", u"SQRT(<X>)|Returns square root of <X>", u"2N"},
    {u"DIV", u"DIV(<X>, <Y>) | Integer division of <X> by <Y>", u"2NN"},
    {u"TYPEOF", u"TYPEOF(<Exp>)|Returns the data type of <Exp>", u"6N"},
    {u"FORMATNUMERIC", u"FORMATNUMERIC(<F>,<N>)|Formats numeric <N> using the mask in <F>", u"7SN"},
};

// The report-element set, each added only when absent.
const Registration reportElementSet[] = {
    {u"PAGECOUNT", u"PAGECOUNT|Returns the total number of pages", u"7"},
    {u"DETAILCOUNT", u"DETAILCOUNT|Returns the number of detail records", u"4"},
    {u"DETAILNO", u"DETAILNO|Returns the current record number", u"4"},
    {u"COLUMNNO", u"COLUMNNO|Returns the current column number", u"4"},
    {u"CURRENCY", u"CURRENCY|Returns Windows'' default currency ", u"7"},
    {u"QUERYPARAM", u"QUERYPARAM(<Q>,<P>)|Gets parameter value from a query", u"7SS"},
    {u"STRTOINT", u"STRTOINT(<X>)|Converts String to Integer", u"7S"},
    {u"STRTONUM", u"STRTONUM(<X>)|Converts String to number", u"7S"},
    {u"GETCAPTION", u"GETCAPTION(<S>)|Returns a component''s caption", u"7S"},
    {u"RECORDCOUNT", u"RECORDCOUNT(<DS>)|Returns a dataset's record count", u"7S"},
    {u"READINI", u"READINI(<S1>,<S2>,<S3>)|Reads entry S3 in section S2 from INI file S1", u"7SSS"},
    {u"READREGISTRY", u"READREGISTRY(S1,S2,S3)|Reads entry S3 in section S2 from registry key S1", u"7SSS"},
    {u"REFORMATDATE", u"REFORMATDATE(<D>,<F>)|Formats a date (and time)", u"7SS"},
    {u"CALCDATE", u"CALCDATE( DT, D, M, Y )|Adds D days, M months and Y years to a given date DT", u"1SNNN"},
    {u"EXTRACTDAY", u"EXTRACTDAY(<DATE>)|Gets only the day from a given date.", u"1S"},
    {u"EXTRACTMONTH", u"EXTRACTMONTH(<DATE>)|Gets only the month from a given date.", u"1S"},
    {u"EXTRACTYEAR", u"EXTRACTYEAR(<DATE>)|Gets only the year from a given date.", u"1S"},
    {u"DAYOFWEEK", u"DAYOFWEEK(<DATE>)|Returns the day of the week (1..7) for a given date.", u"1S"},
    {u"DAYSTRING", u"DAYSTRING(<D>)|Returns the day name for the given day (1=Sunday,2=...).", u"1N"},
    {u"MONTHSTRING", u"MONTHSTRING(<M>)|Returns the month name for the given month (1..12).", u"1N"},
    {u"CALCTIME", u"CALCTIME( T, H, M, S )|Adds H hours, M minutes and S seconds to a given time T", u"1SNNN"},
    {u"TRIM", u"TRIM(<S>)|Removes leading and trailing blanks from a string", u"7S"},
    {u"CHR", u"CHR(<I>)|Converts the ordinal ASCII value to a character", u"7N"},
    {u"ISNULL", u"ISNULL(TABLE,FIELD)|Checks if a table's field contains no data.", u"4SS"},
    {u"ABS", u"ABS(<I>)|Returns the absolute value of I.", u"2N"},
    {u"FIELDLEN", u"FIELDLEN(TABLE,FIELD)|Returns the data field size in characters.", u"4SS"},
    {u"PADLEFT", u"PADLEFT(<S>,<Len>)|Fills up the string S to Len characters.", u"7SN"},
    {u"PADRIGHT", u"PADRIGHT(<S>,<Len>)|Fills up the string S to Len characters", u"7SN"},
};

// The designer set: present names keep their description and take this class.
const Registration designerSet[] = {
    {u"NEWPAGE", u"NEWPAGE|Forces a page feed", u"7"},
    {u"VERTPRINTPOS", u"VERPRINTPOS|Returns current vertical printing position", u"7"},
    {u"PAGENUMBER", u"PAGENUMBER|Returns the current page number", u"7"},
    {u"PAGECOUNT", u"PAGECOUNT|Returns the total number of pages", u"7"},
    {u"COUNTER", u"COUNTER|Counter; will be incremented on each print", u"7"},
    {u"RESETEXPR", u"RESETEXPR(<exprname>)|Resets aggregated function values for expressions", u"7S"},
    {u"GROUPPRINTED", u"GROUPPRINTED(<band>)|Returns if group \"band\" has been printed", u"7S"},
    {u"CURRENCY", u"CURRENCY|Returns Windows'' default currency ", u"7"},
    {u"QUERYPARAM", u"QUERYPARAM(<Q>,<P>)|Gets parameter value from a query", u"7SS"},
    {u"STRTOINT", u"STRTOINT(<X>)|Converts String to Integer", u"7S"},
    {u"STRTONUM", u"STRTONUM(<X>)|Converts String to number", u"7S"},
    {u"GETCAPTION", u"GETCAPTION(<S>)|Returns a component''s caption", u"7S"},
    {u"RECORDCOUNT", u"RECORDCOUNT(<DS>)|Returns a dataset's record count", u"7S"},
    {u"READINI", u"READINI(<S1>,<S2>,<S3>)|Reads entry S3 in section S2 from INI file S1", u"7SSS"},
    {u"READREGISTRY", u"READREGISTRY(S1,S2,S3)|Reads entry S3 in section S2 from registry key S1", u"7SSS"},
    {u"DATEDIFF", u"DATEDIFF(<D1>,<D2>)|Calculates days from D1 to D2", u"7SS"},
    {u"PRINTDATE", u"PRINTDATE|Returns the date when printing of the report started", u"1"},
    {u"REFORMATDATE", u"REFORMATDATE(<D>,<F>)|Formats a date (and time)", u"7SS"},
    {u"CALCDATE", u"CALCDATE( DT, D, M, Y )|Adds D days, M months and Y years to a given date DT", u"1SNNN"},
    {u"EXTRACTDAY", u"EXTRACTDAY(<DATE>)|Gets only the day from a given date.", u"1S"},
    {u"EXTRACTMONTH", u"EXTRACTMONTH(<DATE>)|Gets only the month from a given date.", u"1S"},
    {u"EXTRACTYEAR", u"EXTRACTYEAR(<DATE>)|Gets only the year from a given date.", u"1S"},
    {u"DAYOFWEEK", u"DAYOFWEEK(<DATE>)|Returns the day of the week (1..7) for a given date.", u"1S"},
    {u"WEEKOFYEAR", u"WEEKOFYEAR(<DATE>)|Returns the week of the year for a given date.", u"1S"},
    {u"DAYSTRING", u"DAYSTRING(<D>)|Returns the day name for the given day (1=Sunday,2=...).", u"1N"},
    {u"MONTHSTRING", u"MONTHSTRING(<M>)|Returns the month name for the given month (1..12).", u"1N"},
    {u"CALCTIME", u"CALCTIME( T, H, M, S )|Adds H hours, M minutes and S seconds to a given time T", u"1SNNN"},
    {u"TRIM", u"TRIM(<S>)|Removes leading and trailing blanks from a string", u"7S"},
    {u"STRLEN", u"STRLEN(<S>)|Returns length of S in characters", u"7S"},
    {u"STRETCHSTR", u"STRETCHSTR(<S>,<L>)|Inserts L blanks between each character of S", u"7SN"},
    {u"CHR", u"CHR(<I>)|Converts the ordinal ASCII value to a character", u"7N"},
    {u"VAR", u"VAR(<I>)|Application-calculated variable", u"7N"},
    {u"ISNULL", u"ISNULL(TABLE,FIELD)|Checks if a table's field contains no data.", u"4SS"},
    {u"ISEMPTY", u"ISEMPTY(TABLE,FIELD)|Checks if a table's field (e.g. memo) contains no data or an empty string.", u"4SS"},
    {u"ABS", u"ABS(<I>)|Returns the absolute value of I.", u"2N"},
    {u"FIELDLEN", u"FIELDLEN(TABLE,FIELD)|Returns the data field size in characters.", u"4SS"},
    {u"MEMOLINE", u"MEMOLINE(TABLE,FIELD,LINENO)|Returns a single line (1..n) from a memo field.\rExample: MEMOLINE('CustTable','Info',1)", u"4SS"},
    {u"EOF", u"EOF(TABLE)|Tests whether the current dataset position is the end-of-file", u"4S"},
    {u"PADLEFT", u"PADLEFT(<S>,<Len>)|Fills up the string S to Len characters.", u"7SN"},
    {u"PADRIGHT", u"PADRIGHT(<S>,<Len>)|Fills up the string S to Len characters", u"7SN"},
    {u"PADLEFTZERO", u"PADLEFTZERO(<S>,<Len>)|Fills up the string S to Len characters with 0.", u"7SN"},
    {u"INSERTSTR", u"INSERTSTR(<Source>,<Insert>)|Insert string into Source at position %s", u"7SS"},
    {u"SETVAR", u"SETVAR(<Name>,<Value>)|Sets an internal variable with a given value", u"7SS"},
    {u"GETVAR", u"GETVAR(<Name>)|Returns a variable's value set with \"SetVar\"", u"7S"},
    {u"VAREXISTS", u"VAREXISTS(<Name>)|Checks if a variable has been created with \"SetVar\"", u"7S"},
    {u"DELETEVAR", u"DELETEVAR(<Name>)|Deletes a variable created with \"SetVar\"", u"7S"},
    {u"ELEMENTEXISTS", u"ELEMENTEXISTS(<Name>)|Checks if a report element exists on the current report", u"7S"},
    {u"PROPEXISTS", u"PROPEXISTS(<Element>,<Property>)|Checks if property exists for a given report element", u"7SS"},
    {u"SETCOLOR", u"SETCOLOR(<Element>,<Color>)|Sets an report element's background color", u"7SN"},
    {u"PAGEPRINTS", u"PAGEPRINTS(<Bandname>)|Returns how many times the band has been printed on the current page", u"7S"},
    {u"SETBOOLPROP", u"SETBOOLPROP(<Element>,<Property>,<Value>)|Sets a report element's boolean property", u"7SSB"},
    {u"SETINTPROP", u"SETINTPROP(<Element>,<Property>,<Value>)|Sets a report element's numerical property", u"7SSN"},
    {u"SETFLOATPROP", u"SETFLOATPROP(<Element>,<Property>,<Value>)|Sets a report element's floating point number property", u"7SSN"},
    {u"SETSTRPROP", u"SETSTRPROP(<Element>,<Property>,<Value>)|Sets a report element's string property", u"7SSS"},
    {u"GETBOOLPROP", u"GETBOOLPROP(<Element>,<Property>)|Gets a report element's boolean property", u"7SS"},
    {u"GETINTPROP", u"GETINTPROP(<Element>,<Property>)|Gets a report element's numerical property", u"7SS"},
    {u"GETFLOATPROP", u"GETFLOATPROP(<Element>,<Property>)|Gets a report element's floating point number property", u"7SS"},
    {u"GETSTRPROP", u"GETSTRPROP(<Element>,<Property>)|Gets a report element's string property", u"7SS"},
    {u"OKBOX", u"OKBOX(<Text>)|Shows a message dialog with OK button", u"7S"},
    {u"OKCANCELBOX", u"OKCANCELBOX(<Text>)|Shows a message dialog with OK and CANCEL buttons, returns TRUE or FALSE", u"7S"},
    {u"YESNOBOX", u"YESNOBOX(<Text>)|Shows a message dialog with YES and NO buttons, returns TRUE or FALSE", u"7S"},
    {u"INPUTBOX", u"INPUTBOX(<TITLE>,<TEXT>,<VARNAME>)|Asks the user for a string and stores it in the VARNAME variable, returns TRUE or FALSE", u"7SSS"},
    {u"SETFONTCOLOR", u"SETFONTCOLOR(<Element>,<Color>)|Sets an report element's font color", u"7SN"},
    {u"SETFONTSIZE", u"SETFONTSIZE(<Element>,<Size>)|Sets an report element's font size", u"7SN"},
    {u"SETFONT", u"SETFONT(<Element>,<Fontname>)|Sets an report element's font", u"7SS"},
    {u"SETFONTSTYLE", u"SETFONTSTYLE(<Element>,<Bold>,<Italic>,<Underl>,<Strikeout>)|Sets an report element's font style according to boolean parameters <Bold> etc.", u"7SBBBB"},
    {u"BLACK", u"BLACK|Color constant for SETCOLOR and SETFONTCOLOR", u"8"},
    {u"MAROON", u"MAROON|Color constant for SETCOLOR and SETFONTCOLOR", u"8"},
    {u"GREEN", u"GREEN|Color constant for SETCOLOR and SETFONTCOLOR", u"8"},
    {u"OLIVE", u"OLIVE|Color constant for SETCOLOR and SETFONTCOLOR", u"8"},
    {u"NAVY", u"NAVY|Color constant for SETCOLOR and SETFONTCOLOR", u"8"},
    {u"PURPLE", u"PURPLE|Color constant for SETCOLOR and SETFONTCOLOR", u"8"},
    {u"TEAL", u"TEAL|Color constant for SETCOLOR and SETFONTCOLOR", u"8"},
    {u"GRAY", u"GRAY|Color constant for SETCOLOR and SETFONTCOLOR", u"8"},
    {u"SILVER", u"SILVER|Color constant for SETCOLOR and SETFONTCOLOR", u"8"},
    {u"RED", u"RED|Color constant for SETCOLOR and SETFONTCOLOR", u"8"},
    {u"LIME", u"LIME|Color constant for SETCOLOR and SETFONTCOLOR", u"8"},
    {u"BLUE", u"BLUE|Color constant for SETCOLOR and SETFONTCOLOR", u"8"},
    {u"FUCHSIA", u"FUCHSIA|Color constant for SETCOLOR and SETFONTCOLOR", u"8"},
    {u"AQUA", u"AQUA|Color constant for SETCOLOR and SETFONTCOLOR", u"8"},
    {u"WHITE", u"WHITE|Color constant for SETCOLOR and SETFONTCOLOR", u"8"},
    {u"YELLOW", u"YELLOW|Color constant for SETCOLOR and SETFONTCOLOR", u"8"},
    {u"RGBCOLOR", u"RGBCOLOR(<RED>,<GREEN>,<BLUE>)|Converts RGB color values to a color for SETCOLOR and SETFONTCOLOR. Valid range for each color is 0..255.", u"7NNN"},
    {u"PIXELS", u"PIXELS|Converts a given value in the current unit to its equivalent number of pixels", u"7N"},
};

const fn::ClassTable &classes()
{
    // The lambda runs once, on the first call; C++ initialises this static exactly once even with
    // several threads, and later calls share the same table.
    static const fn::ClassTable table = [] {
        fn::ClassTable t;
        fn::AddLogicFunctions(t);
        fn::AddNumberFunctions(t);
        fn::AddStringFunctions(t);
        fn::AddDateFunctions(t);
        fn::AddAggregateFunctions(t);
        fn::AddReportFunctions(t);
        fn::AddDataFunctions(t);
        fn::AddVariableFunctions(t);
        fn::AddPropertyFunctions(t);
        fn::AddDialogFunctions(t);
        return t;
    }();
    // Returned as a const reference to the single table, so callers cannot change it.
    return table;
}

// N is deduced from the array, so each set is passed whole and its length needs no separate
// constant.
template<size_t N, typename Register>
void registerSet(const Registration (&set)[N], Register reg)
{
    // Entries reach reg in array order, so the library sees them in the order the table lists
    // them.
    for (const Registration &r : set) {
        // fromUtf16 reads each literal up to its terminating null.
        const QString name = QString::fromUtf16(r.name);
        // The argument order is class, name, description, kinds, vendor, and every library call
        // used here must accept it. classes() runs for each entry, but after the first call it
        // only returns the existing table.
        reg(classes().value(name), name, QString::fromUtf16(r.description), QString::fromUtf16(r.kinds),
            QString::fromUtf16(vendor));
    }
}

} // namespace

// With on, PAGECOUNT is re-registered with its class and the same text as the tables; with off, it
// is removed from the library.
void RegisterPageCountFunction(bool on)
{
    // Works on the shared library from FunctionLibrary(), not on a library passed in as the three
    // Register functions below do.
    TKRFunctionLibrary &library = FunctionLibrary();
    if (on)
        library.ReplaceFunctionClass(classes().value(QStringLiteral("PAGECOUNT")), QStringLiteral("PAGECOUNT"),
                                     QStringLiteral("PAGECOUNT|Returns the total number of pages"),
                                     QStringLiteral("7"), QString::fromUtf16(vendor));
    else
        library.UnregisterFunction(QStringLiteral("PAGECOUNT"));
}

void RegisterBaseFunctions(TKRFunctionLibrary &library)
{
    // The generic lambda forwards the five arguments from registerSet unchanged, which lets one
    // template drive three different library methods.
    registerSet(baseSet, [&](auto... a) { library.RegisterFunction(a...); });
}

void RegisterReportElementFunctions(TKRFunctionLibrary &library)
{
    // Names shared with the designer set, such as PAGECOUNT and STRTOINT, look up the same class
    // in classes(), so whichever set registers them first, they run the same code.
    registerSet(reportElementSet, [&](auto... a) { library.RegisterFunctionIfAbsent(a...); });
}

void RegisterDesignerFunctions(TKRFunctionLibrary &library)
{
    // Each entry looks up its class by its own name; WEEKOFYEAR, DATEDIFF and PRINTDATE appear
    // only in this set.
    registerSet(designerSet, [&](auto... a) { library.ReplaceFunctionClass(a...); });
}

} // namespace korvel
