// URL paths and library paths, and the file-type test.
//
// A URL path is the request's path as received ("/" separators, not decoded);
// a library path is its decoded form, still with "/" as the separator. Only a
// fixed set of characters is encoded, so that links written into pages keep
// mapping to the same file after a round trip through a browser.
// Pure text functions; nothing here throws.
#pragma once

#include <string>
#include <string_view>

// Encodes blank # ~ & ? = ; > < as lower-case percent sequences; every other
// byte ("%" and "+" included) passes unchanged.
std::string UrlEncodePath(std::string_view libraryPath);

// Decodes exactly the sequences UrlEncodePath writes (lower case only) and
// "+" as a blank. Decoding twice gives the same text as decoding once.
std::string UrlDecodePath(std::string_view urlPath);

// True when the last three characters of the name (the whole name when it is
// shorter), with a to z upper-cased, occur anywhere in the type list. The list
// is not split at ";", so entries must be written in capitals.
bool IsOfType(std::string_view name, std::string_view typeList);
