// Quaverly: a personal music server. Runs headless: the state and messages go
// to the terminal, single keys give the File menu's commands, and Ctrl-C (or
// SIGTERM) closes the program.
#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>
#include <csignal>
#include <exception>
#include <iostream>

#include "app/headless_view.h"
#include "app/terminal_keys.h"
#include "app/zo3dodaer.h"
#include "config/password_verifier.h"
#include "platform/executable_dir.h"
#include "platform/fd_limit.h"
#include "platform/locale_text.h"

int main() {
    try {
        InitUserLocale();
        RaiseFileDescriptorLimit();
        InitCrypto();

        asio::io_context io;
        THeadlessView view(std::cout);
        TZO3Dodaer app(io, ExecutableDir(), view);
        app.OnClose = [&io] { io.stop(); };

        asio::signal_set signals(io, SIGINT, SIGTERM);
        signals.async_wait([&app](const std::error_code& ec, int) {
            if (!ec) app.Exit1Click();
        });

        app.FormCreate();
        // Headless nobody could click "Start Server", so starting is implied.
        if (!app.State().Settings.AutoStart) app.StartServer1Click();

        TTerminalKeys keys(io, [&app](char key) {
            switch (key) {
                case 's': app.StartServer1Click(); break;
                case 't': app.StopServer1Click(); break;
                case 'r': app.RebuildSearchCache1Click(); break;
                case 'q': app.Exit1Click(); break;
                default: break;
            }
        });
        if (::isatty(STDIN_FILENO)) std::cout << TTerminalKeys::Help() << std::endl;

        io.run();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "quaverly: " << e.what() << std::endl;
        return 1;
    }
}
