/*
 * Reads the /proc/self/exe link, which readlink leaves unterminated, and keeps everything up to
 * and including the last "/".
 */
#include "platform/executable_dir.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

std::string ExecutableDir() {
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) throw std::system_error(errno, std::generic_category(), "/proc/self/exe");
    std::string path(buffer.data(), static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}
