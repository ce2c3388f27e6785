#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "console/report/sweep_chart_file.h"
#include "console/sys/interrupt.h"

namespace {

constexpr long PROC_FS_MAGIC = 0x9fa0;
constexpr int WAIT_MS = 50;
// After a stop, a reader that takes nothing for this long no longer holds
// up the end of the run.
constexpr int STOPPED_PATIENCE_MS = 2000;

std::string directoryOf(const std::string& path) {
    const std::size_t cut = path.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

// What a sticky directory's other users may have put there: an entry owned
// neither by us nor by the directory's owner (as fs.protected_symlinks and
// fs.protected_fifos judge it, whatever they are set to).
bool plantedBySomeoneElse(const struct stat& entry, const struct stat& directory) {
    return (directory.st_mode & S_ISVTX) && entry.st_uid != geteuid() &&
           entry.st_uid != directory.st_uid;
}

bool inProcFs(const std::string& directory) {
    struct statfs fs {};
    return statfs(directory.c_str(), &fs) == 0 && fs.f_type == PROC_FS_MAGIC;
}

enum class Where { Replace, Direct, Refused };

struct Resolved {
    Where where = Where::Refused;
    std::string path;
    std::string reason;
};

Resolved refused(const std::string& reason) { return Resolved{Where::Refused, "", reason}; }

// Follows the links of the last name, one at a time, each judged where it lies.
Resolved resolve(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        if (path.empty() || path.back() == '/') return refused(std::strerror(EISDIR));
        struct stat entry {};
        if (lstat(path.c_str(), &entry) != 0) {
            if (errno == ENOENT) return Resolved{Where::Replace, path, ""};
            return refused(std::strerror(errno));
        }
        struct stat directory {};
        const std::string dir = directoryOf(path);
        if (stat(dir.c_str(), &directory) != 0) return refused(std::strerror(errno));
        const bool planted = plantedBySomeoneElse(entry, directory);
        if (S_ISLNK(entry.st_mode)) {
            if (planted)
                return refused(path +
                               " is a link another user put in a shared directory; "
                               "not followed");
            // /dev/stdout and the like: /proc's links name what no path reaches.
            if (inProcFs(dir)) {
                struct stat pointed {};
                if (stat(path.c_str(), &pointed) != 0) return refused(std::strerror(errno));
                if (S_ISREG(pointed.st_mode) || S_ISFIFO(pointed.st_mode) ||
                    S_ISCHR(pointed.st_mode))
                    return Resolved{Where::Direct, path, ""};
                return refused("not a file, a pipe or a character device");
            }
            char text[PATH_MAX];
            const ssize_t n = readlink(path.c_str(), text, sizeof text - 1);
            if (n < 0) return refused(std::strerror(errno));
            const std::string next(text, static_cast<std::size_t>(n));
            path = next.front() == '/' ? next : dir + "/" + next;
            continue;
        }
        if (S_ISDIR(entry.st_mode)) return refused(std::strerror(EISDIR));
        if (S_ISREG(entry.st_mode)) {
            // As writing it in place would: a file we may not write stays as it is.
            if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
                return refused(std::strerror(errno));
            // rename() over another's entry in a sticky directory needs privilege.
            if (planted && geteuid() != 0 && directory.st_uid != geteuid())
                return refused(std::strerror(EPERM));
            return Resolved{Where::Replace, path, ""};
        }
        if (S_ISFIFO(entry.st_mode) || S_ISCHR(entry.st_mode)) {
            if (planted)
                return refused(path +
                               " belongs to another user in a shared directory; "
                               "not written");
            return Resolved{Where::Direct, path, ""};
        }
        return refused("not a file, a pipe or a character device");
    }
    return refused(std::strerror(ELOOP));
}

bool pause(int ms) {
    const timespec wait{0, ms * 1000000L};
    nanosleep(&wait, nullptr);  // a signal ends it early, as it should
    return !interruptRequested();
}

}  // namespace

ChartStatus ChartFile::openTarget(std::string& reason) {
    const Resolved resolved = resolve(path);
    if (resolved.where == Where::Refused) {
        reason = resolved.reason;
        return ChartStatus::Failed;
    }
    target = resolved.path;
    int fd = -1;
    if (resolved.where == Where::Replace) {
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temporary = temporaryChartPath(target, "/");
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0644);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) {
            reason = std::strerror(errno);
            temporary.clear();
            return ChartStatus::Failed;
        }
        handle = fd;
        return ChartStatus::Done;
    }
    // Non-blocking, so that a FIFO without a reader is waited for here, where
    // a stop can end the wait; and never created, nor truncated, nor a link
    // that appeared since it was judged (only /proc's own are followed).
    const bool procLink = inProcFs(directoryOf(target));
    const int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (procLink ? 0 : O_NOFOLLOW);
    for (;;) {
        fd = ::open(target.c_str(), flags);
        if (fd >= 0) break;
        if (errno != ENXIO && errno != EINTR) {
            reason = std::strerror(errno);
            return ChartStatus::Failed;
        }
        if (!pause(WAIT_MS)) return ChartStatus::Stopped;
    }
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || S_ISBLK(opened.st_mode) || S_ISDIR(opened.st_mode)) {
        reason = "not a file, a pipe or a character device";
        ::close(fd);
        return ChartStatus::Failed;
    }
    // Standard output sent to a file: the chart follows what is in it.
    if (S_ISREG(opened.st_mode)) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_APPEND);
        headAtOnce = false;
    }
    handle = fd;
    return ChartStatus::Done;
}

ChartStatus ChartFile::writeBytes(const char* data, std::size_t size, std::string& reason) {
    const int fd = static_cast<int>(handle);
    const bool stoppedBefore = interruptRequested();
    int idleMs = 0;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            idleMs = 0;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            // A reader that holds the chart back does not hold back a stop.
            if (interruptRequested() && (!stoppedBefore || idleMs >= STOPPED_PATIENCE_MS)) {
                reason = "stopped while its reader held it back";
                return ChartStatus::Stopped;
            }
            pollfd ready{fd, POLLOUT, 0};
            poll(&ready, 1, WAIT_MS);
            idleMs += WAIT_MS;
            continue;
        }
        reason = n < 0 ? std::strerror(errno) : "nothing was written";
        return ChartStatus::Failed;
    }
    return ChartStatus::Done;
}

bool ChartFile::place(std::string& reason) {
    const int fd = static_cast<int>(handle);
    // Whole on the disk before its name says it is the chart.
    const bool synced = temporary.empty() || fsync(fd) == 0 || errno == EINVAL;
    const int syncError = errno;
    const bool closed = ::close(fd) == 0;
    handle = -1;
    if (!synced || !closed) {
        reason = std::strerror(synced ? errno : syncError);
        return false;
    }
    if (temporary.empty()) return true;
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    temporary.clear();
    return true;
}

void ChartFile::discard() {
    if (handle != -1) ::close(static_cast<int>(handle));
    handle = -1;
    if (!temporary.empty()) ::unlink(temporary.c_str());
    temporary.clear();
}
