// Small texts that every layer writes: HTML-escaped values and trimmed
// header or field values. Nothing here throws but std::bad_alloc.
#pragma once

#include <string>
#include <string_view>

// &, <, > and the double quote as HTML character entity references.
std::string HtmlEscape(std::string_view text);

// Blanks and control characters (bytes up to 32) removed from both ends.
std::string TrimControl(std::string_view text);
