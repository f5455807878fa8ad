/*
 * Keeps a profile file as the vector of its lines, read once when the object is built. Reads scan
 * those lines for the first matching section header and then the first matching key below it. A
 * write edits a copy of the lines, swaps it in and saves the whole file; if saving throws, the old
 * lines are swapped back so memory and disk stay alike. The helpers never reformat a line, so
 * comments, blank lines and key order survive a write.
 */
#include "platform/ini_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/ascii_case.h"
#include "platform/unique_fd.h"

namespace {

// Longer values are cut, so a value read back never exceeds 2047 characters even when the file
// holds more.
constexpr std::size_t kMaxValueLength = 2047;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A hand-edited file may come from any system, so CR LF, CR and LF all end a line.
std::vector<std::string> SplitAnyLineEnd(const std::string& content) {
    std::vector<std::string> lines;
    std::string line;
    // Example: "a\r\nb\rc\n" gives "a", "b" and "c". A line end at the very end adds no empty
    // line, but "a\n\n" still gives "a" and one empty line.
    for (std::size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// Reading never fails: whatever cannot be read counts as an empty file.
std::vector<std::string> LoadLines(const std::string& path) {
    TUniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) return {};
    std::string content;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // An interrupted read is retried; any other error drops what was read and yields no
            // lines.
            if (errno == EINTR) continue;
            return {};
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return SplitAnyLineEnd(content);
}

// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = TrimBlanks(line);
    // Blanks may precede "[". Text after the first "]" is ignored, and a line with no "]" takes
    // the rest as the name, so "[Main" names section "Main".
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    const std::size_t close = line.find(']');
    if (close != std::string_view::npos) line = line.substr(0, close);
    return TrimBlanks(line);
}

struct TKeyLine {
    std::string_view Key;
    std::string_view RawValue;
};

// The key and the text after its "=", or nothing for comments and lines without "=".
std::optional<TKeyLine> ParseKeyLine(std::string_view line) {
    const std::string_view trimmed = TrimBlanks(line);
    // Lines starting with ";" are comments and "[" lines are headers, so neither counts as a key
    // even when it holds an "=". The first "=" splits the line, so "a=b=c" has the value "b=c".
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return TKeyLine{TrimBlanks(trimmed.substr(0, equals)), trimmed.substr(equals + 1)};
}

std::string CleanValue(std::string_view raw) {
    raw = TrimBlanks(raw);
    // Only a pair at both ends is dropped: `  "x y"  ` becomes `x y`, while a lone `"` or `"x`
    // stays as it is.
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
        raw = raw.substr(1, raw.size() - 2);
    }
    return std::string(raw.substr(0, kMaxValueLength));
}

// Where a section's lines are: its header and the line after its last key.
struct TSectionSpan {
    std::size_t Header = 0;
    std::size_t End = 0;    // one past the header or the last key line, where a new key goes
    std::size_t Limit = 0;  // the next section's header or the end of the file
};

std::optional<TSectionSpan> FindSection(const std::vector<std::string>& lines,
                                        std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i]);
        if (!name || !EqualsFoldedAZ(*name, section)) continue;
        // Only the first header with this name is used, so a duplicate section later in the file
        // is never read or written. Example: header at 0, keys at 1 and 2, a blank line at 3 and
        // the next header at 4 give End 3 and Limit 4, so a new key goes in before the blank line.
        TSectionSpan span{i, i + 1, lines.size()};
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            if (SectionName(lines[j])) {
                span.Limit = j;
                break;
            }
            if (ParseKeyLine(lines[j])) span.End = j + 1;
        }
        return span;
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKeyLine(const std::vector<std::string>& lines,
                                       const TSectionSpan& span, std::string_view key) {
    for (std::size_t i = span.Header + 1; i < span.Limit; ++i) {
        const auto parsed = ParseKeyLine(lines[i]);
        if (parsed && EqualsFoldedAZ(parsed->Key, key)) return i;
    }
    return std::nullopt;
}

template <typename T>
std::optional<T> ParseWhole(std::string_view text, int base) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<std::int64_t> ParseInteger(std::string_view text) {
    // Example: "0x1F" gives 31 and "42" gives 42. A bare "0x" is too short for the hex branch and
    // then fails as decimal. Trailing text such as "12abc" fails because ParseWhole requires every
    // character to be used.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        return ParseWhole<std::int64_t>(text.substr(2), 16);
    }
    return ParseWhole<std::int64_t>(text, 10);
}

// A line break inside a value would start new lines (even sections) in the file.
std::string OneLine(std::string_view value) {
    return std::string(value.substr(0, value.find_first_of("\r\n")));
}

bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A rewrite keeps the permissions the owner gave the file; mkstemp's 0600 is
// kept for a new one, since the file holds the access password.
bool KeepMode(int fd, const std::string& path) {
    struct stat old {};
    if (::stat(path.c_str(), &old) != 0) return true;
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// The file is replaced in one step, so a reader never sees half of it.
bool ReplaceFile(const std::string& path, const std::string& content) {
    std::string tempPath = path + ".XXXXXX";
    // mkstemp writes its unique suffix into tempPath itself. The temporary file lies in the
    // target's directory, so the rename below stays within one file system.
    TUniqueFd fd(::mkstemp(tempPath.data()));
    if (!fd.Valid()) return false;
    const bool written =
        KeepMode(fd.Get(), path) && WriteAll(fd.Get(), content) && ::fsync(fd.Get()) == 0;
    // The descriptor is closed before the rename. On any failure the temporary file is removed, so
    // none is left beside the target.
    fd.Reset();
    if (written && ::rename(tempPath.c_str(), path.c_str()) == 0) return true;
    ::unlink(tempPath.c_str());
    return false;
}

}  // namespace

TIniFile::TIniFile(std::string path) : Path_(std::move(path)), Lines_(LoadLines(Path_)) {}

std::optional<std::string> TIniFile::Find(const std::string& section,
                                          const std::string& key) const {
    const auto span = FindSection(Lines_, section);
    if (!span) return std::nullopt;
    const auto line = FindKeyLine(Lines_, *span, key);
    if (!line) return std::nullopt;
    return CleanValue(ParseKeyLine(Lines_[*line])->RawValue);
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
    return Find(section, key).value_or(def);
}

std::int64_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                                   std::int64_t def) const {
    const auto value = Find(section, key);
    if (!value) return def;
    return ParseInteger(*value).value_or(def);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    // The default goes in as 1 or 0, so a missing or non-numeric value returns def unchanged,
    // while "2" or "-1" read as true.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    std::vector<std::string> lines = Lines_;
    const std::string keyLine = key + "=" + OneLine(value);
    if (const auto span = FindSection(lines, section)) {
        if (const auto existing = FindKeyLine(lines, *span, key)) {
            // The whole line is replaced, with the key spelled as the caller gave it: "Port=80"
            // under WriteString("server", "PORT", "81") becomes "PORT=81".
            lines[*existing] = keyLine;
        } else {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(span->End), keyLine);
        }
    } else {
        // A missing section is appended under the caller's spelling of its name, followed by the
        // key.
        lines.push_back("[" + section + "]");
        lines.push_back(keyLine);
    }
    // Save writes Lines_, so the new lines are swapped in first; lines then holds the old ones for
    // the undo below.
    std::swap(Lines_, lines);
    try {
        Save();
    } catch (...) {
        std::swap(Lines_, lines);  // memory keeps matching the file
        throw;
    }
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key,
                            std::int64_t value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::Save() const {
    std::string content;
    for (const std::string& line : Lines_) {
        content += line;
        // Every line, the last one included, gets CR LF, so reading the file back splits it into
        // the same lines.
        content += "\r\n";
    }
    if (!ReplaceFile(Path_, content)) throw std::runtime_error("Unable to write to " + Path_);
}
