/*
 * Decodes Base64 four characters at a time through a 256-entry table built at compile time, which
 * marks each byte as a 6-bit value, padding or invalid.
 */
#include "server/base64.h"

#include <array>

namespace {

constexpr int kInvalid = -1;
constexpr int kPad = -2;

constexpr std::array<int, 256> MakeTable() {
    std::array<int, 256> table{};
    for (auto& v : table) v = kInvalid;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = i;
    table[static_cast<unsigned char>('=')] = kPad;
    return table;
}

constexpr std::array<int, 256> kTable = MakeTable();

int Value(char c) { return kTable[static_cast<unsigned char>(c)]; }

}  // namespace

int TBase64::Decode(std::string_view text, std::string& decoded) const {
    decoded.clear();
    if (text.empty()) return 0;

    std::string clean;
    // With StripInvalid set, every byte the table marks invalid is dropped before the length
    // check, so spaces or line breaks inside the text do not count.
    if (StripInvalid) {
        clean.reserve(text.size());
        for (char c : text) {
            if (Value(c) != kInvalid) clean += c;
        }
        text = clean;
    }
    if (text.size() % 4 != 0) return 3;

    decoded.reserve(text.size() / 4 * 3);
    const std::size_t groups = text.size() / 4;
    for (std::size_t g = 0; g < groups; ++g) {
        const bool last = g + 1 == groups;
        const int v0 = Value(text[4 * g]);
        const int v1 = Value(text[4 * g + 1]);
        const int v2 = Value(text[4 * g + 2]);
        const int v3 = Value(text[4 * g + 3]);
        // Without StripInvalid a character outside the alphabet is a misplaced byte.
        if (v0 < 0 || v1 < 0) return 2;
        // Example: "QUI=" gives values 16, 20, 8 and pad. The first byte is (16<<2)|(20>>4) = 65
        // and the second ((20&15)<<4)|(8>>2) = 66; the pad then ends the last group after two
        // bytes.
        decoded += static_cast<char>(((v0 << 2) | (v1 >> 4)) & 0xFF);
        if (v2 < 0) {
            if (!last) return 4;
            if (v3 != kPad) return 5;
            return 0;
        }
        decoded += static_cast<char>((((v1 & 0x0F) << 4) | (v2 >> 2)) & 0xFF);
        if (v3 < 0) {
            if (!last) return 4;
            return 0;
        }
        decoded += static_cast<char>((((v2 & 0x03) << 6) | v3) & 0xFF);
    }
    return 0;
}
