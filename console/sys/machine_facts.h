// What a run says about the machine it measures: gathered once as the run
// starts, and given by tests as they please.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "console/sys/virtual_machine.h"
#include "engine/platform/cache_info.h"

struct MachineFacts {
    std::string processor;           // the processor's own name for itself; "" unknown
    unsigned logicalCpus = 0;        // 0 unknown
    std::vector<CacheLevel> caches;  // empty when unknown
    bool cachesGiven = false;        // by --caches, in place of the system's
    VirtualMachine virtualMachine;   // as the system tells
    std::string system;              // "Linux 6.1.0-18-amd64 x86_64"; "" unknown
    std::string startUtc;            // "2025-05-04T10:11:12Z"
};

// This machine, now.
MachineFacts machineFacts();

// The operating system's name, version and architecture, one file per system.
std::string systemName();

// ISO 8601 in UTC, to the second.
std::string utcTimestamp(std::time_t when);

// "35.8 MiB", "1 MiB", "48 KiB".
std::string cacheSizeText(std::uint64_t bytes);

// The note that a selection measures the cache: every thread's `buffers`
// of `bufferBytes` (named `sizeLabel`) fit in the last level together. It
// says whose sizes they are: the system's (which in a virtual machine may
// not be the host's) or those given by hand. In a virtual machine a team
// whose buffers exceed the one last level it reports, but not one such
// cache a thread, may still be in the host's several: the note says that
// too. Empty otherwise, or when the caches are unknown.
std::string cacheNote(int threads, int buffers, std::uint64_t bufferBytes,
                      const std::string& sizeLabel, const MachineFacts& facts);
