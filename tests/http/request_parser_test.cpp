/*
 * Tests the request-head parser. Each table case feeds one string to Consume and, on Complete,
 * compares the parsed fields and what is left of the input. Consume removes only the head it used,
 * leaving a body or a following request in the buffer for the next call. Further tests push the
 * line-length and header-count limits one past and exactly at their bounds, and feed a request one
 * byte at a time.
 */
#include "platform/http/request_parser.h"

#include <gtest/gtest.h>

namespace {

// One parser case. The fields after Result are checked only when Result is Complete.
struct TParseCase {
    const char* Name;
    std::string Input;
    TRequestParser::TResult Result;
    std::string Method, Path, Params, Version, Host, Connection;
    std::int64_t ContentLength;
    std::string Rest;  // what stays in the input after the head
};

class RequestParserTest : public testing::TestWithParam<TParseCase> {};

TEST_P(RequestParserTest, ParsesHead) {
    const TParseCase& c = GetParam();
    THttpLimits limits;
    TRequestParser parser(limits);
    std::string input = c.Input;
    ASSERT_EQ(parser.Consume(input), c.Result);
    // NeedMore and BadRequest cases leave the head unchecked.
    if (c.Result != TRequestParser::TResult::Complete) return;
    const TRequestHead& head = parser.Head();
    EXPECT_EQ(head.Method, c.Method);
    EXPECT_EQ(head.Path, c.Path);
    EXPECT_EQ(head.Params, c.Params);
    EXPECT_EQ(head.Version, c.Version);
    EXPECT_EQ(head.Host, c.Host);
    EXPECT_EQ(head.Connection, c.Connection);
    EXPECT_EQ(head.ContentLength, c.ContentLength);
    EXPECT_EQ(input, c.Rest);
}

using R = TRequestParser::TResult;
// A missing version reads as HTTP/1.0, and the query splits at the first ? only, so ip=1?2 stays
// whole. The path keeps %20 undecoded. Header names match in any case and leading spaces are
// trimmed from values. Blank lines before the request are skipped, and a non-numeric
// Content-Length reads as 0. The NUL case passes its length, 21, so the string keeps the zero
// byte.
INSTANTIATE_TEST_SUITE_P(
    Heads, RequestParserTest,
    testing::Values(
        TParseCase{"plain", "GET /a/b.mp3 HTTP/1.1\r\nHost: x:8080\r\n\r\n", R::Complete, "GET",
                   "/a/b.mp3", "", "HTTP/1.1", "x:8080", "", 0, ""},
        TParseCase{"no_version_is_http10", "GET /\r\n\r\n", R::Complete, "GET", "/", "",
                   "HTTP/1.0", "", "", 0, ""},
        TParseCase{"version_upper_cased", "GET / http/1.1\r\n\r\n", R::Complete, "GET", "/", "",
                   "HTTP/1.1", "", "", 0, ""},
        TParseCase{"query_split_at_first_question_mark", "GET /_access?ip=1?2 HTTP/1.0\r\n\r\n",
                   R::Complete, "GET", "/_access", "ip=1?2", "HTTP/1.0", "", "", 0, ""},
        TParseCase{"path_not_decoded", "GET /My%20Song.mp3 HTTP/1.0\r\n\r\n", R::Complete, "GET",
                   "/My%20Song.mp3", "", "HTTP/1.0", "", "", 0, ""},
        TParseCase{"header_names_ignore_case",
                   "POST /search HTTP/1.0\r\nHOST:   h\r\nconnection: keep-alive\r\n"
                   "content-length: 12\r\n\r\nbody",
                   R::Complete, "POST", "/search", "", "HTTP/1.0", "h", "keep-alive", 12, "body"},
        TParseCase{"bare_lf_lines", "GET / HTTP/1.0\nHost: h\n\n", R::Complete, "GET", "/", "",
                   "HTTP/1.0", "h", "", 0, ""},
        TParseCase{"blank_lines_before_request", "\r\n\r\nGET / HTTP/1.0\r\n\r\n", R::Complete,
                   "GET", "/", "", "HTTP/1.0", "", "", 0, ""},
        TParseCase{"bad_length_reads_as_zero", "POST / HTTP/1.0\r\nContent-Length: 1x\r\n\r\n",
                   R::Complete, "POST", "/", "", "HTTP/1.0", "", "", 0, ""},
        TParseCase{"pipelined_request_stays", "GET /a HTTP/1.0\r\n\r\nGET /b HTTP/1.0\r\n\r\n",
                   R::Complete, "GET", "/a", "", "HTTP/1.0", "", "", 0,
                   "GET /b HTTP/1.0\r\n\r\n"},
        TParseCase{"incomplete", "GET / HTTP/1.0\r\nHost: h\r\n", R::NeedMore, "", "", "", "", "",
                   "", 0, ""},
        TParseCase{"request_line_without_target", "GET\r\n\r\n", R::BadRequest, "", "", "", "",
                   "", "", 0, ""},
        TParseCase{"nul_in_target", std::string("GET /a\0b HTTP/1.0\r\n\r\n", 21), R::BadRequest,
                   "", "", "", "", "", "", 0, ""}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST(RequestParserLimits, RefusesOverlongLinesAndTooManyHeaders) {
    THttpLimits limits;
    const std::string longLine(limits.MaxLineLength + 1, 'a');
    std::string manyHeaders = "GET / HTTP/1.0\r\n";
    // Using <= runs the loop MaxHeaderLines + 1 times, which is one header line too many.
    for (std::size_t i = 0; i <= limits.MaxHeaderLines; ++i) manyHeaders += "X-A: b\r\n";
    manyHeaders += "\r\n";
    // The third input has no line end yet. It is refused as soon as the buffered text is longer
    // than a line may be, rather than left waiting for more.
    const std::string inputs[] = {
        "GET /" + longLine + " HTTP/1.0\r\n\r\n",
        "GET / HTTP/1.0\r\nX: " + longLine + "\r\n\r\n",
        "GET /" + longLine,  // no line end yet, but already too long to be a line
        manyHeaders,
    };
    // Taken by value so Consume changes a fresh copy each time, and a new parser per input keeps
    // no state from the previous one.
    for (std::string input : inputs) {
        TRequestParser parser(limits);
        EXPECT_EQ(parser.Consume(input), R::BadRequest) << input.substr(0, 40);
    }
}

TEST(RequestParserLimits, AcceptsHeaderAtTheBounds) {
    THttpLimits limits;
    TRequestParser parser(limits);
    // The most header lines allowed, the last one as long as a line may be.
    std::string input = "GET / HTTP/1.0\r\n";
    // MaxHeaderLines - 1 short headers plus the long one below give exactly the limit.
    for (std::size_t i = 0; i + 1 < limits.MaxHeaderLines; ++i) input += "X-A: b\r\n";
    // "X: " is 3 characters, so the line is exactly MaxLineLength long without its \r\n.
    input += "X: " + std::string(limits.MaxLineLength - 3, 'a') + "\r\n\r\n";
    EXPECT_EQ(parser.Consume(input), R::Complete);
    EXPECT_EQ(parser.Head().Headers.size(), limits.MaxHeaderLines);
}

TEST(RequestParserIncremental, ByteByByteGivesTheSameHead) {
    THttpLimits limits;
    TRequestParser parser(limits);
    const std::string request = "GET /x?y HTTP/1.1\r\nHost: h\r\nConnection: Keep-Alive\r\n\r\n";
    std::string input;
    TRequestParser::TResult result = R::NeedMore;
    // Each call gets the whole buffer so far. NeedMore must come back for every prefix, and
    // Complete only after the last byte.
    for (char c : request) {
        ASSERT_EQ(result, R::NeedMore);
        input += c;
        result = parser.Consume(input);
    }
    ASSERT_EQ(result, R::Complete);
    EXPECT_EQ(parser.Head().Path, "/x");
    EXPECT_EQ(parser.Head().Connection, "Keep-Alive");
    // Both header lines are counted, and the Connection value keeps the case it was sent in.
    EXPECT_EQ(parser.Head().Headers.size(), 2u);
}

}  // namespace
