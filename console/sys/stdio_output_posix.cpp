#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "console/sys/console_output.h"
#include "console/sys/interrupt.h"
#include "console/sys/interrupt_wake.h"

LineWrite StdioOutput::writeLine(Stream stream, const std::string& line, std::string& reason) {
    const int fd = stream == Stream::Out ? STDOUT_FILENO : STDERR_FILENO;
    const std::string text = line + '\n';
    std::size_t done = 0;
    while (done < text.size()) {
        // Wait for the stream or a stop request, whichever comes first: the
        // signal may be handled on another thread, and may come just before
        // a write would start to wait. Once a stop was requested, a stream
        // that takes nothing more now is given up.
        pollfd ready[2] = {{fd, POLLOUT, 0}, {stopWakeDescriptor(), POLLIN, 0}};
        if (poll(ready, 2, -1) < 0 && errno != EINTR) {
            reason = std::strerror(errno);
            return LineWrite::Failed;
        }
        if (ready[0].revents == 0) {
            if (interruptRequested()) return LineWrite::Stopped;
            if (ready[1].revents != 0) drainStopWake();  // a request since cleared
            continue;
        }
        // No more than a pipe takes at once when it says it is ready: the
        // write then does not wait, and a short line stays one piece.
        const std::size_t piece = std::min<std::size_t>(text.size() - done, PIPE_BUF);
        const ssize_t n = ::write(fd, text.data() + done, piece);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            // Interrupted without a stop: the line is still written whole.
            if (interruptRequested()) return LineWrite::Stopped;
            continue;
        }
        // A non-blocking descriptor handed down to us: the poll waits for it.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        reason = n < 0 ? std::strerror(errno) : "nothing was written";
        return LineWrite::Failed;
    }
    return LineWrite::Written;
}
