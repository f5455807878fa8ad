/*
 * Answers a file request itself: the URL path is mapped to a file, its song record is read, the
 * download counters rise, and a header block with length, modification date and an "icy-name:"
 * title is sent before the opened file stream is handed to the connection. The request is logged
 * last. IcyName takes the file name, or with ID3v1 on and a non-empty record the ID3Tag pattern
 * filled from the record, and strips its control bytes.
 */
#include "library/delivery.h"

#include <memory>

#include "admin/logs/log_files.h"
#include "library/paths/roots.h"
#include "library/text/text_helpers.h"
#include "platform/file_lookup.h"
#include "platform/http/answer_stream.h"
#include "platform/http/http_date.h"
#include "search/tags/song_tags.h"

namespace {

// rfind gives npos when there is no "/", and npos + 1 wraps to 0, so a bare name comes back whole.
std::string NamePart(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

std::string WithoutControlBytes(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Drops every byte below 32 (CR and LF included) and DEL; bytes from 128 up stay, so
        // multi-byte names pass.
        if (byte >= 32 && byte != 127) clean += c;
    }
    return clean;
}

}  // namespace

std::string IcyName(const TAppState& state, std::string_view requestPath,
                    const std::string& filePath, const std::string& songRecord,
                    std::uint64_t size) {
    const TSettings& settings = state.Settings;
    std::string name = NamePart(filePath);
    if (settings.ID3v1 && !songRecord.empty()) {
        // The request's folder with its trailing "/", e.g. "/Rock/" for "/Rock/a.mp3".
        const std::string_view folderText = requestPath.substr(0, requestPath.rfind('/') + 1);
        name = FormatSongTitle(settings.ID3Tag, 1, songRecord, name, folderText, FormatSize(size));
    }
    return WithoutControlBytes(name);
}

void GenerateMP3(TAppState& state, const std::string& path, THttpGetFlag& flag,
                 TMyHttpConnection& connection) {
    const std::string file = MapUrlToFile(state, path);
    connection.Downloading = true;
    const std::string record = ReadSongInfo(state.Settings, file);
    ++state.DownCurrent;
    ++state.DownTotal;
    // Counted as running until its last byte is sent or the connection closes.
    connection.Delivering = true;
    flag = THttpGetFlag::WillSendMyself;

    // Any earlier stream is dropped before the new file is opened; if Open throws, the counters
    // above have already risen.
    connection.AnswerStream.reset();
    auto stream = TFileStream::Open(file);
    const std::uint64_t size = stream->Size();
    std::string header = connection.Version() + " 200 OK\r\n";
    header += "Content-Type: application/binary\r\n";
    header += "Content-Length: " + std::to_string(size) + "\r\n";
    if (const auto info = StatPath(file); info && info->ModifiedUtc != 0)
        header += "Last-Modified: " + HttpDate(info->ModifiedUtc) + " GMT\r\n";
    header += "icy-name:" + IcyName(state, path, file, record, size) + "\r\n\r\n";
    connection.SendStr(std::move(header));
    // The stream is attached only after the header is queued, so SendAnswerStream sends the file
    // bytes behind it.
    connection.AnswerStream = std::move(stream);
    connection.SendAnswerStream();
    LogRequest(state, connection, path);
}
