// Raw MP3 material for the demo library and for test fixtures.
#pragma once

#include <string>

// MPEG-1 Layer III frames (44.1 kHz, constant bit rate) lasting about `seconds`;
// a player decodes them as a short sound.
std::string MakeMp3Frames(double seconds);

// The 128-byte ID3v1 trailer: "TAG", title 30, artist 30, album 30, year 4,
// comment 30, genre 1; texts cut or padded with zero bytes.
std::string MakeId3v1Tag(const std::string& title, const std::string& artist,
                         const std::string& album, const std::string& year,
                         const std::string& comment, unsigned char genre);
