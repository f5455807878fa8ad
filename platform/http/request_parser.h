// Parses a request head (request line and header lines) out of the bytes a
// connection has received, one complete line at a time, within the bounds of
// THttpLimits. Lines end with CR LF (a bare LF is accepted too).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/http/http_types.h"

struct TRequestHead {
    std::string Method;
    std::string Version;  // third word, upper-cased and trimmed; "HTTP/1.0" without one
    std::string Path;     // the target up to its first "?", as received
    std::string Params;   // behind the first "?"
    std::vector<std::string> Headers;  // every header line, in order, without its line end
    std::string Host;                  // "Host:" value, behind the colon and blanks
    std::string Connection;            // "Connection:" value
    std::int64_t ContentLength = 0;    // 0 when absent or not a number
};

class TRequestParser {
public:
    enum class TResult { NeedMore, Complete, BadRequest };

    explicit TRequestParser(const THttpLimits& limits) : Limits_(limits) {}

    // Consumes complete lines from the front of `input`. On Complete, Head()
    // holds the request and `input` keeps whatever follows the blank line.
    TResult Consume(std::string& input);
    const TRequestHead& Head() const { return Head_; }
    bool Started() const { return Started_; }
    void Reset();

private:
    bool ParseRequestLine(const std::string& line);
    void ParseHeaderLine(const std::string& line);

    const THttpLimits& Limits_;
    TRequestHead Head_;
    bool Started_ = false;    // the request line has been read
};

// Value of a header line ("Name: value") when its name matches, ignoring case.
bool HeaderValue(const std::string& line, const char* name, std::string& value);
