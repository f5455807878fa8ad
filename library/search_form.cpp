// The search form of folder pages, search results and page templates.
#include "library/index_page.h"
#include "library/paths/roots.h"
#include "library/text/text_helpers.h"

std::string SearchForm(std::string_view host, std::string_view target) {
    // Both values come from the request: written as entity references.
    std::string form = "<form method=\"POST\" action=\"http://";
    form += HtmlEscape(host);
    form += "/search\" name=\"Song Search\">";
    form += "<p><input type=\"text\" name=\"song\" size=\"40\">";
    form += "<input type=\"hidden\" name=\"target\" value=\"";
    form += HtmlEscape(target);
    form += "\">";
    form += "<input type=\"submit\" value=\"submit\" name=\"B1\">";
    return form;  // the form element stays open, as on every page that carries it
}

// Without a Host header the form posts to where the request arrived, like
// every other absolute link of the page.
std::string GetSearchStr(const TMyHttpConnection& connection, std::string_view target) {
    return SearchForm(
        AbsoluteUrlHost(connection.Host(), connection.LocalAddr(), connection.LocalPort()), target);
}
