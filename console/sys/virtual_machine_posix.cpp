/*
 * Joins both probes; a name from CPUID wins over the files' text.
 */
#include "console/sys/virtual_machine.h"

VirtualMachine thisVirtualMachine() {
    return eitherVirtualMachine(cpuidVirtualMachine(), sysfsVirtualMachine(""));
}
