// The demo library that a first run publishes: a few folders of small MP3 files
// made of real MPEG-1 Layer III frames, with ID3v1 tags, and one stored .m3u.
// Everything is generated here; nothing is downloaded or copied.
//
// All functions throw std::system_error / std::runtime_error when a file cannot
// be written.
#pragma once

#include <string>
#include <vector>

// Creates the library under `folder` (made when missing) and returns the paths
// of the files written, relative to `folder`, with "/" separators.
// Existing files are left alone, so running it twice changes nothing.
std::vector<std::string> CreateDemoLibrary(const std::string& folder);

// When appDir holds no settings file (any letter case), writes one that
// publishes `libraryFolder` on `port` with ID3v1 titles on, and returns true.
// Returns false and changes nothing when a settings file exists.
bool WriteDemoSettingsIfMissing(const std::string& appDir, const std::string& libraryFolder,
                                int port);
