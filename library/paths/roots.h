// The library roots: mapping URL paths onto files, absolute URLs for
// playlists and links, and the template lookup of the dispatcher.
//
// The first root is Settings.DocDir; a first URL component "!!!QVR" + n
// addresses Settings.RootList[n]. Files and folders are found whatever the
// letter case of their names.
//
// MapUrlToFile (and FileIsSomewhere through it) throws std::runtime_error for
// a root marker whose number is not a decimal integer or names no extra root.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TAppState;
class TMyHttpConnection;

inline constexpr std::string_view kRootMarker = "!!!QVR";

// The file path of a URL path or library path. The empty text (which no file
// or folder test accepts) for a path with a ".." component and for any path
// while the root it falls under is empty. An existing file or folder comes back
// as spelled on disk, anything else as joined.
std::string MapUrlToFile(const TAppState& state, std::string_view path);

// "http://" [user ":" password "@"] host + the encoded library path. The host
// is RequestHost, or the address and port the connection arrived on when the
// request had no Host header.
std::string MakeAbsoluteUrl(const TAppState& state, std::string_view libraryPath,
                            const TMyHttpConnection& connection);

// The same from plain texts; an empty user leaves the credentials out.
std::string MakeAbsoluteUrl(std::string_view host, std::string_view libraryPath,
                            std::string_view user, std::string_view password);

// The host part of absolute URLs: the request's Host value, else "addr:port"
// of the local end of the connection (empty when that is unknown too).
std::string AbsoluteUrlHost(std::string_view requestHost, std::string_view localAddr,
                            std::uint16_t localPort);

// True when a file exists at the path, or a file of its name exists in the
// first root's top folder (one template there serves every folder).
bool FileIsSomewhere(const TAppState& state, std::string_view urlPath);
