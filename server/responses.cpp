/*
 * Builds each answer as one complete text, from status line through body, and hands it to the
 * connection as a memory stream to send. The flag is set to WillSendMyself first.
 */
#include "server/responses.h"

#include <memory>

#include "platform/http/answer_stream.h"

void SendPage(TMyHttpConnection& connection, THttpGetFlag& flag, std::string_view mediaType,
              const std::vector<std::string>& extraLines, std::string_view body) {
    flag = THttpGetFlag::WillSendMyself;
    std::string answer;
    answer.reserve(128 + body.size());
    answer += connection.Version();
    answer += " 200 OK\r\nContent-Type: ";
    answer += mediaType;
    answer += "\r\n";
    for (const auto& line : extraLines) {
        answer += line;
        answer += "\r\n";
    }
    // The length is the body's byte count, for example 5 for "hello", so the client can find the
    // end of the answer without a close.
    answer += "Content-Length: ";
    answer += std::to_string(body.size());
    answer += "\r\n\r\n";
    answer += body;
    connection.AnswerStream = std::make_unique<TMemoryStream>(std::move(answer));
    connection.SendAnswerStream();
}

void SimpleOut(const TAppState& state, TMyHttpConnection& connection, THttpGetFlag& flag,
               std::string_view message) {
    // The server name and the message go into the page as written, as both title and heading.
    const std::string text = state.Settings.ServerName + " " + std::string(message);
    SendPage(connection, flag, "text/html", {},
             "<HTML><head><Title>" + text + "</title></head><body><h1>" + text +
                 "</h1></body></html>");
}

void SendErrorPage(TMyHttpConnection& connection, THttpGetFlag& flag, std::string_view status) {
    flag = THttpGetFlag::WillSendMyself;
    const std::string body = "<HTML><HEAD><TITLE>" + std::string(status) +
                             "</TITLE></HEAD><BODY><H1>" + std::string(status) +
                             "</H1></BODY></HTML>\r\n";
    // Unlike SendPage, an error answer also carries "Connection: close" and ends the connection
    // after sending.
    connection.CloseAfterAnswer();
    connection.AnswerStream = std::make_unique<TMemoryStream>(
        connection.Version() + " " + std::string(status) +
        "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body);
    connection.SendAnswerStream();
}
