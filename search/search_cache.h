// The search cache: SongList, one line per file and per subfolder under every
// library root, and its copy "Filelist.txt" in AppDir that survives a restart.
//
// A file's line is name "|" size text "|" folder path, followed by its
// SongRecord (six more fields) when tags are read and the file has one. A
// subfolder's line is name "|D|" parent folder path, so that albums can be
// found by their folder's name. Folder paths begin with the root path exactly
// as the settings give it and use "/" between the names below it.
//
// The rebuild is a coroutine on the application's loop: it lets pending
// events run every ten lines, so the server goes on answering while it walks.
// State lives in TAppState; the loop's thread is the only one touching it.
//
// LoadSearchCache throws std::system_error when Filelist.txt exists but cannot
// be read. The rebuild never lets an exception out: a failure is shown to the
// owner and the rebuild ends with CacheRebuilding cleared.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <string>
#include <vector>

#include "server/app_state.h"

inline constexpr const char* kFileListName = "Filelist.txt";

// SongList := the lines of Filelist.txt in file order (found whatever the case
// of its name); left alone when there is no such file.
void LoadSearchCache(TAppState& state);

// Claims the one rebuild: sets CacheRebuilding and gives true, or gives false
// when a rebuild already runs.
bool BeginSearchCacheRebuild(TAppState& state);

// The rebuild for a caller that claimed it: empties SongList, walks the first
// root and then every extra root, writes Filelist.txt once in walk order and
// sorts SongList. Clears CacheRebuilding and shows the server state at the end.
asio::awaitable<void> RebuildSearchCache(TAppState& state);

// Claims and starts a rebuild on the loop; does nothing while one runs.
void SpawnSearchCacheRebuild(TAppState& state, const asio::any_io_executor& executor);

// Replaces Filelist.txt with the lines (each ended by CR LF) through a
// temporary file, so a crash never leaves half a cache behind.
void WriteFileList(const std::string& appDir, const TSongList& lines);
