// The File menu of a headless server: single keys typed on the terminal.
// Puts the terminal into single-key mode while it lives and restores it after.
#pragma once

#include <termios.h>

#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <functional>

class TTerminalKeys {
public:
    using TKeyHandler = std::function<void(char key)>;

    // Does nothing when standard input is not a terminal.
    TTerminalKeys(asio::io_context& io, TKeyHandler onKey);
    ~TTerminalKeys();
    TTerminalKeys(const TTerminalKeys&) = delete;
    TTerminalKeys& operator=(const TTerminalKeys&) = delete;

    static const char* Help();

private:
    void Read();

    asio::posix::stream_descriptor Input_;
    TKeyHandler OnKey_;
    termios Saved_{};
    bool Active_ = false;
    char Key_ = 0;
};
