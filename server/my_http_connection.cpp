/*
 * Frees the POST buffer's memory and zeroes its recorded size on destruction.
 */
#include "server/my_http_connection.h"

TMyHttpConnection::~TMyHttpConnection() {
    PostBuffer.clear();
    PostBuffer.shrink_to_fit();
    PostBufferSize = 0;
}
