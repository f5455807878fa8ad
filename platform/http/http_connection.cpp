/*
 * Serves one client connection on asio in four modes: reading a request head, reading a POST body,
 * answering, and lingering before close. A complete head goes to the server's callbacks through
 * Raise, and the flag they set picks a built-in answer, a handed-over AnswerStream or a later
 * answer. Text queued by SendStr goes out first, then the stream: memory in one write, files by
 * sendfile in slices. FinishRequest then awaits the next request or lingers. One timer serves
 * every timeout, and a generation counter turns older waits into no-ops.
 */
#include "platform/http/http_connection.h"

#include <sys/sendfile.h>

#include <algorithm>
#include <asio/post.hpp>
#include <asio/write.hpp>
#include <cerrno>
#include <cstring>

#include "platform/ascii_case.h"
#include "platform/file_lookup.h"
#include "platform/http/document_path.h"
#include "platform/http/http_date.h"
#include "platform/http/http_server.h"
#include "platform/plain_text.h"

namespace {

constexpr std::size_t kReadBufferSize = 16 * 1024;
// How much one connection sends with sendfile before it lets others run.
constexpr std::uint64_t kFileSliceBytes = 4 * 1024 * 1024;
// Largest count handed to one sendfile call; several calls fill a slice.
constexpr std::uint64_t kSendfileChunk = 1024 * 1024;

}  // namespace

THttpConnection::THttpConnection() : ReadBuffer_(kReadBufferSize) {}

THttpConnection::~THttpConnection() = default;

void THttpConnection::Attach(THttpServer& server, asio::ip::tcp::socket socket,
                             std::string docDir) {
    Server_ = &server;
    Socket_ = std::make_unique<asio::ip::tcp::socket>(std::move(socket));
    Timer_ = std::make_unique<asio::steady_timer>(server.Io());
    Parser_ = std::make_unique<TRequestParser>(server.Limits);
    DocDir_ = std::move(docDir);
    std::error_code ec;
    // Address lookups are best effort: on error the fields keep their defaults.
    const auto remote = Socket_->remote_endpoint(ec);
    if (!ec) PeerAddr_ = remote.address().to_string();
    const auto local = Socket_->local_endpoint(ec);
    if (!ec) {
        LocalAddr_ = local.address().to_string();
        LocalPort_ = local.port();
    }
    Socket_->set_option(asio::ip::tcp::no_delay(true), ec);
}

void THttpConnection::ArmTimer(std::chrono::milliseconds timeout) {
    // Each arming gets a new generation; a wait that is stale or was cancelled does nothing, so
    // only the latest timeout can close the connection.
    const auto generation = ++TimerGeneration_;
    Timer_->expires_after(timeout);
    Timer_->async_wait([self = shared_from_this(), generation](const std::error_code& ec) {
        if (ec || self->Closed_ || generation != self->TimerGeneration_) return;
        self->Close();
    });
}

void THttpConnection::StopTimer() {
    ++TimerGeneration_;
    Timer_->cancel();
}

void THttpConnection::StartRead() {
    // Only one read is outstanding at a time; a call while one is pending is ignored.
    if (Reading_ || Closed_) return;
    Reading_ = true;
    Socket_->async_read_some(asio::buffer(ReadBuffer_),
                             [self = shared_from_this()](const std::error_code& ec, std::size_t n) {
                                 // A read error, including the client's close, ends the connection
                                 // in every mode, which is how lingering ends.
                                 self->Reading_ = false;
                                 if (self->Closed_) return;
                                 if (ec) {
                                     self->Close();
                                     return;
                                 }
                                 self->OnRead(n);
                             });
}

void THttpConnection::OnRead(std::size_t bytes) {
    if (Mode_ == TMode::Lingering) {
        StartRead();  // a closing connection drops what still arrives
        return;
    }
    // The first byte of a request starts the clock for its complete head.
    if (Mode_ == TMode::Head && Input_.empty() && !Parser_->Started())
        ArmTimer(Server_->Limits.HeaderTimeout);
    // Each body read restarts the idle timeout, so a slow but steady upload is not cut off.
    if (Mode_ == TMode::Body) ArmTimer(Server_->Limits.IdleTimeout);
    Input_.append(ReadBuffer_.data(), bytes);
    ProcessInput();
}

void THttpConnection::ProcessInput() {
    if (Closed_) return;
    if (Mode_ == TMode::Head) {
        switch (Parser_->Consume(Input_)) {
            case TRequestParser::TResult::NeedMore:
                StartRead();
                return;
            case TRequestParser::TResult::BadRequest:
                SendBadRequest();
                return;
            case TRequestParser::TResult::Complete:
                Head_ = Parser_->Head();
                // The parser is reset right after its head is copied, ready for the next request
                // on a kept-alive connection.
                Parser_->Reset();
                Dispatch();
                return;
        }
    }
    if (Mode_ == TMode::Body) {
        ProcessBody();
        if (!Closed_ && Mode_ == TMode::Body) StartRead();
    }
    // While an answer is pending or going out, further input waits in the
    // socket: the client cannot make the server buffer more than one request.
}

template <class F>
bool THttpConnection::Raise(F&& event) {
    // A callback that throws closes the connection; false is also returned when the callback
    // closed it, and the caller must then stop.
    try {
        event();
    } catch (...) {
        Close();
        return false;
    }
    return !Closed_;
}

void THttpConnection::Dispatch() {
    // Stopping the timer keeps a slow answer from being cut off by the head timeout.
    Mode_ = TMode::Answering;
    StopTimer();
    AnswerHandedOver_ = false;
    CloseAfterAnswer_ = false;
    const std::string& method = Head_.Method;
    if (method == "GET" || method == "HEAD") {
        // GET and HEAD default to serving a file from the document folder and POST to 404, so a
        // missing or silent callback still gets an answer.
        THttpGetFlag flag = THttpGetFlag::SendDoc;
        if (!Raise([&] {
                if (Server_->OnGetDocument) Server_->OnGetDocument(*this, flag);
            }))
            return;
        AfterEvent(flag);
    } else if (method == "POST") {
        THttpGetFlag flag = THttpGetFlag::NotFound;
        if (!Raise([&] {
                if (Server_->OnPostDocument) Server_->OnPostDocument(*this, flag);
            }))
            return;
        // Only AcceptData with no answer yet handed over switches to reading the body; input
        // already buffered behind the head is fed to the program at once.
        if (flag == THttpGetFlag::AcceptData && !AnswerHandedOver_) {
            Mode_ = TMode::Body;
            ArmTimer(Server_->Limits.IdleTimeout);
            ProcessInput();
            return;
        }
        AfterEvent(flag);
    } else {
        SendNotFound();
    }
}

void THttpConnection::ProcessBody() {
    while (!Closed_ && Mode_ == TMode::Body && !Input_.empty()) {
        const std::size_t before = Input_.size();
        if (!Raise([&] {
                if (Server_->OnPostedData) Server_->OnPostedData(*this, 0);
            }))
            return;
        if (Input_.size() == before) break;  // the program took nothing: wait for more
    }
}

void THttpConnection::AfterEvent(THttpGetFlag flag) {
    switch (flag) {
        case THttpGetFlag::SendDoc:
            SendDocument(Head_.Method == "HEAD");
            break;
        case THttpGetFlag::SendStream:
            SendAnswerStream();
            break;
        case THttpGetFlag::WillSendMyself:
            break;  // the program answers now or later through SendAnswerStream
        default:
            SendNotFound();
            break;
    }
}

std::size_t THttpConnection::Receive(char* buffer, std::size_t size) {
    // Takes up to size bytes from the front of the buffered input; ProcessBody sees progress by
    // the shrinking buffer.
    const std::size_t n = std::min(size, Input_.size());
    std::memcpy(buffer, Input_.data(), n);
    Input_.erase(0, n);
    return n;
}

void THttpConnection::SendNotFound() {
    const std::string body =
        "<HTML><HEAD><TITLE>404 Not Found</TITLE></HEAD><BODY><H1>404 Not Found</H1>The "
        "requested URL " +
        HtmlEscape(Head_.Path) + " was not found on this server.<P></BODY></HTML>\r\n";
    std::string answer = Head_.Version + " 404 Not Found\r\nContent-Type: text/html\r\n" +
                         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    if (Head_.Method != "HEAD") answer += body;
    // A 404 always ends the connection once it is sent.
    CloseAfterAnswer_ = true;
    AnswerStream = std::make_unique<TMemoryStream>(std::move(answer));
    SendAnswerStream();
}

void THttpConnection::SendBadRequest() {
    const std::string version = Parser_->Started() ? Parser_->Head().Version : "HTTP/1.0";
    const std::string body =
        "<HTML><HEAD><TITLE>400 Bad Request</TITLE></HEAD><BODY><H1>400 Bad "
        "Request</H1></BODY></HTML>\r\n";
    Mode_ = TMode::Answering;
    StopTimer();
    // The emptied head has no Connection value, so FinishRequest will not keep the connection
    // alive.
    Head_ = TRequestHead{};
    CloseAfterAnswer_ = true;
    AnswerStream = std::make_unique<TMemoryStream>(
        version + " 400 Bad Request\r\nContent-Type: text/html\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    SendAnswerStream();
}

void THttpConnection::SendDocument(bool headOnly) {
    const auto file = MapDocumentPath(DocDir_, Head_.Path);
    std::unique_ptr<TFileStream> stream;
    try {
        if (file) stream = TFileStream::Open(*file);
    } catch (const std::system_error&) {
        stream.reset();
    }
    if (!stream) {
        SendNotFound();
        return;
    }
    std::string header = Head_.Version + " 200 OK\r\nContent-Type: " + ContentTypeForFile(*file) +
                         "\r\nContent-Length: " + std::to_string(stream->Size()) + "\r\n";
    // Last-Modified is left out when the time cannot be read or is zero.
    if (const auto info = StatPath(*file); info && info->ModifiedUtc != 0)
        header += "Last-Modified: " + HttpDate(info->ModifiedUtc) + " GMT\r\n";
    header += "\r\n";
    // The header becomes pending text, which WriteMore sends before the stream; for HEAD no stream
    // is set, and SendAnswerStream does not close because the header write is still in flight.
    SendStr(std::move(header));
    if (!headOnly) AnswerStream = std::move(stream);
    SendAnswerStream();
}

void THttpConnection::AwaitAnswer() {
    // Marks the connection as waiting for a later answer and stops the timer; a closing or closed
    // connection is left alone.
    if (Closed_ || Mode_ == TMode::Lingering) return;
    Mode_ = TMode::Answering;
    StopTimer();
}

void THttpConnection::SendStr(std::string text) {
    if (Closed_) return;
    // Text is appended and starts a write unless one is running; it goes out before any answer
    // stream.
    Pending_ += text;
    StartWriting();
}

void THttpConnection::SendAnswerStream() {
    if (Closed_) return;
    Mode_ = TMode::Answering;
    StopTimer();
    AnswerHandedOver_ = true;
    // An answer with nothing to send closes the connection instead of leaving the client waiting.
    if (!AnswerStream && Pending_.empty() && !Writing_) {
        Close();
        return;
    }
    StartWriting();
}

void THttpConnection::StartWriting() {
    if (Writing_ || Closed_) return;
    Writing_ = true;
    WriteMore();
}

void THttpConnection::WriteMore() {
    if (Closed_) return;
    if (!Pending_.empty()) {
        // Text queued while this write runs collects in Pending_ and is sent on the next round.
        InFlight_ = std::move(Pending_);
        Pending_.clear();
        asio::async_write(*Socket_, asio::buffer(InFlight_),
                          [self = shared_from_this()](const std::error_code& ec, std::size_t) {
                              self->InFlight_.clear();
                              if (ec) {
                                  self->Close();
                                  return;
                              }
                              self->WriteMore();
                          });
        return;
    }
    // Until the answer is handed over, only pending text is written.
    if (AnswerHandedOver_ && AnswerStream) {
        if (auto* memory = dynamic_cast<TMemoryStream*>(AnswerStream.get());
            memory && memory->Position < memory->Data.size()) {
            asio::async_write(*Socket_,
                              asio::buffer(memory->Data.data() + memory->Position,
                                           memory->Data.size() - memory->Position),
                              [self = shared_from_this()](const std::error_code& ec, std::size_t) {
                                  if (ec) {
                                      self->Close();
                                      return;
                                  }
                                  // A memory stream goes out in one write and is then released.
                                  self->AnswerStream.reset();
                                  self->WriteMore();
                              });
            return;
        }
        if (auto* file = dynamic_cast<TFileStream*>(AnswerStream.get());
            file && file->Position < file->Size()) {
            SendFileSlice(*file);
            return;
        }
        AnswerStream.reset();
    }
    // With nothing left, the request is finished only if its answer was handed over; text written
    // before that leaves the connection waiting.
    Writing_ = false;
    if (AnswerHandedOver_) FinishRequest();
}

void THttpConnection::SendFileSlice(TFileStream& file) {
    std::error_code ec;
    // Non-blocking so that sendfile returns EAGAIN instead of stalling the event loop; the offset
    // is a copy, and Position advances by the bytes sent.
    Socket_->native_non_blocking(true, ec);
    std::uint64_t sentNow = 0;
    // At most 4 MiB per turn: a 10 MiB file goes in three turns, each ending in a post so that
    // other connections run in between.
    while (file.Position < file.Size() && sentNow < kFileSliceBytes) {
        off_t offset = static_cast<off_t>(file.Position);
        const auto chunk = std::min<std::uint64_t>(file.Size() - file.Position, kSendfileChunk);
        const ssize_t n = ::sendfile(Socket_->native_handle(), file.Fd(), &offset, chunk);
        if (n > 0) {
            file.Position += static_cast<std::uint64_t>(n);
            sentNow += static_cast<std::uint64_t>(n);
            continue;
        }
        // A full socket waits until it is writable, then resumes where Position stands.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            Socket_->async_wait(asio::ip::tcp::socket::wait_write,
                                [self = shared_from_this()](const std::error_code& error) {
                                    if (error) {
                                        self->Close();
                                        return;
                                    }
                                    self->WriteMore();
                                });
            return;
        }
        if (n < 0 && errno == EINTR) continue;
        // The file shrank or the client went away: the promised length cannot be kept.
        Close();
        return;
    }
    asio::post(Server_->Io(), [self = shared_from_this()] { self->WriteMore(); });
}

void THttpConnection::FinishRequest() {
    if (!Raise([this] {
            if (Server_->OnAnswerSent) Server_->OnAnswerSent(*this);
        }))
        return;
    // Keep-alive needs the request's Connection header to be Keep-Alive in any letter case and no
    // answer that asked to close; everything else lingers.
    const bool keepAlive = EqualsFoldedAZ(Head_.Connection, "Keep-Alive") && !CloseAfterAnswer_;
    AnswerHandedOver_ = false;
    CloseAfterAnswer_ = false;
    if (!keepAlive) {
        Linger();
        return;
    }
    Mode_ = TMode::Head;
    ArmTimer(Server_->Limits.IdleTimeout);
    // A pipelined request already buffered is parsed on a later turn of the event loop rather than
    // inside this call chain.
    if (!Input_.empty())
        asio::post(Server_->Io(), [self = shared_from_this()] { self->ProcessInput(); });
    else
        StartRead();
}

// Half-closes and reads until the client closes too, so that unread request
// bytes never turn the close into a reset that could destroy the answer.
void THttpConnection::Linger() {
    Mode_ = TMode::Lingering;
    Input_.clear();
    std::error_code ec;
    // Only the sending side closes, so the client sees the end of the answer while its remaining
    // bytes are still read and dropped.
    Socket_->shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    if (ec) {
        Close();
        return;
    }
    // The linger timeout bounds how long a client that never closes can hold the socket.
    ArmTimer(Server_->Limits.LingerTimeout);
    StartRead();
}

void THttpConnection::Close() {
    if (Closed_) return;
    Closed_ = true;
    // Bumping the generation turns any pending timer wait into a no-op; repeated calls return at
    // once.
    ++TimerGeneration_;
    std::error_code ec;
    if (Timer_) Timer_->cancel();
    if (Socket_) Socket_->close(ec);
    AnswerStream.reset();
    // The server is told last, after the socket and stream are released.
    if (Server_) Server_->ConnectionClosed(*this);
}
