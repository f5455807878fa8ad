/*
 * Builds HTML pages from template files by replacing tags such as <MP3FILES> and <MP3SEARCH> line
 * by line. GenerateHTML fills a folder's template with its index, and ParseHTML fills a search
 * target's template with the songs found. Both describe the run in a TTemplateRun and pass it to
 * FillTemplate, which reads the file and hands each line to FillLine. The listed flag lasts for
 * the whole page, so the footer goes before </BODY> only once a listing has appeared on that line
 * or an earlier one.
 */
#include "search/page_template.h"

#include "admin/log_pages.h"
#include "library/index_page.h"
#include "library/paths/roots.h"
#include "library/paths/url_path.h"
#include "library/text/text_helpers.h"
#include "platform/file_lookup.h"
#include "platform/text_file.h"
#include "server/responses.h"

namespace {

std::string FileName(std::string_view path) {
    // rfind gives npos when there is no "/", and npos + 1 wraps to 0. So "a/b.htm" gives "b.htm",
    // and "b.htm" stays whole.
    return std::string(path.substr(path.rfind('/') + 1));
}

// Position of a tag in the line as it stands now, letters a to z folded.
std::size_t FindNoCase(const std::string& line, std::string_view upperTag) {
    // An upper-cased copy is made on each call because earlier replacements shift positions in the
    // line.
    return UpperAZ(line).find(upperTag);
}

std::string Footer() {
    return "<hr>Powered by <a href=\"" + std::string(kHomePageUrl) +
           "\" target=\"_blank\">Quaverly " + kVersionText + "</a>";
}

// "<MP3FILES pattern>" or "<MP3FILES "pattern">": the listing goes where the
// tag stood. Without a closing ">" the tag's own text stays behind the listing.
std::string ReplacePatternListing(const TAppState& state, const std::string& line,
                                  const std::function<std::string(std::string_view)>& listing) {
    const std::size_t at = FindNoCase(line, "<MP3FILES");
    const std::string before = line.substr(0, at);
    const std::string rest = line.substr(at);
    std::string pattern;
    std::string after = rest;
    if (rest.find('"') != std::string::npos) {
        pattern = Between("\"", rest);
        // The closing ">" is looked for only after the second quote, so a ">" inside the quoted
        // pattern does not end the tag.
        const std::size_t secondQuote = rest.find('"', rest.find('"') + 1);
        const std::size_t close =
            secondQuote == std::string::npos ? std::string::npos : rest.find('>', secondQuote);
        if (close != std::string::npos) after = rest.substr(close + 1);
    } else {
        const std::size_t close = rest.find('>');
        pattern = rest.substr(0, close);
        if (close != std::string::npos) after = rest.substr(close + 1);
    }
    // With the ID3v1 setting off, the listing gets an empty pattern, as for a bare <MP3FILES>.
    if (!state.Settings.ID3v1) pattern.clear();
    return before + listing(pattern) + after;
}

// "<MP3SEARCH target=/results.htm>": the search form, posting with that target.
std::string ReplaceSearchForm(const TMyHttpConnection& connection, const std::string& line) {
    const std::size_t at = FindNoCase(line, "<MP3SEARCH");
    const std::string before = line.substr(0, at);
    const std::string rest = line.substr(at);
    const std::size_t close = rest.find('>');
    const std::string tag = rest.substr(0, close);
    const std::string after = close == std::string::npos ? rest : rest.substr(close + 1);
    std::string target;
    if (const std::size_t equals = tag.find('='); equals != std::string::npos)
        target = GetField(tag.substr(equals + 1), '=', 0);
    return before + GetSearchStr(connection, target) + after;
}

std::string FillLine(const TAppState& state, const TMyHttpConnection& connection,
                     const TTemplateRun& run, std::string line, bool& listed) {
    // Tag presence is judged from this copy of the line as read, not from the text after
    // replacements.
    const std::string upper = UpperAZ(line);
    auto listing = [&](std::string_view pattern) {
        return GetIndex(state, run.Folder, run.TemplateName, run.Entries(), connection, pattern);
    };
    // The bare tag is tested first, since "<MP3FILES" also matches it.
    if (upper.find("<MP3FILES>") != std::string::npos) {
        line = ReplaceTag(line, "<MP3FILES>", listing(""));
        listed = true;
    } else if (upper.find("<MP3FILES") != std::string::npos) {
        line = ReplacePatternListing(state, line, listing);
        listed = true;
    }
    const auto has = [&upper](std::string_view tag) {
        return upper.find(tag) != std::string::npos;
    };
    const auto replace = [&](std::string_view tag, const std::function<std::string()>& value) {
        if (has(tag)) line = ReplaceTag(line, tag, value());
    };
    replace("<MP3VERSION>", [] { return std::string(kVersionText); });
    replace("<ZO3DODAERNAME>", [&] { return state.Settings.ServerName; });
    replace("<MP3CONCUR>", [&] { return std::to_string(state.ConnCurrent); });
    replace("<MP3CONMAX>", [&] { return std::to_string(state.ConnMax); });
    replace("<MP3CONTOT>", [&] { return std::to_string(state.ConnTotal); });
    replace("<MP3STATS>", [&] { return RawStats(state); });
    replace("<MP3PATH>", [&] { return HtmlEscape(run.PathText); });
    replace("<MP3SEARCHSTR>", [&] { return HtmlEscape(run.SearchText); });
    // "<MP3SEARCHSTR>" also starts with "<MP3SEARCH", so the form is built only on a line without
    // the search-text tag.
    if (has("<MP3SEARCH") && !has("<MP3SEARCHSTR>")) line = ReplaceSearchForm(connection, line);
    if (listed && has("</BODY>")) {
        // The position is searched again in the current line, because the replacements above moved
        // it.
        const std::size_t body = FindNoCase(line, "</BODY>");
        if (body != std::string::npos) line.insert(body, Footer());
    }
    return line;
}

}  // namespace

std::string TemplateFor(const TAppState& state, std::string_view path) {
    // Only the final name of the mapped path is kept and mapped again on its own, so every folder
    // URL ending in that name uses the same template file.
    const std::string name = FileName(MapUrlToFile(state, UrlDecodePath(path)));
    if (name.empty()) return {};
    const std::string file = MapUrlToFile(state, name);
    return FileExistsNoCase(file) ? file : std::string();
}

std::string FillTemplate(const TAppState& state, const TMyHttpConnection& connection,
                         const TTemplateRun& run) {
    std::string page;
    bool listed = false;
    for (const auto& line : ReadTextLines(run.TemplateFile))
        page += FillLine(state, connection, run, line, listed);
    return page;
}

void GenerateHTML(TAppState& state, const std::string& path, THttpGetFlag& flag,
                  TMyHttpConnection& connection) {
    state.RequestHost = connection.Host();
    TTemplateRun run;
    run.TemplateFile = TemplateFor(state, path);
    // Without a template nothing is sent here, and flag is left as it was.
    if (run.TemplateFile.empty()) return;
    const std::string decoded = UrlDecodePath(path);
    run.TemplateName = FileName(run.TemplateFile);
    run.Folder = FolderPart(decoded);
    run.PathText = run.Folder;
    // The index is built only when a listing tag is filled, once per tag, so a template without
    // one never reads it. The decoded path is copied into the closure.
    run.Entries = [&state, decoded] { return GetRawIndex(state, decoded); };
    const std::string page = FillTemplate(state, connection, run);
    SendPage(connection, flag, "text/html", {}, page);
}

void ParseHTML(TAppState& state, TMyHttpConnection& connection, const std::string& target,
               const std::string& q, const std::vector<std::string>& results) {
    state.RequestHost = connection.Host();
    TTemplateRun run;
    run.TemplateFile = TemplateFor(state, target);
    run.TemplateName = FileName(run.TemplateFile);
    run.Folder = FolderPart(UrlDecodePath(target));
    run.PathText = q.empty() ? run.Folder : "Search results " + q;
    run.SearchText = q;
    // Folder lines of the cache name their parent, not a root marker, in the
    // field where a listing looks for one: templated results show songs only.
    std::vector<std::string> songs;
    for (const auto& line : results)
        if (GetField(line, '|', 1) != "D") songs.push_back(line);
    // The closure refers to songs, which lives until FillTemplate below has returned.
    run.Entries = [&songs] { return songs; };
    const std::string page = FillTemplate(state, connection, run);
    THttpGetFlag flag = THttpGetFlag::WillSendMyself;
    SendPage(connection, flag, "text/html", {}, page);
}
