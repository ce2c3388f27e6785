/*
 * Gathers two independent signs of a virtual machine, the processor's CPUID answer and the text
 * files Linux exposes, and merges them into one result. The probes share no state and take a
 * missing source as no sign, so either may run first; only the merge gives its first argument
 * precedence.
 */
#include "console/sys/virtual_machine.h"

#include <fstream>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

std::string firstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    const auto end = line.find_last_not_of(" \t\r");
    return end == std::string::npos ? "" : line.substr(0, end + 1);
}

// Parts of the names DMI gives virtual boards, as sys_vendor or product_name
// ("QEMU", "VMware, Inc.", "innotek GmbH", "Microsoft Corporation" with
// "Virtual Machine" for Hyper-V).
bool namesHypervisor(const std::string& text) {
    static const char* const NAMES[] = {
        "QEMU",
        "KVM",
        "VMware",
        "VirtualBox",
        "innotek",
        "Xen",
        "Parallels",
        "Bochs",
        "BHYVE",
        "OpenStack",
        "Google Compute Engine",
        "Virtual Machine",
    };
    for (const char* name : NAMES)
        if (text.find(name) != std::string::npos) return true;
    return false;
}

}  // namespace

VirtualMachine cpuidVirtualMachine() {
    VirtualMachine vm;
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid fails when leaf 1 is not supported; the raw __cpuid below makes no such check,
    // so this return must come first.
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || !(ecx & (1u << 31))) return vm;
    vm.detected = true;
    // With the bit set, leaf 0x40000000 is the hypervisor's own: its name in EBX, ECX, EDX.
    __cpuid(0x40000000u, eax, ebx, ecx, edx);
    const unsigned words[3] = {ebx, ecx, edx};
    std::string name(reinterpret_cast<const char*>(words), sizeof words);
    // Shorter names are padded with NULs: "KVMKVMKVM" and three NULs are cut to 9 characters.
    name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
    const auto first = name.find_first_not_of(' ');
    bool printable = first != std::string::npos;
    // One byte outside printable ASCII drops the whole name, but detected stays true.
    for (char c : name) printable = printable && c >= ' ' && c <= '~';
    if (printable) vm.hypervisor = name.substr(first, name.find_last_not_of(' ') - first + 1);
#endif
    return vm;
}

VirtualMachine sysfsVirtualMachine(const std::string& root) {
    VirtualMachine vm;
    const std::string type = firstLine(root + "/sys/hypervisor/type");
    if (!type.empty()) return {true, type};
    for (const char* field : {"sys_vendor", "product_name"}) {
        const std::string text = firstLine(root + "/sys/class/dmi/id/" + field);
        // "Microsoft Corporation" as sys_vendor matches nothing, so the loop goes on to
        // product_name, where "Virtual Machine" does.
        if (namesHypervisor(text)) return {true, text};
    }
    return vm;
}

VirtualMachine eitherVirtualMachine(const VirtualMachine& first, const VirtualMachine& second) {
    VirtualMachine vm;
    vm.detected = first.detected || second.detected;
    // Chosen apart from the flag: {true, ""} and {true, "QEMU"} give {true, "QEMU"}.
    vm.hypervisor = !first.hypervisor.empty() ? first.hypervisor : second.hypervisor;
    return vm;
}
