// quaverly-demo APPDIR [PORT]: gives a first-time user something to browse.
// Makes APPDIR/demo-library and, when APPDIR has no settings file yet, one that
// publishes it on PORT (8080 unless given).
#include <charconv>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/demo_library/demo_library.h"

namespace {

constexpr int kDefaultPort = 8080;
constexpr const char* kUsage = "usage: quaverly-demo APPDIR [PORT]";

// Rejects trailing text, so "80x" throws even though from_chars reads 80, and so do values outside
// 1 to 65535; main reports the message and exits with 1.
int ParsePort(std::string_view text) {
    int port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
        throw std::invalid_argument("not a port number: " + std::string(text));
    }
    return port;
}

std::string LibraryFolderIn(const std::string& appDir) {
    // Adds a slash only when one is missing, so both "/app" and "/app/" give "/app/demo-library".
    return appDir + (appDir.ends_with('/') ? "" : "/") + "demo-library";
}

void Run(const std::string& appDir, int port) {
    std::string library = LibraryFolderIn(appDir);
    // An empty result means every demo file already existed, since only newly written files are
    // listed.
    auto created = CreateDemoLibrary(library);
    for (const auto& path : created) std::cout << "created " << library << "/" << path << "\n";
    if (created.empty()) std::cout << "demo library already complete in " << library << "\n";

    // The library path is passed as built here; the settings writer makes it absolute before
    // storing it.
    if (WriteDemoSettingsIfMissing(appDir, library, port)) {
        std::cout << "wrote settings for port " << port << " in " << appDir << "\n";
    } else {
        std::cout << "kept the existing settings in " << appDir << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << kUsage << "\n";
        return 1;
    }
    try {
        // The port is parsed before Run starts, so a bad port ends the program before any file is
        // written.
        Run(argv[1], argc == 3 ? ParsePort(argv[2]) : kDefaultPort);
    } catch (const std::exception& e) {
        std::cerr << "quaverly-demo: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
