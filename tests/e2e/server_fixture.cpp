/*
 * Gives end-to-end tests a running application in a temporary AppDir, plus helpers for files,
 * settings text and a mutex-guarded record of what the application shows. TServerTest fills the
 * settings in its constructor. Start writes those settings and builds TRunningServer, which runs
 * start-up on the calling thread, then starts the asio loop thread and waits until the server is
 * active. Later calls into the application go through RunOnLoop.
 */
#include "server_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "config/password_verifier.h"

TTempDir::TTempDir() {
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable buffer, and the
    // folder's name is known only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-e2e-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    Path_ = pattern;
}

TTempDir::~TTempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(Path_, ec);
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    // If the file cannot be opened, nothing is copied and the result is an empty string, with no
    // exception.
    text << in.rdbuf();
    return text.str();
}

namespace {

// Section names are found whatever their letter case, as the program reads them.
bool SameSection(const std::string& a, const std::string& b) {
    // The size check comes first because std::equal reads only a's length from b. The unsigned
    // char cast keeps tolower defined for bytes above 127.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

TIniText& TIniText::Set(const std::string& section, const std::string& key,
                        const std::string& value) {
    // The first section that matches in any case takes the key and keeps its first spelling. Keys
    // themselves compare case-sensitively, and an existing key is overwritten in place.
    for (auto& [name, keys] : Sections_) {
        if (!SameSection(name, section)) continue;
        for (auto& entry : keys) {
            if (entry.first == key) {
                entry.second = value;
                return *this;
            }
        }
        keys.emplace_back(key, value);
        return *this;
    }
    // A section is appended only when none matches. For example, Set("admin","user",x) on empty
    // text yields [admin] followed by user=x.
    Sections_.push_back({section, {{key, value}}});
    return *this;
}

TIniText& TIniText::Remove(const std::string& section, const std::string& key) {
    for (auto& [name, keys] : Sections_)
        if (SameSection(name, section))
            std::erase_if(keys, [&](const auto& e) { return e.first == key; });
    return *this;
}

std::string TIniText::Text() const {
    std::string text;
    for (const auto& [name, keys] : Sections_) {
        text += "[" + name + "]\r\n";
        for (const auto& [key, value] : keys) text += key + "=" + value + "\r\n";
    }
    return text;
}

void TRecordingView::ShowCounters(const std::string& connections, const std::string& downloads) {
    std::lock_guard lock(Mutex_);
    Connections_ = connections;
    Downloads_ = downloads;
}

void TRecordingView::ShowStatus(int panel, const std::string& text) {
    std::lock_guard lock(Mutex_);
    if (panel != 1) return;
    Status_ = text;
    StatusHistory_.push_back(text);
}

void TRecordingView::ShowNotice(const std::string& text) {
    std::lock_guard lock(Mutex_);
    Notices_.push_back(text);
}

void TRecordingView::ShowMessage(const std::string& text) {
    std::lock_guard lock(Mutex_);
    Messages_.push_back(text);
}

std::vector<std::string> TRecordingView::Messages() const {
    std::lock_guard lock(Mutex_);
    return Messages_;
}

std::vector<std::string> TRecordingView::StatusHistory() const {
    std::lock_guard lock(Mutex_);
    return StatusHistory_;
}

TRunningServer::TRunningServer(std::string appDir) : Work_(asio::make_work_guard(Io_)) {
    InitCrypto();
    App_ = std::make_unique<TZO3Dodaer>(Io_, std::move(appDir), View_);
    App_->OnClose = [this] { CloseCalled_ = true; };
    // Start-up runs before the loop does, as in the program.
    App_->FormCreate();
    App_->StartServer1Click();
    Loop_ = std::thread([this] { Io_.run(); });
    if (!WaitFor([](TZO3Dodaer& app) { return app.State().ServerActive; }))
        throw std::runtime_error("the server did not start");
}

TRunningServer::~TRunningServer() {
    try {
        RunOnLoop([this] { App_->StopServer1Click(); });
    } catch (...) {
        // The loop is going away anyway; stopping below still ends it.
    }
    // Releasing the guard and stopping make run() return. App_ is destroyed only after the join,
    // so no queued handler can reach it.
    Work_.reset();
    Io_.stop();
    if (Loop_.joinable()) Loop_.join();
    App_.reset();
}

std::uint16_t TRunningServer::Port() {
    // Read on the loop each time. The settings ask for port 0, so the system picks the port, and
    // it changes at a restart.
    return RunOnLoop([this] { return App_->Server().BoundPort(); });
}

bool TRunningServer::WaitFor(const std::function<bool(TZO3Dodaer&)>& holds,
                             std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The predicate is tried once before the deadline check, so even a zero timeout polls
        // once. Retries come every 10 ms.
        if (RunOnLoop([&] { return holds(*App_); })) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TServerTest::TServerTest() {
    std::filesystem::create_directories(Root());
    Ini.Set("admin", "user", kSupervisor)
        .Set("admin", "pass", kSupervisorPassword)
        .Set("config", "RoutePath", Root().string())
        .Set("config", "Port", "0");
}

void TServerTest::Start() {
    // The settings are written here, so Ini changes made in SetUp or in the test body before
    // Start() take effect.
    WriteFile(AppDir.Path() / "zo3dodaer.ini", Ini.Text());
    Server_ = std::make_unique<TRunningServer>(AppDir.Dir());
}

std::string TServerTest::Get(const std::string& path, const std::string& extraLines) {
    return Exchange(Port(),
                    "GET " + path + " HTTP/1.1\r\nHost: localhost\r\n" + extraLines + "\r\n");
}
