#include "console/sys/virtual_machine.h"

// The processor's word only: Windows keeps no such files.
VirtualMachine thisVirtualMachine() { return cpuidVirtualMachine(); }
