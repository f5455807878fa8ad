/*
 * Starts a program as a child process through posix_spawn, with stdin read from /dev/null and
 * stdout and stderr written to one file, and lets a test signal the child and poll for its exit.
 * Reaped_ is the state shared by the methods. WaitExit sets it once it has collected the status.
 * After that, Signal and the destructor leave the pid alone, since the system may give a reaped
 * pid to another process. A child that was never reaped is killed and waited for when the object
 * is destroyed.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

TChildProcess::TChildProcess(const std::filesystem::path& program,
                             const std::filesystem::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in order, so stdout is already the output file when it is copied onto
    // stderr. In the other order stderr would keep the parent's stdout.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const std::string path = program.string();
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    // posix_spawn returns its error number rather than setting errno, so that number goes straight
    // into the exception. After a throw from the constructor the destructor never runs.
    const int error = ::posix_spawn(&Pid_, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::system_error(error, std::generic_category(), "posix_spawn");
}

TChildProcess::~TChildProcess() {
    // kill with pid 0 or -1 would signal a whole process group or every process, so a pid that is
    // not positive is never signalled.
    if (Reaped_ || Pid_ <= 0) return;
    ::kill(Pid_, SIGKILL);
    int status = 0;
    // The wait is retried only on EINTR, so an interrupted wait still reaps the child. Any other
    // error ends the loop.
    while (::waitpid(Pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

void TChildProcess::Signal(int signal) {
    if (!Reaped_) ::kill(Pid_, signal);
}

std::optional<int> TChildProcess::WaitExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!Reaped_) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs. The loop then polls every 20
        // ms until the deadline.
        const pid_t done = ::waitpid(Pid_, &status, WNOHANG);
        if (done == Pid_) {
            Reaped_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // The deadline is checked after a poll, so a zero timeout still looks once.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Reached only when the child was already reaped. The status is not kept, so a second call
    // gives nothing.
    return std::nullopt;
}
