#include "library/index_page.h"

std::vector<std::string> GetRawIndex(const TAppState&, std::string_view) { return {}; }

std::string GetIndex(const TAppState&, std::string_view, std::string_view,
                     const std::vector<std::string>&, const TMyHttpConnection&, std::string_view) {
    return {};
}

std::string GetSearchStr(const TMyHttpConnection&, std::string_view) { return {}; }

void GenerateIndex(TAppState&, const std::string&, THttpGetFlag&, TMyHttpConnection&) {}
