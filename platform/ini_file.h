// Profile (INI) files: "[section]" header lines, "key=value" lines below them.
//
// Section and key names are found without regard to letter case. A value is the
// text after the first "=", without blanks around it and with one pair of
// enclosing quotation marks dropped; at most 2047 characters are read.
// Lines end at CR LF, CR or LF alike (the file may have been edited by hand on
// any system); the file is written back with CR LF.
//
// Writing one key changes only that key: an existing key keeps its place, a new
// key goes at the end of its section, a new section at the end of the file.
// Every write goes to disk at once (through a temporary file that then replaces
// the old one) and throws std::runtime_error("Unable to write to " + path) when
// it cannot. Reading never throws: a missing file reads as empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TIniFile {
  public:
    explicit TIniFile(std::string path);

    const std::string& Path() const { return Path_; }

    std::optional<std::string> Find(const std::string& section, const std::string& key) const;
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def) const;
    // Decimal, or hexadecimal after "0x"/"0X"; anything else gives the default.
    std::int64_t ReadInteger(const std::string& section, const std::string& key,
                             std::int64_t def) const;
    // Read as an integer: any number but 0 is true; not a number gives the default.
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, std::int64_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);  // "1"/"0"

  private:
    void Save() const;

    std::string Path_;
    std::vector<std::string> Lines_;
};
