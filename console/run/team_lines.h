// What a team measurement says of its buffers and kernels: the address
// space they do not fit in, their count, and the kernels --list shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/cli/run_plan.h"
#include "engine/address_fit.h"
#include "engine/kernel_family.h"
#include "engine/platform/memory_limit.h"
#include "engine/platform/topology.h"

// What is said when the buffers cannot fit in the address space.
std::string addressSpaceLine(int threads, int buffers, std::uint64_t bytes, const AddressFit& fit);

// What is said when the buffers need more than the tool takes of `room`:
// which limit bound it, the margin kept, and what fits.
std::string memoryLine(int threads, int buffers, std::uint64_t bytes, const MemoryRoom& room,
                       const AddressFit& fit);

// "two buffers of 64K": a thread's buffers as the messages count them.
std::string buffersText(int buffers, std::uint64_t bytes);

// The lines of --list about kernels: those this machine has, and those it lacks.
std::vector<std::string> kernelListLines(CpuFeatures features);
