// The address list pages: GET "/_users" shows the form with the list's meaning
// and its entries; a POST of that form to "/userlist" changes them, saves the
// settings and the list at once, and answers with the refreshed form. The
// changes are in force for the next request.
//
// ApplyUserListForm throws what WriteIni and WriteIPList throw (the changes
// made in memory before the error stay); UsersPageText throws std::system_error
// when the list file cannot be read. Page code does not catch them: the
// connection is closed without an answer.
#pragma once

#include <string>
#include <string_view>

#include "platform/http/http_types.h"
#include "server/app_state.h"
#include "server/my_http_connection.h"

// The form page; host is the request's Host value. Entries come from the
// list file, escaped.
std::string UsersPageText(const TAppState& state, std::string_view host);

// Applies a posted body: the meaning of the list (written with every other
// setting), then one added and one removed entry.
void ApplyUserListForm(TAppState& state, std::string_view body);

void GenerateUsers(TAppState& state, const std::string& path, THttpGetFlag& flag,
                   TMyHttpConnection& connection);
// The posted form held by connection.PostBuffer. A post whose Origin names
// another host is refused with "403 Forbidden" and changes nothing.
void DoUserList(TAppState& state, TMyHttpConnection& connection);
