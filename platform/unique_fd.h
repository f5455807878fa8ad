// Owns one POSIX file descriptor and closes it exactly once.
#pragma once

#include <unistd.h>

#include <utility>

class TUniqueFd {
  public:
    TUniqueFd() = default;
    explicit TUniqueFd(int fd) : Fd_(fd) {}
    TUniqueFd(TUniqueFd&& other) noexcept : Fd_(std::exchange(other.Fd_, -1)) {}
    TUniqueFd& operator=(TUniqueFd&& other) noexcept {
        // The self-check keeps a self-move from closing the descriptor the object holds.
        if (this != &other) Reset(std::exchange(other.Fd_, -1));
        return *this;
    }
    TUniqueFd(const TUniqueFd&) = delete;
    TUniqueFd& operator=(const TUniqueFd&) = delete;
    ~TUniqueFd() { Reset(); }

    int Get() const { return Fd_; }
    bool Valid() const { return Fd_ >= 0; }
    // Closes the held descriptor, if any, before taking the new one; -1 leaves the object empty,
    // which is what Valid tests.
    void Reset(int fd = -1) {
        if (Fd_ >= 0) ::close(Fd_);
        Fd_ = fd;
    }

  private:
    int Fd_ = -1;
};
