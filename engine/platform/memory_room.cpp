// The system-independent half of the memory room: Linux's meminfo and
// cgroup files read under a root directory, which tests lay out themselves.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/platform/memory_limit.h"

namespace {

// cgroup v1 writes "no limit" as the largest page count it can hold
// (9223372036854771712 with 4 KiB pages); nothing real comes near this.
constexpr std::uint64_t NO_LIMIT_FROM = std::uint64_t{1} << 60;

// The use counts the file cache the cgroup's programs read and wrote; its
// inactive part (memory.stat's entry, over the cgroup and those below it)
// is given back before anything is killed, so it is room too.
struct LimitFiles {
    const char* limit;
    const char* usage;
    const char* inactiveCache;
};
constexpr LimitFiles V1_FILES{"memory.limit_in_bytes", "memory.usage_in_bytes",
                              "total_inactive_file"};
constexpr LimitFiles V2_FILES{"memory.max", "memory.current", "inactive_file"};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

bool contains(const std::vector<std::string>& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// The first line of a file as a whole number of bytes; false for "max",
// anything else that is not digits, or no file.
bool readBytes(const std::string& path, std::uint64_t& value) {
    std::ifstream file(path);
    std::string line;
    if (!std::getline(file, line) || line.empty()) return false;
    value = 0;
    for (char c : line) {
        if (c < '0' || c > '9' || value > (UINT64_MAX - 9) / 10) return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

// One entry of a memory.stat file ("inactive_file 1234"); 0 when absent.
std::uint64_t statEntry(const std::string& path, const std::string& name) {
    std::ifstream file(path);
    std::string key;
    unsigned long long value = 0;
    while (file >> key >> value)
        if (key == name) return static_cast<std::uint64_t>(value);
    return 0;
}

// The process's place in one cgroup hierarchy: where the hierarchy is
// mounted, and the cgroup's directory under that mount.
struct Placement {
    std::string mountPoint;
    std::string relative;
};

// From proc/self/cgroup ("4:memory:/a/b" for v1, "0::/a/b" for v2): the
// cgroup path of the memory controller's hierarchy.
bool cgroupPath(const std::string& root, bool v2, std::string& path) {
    std::ifstream file(root + "/proc/self/cgroup");
    std::string line;
    while (std::getline(file, line)) {
        const auto first = line.find(':');
        const auto second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const bool matches = v2 ? line.compare(0, first, "0") == 0 && controllers.empty()
                                : contains(split(controllers, ','), "memory");
        if (matches) {
            path = line.substr(second + 1);
            return true;
        }
    }
    return false;
}

// From proc/self/mountinfo ("40 36 0:36 / /sys/fs/cgroup/memory rw - cgroup
// cgroup rw,memory"): where the hierarchy holding `path` is mounted, and
// `path` below that mount's own root.
bool mountOf(const std::string& root, bool v2, const std::string& path, Placement& placement) {
    std::ifstream file(root + "/proc/self/mountinfo");
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;) fields.push_back(word);
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (dash - fields.begin() < 5 || fields.end() - dash < 4) continue;
        const std::string& type = dash[1];
        const bool matches =
            v2 ? type == "cgroup2" : type == "cgroup" && contains(split(dash[3], ','), "memory");
        if (!matches) continue;
        const std::string& mountRoot = fields[3];
        placement.mountPoint = fields[4];
        // In a cgroup namespace the mount's root is the process's own cgroup
        // or above it; what lies beyond it is the path under the mount.
        placement.relative = path;
        if (mountRoot != "/" && path.compare(0, mountRoot.size(), mountRoot) == 0)
            placement.relative = path.substr(mountRoot.size());
        return true;
    }
    return false;
}

// The least room of the cgroup at `placement` and every cgroup above it up
// to the hierarchy's root: a parent's limit binds its children too.
std::optional<std::uint64_t> roomUpward(const std::string& root, const Placement& placement,
                                        const LimitFiles& files) {
    std::optional<std::uint64_t> least;
    std::string relative = placement.relative;
    while (!relative.empty() && relative.back() == '/') relative.pop_back();
    for (;;) {
        const std::string dir = root + placement.mountPoint + relative + "/";
        std::uint64_t limit = 0, usage = 0;
        if (readBytes(dir + files.limit, limit) && limit < NO_LIMIT_FROM &&
            readBytes(dir + files.usage, usage)) {
            usage -= std::min(usage, statEntry(dir + "memory.stat", files.inactiveCache));
            const std::uint64_t room = limit > usage ? limit - usage : 0;
            least = least ? std::min(*least, room) : room;
        }
        if (relative.empty()) break;
        const auto slash = relative.rfind('/');
        relative.resize(slash == std::string::npos ? 0 : slash);
    }
    return least;
}

}  // namespace

std::optional<std::uint64_t> meminfoAvailable(const std::string& root) {
    std::ifstream file(root + "/proc/meminfo");
    std::string line;
    while (std::getline(file, line)) {
        unsigned long long kib = 0;
        if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kib) == 1)
            return static_cast<std::uint64_t>(kib) * 1024;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> cgroupRoom(const std::string& root) {
    // A hybrid system mounts both; the memory controller is the v1 one there.
    for (const bool v2 : {false, true}) {
        std::string path;
        Placement placement;
        if (cgroupPath(root, v2, path) && mountOf(root, v2, path, placement))
            return roomUpward(root, placement, v2 ? V2_FILES : V1_FILES);
    }
    return std::nullopt;
}

MemoryRoom linuxMemoryRoom(const std::string& root) {
    const std::optional<std::uint64_t> system = meminfoAvailable(root);
    const std::optional<std::uint64_t> cgroup = cgroupRoom(root);
    if (cgroup && (!system || *cgroup < *system)) return {*cgroup, MemoryBound::Cgroup};
    if (system) return {*system, MemoryBound::System};
    return {};
}
