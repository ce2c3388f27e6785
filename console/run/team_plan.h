// What a team measurement takes from the command line and the machine: the
// CPUs of its threads, its kernel, and whether its buffers fit at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/cli/machine_options.h"
#include "engine/address_fit.h"
#include "engine/kernel_family.h"
#include "engine/platform/topology.h"

// One entry a thread: its CPU, or -1 to leave it unbound (--pin none, or a
// system that does not say what its CPUs are).
std::vector<int> teamCpus(const MachineChoice& choice, const Topology& topology);

// False with `error` set when the machine lacks the kernel. "auto" gives
// nullptr: the kernel is chosen by a trial once the team is up.
bool resolveKernel(const std::string& name, CpuFeatures features, const PassKernel*& kernel,
                   std::string& error);

// What is said when the buffers cannot fit in the address space.
std::string addressSpaceLine(int threads, int buffers, std::uint64_t bytes, const AddressFit& fit);

// "two buffers of 64K": a thread's buffers as the messages count them.
std::string buffersText(int buffers, std::uint64_t bytes);

// The lines of --list about kernels: those this machine has, and those it lacks.
std::vector<std::string> kernelListLines(CpuFeatures features);
