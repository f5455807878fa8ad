// Helpers shared by the search tests: a temporary folder, song files with or
// without an ID3v1 trailer, and a view that records what the owner is shown.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/main_view.h"

// Makes a uniquely named folder under the system temporary directory and removes it with
// everything in it on destruction. Copying is deleted, so the folder is removed only once.
class TScratchDir {
  public:
    TScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qv-search-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so the pattern becomes the created path. On
        // failure the constructor throws, so no object exists that would try to remove a folder.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        Path_ = pattern;
    }
    ~TScratchDir() {
        std::error_code ec;
        // The error_code form keeps the destructor from throwing if removal fails.
        std::filesystem::remove_all(Path_, ec);
    }
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;

    const std::filesystem::path& Path() const { return Path_; }
    // Dir ends with a slash, for callers that append a file name directly.
    std::string Dir() const { return Path_.string() + "/"; }

  private:
    std::filesystem::path Path_;
};

// Parent folders are created first and an existing file is replaced; a failed write throws with
// the file's path.
inline void PutFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Some audio-like bytes and a 128-byte ID3v1 trailer.
inline std::string TaggedSong(const std::string& title, const std::string& artist,
                              const std::string& album, const std::string& year = "1999",
                              const std::string& comment = "") {
    // Cuts the text to width and pads it with zero bytes, so each field has exactly its width.
    auto field = [](const std::string& text, std::size_t width) {
        std::string f = text.substr(0, width);
        f.resize(width, '\0');
        return f;
    };
    // 200 filler bytes come first. They are followed by a trailer of 3 + 30 + 30 + 30 + 4 + 30 + 1
    // = 128 bytes whose genre byte is always K.
    return std::string(200, '\x55') + "TAG" + field(title, 30) + field(artist, 30) +
           field(album, 30) + field(year, 4) + field(comment, 30) + std::string(1, 'K');
}

// Records what the code under test shows: status texts for panel 1 and every message. Counters,
// notices, other panels and Minimize are ignored.
class TStatusRecorder : public TMainView {
  public:
    void ShowCounters(const std::string&, const std::string&) override {}
    void ShowStatus(int panel, const std::string& text) override {
        if (panel == 1) Statuses.push_back(text);
    }
    void ShowNotice(const std::string&) override {}
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    void Minimize() override {}

    std::vector<std::string> Statuses, Messages;
};
