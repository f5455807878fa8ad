// The real program, started as a child process in a folder of its own (its
// data files live beside the executable). The destructor kills and reaps a
// child that is still running, so a failing test leaves nothing behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>

class TChildProcess {
  public:
    // Runs `program` with no arguments, stdin from /dev/null and stdout and
    // stderr into `output`.
    TChildProcess(const std::filesystem::path& program, const std::filesystem::path& output);
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    void Signal(int signal);
    // The exit status when the child ended normally within the time, else
    // nothing (-1 for an end by a signal).
    std::optional<int> WaitExit(std::chrono::milliseconds timeout);

  private:
    pid_t Pid_ = -1;
    bool Reaped_ = false;
};
