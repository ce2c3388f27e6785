/*
 * Tries the shell first and falls back to running the registered web page command itself. openLink
 * returns the shell's code unless the fallback reaches winExec, so a lookup that fails halfway
 * still reports the first failure. The fallback reads the registry twice through readClassesKey,
 * then has handlerCommand build the command line. openErrorMessage turns a failing code into text
 * for the user and keeps no state.
 */
#include "controls/link_opener.h"

#include <shellapi.h>

#include <cstdio>

namespace {

// Returns nullptr for a code without a text, which openErrorMessage takes as its cue to print the
// number instead.
const char* openErrorText(int code) {
    switch (static_cast<unsigned>(code)) {
    case 0: return "The operating system is out\nof memory or resources.";
    case ERROR_FILE_NOT_FOUND: return "The specified file was not found.";
    case ERROR_PATH_NOT_FOUND: return "The specified path was not found.";
    case SE_ERR_ACCESSDENIED: return "The operating system denied\naccess to the specified file.";
    case SE_ERR_OOM: return "There was not enough memory to complete the operation.";
    case ERROR_BAD_FORMAT:
        return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case SE_ERR_SHARE: return "A sharing violation occurred. ";
    case SE_ERR_ASSOCINCOMPLETE: return "The filename association is\nincomplete or invalid.";
    case SE_ERR_DDETIMEOUT:
        return "The DDE transaction could not\nbe completed because the request timed out.";
    case SE_ERR_DDEFAIL: return "The DDE transaction failed.";
    case SE_ERR_DDEBUSY:
        return "The DDE transaction could not\nbe completed because other DDE transactions\nwere "
               "being processed.";
    case SE_ERR_NOASSOC:
        return "There is no application associated\nwith the given filename extension.";
    case SE_ERR_DLLNOTFOUND: return "The specified dynamic-link library was not found.";
    default: return nullptr;
    }
}

// The ANSI code page's, which the registry's 8-bit text is in.
bool systemLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

}  // namespace

int openLink(LinkSystem& system, const std::string& url, int showCommand) {
    const int shellCode = system.shellExecute("open", url, showCommand);
    // Compared as unsigned, a result with its top bit set also counts as success, not as a
    // negative error.
    if (static_cast<unsigned>(shellCode) > 32) return shellCode;

    std::string command;
    // The default value of .htm names a class: if it is "htmlfile", the second lookup reads
    // "htmlfile\shell\open\command".
    if (readClassesKey(system, ".htm", command) != ERROR_SUCCESS) return shellCode;
    command += "\\shell\\open\\command";
    // The same string is both subkey and output. This works because readClassesKey assigns the
    // output after its last use of the subkey.
    if (readClassesKey(system, command, command) != ERROR_SUCCESS) return shellCode;

    // What would overrun the command buffer is not run: the click then
    // reports the shell's failure, as when no handler is registered.
    const std::optional<std::string> run = handlerCommand(command, url, systemLeadByte);
    if (!run) return shellCode;
    return static_cast<int>(system.winExec(*run, showCommand));
}

LONG readClassesKey(LinkSystem& system, const std::string& subkey, std::string& out) {
    HKEY key = nullptr;
    const LONG opened = system.openClassesKey(subkey, key);
    if (opened != ERROR_SUCCESS) return opened;
    char value[MAX_PATH + 1] = {};  // one more than offered: always terminated
    LONG size = MAX_PATH;
    const LONG read = system.queryDefaultValue(key, value, size);
    if (read == ERROR_SUCCESS) out = value;
    // Reached whether or not the query succeeded, so an opened key is not leaked.
    system.closeKey(key);
    return read;
}

std::string openErrorMessage(int code) {
    std::string message = "Unable to open hyperlink:\n\n";
    if (const char* known = openErrorText(code)) return message + known;
    char unknown[64];
    std::snprintf(unknown, sizeof(unknown), "Unknown Error (%d) occurred.", code);
    return message + unknown;
}
