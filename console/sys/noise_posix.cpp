/*
 * Reads CPU counters and load from the proc file system. A caller takes cpuTimes before a figure
 * and hands it to machineLoad afterwards, which reads the counters again and works on the
 * difference. Where a file is absent or unreadable, the unknown values remain.
 */
#include <unistd.h>

#include <cstdio>

#include "console/sys/noise.h"

CpuTimes cpuTimes() {
    CpuTimes times;
    if (std::FILE* stat = std::fopen("/proc/stat", "r")) {
        unsigned long long v[8] = {};
        // The counters are used only if all eight were read, so a shorter line leaves both totals
        // zero.
        if (std::fscanf(stat, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2],
                        &v[3], &v[4], &v[5], &v[6], &v[7]) == 8) {
            for (unsigned long long part : v) times.total += part;
            times.stolen = v[7];
        }
        std::fclose(stat);
    }
    return times;
}

MachineLoad machineLoad(const CpuTimes& since) {
    MachineLoad load;
    if (std::FILE* average = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(average, "%lf", &load.loadAverage) != 1) load.loadAverage = -1;
        std::fclose(average);
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    load.cpus = online > 0 ? static_cast<int>(online) : 0;
    const CpuTimes now = cpuTimes();
    // A zero start means the counters were unknown. Requiring growth also rules out a division by
    // zero: 1000 more ticks, 40 of them stolen, give 0.04.
    if (since.total && now.total > since.total)
        load.stolenShare = static_cast<double>(now.stolen - since.stolen) /
                           static_cast<double>(now.total - since.total);
    return load;
}
