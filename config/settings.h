// The settings in memory, and the files they come from and go to:
// "zo3dodaer.ini" (the settings) and "IPList.txt" (the address list), both in
// the application folder, found whatever the letter case of their names.
//
// ReadIni never fails (missing files, sections, keys or numbers give defaults).
// WriteIni throws std::runtime_error("Unable to write to <path>") at the first
// key it cannot write. ReadIPList and WriteIPList throw std::system_error on an
// input or output error; AddressList keeps what was read so far.
#pragma once

#include <string>
#include <vector>

inline constexpr const char* kIniFileName = "zo3dodaer.ini";
inline constexpr const char* kIpListFileName = "IPList.txt";
inline constexpr const char* kDefaultServerName = "DO3 Vudizu";
inline constexpr const char* kDefaultTitlePattern = "%2 - %1 - %3 (%s)";

struct TSettings {
    std::string SupervisorUser;
    std::string SupervisorPassword;           // always a verifier once ReadIni has run
    bool SupervisorPasswordStored = false;    // admin/pass was present in the file
    bool SupervisorPasswordWasPlain = false;  // ... and held the password itself
    bool RequirePW = false;
    std::string AccessUser;
    std::string AccessPW;
    std::string ServerName = kDefaultServerName;
    std::string DocDir;                 // first library root
    std::vector<std::string> RootList;  // further roots, numbered from 0
    std::string Port = "80";            // decimal text, as the HTTP component takes it
    bool AutoStart = false;
    bool DefAllow = true;
    std::string MusicTypes = "MP3;OGG";
    std::string OtherTypes = "M3U";
    std::string InvisTypes = "JPG;GIF;BMP";
    std::string FileTypes = "MP3;OGG;M3U";  // MusicTypes + ";" + OtherTypes
    bool Download = true;
    bool Listen = true;
    bool ID3v1 = false;
    std::string ID3Tag = kDefaultTitlePattern;
    std::vector<std::string> AddressList;
};

// appDir ends with "/". ReadIni also calls ReadIPList.
void ReadIni(const std::string& appDir, TSettings& settings);
void WriteIni(const std::string& appDir, const TSettings& settings);
// Writes admin/pass alone (as its verifier), so that a password the owner
// typed into the file does not stay there in the clear.
void StoreSupervisorPassword(const std::string& appDir, const TSettings& settings);
void ReadIPList(const std::string& appDir, TSettings& settings);
void WriteIPList(const std::string& appDir, const TSettings& settings);
