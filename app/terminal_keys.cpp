/*
 * Switches the terminal to unechoed single-key input and reads it one byte at a time on the
 * io_context. Each byte goes to the key handler until a read fails.
 */
#include "app/terminal_keys.h"

#include <unistd.h>

#include <asio/read.hpp>

TTerminalKeys::TTerminalKeys(asio::io_context& io, TKeyHandler onKey)
    : Input_(io), OnKey_(std::move(onKey)) {
    if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &Saved_) != 0) return;
    termios raw = Saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
    Active_ = true;
    // Reads go through a duplicate of standard input, so the descriptor the stream closes is not
    // standard input itself.
    Input_.assign(::dup(STDIN_FILENO));
    Read();
}

TTerminalKeys::~TTerminalKeys() {
    // The saved settings are put back only when the switch to single-key mode succeeded.
    if (Active_) ::tcsetattr(STDIN_FILENO, TCSANOW, &Saved_);
}

const char* TTerminalKeys::Help() {
    return "Keys: s Start Server, t Stop Server, r Rebuild Search Cache, q Exit";
}

void TTerminalKeys::Read() {
    asio::async_read(Input_, asio::buffer(&Key_, 1), [this](const std::error_code& ec, std::size_t) {
        if (ec) return;
        OnKey_(Key_);
        Read();
    });
}
