/*
 * Names the Windows version, and Wine where it runs underneath. Both functions are looked up in
 * ntdll at run time, and a lookup that fails just leaves its part out of the name.
 */
#include <windows.h>

#include "console/sys/machine_facts.h"

namespace {

// Passed to RtlGetVersion as its version structure, so field order and widths must stay as they
// are.
struct VersionInfo {
    ULONG size;
    ULONG major;
    ULONG minor;
    ULONG build;
    ULONG platform;
    WCHAR servicePack[128];
};

}  // namespace

std::string systemName() {
    // RtlGetVersion tells the truth where GetVersionEx answers by the manifest.
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (!ntdll) return "Windows";
    using GetVersion = LONG(WINAPI*)(VersionInfo*);
    using WineVersion = const char*(CDECL*)();
    const auto getVersion = reinterpret_cast<GetVersion>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    // Wine's ntdll exports this function; on Windows the pointer is null.
    const auto wineVersion = reinterpret_cast<WineVersion>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")));

    std::string name = "Windows";
    VersionInfo info{};
    // RtlGetVersion expects the size to be set before the call.
    info.size = sizeof info;
    if (getVersion && getVersion(&info) == 0)
        name += " " + std::to_string(info.major) + "." + std::to_string(info.minor) + "." +
                std::to_string(info.build);
    if (wineVersion) name += std::string(" (Wine ") + wineVersion() + ")";
    return name;
}
