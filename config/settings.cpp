/*
 * Moves TSettings to and from the INI file and the IP list file in the application folder. ReadIni
 * fills each field from its section, with a default for each missing key, derives FileTypes and
 * then reloads the IP list. WriteIni writes the same keys back and rebuilds the route path. It
 * also writes the port as a number, falling back to 80 when the text does not parse. The
 * supervisor password is held in memory only as an Argon2id verifier. A plain value found on read
 * is hashed, and only verifiers are ever written. The IP list is written only by WriteIPList,
 * never by WriteIni.
 */
#include "config/settings.h"

#include <charconv>
#include <cstdint>

#include "config/password_verifier.h"
#include "library/text/text_helpers.h"
#include "platform/file_lookup.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"

namespace {

// Used both when the INI has no Port key and when the port text cannot be written back as a
// number.
constexpr std::int64_t kDefaultPort = 80;

// Sections are spelled as earlier installations wrote them; lookups ignore case,
// so "admin"/"Admin" and "config"/"Config" are one section each.
constexpr const char* kAdmin = "admin";
constexpr const char* kAdminAccess = "Admin";
constexpr const char* kConfig = "config";
constexpr const char* kConfigPort = "Config";
constexpr const char* kIp = "IP";
constexpr const char* kAdvanced = "Advanced";
constexpr const char* kDefHtml = "DefHTML";

std::string IniPath(const std::string& appDir) {
    return DataFilePath(appDir, kIniFileName);
}
std::string IpListPath(const std::string& appDir) {
    return DataFilePath(appDir, kIpListFileName);
}

// The stored value may be an earlier installation's plain password; memory
// holds only verifiers, and the next WriteIni stores the verifier. An empty
// value counts as no password at all, so the supervisor pages never open
// without one.
void ReadSupervisorPassword(const TIniFile& ini, TSettings& settings) {
    const auto stored = ini.Find(kAdmin, "pass");
    // The three cases are no key or an empty value (no password, cleared), a verifier (kept as
    // is), and plain text (hashed, with WasPlain set).
    settings.SupervisorPasswordStored = stored.has_value() && !stored->empty();
    settings.SupervisorPasswordWasPlain = false;
    if (!settings.SupervisorPasswordStored) {
        settings.SupervisorPassword.clear();
    } else if (IsPasswordVerifier(*stored)) {
        settings.SupervisorPassword = *stored;
        settings.SupervisorPasswordWasPlain = false;
    } else {
        // Hashing can throw std::runtime_error, which then leaves ReadIni.
        settings.SupervisorPassword = MakePasswordVerifier(*stored);
        settings.SupervisorPasswordWasPlain = true;
    }
}

void SplitRoutePath(const std::string& routePath, TSettings& settings) {
    // Field 0 is the document folder and later fields are extra roots. For example,
    // "D:\m;E:\a;F:\b" gives DocDir "D:\m" and roots {"E:\a", "F:\b"}.
    settings.DocDir = GetField(routePath, ';', 0);
    settings.RootList.clear();
    // The first empty field ends the list, so "a;;b" has no extra roots.
    for (int n = 1;; ++n) {
        // The loop ends only when GetField returns an empty field, so it depends on fields past
        // the last one coming back empty.
        std::string root = GetField(routePath, ';', n);
        if (root.empty()) break;
        settings.RootList.push_back(std::move(root));
    }
}

std::string JoinRoutePath(const TSettings& settings) {
    // Inverse of SplitRoutePath: with no roots only DocDir is written. A root that is empty would
    // cut the list short when it is read back.
    std::string routePath = settings.DocDir;
    for (const std::string& root : settings.RootList) routePath += ";" + root;
    return routePath;
}

std::int64_t PortNumber(const std::string& port) {
    std::int64_t value = 0;
    const char* end = port.data() + port.size();
    const auto [ptr, ec] = std::from_chars(port.data(), end, value);
    // The whole text must be a number. "8080" gives 8080, while "", " 80" and "80a" give 80, and
    // so does a value that overflows int64. A leading minus is accepted.
    return (ec == std::errc() && ptr == end) ? value : kDefaultPort;
}

// Only a verifier is ever stored: an empty password stays unwritten (an empty
// stored value would read back as a plain, empty password).
void WriteSupervisorPassword(TIniFile& ini, const std::string& password) {
    if (password.empty()) return;
    // A verifier is written unchanged. Plain text is hashed here, so each save of a plain password
    // stores a new salt.
    ini.WriteString(kAdmin, "pass",
                    IsPasswordVerifier(password) ? password : MakePasswordVerifier(password));
}

}  // namespace

void ReadIni(const std::string& appDir, TSettings& settings) {
    const TIniFile ini(IniPath(appDir));

    settings.SupervisorUser = ini.ReadString(kAdmin, "user", "");
    ReadSupervisorPassword(ini, settings);
    settings.RequirePW = ini.ReadBool(kAdmin, "RequirePW", false);
    settings.AccessUser = ini.ReadString(kAdminAccess, "AccessUser", "");
    settings.AccessPW = ini.ReadString(kAdminAccess, "AccessPW", "");
    settings.ServerName = ini.ReadString(kConfig, "ServerName", kDefaultServerName);
    SplitRoutePath(ini.ReadString(kConfig, "RoutePath", ""), settings);
    // Read as an integer and then turned into text, so Port always holds decimal digits after
    // ReadIni.
    settings.Port = std::to_string(ini.ReadInteger(kConfigPort, "Port", kDefaultPort));
    settings.AutoStart = ini.ReadBool(kConfig, "AutoStart", false);
    settings.DefAllow = ini.ReadBool(kIp, "DefAllow", true);
    settings.MusicTypes = ini.ReadString(kAdvanced, "MusicTypes", "MP3;OGG");
    settings.OtherTypes = ini.ReadString(kAdvanced, "OtherTypes", "M3U");
    settings.InvisTypes = ini.ReadString(kAdvanced, "InvisTypes", "JPG;GIF;BMP");
    // Derived and never written back. With the defaults it is "MP3;OGG;M3U".
    settings.FileTypes = settings.MusicTypes + ";" + settings.OtherTypes;
    settings.Download = ini.ReadBool(kAdvanced, "Download", true);
    settings.Listen = ini.ReadBool(kAdvanced, "Listen", true);
    settings.ID3v1 = ini.ReadBool(kDefHtml, "ID3v1", false);
    settings.ID3Tag = ini.ReadString(kDefHtml, "ID3Tag", kDefaultTitlePattern);

    // Reads the IP list last, after the INI, and replaces any list already in memory.
    ReadIPList(appDir, settings);
}

void WriteIni(const std::string& appDir, const TSettings& settings) {
    TIniFile ini(IniPath(appDir));

    ini.WriteString(kAdmin, "user", settings.SupervisorUser);
    WriteSupervisorPassword(ini, settings.SupervisorPassword);
    ini.WriteBool(kAdmin, "RequirePW", settings.RequirePW);
    ini.WriteString(kAdminAccess, "AccessUser", settings.AccessUser);
    ini.WriteString(kAdminAccess, "AccessPW", settings.AccessPW);
    ini.WriteString(kConfig, "ServerName", settings.ServerName);
    ini.WriteString(kConfig, "RoutePath", JoinRoutePath(settings));
    // Stores a number, so a port that does not parse is saved as 80.
    ini.WriteInteger(kConfigPort, "Port", PortNumber(settings.Port));
    ini.WriteBool(kConfig, "AutoStart", settings.AutoStart);
    ini.WriteBool(kIp, "DefAllow", settings.DefAllow);
    ini.WriteString(kAdvanced, "MusicTypes", settings.MusicTypes);
    ini.WriteString(kAdvanced, "OtherTypes", settings.OtherTypes);
    ini.WriteString(kAdvanced, "InvisTypes", settings.InvisTypes);
    ini.WriteBool(kAdvanced, "Download", settings.Download);
    ini.WriteBool(kAdvanced, "Listen", settings.Listen);
    ini.WriteBool(kDefHtml, "ID3v1", settings.ID3v1);
    ini.WriteString(kDefHtml, "ID3Tag", settings.ID3Tag);
}

void StoreSupervisorPassword(const std::string& appDir, const TSettings& settings) {
    TIniFile ini(IniPath(appDir));
    // Rewrites only the pass key, with the same rules. An empty password writes nothing.
    WriteSupervisorPassword(ini, settings.SupervisorPassword);
}

void ReadIPList(const std::string& appDir, TSettings& settings) {
    // Cleared first, so a missing file leaves an empty list instead of the old entries.
    settings.AddressList.clear();
    const std::string path = IpListPath(appDir);
    if (!FileExistsNoCase(path)) return;
    // Line by line, so an error part-way leaves the entries read before it.
    TTextLineReader reader(path);
    std::string line;
    while (reader.Next(line)) settings.AddressList.push_back(line);
}

void WriteIPList(const std::string& appDir, const TSettings& settings) {
    // Writes each entry of AddressList as one line; ReadIPList reads them back line by line.
    WriteTextLines(IpListPath(appDir), settings.AddressList);
}
