/*
 * Turns the lines of a request head into a TRequestHead. Consume takes the lines fully present in
 * the buffer: the first non-empty one goes to ParseRequestLine, later ones go to ParseHeaderLine,
 * and an empty line ends the head. Started_ and Head_ carry partial state across calls, so a head
 * arriving over several reads is parsed piece by piece, and Reset must run before the next
 * request. Consumed bytes are erased from the input, which leaves body bytes or an unfinished line
 * for the caller.
 */
#include "platform/http/request_parser.h"

#include <cstring>
#include <limits>

#include "platform/ascii_case.h"
#include "platform/plain_text.h"

namespace {

// Runs of spaces and tabs separate words, and leading, trailing or repeated separators give no
// empty word, so "GET  /a" yields two words.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::int64_t ParseLength(const std::string& text) {
    std::int64_t value = 0;
    // An empty text or any non-digit gives 0, so "12a" counts as no length.
    if (text.empty()) return 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        // Once another digit could overflow, the value read so far is returned.
        if (value > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return value;  // saturate
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

bool HeaderValue(const std::string& line, const char* name, std::string& value) {
    const std::size_t n = std::strlen(name);
    // The name must be followed directly by a colon and compares ignoring ASCII case: "host: x"
    // matches, while "Host : x" and a bare "Host" do not.
    if (line.size() <= n || line[n] != ':') return false;
    for (std::size_t i = 0; i < n; ++i)
        if (FoldAZ(line[i]) != FoldAZ(name[i])) return false;
    std::size_t start = n + 1;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    value = line.substr(start);
    return true;
}

void TRequestParser::Reset() {
    Head_ = TRequestHead{};
    Started_ = false;
}

TRequestParser::TResult TRequestParser::Consume(std::string& input) {
    std::size_t pos = 0;
    TResult result = TResult::NeedMore;
    while (true) {
        const std::size_t lf = input.find('\n', pos);
        if (lf == std::string::npos) {
            // A line still waiting for its line feed is rejected once it exceeds the limit, so the
            // buffer cannot grow without end.
            if (input.size() - pos > Limits_.MaxLineLength) result = TResult::BadRequest;
            break;
        }
        std::size_t end = lf;
        // The carriage return is optional, so lines ended by a bare LF are also accepted.
        if (end > pos && input[end - 1] == '\r') --end;
        if (end - pos > Limits_.MaxLineLength) {
            result = TResult::BadRequest;
            break;
        }
        std::string line = input.substr(pos, end - pos);
        pos = lf + 1;
        if (!Started_) {
            // Blank lines before the request line are skipped rather than taken as the end of the
            // head.
            if (line.empty()) continue;  // stray line ends between requests
            if (!ParseRequestLine(line)) {
                result = TResult::BadRequest;
                break;
            }
            Started_ = true;
            continue;
        }
        if (line.empty()) {
            result = TResult::Complete;
            break;
        }
        if (Head_.Headers.size() >= Limits_.MaxHeaderLines) {
            result = TResult::BadRequest;
            break;
        }
        ParseHeaderLine(line);
    }
    // The erase runs on every result; after Complete, what remains in the input starts the body or
    // the next request.
    input.erase(0, pos);
    return result;
}

bool TRequestParser::ParseRequestLine(const std::string& line) {
    const auto words = Words(line);
    if (words.size() < 2) return false;
    Head_.Method = words[0];
    const std::string& target = words[1];
    if (target.find('\0') != std::string::npos) return false;  // would cut file names short
    const auto question = target.find('?');
    Head_.Path = target.substr(0, question);
    Head_.Params = question == std::string::npos ? std::string() : target.substr(question + 1);
    if (words.size() >= 3) {
        std::string version = TrimControl(words[2]);
        for (char& c : version) c = FoldAZ(c);
        Head_.Version = version;
    } else {
        // A request line without a version, such as "GET /", is taken as HTTP/1.0.
        Head_.Version = "HTTP/1.0";
    }
    return true;
}

void TRequestParser::ParseHeaderLine(const std::string& line) {
    // Every header line is kept as received, and the three known names are also copied into their
    // own fields.
    Head_.Headers.push_back(line);
    std::string value;
    if (HeaderValue(line, "Host", value))
        Head_.Host = value;
    else if (HeaderValue(line, "Connection", value))
        Head_.Connection = TrimControl(value);
    else if (HeaderValue(line, "Content-Length", value))
        Head_.ContentLength = ParseLength(TrimControl(value));
}
