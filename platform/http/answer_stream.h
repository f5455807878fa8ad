// Answer streams: what a connection sends after the program hands one over.
// A memory stream holds a complete answer built as text; a file stream holds an
// open file whose bytes go out with sendfile(2), never read whole into memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/unique_fd.h"

class TAnswerStream {
public:
    virtual ~TAnswerStream() = default;
};

class TMemoryStream : public TAnswerStream {
public:
    explicit TMemoryStream(std::string data) : Data(std::move(data)) {}
    std::string Data;
    std::size_t Position = 0;
};

class TFileStream : public TAnswerStream {
public:
    // Opens a regular file for reading; throws std::system_error (also for a
    // folder or a path that maps to nothing).
    static std::unique_ptr<TFileStream> Open(const std::string& path);

    int Fd() const { return Fd_.Get(); }
    std::uint64_t Size() const { return Size_; }
    std::uint64_t Position = 0;

private:
    TFileStream(TUniqueFd fd, std::uint64_t size) : Fd_(std::move(fd)), Size_(size) {}
    TUniqueFd Fd_;
    std::uint64_t Size_;
};
