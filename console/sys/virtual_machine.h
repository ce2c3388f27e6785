// Whether this system runs in a virtual machine, as the system itself tells:
// its caches, topology and figures may then not be the host's.
#pragma once

#include <string>

struct VirtualMachine {
    bool detected = false;
    std::string hypervisor;  // its name as the system gives it ("KVMKVMKVM", "xen"); "" none
};

// CPUID leaf 1's hypervisor bit (ECX bit 31) and leaf 0x40000000's vendor
// text; nothing on processors without CPUID.
VirtualMachine cpuidVirtualMachine();

// Linux's word under `root` ("" for this system's): /sys/hypervisor/type,
// and /sys/class/dmi/id's sys_vendor or product_name naming a hypervisor.
VirtualMachine sysfsVirtualMachine(const std::string& root);

// This machine: CPUID, and on Linux the files as well. One file per system.
VirtualMachine thisVirtualMachine();

// The first that says so, with the first hypervisor name given.
VirtualMachine eitherVirtualMachine(const VirtualMachine& first, const VirtualMachine& second);
