// The one hwloc topology of the process, loaded on first use and shared by
// the platform's hwloc files: binding threads and memory through one
// topology is what hwloc allows from several threads at once.
#pragma once

#include <hwloc.h>

// nullptr when hwloc could not load the machine.
hwloc_topology_t loadedHwloc();
