/*
 * Reads and writes line-based text files with POSIX calls. Each interrupted call is retried, and
 * any other failure becomes a std::system_error built from errno and the path. ReadTextLines loads
 * a whole file and hands it to SplitTextLines. TTextLineReader applies the same reading rule
 * through a refillable buffer, carrying a CR at the end of one buffer over to the next. The
 * writers build the whole text in memory before opening the file.
 */
#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEof = '\x1A';
constexpr std::size_t kReaderBufferSize = 64 * 1024;

[[noreturn]] void ThrowFileError(const std::string& path) {
    throw std::system_error(errno, std::generic_category(), path);
}

TUniqueFd OpenOrThrow(const std::string& path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) ThrowFileError(path);
    return TUniqueFd(fd);
}

void WriteAllOrThrow(int fd, const char* data, std::size_t size, const std::string& path) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowFileError(path);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// The position of the first CR or 0x1A in [p, end), or end.
const char* FindLineStop(const char* p, const char* end) {
    for (; p != end; ++p) {
        if (*p == kCr || *p == kEof) return p;
    }
    return end;
}

}  // namespace

std::vector<std::string> SplitTextLines(std::string_view content) {
    std::vector<std::string> lines;
    const char* p = content.data();
    const char* end = p + content.size();
    while (p != end) {
        const char* stop = FindLineStop(p, end);
        // Examples: "a\r\nb" gives "a" and "b"; "a\r\n" gives only "a"; "a\r\r" gives "a" and an
        // empty line; "x\x1Ay" gives "x".
        if (stop == end || *stop == kEof) {
            // The last line, without a line end; empty text adds no line.
            if (stop != p) lines.emplace_back(p, stop);
            break;
        }
        lines.emplace_back(p, stop);
        p = stop + 1;
        if (p != end && *p == kLf) ++p;
    }
    return lines;
}

std::vector<std::string> ReadTextLines(const std::string& path) {
    TUniqueFd fd = OpenOrThrow(path, O_RDONLY);
    std::string content;
    struct stat st {};
    // The size is only a capacity hint; reading still runs until read returns 0.
    if (::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        content.reserve(static_cast<std::size_t>(st.st_size));
    }
    char chunk[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd.Get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowFileError(path);
        }
        if (n == 0) break;
        content.append(chunk, static_cast<std::size_t>(n));
    }
    return SplitTextLines(content);
}

TTextLineReader::TTextLineReader(const std::string& path)
    : Path_(path), Fd_(OpenOrThrow(path, O_RDONLY)), Buffer_(kReaderBufferSize) {}

bool TTextLineReader::Fill() {
    Begin_ = 0;
    End_ = 0;
    // Once the end of the file has been seen, no further read is made.
    if (Eof_) return false;
    for (;;) {
        ssize_t n = ::read(Fd_.Get(), Buffer_.data(), Buffer_.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowFileError(Path_);
        }
        if (n == 0) {
            Eof_ = true;
            return false;
        }
        End_ = static_cast<std::size_t>(n);
        return true;
    }
}

bool TTextLineReader::Next(std::string& line) {
    line.clear();
    bool any = false;  // some character of this line has been seen
    for (;;) {
        if (Begin_ == End_ && !Fill()) return any;
        if (SkipLf_) {
            SkipLf_ = false;
            // A CR ended the previous buffer, so an LF starting this one belongs to that line end
            // and is dropped; if that LF was the only byte, the loop refills.
            if (Buffer_[Begin_] == kLf && ++Begin_ == End_) continue;
        }
        const char* start = Buffer_.data() + Begin_;
        const char* end = Buffer_.data() + End_;
        const char* stop = FindLineStop(start, end);
        line.append(start, stop);
        if (stop == end) {
            // The line runs on into the next buffer. The any flag records that it has content, so
            // a last line without a line end is still returned when the file ends.
            any = any || stop != start;
            Begin_ = End_;
            continue;
        }
        if (*stop == kEof) {
            // Nothing after 0x1A is read; the text before it is the last line.
            Eof_ = true;
            Begin_ = End_;
            return any || stop != start;
        }
        Begin_ = static_cast<std::size_t>(stop - Buffer_.data()) + 1;
        if (Begin_ == End_) {
            // The CR is the buffer's last byte, so whether an LF follows is decided on the next
            // call.
            SkipLf_ = true;
        } else if (Buffer_[Begin_] == kLf) {
            ++Begin_;
        }
        return true;
    }
}

void WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string content;
    std::size_t total = 0;
    // Two extra bytes per line cover CR LF, so the string is allocated once.
    for (const auto& l : lines) total += l.size() + 2;
    content.reserve(total);
    for (const auto& l : lines) {
        content += l;
        content += "\r\n";
    }
    // The file is truncated before writing. The mode 0666 applies only to a new file and is
    // reduced by the process umask.
    TUniqueFd fd = OpenOrThrow(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    WriteAllOrThrow(fd.Get(), content.data(), content.size(), path);
}

void AppendTextLine(const std::string& path, std::string_view line) {
    std::string record;
    record.reserve(line.size() + 2);
    record.append(line);
    record += "\r\n";
    TUniqueFd fd = OpenOrThrow(path, O_WRONLY | O_APPEND | O_CREAT, 0666);
    WriteAllOrThrow(fd.Get(), record.data(), record.size(), path);
}
