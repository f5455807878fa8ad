// Runs the application object on its own event loop thread in a temporary
// AppDir, the way the program does, so that tests can talk to it over
// loopback and look at its state between requests.
#pragma once

#include <gtest/gtest.h>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/zo3dodaer.h"
#include "platform/main_view.h"
#include "raw_http.h"

inline constexpr const char* kSupervisor = "admin";
inline constexpr const char* kSupervisorPassword = "s3cret-Pass";

// A folder under the system's temporary folder, removed with everything in it.
class TTempDir {
  public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return Path_; }
    // Path with a trailing "/", as the application takes its AppDir.
    std::string Dir() const { return Path_.string() + "/"; }

  private:
    std::filesystem::path Path_;
};

void WriteFile(const std::filesystem::path& file, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& file);

// The settings file's text, by section; keys keep the order they were set in.
class TIniText {
  public:
    TIniText& Set(const std::string& section, const std::string& key, const std::string& value);
    TIniText& Remove(const std::string& section, const std::string& key);
    std::string Text() const;

  private:
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> Sections_;
};

// The main window's displays, recorded; written on the loop thread, read on
// the test thread.
class TRecordingView : public TMainView {
  public:
    void ShowCounters(const std::string& connections, const std::string& downloads) override;
    void ShowStatus(int panel, const std::string& text) override;
    void ShowNotice(const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    void Minimize() override {}

    std::vector<std::string> Messages() const;
    // Every text shown in the server-state panel, oldest first.
    std::vector<std::string> StatusHistory() const;

  private:
    mutable std::mutex Mutex_;
    std::string Connections_, Downloads_, Status_;
    std::vector<std::string> Notices_, Messages_, StatusHistory_;
};

// The application object started in an AppDir, listening on a free port.
class TRunningServer {
  public:
    explicit TRunningServer(std::string appDir);
    ~TRunningServer();
    TRunningServer(const TRunningServer&) = delete;
    TRunningServer& operator=(const TRunningServer&) = delete;

    // The port the server listens on now (it changes at a restart).
    std::uint16_t Port();

    // Runs f on the loop thread and waits for it: the only safe way to read
    // or change the application's state while the loop runs.
    template <class F>
    auto RunOnLoop(F f) -> decltype(f()) {
        std::packaged_task<decltype(f())()> task(std::move(f));
        auto result = task.get_future();
        asio::post(Io_, [&task] { task(); });
        return result.get();
    }

    // Queues f on the loop thread without waiting for it.
    template <class F>
    void PostToLoop(F f) {
        asio::post(Io_, std::move(f));
    }

    // Polls the state on the loop until `holds` is true or the time is up.
    bool WaitFor(const std::function<bool(TZO3Dodaer&)>& holds,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

    bool CloseCalled() const { return CloseCalled_; }
    TZO3Dodaer& App() { return *App_; }  // only inside RunOnLoop
    TRecordingView& View() { return View_; }

  private:
    asio::io_context Io_;
    asio::executor_work_guard<asio::io_context::executor_type> Work_;
    TRecordingView View_;
    std::unique_ptr<TZO3Dodaer> App_;
    std::atomic<bool> CloseCalled_{false};
    std::thread Loop_;
};

// A test with an AppDir holding a settings file and a library root
// ("music"), and a server started on them by Start().
class TServerTest : public ::testing::Test {
  protected:
    TServerTest();
    // Stops the server before a derived test's members, which its routes may use, go away.
    void TearDown() override { Server_.reset(); }

    // Settings with the supervisor account (plain password), port 0 and the
    // library root; tests change them before Start().
    TIniText Ini;
    std::filesystem::path Root() const { return AppDir.Path() / "music"; }

    void Start();
    TRunningServer& Server() { return *Server_; }
    std::uint16_t Port() { return Server_->Port(); }
    std::string Get(const std::string& path, const std::string& extraLines = {});
    std::string SupervisorLine() const { return BasicLine(kSupervisor, kSupervisorPassword); }

    TTempDir AppDir;
    std::unique_ptr<TRunningServer> Server_;
};
