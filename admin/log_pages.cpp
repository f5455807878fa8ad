/*
 * Builds the HTML of the log, statistics and access pages from the counters in the application
 * state and from the logs, read line by line. Every page starts with PageHead and ends with
 * "</body></html>". The summaries count log lines into a tally list with an index, then show the
 * list through TallyDisplayOrder. RawStats, RawAccess and RawAccessByIp return only body text, so
 * the page builders share them. The Generate functions send the finished page as text/html.
 */
#include "admin/log_pages.h"

#include <vector>

#include "admin/log_reading.h"
#include "admin/logs/tally.h"
#include "admin/tally_order.h"
#include "library/paths/url_path.h"
#include "library/text/text_helpers.h"
#include "server/responses.h"

namespace {

constexpr const char* kNoFilesRequested = "<h2>No Files requested</h2>";

// The server name goes in as the settings hold it, unescaped. The caller appends the body and the
// closing tags.
std::string PageHead(const TAppState& state, std::string_view title) {
    const std::string& name = state.Settings.ServerName;
    return "<HTML><head><Title>" + name + " " + std::string(title) + "</title></head><body><h1>" +
           name + "</h1>";
}

// A log shown whole under its heading, or the heading that names its absence.
void AppendLogSection(std::string& page, const TAppState& state, TLogFile log,
                      std::string_view present, std::string_view absent) {
    // A missing log is not an error: the section shows only the absent heading. A log that exists
    // but cannot be read throws out of ForEachLogLine.
    const auto path = ExistingLogPath(state.AppDir, log);
    if (!path) {
        page += absent;
        return;
    }
    page += present;
    ForEachLogLine(*path, [&page](const std::string& line) {
        page += HtmlEscape(line);
        page += "<br>";
    });
}

// The file a request log line counts: its text, or the address when the text
// is missing, without the first root's folder in front.
std::string StatsKey(const std::string& line, const std::string& docDir) {
    // A log line is date|time|address|text, so field 3 is the text and field 2 the client address.
    // For example, with docDir "D/" the line "d|t|a|D/x.mp3" counts as "x.mp3".
    std::string t = GetField(line, '|', 3);
    if (t.empty()) t = GetField(line, '|', 2);
    t = TrimControl(t);
    if (!docDir.empty() && t.starts_with(docDir)) t.erase(0, docDir.size());
    return t;
}

}  // namespace

std::string LogPageText(const TAppState& state) {
    std::string page = PageHead(state, "log");
    page += std::to_string(state.ConnCurrent) + " Active Connections<br>" +
            std::to_string(state.ConnMax) + " Maximum Concurrent Connections<br>" +
            std::to_string(state.ConnTotal) + " Total Connections</p>";
    page += std::to_string(state.DownCurrent) + " Active Downloads<br>" +
            std::to_string(state.DownMax) + " Maximum Concurrent Downloads<br>" +
            std::to_string(state.DownTotal) + " Total Downloads</p>";
    AppendLogSection(page, state, TLogFile::Request, "<h2>Files requested</h2>", kNoFilesRequested);
    AppendLogSection(page, state, TLogFile::Search, "<h2>Searches</h2>",
                     "<h2>No searches found</h2>");
    AppendLogSection(page, state, TLogFile::Access, "<h2>Server Accesses</h2>",
                     "<h2>No Server Accesses</h2>");
    page += "</body></html>";
    return page;
}

std::string RawStats(const TAppState& state) {
    const auto path = ExistingLogPath(state.AppDir, TLogFile::Request);
    // With no request log, the answer is the "No Files requested" heading instead of an empty
    // list, and the statistics template tag gets the same text.
    if (!path) return kNoFilesRequested;
    std::vector<std::string> tally;
    TTallyIndex index;
    const std::string& docDir = state.Settings.DocDir;
    ForEachLogLine(*path, [&](const std::string& line) {
        // The last text stays empty, because this page shows only counts and keys.
        AddTally(tally, index, StatsKey(line, docDir), {});
    });
    std::string text;
    // The list is sorted after counting, which invalidates index, so index is not used past this
    // point.
    for (const std::string& entry : TallyDisplayOrder(std::move(tally))) {
        // An entry is count|key|last, so each row shows the five-digit count followed by the
        // escaped key.
        text += GetField(entry, '|', 0) + "  " + HtmlEscape(GetField(entry, '|', 1)) + "<br>";
    }
    return text;
}

std::string RawAccess(const TAppState& state) {
    const auto path = ExistingLogPath(state.AppDir, TLogFile::Access);
    if (!path) return kNoFilesRequested;
    std::vector<std::string> tally;
    TTallyIndex index;
    ForEachLogLine(*path, [&](const std::string& line) {
        // Counting is keyed by client address. Lines come oldest first, so last ends up as
        // "date@time" of the address's latest line.
        AddTally(tally, index, GetField(line, '|', 2),
                 GetField(line, '|', 0) + "@" + GetField(line, '|', 1));
    });
    std::string text;
    for (const std::string& entry : TallyDisplayOrder(std::move(tally))) {
        const std::string address = HtmlEscape(GetField(entry, '|', 1));
        text += GetField(entry, '|', 0) + "  <a href=\"_access?ip=" + address + "\">" + address +
                "</a> last on " + HtmlEscape(GetField(entry, '|', 2)) + "<br>";
    }
    return text;
}

std::string RawAccessByIp(const TAppState& state, std::string_view address) {
    const auto path = ExistingLogPath(state.AppDir, TLogFile::Access);
    if (!path) return kNoFilesRequested;
    std::string text;
    ForEachLogLine(*path, [&](const std::string& line) {
        // An empty address lets every line through; otherwise the address field must match
        // exactly.
        if (!address.empty() && GetField(line, '|', 2) != address) return;
        text += HtmlEscape(GetField(line, '|', 0)) + " " + HtmlEscape(GetField(line, '|', 1)) +
                " " + HtmlEscape(UrlDecodePath(GetField(line, '|', 3))) + "<br>";
    });
    return text;
}

std::string StatsPageText(const TAppState& state) {
    return PageHead(state, "Stats") + "<h2>Stats</h2>" + RawStats(state) + "</body></html>";
}

std::string AccessPageText(const TAppState& state, std::string_view query) {
    std::string page = PageHead(state, "Stats");
    // An empty query gives the summary. A query whose first name is "ip" in any letter case gives
    // one address. Any other query gets only the heading and the closing tags.
    if (query.empty()) {
        page +=
            "<h2>Access</h2>" + RawAccess(state) + "<a href=\"_access?ip=\">Show all accesses</a>";
    } else if (UpperAZ(GetField(query, '=', 0)) == "IP") {
        // The value is taken as written, not URL-decoded, up to a second "=".
        const std::string address = GetField(query, '=', 1);
        // "ip=" with nothing after it gives an empty address, and RawAccessByIp then shows every
        // line; the "Show all accesses" link relies on this.
        page += "<h2>Accesses for " + HtmlEscape(address) + "</h2>" +
                RawAccessByIp(state, address) + "<a href=\"_access\">Back to access page</a>";
    }
    page += "</body></html>";
    return page;
}

void GenerateLog(TAppState& state, const std::string&, THttpGetFlag& flag,
                 TMyHttpConnection& connection) {
    SendPage(connection, flag, "text/html", {}, LogPageText(state));
}

void GenerateStats(TAppState& state, const std::string&, THttpGetFlag& flag,
                   TMyHttpConnection& connection) {
    SendPage(connection, flag, "text/html", {}, StatsPageText(state));
}

void GenerateAccess(TAppState& state, const std::string&, THttpGetFlag& flag,
                    TMyHttpConnection& connection) {
    // The request's parameter text becomes the query that picks between the summary and one
    // address.
    SendPage(connection, flag, "text/html", {}, AccessPageText(state, connection.Params()));
}
