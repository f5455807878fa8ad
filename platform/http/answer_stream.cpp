/*
 * Opens the file behind a file answer stream and takes its size from fstat on the same descriptor,
 * so size and contents come from one file.
 */
#include "platform/http/answer_stream.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

std::unique_ptr<TFileStream> TFileStream::Open(const std::string& path) {
    if (path.empty()) throw std::system_error(ENOENT, std::generic_category(), "empty path");
    TUniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) throw std::system_error(errno, std::generic_category(), path);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) throw std::system_error(errno, std::generic_category(), path);
    // A folder opens fine for reading, so the type check rejects it.
    if (!S_ISREG(st.st_mode)) throw std::system_error(EISDIR, std::generic_category(), path);
    return std::unique_ptr<TFileStream>(
        new TFileStream(std::move(fd), static_cast<std::uint64_t>(st.st_size)));
}
