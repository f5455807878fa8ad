// The two gates in front of every page: the client address against the
// address list, and HTTP Basic logins against the supervisor and access
// accounts. Nothing here throws.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/http/http_types.h"
#include "server/app_state.h"
#include "server/my_http_connection.h"

inline constexpr std::string_view kAccessRealm = "Access";

// An entry that is a complete address (four numbers) matches that address
// only; any other entry matches the addresses that begin with it.
bool AddressListed(const std::vector<std::string>& addressList, std::string_view address);
bool AllowAccess(const TAppState& state, std::string_view address);

// The decoded "user:password" text of the request's first Basic credentials
// line, or empty.
std::string BasicCredentials(const std::vector<std::string>& headerLines);

// Whether the request carries an account the realm accepts: "Access" takes the
// supervisor or the access account, every other realm the supervisor alone.
// On failure it has sent the 401 challenge (and set the flag to WillSendMyself).
bool Authenticate(TAppState& state, TMyHttpConnection& connection, std::string_view realm,
                  THttpGetFlag& flag);
