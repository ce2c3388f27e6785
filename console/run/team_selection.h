// One selection measured by a team of threads with any kernel and size: the
// threads come up with their buffers, the kernel is chosen if asked to be,
// then one record a cycle, the check of each thread's destination, and the
// summary with the spread between threads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/run/console_run.h"
#include "console/report/reporter.h"
#include "console/run/selection.h"

// The topology the run places its threads by: the context's, else the
// system's; empty CPUs when the system does not say.
Topology topologyOf(const ToolContext& context);
CpuFeatures featuresOf(const ToolContext& context);

// Why `threads` threads with `buffers` buffers of `bytes` each are refused
// before anything is obtained: more than the tool takes of the memory the
// system and the cgroup can still give. Empty when they fit or nothing says.
std::string memoryRefusal(const ToolContext& context, int threads, int buffers,
                          std::uint64_t bytes);

// The same buffers refused first for the address space they would need
// (the context's reckoning, else this process's), then for the memory.
std::string bufferRefusal(const ToolContext& context, int threads, int buffers,
                          std::uint64_t bytes);

// `selection` names the test and size; its threads and kernel are filled in
// here. `ready` is called once the kernel is known, before the first record.
// The figures of the cycles shown, in GB / sec. Given `pacedPasses`, each
// cycle shown is followed by a paced one (a barrier after every pass) on the
// same team, whose passes' times, in seconds, are added to it.
std::vector<double> measureTeamSelection(const RunPlan& plan, Selection selection,
                                         Reporter& reporter, ToolContext& context,
                                         RunTrouble& trouble,
                                         const std::function<void(const Selection&)>& ready,
                                         std::vector<double>* pacedPasses = nullptr);
