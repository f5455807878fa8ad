// Playlists made on the fly: a stored .m3u rewritten to absolute URLs, the
// playlist of one song (with its title when titles are on), or of every song
// directly in a folder. Players get absolute URLs, with the access account in
// them when the request passed the access login.
//
// A bad root marker (from MapUrlToFile) ends the request; a stored playlist
// that cannot be read throws std::system_error. Both close the connection.
#pragma once

#include <string>
#include <string_view>

#include "platform/http/http_types.h"
#include "server/app_state.h"
#include "server/my_http_connection.h"

void GenerateM3u(TAppState& state, const std::string& path, THttpGetFlag& flag,
                 TMyHttpConnection& connection);

// The URLs of the songs directly in a folder (library path ending in "/").
std::string Makem3uFromPath(const TAppState& state, std::string_view folder,
                            const TMyHttpConnection& connection);

// The search-cache line of the song at a library path under the first root,
// or the empty text.
std::string FindCachedSong(const TAppState& state, std::string_view songPath);

// A line of a stored playlist as it goes out: "#EXT" annotations and absolute
// http(s) URLs unchanged, every other line as a path from the library's top
// (a backslash counts as a separator, as playlists written on Windows use it).
std::string RewriteStoredPlaylistLine(const TAppState& state, const std::string& line,
                                      const TMyHttpConnection& connection);
