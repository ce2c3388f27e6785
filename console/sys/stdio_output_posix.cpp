#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

#include "console/sys/console_output.h"

bool StdioOutput::writeLine(Stream stream, const std::string& line, std::string& reason) {
    const int fd = stream == Stream::Out ? STDOUT_FILENO : STDERR_FILENO;
    const std::string text = line + '\n';
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;  // Ctrl+C came while the write waited
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking descriptor handed down to us: wait until it takes more.
            pollfd ready{fd, POLLOUT, 0};
            if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
        }
        reason = n < 0 ? std::strerror(errno) : "nothing was written";
        return false;
    }
    return true;
}
