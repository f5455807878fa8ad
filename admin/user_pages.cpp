/*
 * Builds the address list form and applies what is posted back to it. UsersPageText shows the
 * default choice from the settings and one delete checkbox for each line of the list file.
 * DoUserList checks the post's Origin against Host, applies the body to the settings, and saves
 * the settings and the list. It then answers with the form, built again through GenerateUsers.
 */
#include "admin/user_pages.h"

#include <algorithm>
#include <cstring>

#include "admin/posted_form.h"
#include "config/settings.h"
#include "library/text/form_data.h"
#include "library/text/text_helpers.h"
#include "platform/file_lookup.h"
#include "platform/text_file.h"
#include "server/responses.h"

namespace {

// The two radio blocks differ only in which choice is checked. The page picks one of them from
// DefAllow.
constexpr const char* kAllowDefault =
    "<input type=\"radio\" name=\"allowdef\" Value=\"AllowDef\" checked=True>Allow acces by all "
    "except<input type=\"radio\" name=\"allowdef\" Value=\"DenyDef\">Deny acces by all except</p>";
constexpr const char* kDenyDefault =
    "<input type=\"radio\" name=\"allowdef\" Value=\"AllowDef\">Allow acces by all except<input "
    "type=\"radio\" name=\"allowdef\" Value=\"DenyDef\" checked=True>Deny acces by all except</p>";

// The entries as the file holds them now, so the page shows what is saved.
void AppendEntryBoxes(std::string& page, const std::string& appDir) {
    const std::string path = DataFilePath(appDir, kIpListFileName);
    // When there is no list file yet, the page shows no entries rather than an error.
    if (!FileExistsNoCase(path)) return;
    for (const std::string& line : ReadTextLines(path)) {
        const std::string entry = HtmlEscape(line);
        page +=
            "<input type=\"checkbox\" name=\"delete\" value=\"" + entry + "\">" + entry + "<br>";
    }
}

std::string PostedBody(const TMyHttpConnection& connection) {
    const std::vector<char>& buffer = connection.PostBuffer;
    // The body ends at its first zero byte, as every reader of posted data takes it.
    const auto end = std::find(buffer.begin(), buffer.end(), '\0');
    return std::string(buffer.begin(), end);
}

}  // namespace

std::string UsersPageText(const TAppState& state, std::string_view host) {
    const std::string& name = state.Settings.ServerName;
    std::string page = "<HTML><head><Title>" + name + " User list</title></head><body>";
    page += "<h1>" + name + " User List</h1>";
    // Host and path joined by a backslash: browsers take it as a slash.
    page += "<form method=\"POST\" action=\"http://" + HtmlEscape(host) +
            "\\userlist\" name=\"User list\">";
    page += state.Settings.DefAllow ? kAllowDefault : kDenyDefault;
    AppendEntryBoxes(page, state.AppDir);
    page += "Add an Ip Address <input type=\"text\" Name=\"add\" size=40><br>";
    page +=
        "<p><input type=\"submit\" value=\"submit\" name=\"B1\"><input type=\"reset\" "
        "value=\"Clear Form\" name=\"B2\"></p>";
    page += "</body></html>";
    return page;
}

void ApplyUserListForm(TAppState& state, std::string_view body) {
    TSettings& settings = state.Settings;
    const std::string allowDef = FormFieldValue(body, "allowdef");
    const std::string remove = FormFieldValue(body, "Delete");
    const std::string add = FormFieldValue(body, "Add");

    // Any value other than "AllowDef", a missing field included, sets the default to deny. It is
    // saved before the list, so it stays saved even when a list write throws.
    settings.DefAllow = allowDef == "AllowDef";
    WriteIni(state.AppDir, settings);
    // A post adds at most one entry and removes at most one value. Adding an address that is
    // already listed puts a second copy in the list, and std::erase removes every copy equal to
    // remove.
    if (!add.empty()) {
        settings.AddressList.push_back(add);
        WriteIPList(state.AppDir, settings);
    }
    if (!remove.empty() && std::erase(settings.AddressList, remove) > 0) {
        WriteIPList(state.AppDir, settings);
    }
}

void GenerateUsers(TAppState& state, const std::string&, THttpGetFlag& flag,
                   TMyHttpConnection& connection) {
    SendPage(connection, flag, "text/html", {}, UsersPageText(state, connection.Host()));
}

void DoUserList(TAppState& state, TMyHttpConnection& connection) {
    // The same flag goes to whichever call answers, the error page or GenerateUsers.
    THttpGetFlag flag = THttpGetFlag::WillSendMyself;
    if (IsCrossSiteRequest(connection.RequestHeaders(), connection.Host())) {
        SendErrorPage(connection, flag, "403 Forbidden");
        return;
    }
    ApplyUserListForm(state, PostedBody(connection));
    // The answer shows the changes just made, since UsersPageText reads the list file again.
    GenerateUsers(state, connection.Path(), flag, connection);
}
