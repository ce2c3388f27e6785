#include <windows.h>

#include "console/sys/noise.h"

// Windows keeps no load average and tells a guest nothing of stolen time:
// only the cycles' own spread is judged there.
CpuTimes cpuTimes() { return {}; }

MachineLoad machineLoad(const CpuTimes&) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    MachineLoad load;
    load.cpus = static_cast<int>(info.dwNumberOfProcessors);
    return load;
}
