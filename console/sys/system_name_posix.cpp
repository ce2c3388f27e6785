/*
 * Joins system name, release and architecture from uname, or returns nothing.
 */
#include <sys/utsname.h>

#include "console/sys/machine_facts.h"

std::string systemName() {
    utsname name{};
    if (uname(&name) != 0) return "";
    return std::string(name.sysname) + " " + name.release + " " + name.machine;
}
