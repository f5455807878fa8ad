// Base64 decoder for the credentials of HTTP Basic logins (RFC 4648 alphabet,
// "=" padding). Characters outside the alphabet are skipped silently.
// Decode never throws; errors come back as result codes:
//   0 ok (also for empty input), 2 "=" in the first or second place of a group,
//   3 length not a multiple of 4 (nothing decoded), 4 "=" in a group that is
//   not the last, 5 a third-place "=" followed by anything but "=".
// At the first error decoding stops; the bytes decoded before it stay.
#pragma once

#include <string>
#include <string_view>

class TBase64 {
public:
    bool StripInvalid = true;

    int Decode(std::string_view text, std::string& decoded) const;
};
