// Values of URL-encoded form data (name=value pairs joined by "&"), read the
// way browsers' posted search forms need. Pure text; nothing here throws.
#pragma once

#include <string>
#include <string_view>

// The value of the first field whose name begins with `name` (a to z folded),
// with "+" as a blank and "%" and two hexadecimal digits as that byte; empty
// when no field matches.
std::string FormFieldValue(std::string_view body, std::string_view name);

// "+" as a blank, "%XX" as the byte XX; a "%" without two hex digits stays.
std::string DecodeFormValue(std::string_view value);
