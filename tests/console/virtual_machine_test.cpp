// Whether the system says it is a virtual machine: Linux's files laid out
// by each case, and the processor's own word on this machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "console/sys/virtual_machine.h"

namespace {

namespace fs = std::filesystem;

TEST(VirtualMachine, LinuxFilesNameTheHypervisorOrNothing) {
    const struct {
        const char* why;
        // A null pointer leaves the file out, while "\n" makes one that holds nothing but its
        // newline. Neither counts as a hypervisor.
        const char* hypervisorType;  // nullptr: no such file
        const char* sysVendor;
        const char* productName;
        bool detected;
        // The name comes without the file's trailing newline, so "xen\n" gives xen. It is the
        // vendor for QEMU but the product for Hyper-V, since the vendor alone would also match a
        // Surface.
        const char* hypervisor;
    } cases[] = {
        {"Xen's own directory", "xen\n", "Dell Inc.", "PowerEdge R640", true, "xen"},
        {"QEMU's board", nullptr, "QEMU\n", "Standard PC (Q35 + ICH9, 2009)", true, "QEMU"},
        {"VMware's", nullptr, "VMware, Inc.", "VMware Virtual Platform", true, "VMware, Inc."},
        {"VirtualBox's", nullptr, "innotek GmbH", "VirtualBox", true, "innotek GmbH"},
        // Microsoft's own hardware is no virtual machine; Hyper-V's board is.
        {"a Surface", nullptr, "Microsoft Corporation", "Surface Pro 9", false, ""},
        {"Hyper-V", nullptr, "Microsoft Corporation", "Virtual Machine", true, "Virtual Machine"},
        {"a physical server", nullptr, "Supermicro", "SYS-2029U-TR4", false, ""},
        {"an empty hypervisor type", "\n", "Supermicro", "SYS-2029U-TR4", false, ""},
        {"no DMI at all", nullptr, nullptr, nullptr, false, ""},
    };
    const fs::path root =
        fs::temp_directory_path() /
        ("quillory-vm-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // An ofstream creates no directories, so the parents are made first.
    auto write = [&](const char* path, const char* text) {
        if (!text) return;
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    };
    for (const auto& c : cases) {
        // Without this, the type file of the Xen case would still lie there for the QEMU case,
        // which writes none, and be found again.
        fs::remove_all(root);
        write("sys/hypervisor/type", c.hypervisorType);
        write("sys/class/dmi/id/sys_vendor", c.sysVendor);
        write("sys/class/dmi/id/product_name", c.productName);
        const VirtualMachine vm = sysfsVirtualMachine(root.string());
        EXPECT_EQ(vm.detected, c.detected) << c.why;
        EXPECT_EQ(vm.hypervisor, c.hypervisor) << c.why;
    }
    fs::remove_all(root);
}

TEST(VirtualMachine, EitherSourceSaysSoAndTheFirstNameWins) {
    const VirtualMachine none;
    // A source may know of a virtual machine without naming it. Its empty name must not hide the
    // other source's: bit with dmi gives QEMU.
    const VirtualMachine bit{true, ""};
    const VirtualMachine kvm{true, "KVMKVMKVM"};
    const VirtualMachine dmi{true, "QEMU"};
    EXPECT_FALSE(eitherVirtualMachine(none, none).detected);
    EXPECT_TRUE(eitherVirtualMachine(none, bit).detected);
    EXPECT_EQ(eitherVirtualMachine(bit, dmi).hypervisor, "QEMU");
    EXPECT_EQ(eitherVirtualMachine(kvm, dmi).hypervisor, "KVMKVMKVM");
}

TEST(VirtualMachine, TheProcessorsWordIsWellFormed) {
    const VirtualMachine vm = cpuidVirtualMachine();
    // The answer depends on the machine that runs the test, so only its form is checked: no
    // detection, no name.
    if (!vm.detected) {
        EXPECT_TRUE(vm.hypervisor.empty());
    }
    // The bounds enclose the printable ASCII characters, so a zero byte or control character left
    // in the name fails, and int(c) shows it as a number.
    for (char c : vm.hypervisor) EXPECT_TRUE(c >= ' ' && c <= '~') << int(c);
    std::printf("  virtual machine: %s %s\n", vm.detected ? "yes" : "no", vm.hypervisor.c_str());
}

}  // namespace
