/*
 * Implements the loopback test client and the helpers that build requests and take answers apart.
 * One TRawClient owns one socket, connected with send and receive timeouts. Its read methods all
 * draw on Fill, which appends to Buffer_ and records a close in Eof_. ReadAnswer leaves any bytes
 * past one answer in Buffer_, so answers on a kept-alive connection can be read one after another.
 * The free functions work on whole strings or open their own short-lived sockets.
 */
#include "raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace {

// Both fields are in network byte order; port 0 lets bind choose one, which PickFreePort uses.
sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

[[noreturn]] void ThrowErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

TRawClient::TRawClient(std::uint16_t port, std::chrono::milliseconds timeout) {
    Fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Fd_ < 0) ThrowErrno("socket");
    timeval tv{};
    // The timeout is split into seconds and microseconds: the default 3000 ms gives 3 s and 0 µs.
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    ::setsockopt(Fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(Fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    const sockaddr_in address = Loopback(port);
    if (::connect(Fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // errno is saved first, since close may change it.
        const int error = errno;
        ::close(Fd_);
        throw std::system_error(error, std::generic_category(), "connect");
    }
}

TRawClient::~TRawClient() {
    if (Fd_ >= 0) ::close(Fd_);
}

void TRawClient::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // that would end the test process.
        const ssize_t n = ::send(Fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ThrowErrno("send");
        // send may take only part of the bytes, so the rest goes in the next round.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool TRawClient::Fill() {
    if (Eof_) return false;
    char chunk[16 * 1024];
    for (;;) {
        const ssize_t n = ::recv(Fd_, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        // A receive timeout or other error returns false with Eof_ left unset, so a later call
        // reads again.
        if (n <= 0) {
            // A reset counts as a close as well: the connection is over either way.
            if (n == 0 || errno == ECONNRESET) Eof_ = true;
            return false;
        }
        Buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
}

std::string TRawClient::ReadAll() {
    while (Fill()) {
    }
    return std::exchange(Buffer_, {});
}

std::string TRawClient::ReadAnswer() {
    std::size_t end;
    while ((end = Buffer_.find("\r\n\r\n")) == std::string::npos)
        if (!Fill()) return std::exchange(Buffer_, {});
    end += 4;
    const std::string length = AnswerHeader(Buffer_.substr(0, end), "Content-Length");
    // std::stoul throws on a value that is not a number; without Content-Length the answer ends at
    // the blank line.
    const std::size_t total = end + (length.empty() ? 0 : std::stoul(length));
    while (Buffer_.size() < total)
        if (!Fill()) break;
    std::string answer = Buffer_.substr(0, total);
    // min covers that short answer; bytes past total stay for the next call.
    Buffer_.erase(0, std::min(total, Buffer_.size()));
    return answer;
}

bool TRawClient::ClosedByServer() {
    if (!Buffer_.empty()) return false;
    return !Fill() && Eof_ && Buffer_.empty();
}

bool TRawClient::StillOpenAfter(std::chrono::milliseconds wait) {
    pollfd fd{Fd_, POLLIN, 0};
    // poll returns 0 on timeout with nothing to read; a close also makes the socket readable, so
    // poll returns 1 and this gives false, as it does on an error (-1).
    return ::poll(&fd, 1, static_cast<int>(wait.count())) == 0;
}

std::string Exchange(std::uint16_t port, std::string_view request) {
    TRawClient client(port);
    client.Send(request);
    return client.ReadAll();
}

std::string Base64(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Each full group of three bytes becomes four characters: "u:p" is 0x753A70, split into 29,
    // 19, 41 and 48, which gives "dTpw".
    for (; i + 2 < bytes.size(); i += 3) {
        const auto n = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // One or two bytes remain: one byte "a" gives "YQ==", two bytes give three characters and one
    // '='.
    if (rest > 0) {
        unsigned n = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) n |= static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string BasicLine(std::string_view user, std::string_view password) {
    return "Authorization: Basic " + Base64(std::string(user) + ":" + std::string(password)) +
           "\r\n";
}

std::uint16_t PickFreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) ThrowErrno("socket");
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        const int error = errno;
        ::close(fd);
        throw std::system_error(error, std::generic_category(), "bind");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string AnswerHeader(const std::string& answer, std::string_view name) {
    const std::string head = answer.substr(0, answer.find("\r\n\r\n"));
    // The leading CR LF skips the status line and needs the name at a line start, matched case by
    // case, with exactly one space after the colon.
    const std::string key = "\r\n" + std::string(name) + ": ";
    const auto at = head.find(key);
    if (at == std::string::npos) return {};
    const auto start = at + key.size();
    // For the last header line the head was cut before its CR LF, so find gives npos and substr
    // takes the rest of the head.
    return head.substr(start, head.find("\r\n", start) - start);
}

std::string AnswerBody(const std::string& answer) {
    const auto end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

std::string StatusLine(const std::string& answer) {
    return answer.substr(0, answer.find("\r\n"));
}
