/*
 * Decides whether a request gets in. The client address is checked against the address list. The
 * Basic credentials are split at the first colon and tried against the supervisor account, and in
 * the access realm also against the access account. A failed login answers the request itself with
 * a 401 challenge.
 */
#include "server/access_control.h"

#include <memory>

#include "config/password_verifier.h"
#include "library/text/text_helpers.h"
#include "platform/http/answer_stream.h"
#include "server/base64.h"

namespace {

// Four dot-separated numbers: an entry meant for one machine.
bool IsCompleteAddress(std::string_view entry) {
    int groups = 0;
    std::size_t digits = 0;
    for (char c : entry) {
        if (c >= '0' && c <= '9') {
            if (++digits > 3) return false;
        } else if (c == '.') {
            if (digits == 0) return false;
            ++groups;
            digits = 0;
        } else {
            return false;
        }
    }
    return groups == 3 && digits > 0;
}

bool SupervisorMatches(TAppState& state, const std::string& name, const std::string& password) {
    const TSettings& settings = state.Settings;
    if (name != settings.SupervisorUser) return false;
    // A pair already verified since the last ReadIni is accepted without calling the verifier
    // again.
    if (state.VerifiedLogins.Contains(name, password)) return true;
    if (!VerifyPassword(settings.SupervisorPassword, password)) return false;
    state.VerifiedLogins.Remember(name, password);
    return true;
}

// An access account without a name is no account: it must not admit a login
// that leaves both fields empty.
bool AccessAccountMatches(const TSettings& settings, const std::string& name,
                          const std::string& password) {
    if (settings.AccessUser.empty() || name != settings.AccessUser) return false;
    return ConstantTimeEquals(password, settings.AccessPW);
}

void SendChallenge(TMyHttpConnection& connection, std::string_view realm, THttpGetFlag& flag) {
    flag = THttpGetFlag::WillSendMyself;
    std::string answer = connection.Version() + " 401 Authorization Required\r\n";
    answer += "Server: zo3doda/1.0b3\r\n";
    answer += "WWW-Authenticate: Basic realm=\"" + std::string(realm) + "\"\r\n";
    answer += "Connection: close\r\n";
    answer += "Content-Type: text/html; charset=iso-8859-1\r\n\r\n";
    // The challenge has no length line, so only the close can end it.
    connection.CloseAfterAnswer();
    connection.AnswerStream = std::make_unique<TMemoryStream>(std::move(answer));
    connection.SendAnswerStream();
}

}  // namespace

bool AddressListed(const std::vector<std::string>& addressList, std::string_view address) {
    for (const auto& entry : addressList) {
        if (IsCompleteAddress(entry)) {
            if (address == entry) return true;
        } else if (address.substr(0, entry.size()) == entry && address.size() >= entry.size()) {
            return true;
        }
    }
    return false;
}

bool AllowAccess(const TAppState& state, std::string_view address) {
    const bool listed = AddressListed(state.Settings.AddressList, address);
    // With DefAllow set, the list names the addresses to refuse; otherwise it names the only ones
    // let in.
    return state.Settings.DefAllow ? !listed : listed;
}

std::string BasicCredentials(const std::vector<std::string>& headerLines) {
    for (const auto& line : headerLines) {
        if (!StartsWithNoCase(line, "Authorization: Basic")) continue;
        // The 20 skips "Authorization: Basic"; at most 100 characters after it are kept.
        const std::string encoded = TrimControl(std::string_view(line).substr(20, 100));
        std::string decoded;
        TBase64().Decode(encoded, decoded);  // a failed decode leaves a text that matches nobody
        return decoded;
    }
    return {};
}

bool Authenticate(TAppState& state, TMyHttpConnection& connection, std::string_view realm,
                  THttpGetFlag& flag) {
    const std::string credentials = BasicCredentials(connection.RequestHeaders());
    const auto colon = credentials.find(':');
    bool ok = false;
    // Credentials without a colon, including a missing header, fail and draw the challenge. The
    // name ends at the first colon, so a password may contain colons.
    if (colon != std::string::npos) {
        const std::string name = credentials.substr(0, colon);
        const std::string password = credentials.substr(colon + 1);
        ok = SupervisorMatches(state, name, password) ||
             (realm == kAccessRealm && AccessAccountMatches(state.Settings, name, password));
    }
    // In the access realm the connection keeps the access account's name and password whether or
    // not this login succeeded.
    if (realm == kAccessRealm) {
        connection.AuthUser = state.Settings.AccessUser;
        connection.AuthPassword = state.Settings.AccessPW;
    }
    if (!ok) SendChallenge(connection, realm, flag);
    return ok;
}
