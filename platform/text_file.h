// Text files as the program reads and writes them.
//
// Reading rule: a line ends at CR, an LF right after that CR is skipped, a lone
// LF is an ordinary character, and the byte 0x1A ends the file. The last line
// needs no line end, and a final CR LF does not add an empty line.
// Writing rule: every line the program writes ends with CR LF.
//
// Everything here throws std::system_error when a file cannot be opened, read
// or written; the message names the file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unique_fd.h"

// Splits text that is already in memory by the reading rule.
std::vector<std::string> SplitTextLines(std::string_view content);

// Reads a whole text file into lines.
std::vector<std::string> ReadTextLines(const std::string& path);

// Reads a text file line by line through a fixed buffer, so that a log of
// any size costs one pass and little memory.
class TTextLineReader {
  public:
    explicit TTextLineReader(const std::string& path);  // throws when it cannot open
    TTextLineReader(const TTextLineReader&) = delete;
    TTextLineReader& operator=(const TTextLineReader&) = delete;

    // Gives the next line; false at the end of the file (or at byte 0x1A).
    bool Next(std::string& line);

  private:
    bool Fill();

    std::string Path_;
    TUniqueFd Fd_;
    std::vector<char> Buffer_;
    std::size_t Begin_ = 0;
    std::size_t End_ = 0;
    bool Eof_ = false;
    bool SkipLf_ = false;  // the previous line ended at a CR at the buffer's end
};

// Replaces the file with the lines, each followed by CR LF.
void WriteTextLines(const std::string& path, const std::vector<std::string>& lines);

// Opens (or creates) the file for appending, writes one line with CR LF and
// closes it again, so the line is complete on disk when this returns.
void AppendTextLine(const std::string& path, std::string_view line);
