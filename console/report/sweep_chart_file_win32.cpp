/*
 * Writes a chart to its path through Win32's wide calls so that the name shows either its previous
 * content or the whole new chart. openTarget picks the route: a device or pipe is written
 * directly, while a disk file goes to a temporary file that place later renames over the target.
 * writeBytes fills whichever handle was opened, and discard closes and deletes what is left after
 * a failure. They share handle, where -1 means none is open, and temporary, which is empty when
 * there is no file to rename or delete.
 */
#include <windows.h>

#include <string>

#include "console/report/sweep_chart_file.h"
#include "console/sys/system_message.h"

namespace {

// Names are UTF-8 inside the tool; the system's wide calls take any name.
bool wide(const std::string& text, std::wstring& out) {
    // The first call only measures. The flag makes malformed UTF-8 fail, and an empty text fails
    // too, so both come back as false.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                      static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return false;
    out.assign(static_cast<std::size_t>(n), L'\0');
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                               static_cast<int>(text.size()), &out[0], n) == n;
}

HANDLE asHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

ChartStatus ChartFile::openTarget(std::string& reason) {
    target = path;
    std::wstring name;
    if (path.empty() || !wide(path, name)) {
        reason = "the name is not valid UTF-8";
        return ChartStatus::Failed;
    }
    const DWORD attributes = GetFileAttributesW(name.c_str());
    // The INVALID_FILE_ATTRIBUTES value has all bits set, so without the first test a missing file
    // would pass for a directory.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        reason = "it is a directory";
        return ChartStatus::Failed;
    }
    // What is there already, opened neither created nor truncated: a device
    // or a pipe is written directly; a file we may not write stays as it is.
    HANDLE existing = CreateFileW(name.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Only a missing file may go on to be created; a denied or locked one ends here.
        if (error != ERROR_FILE_NOT_FOUND) {
            reason = systemMessage(error);
            return ChartStatus::Failed;
        }
    } else if (GetFileType(existing) != FILE_TYPE_DISK) {
        handle = reinterpret_cast<std::intptr_t>(existing);
        return ChartStatus::Done;
    } else {
        // For a disk file the open was only a test of write access.
        CloseHandle(existing);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryChartPath(path, "\\/:");
        std::wstring temporaryName;
        wide(temporary, temporaryName);
        // CREATE_NEW fails if the name exists, so another's file is never taken over; only that
        // failure leads to another try.
        const HANDLE made = CreateFileW(temporaryName.c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (made != INVALID_HANDLE_VALUE) {
            handle = reinterpret_cast<std::intptr_t>(made);
            return ChartStatus::Done;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            reason = systemMessage(error);
            break;
        }
    }
    // Cleared so that discard cannot delete a file this object did not create.
    temporary.clear();
    if (reason.empty()) reason = systemMessage(ERROR_FILE_EXISTS);
    return ChartStatus::Failed;
}

ChartStatus ChartFile::writeBytes(const char* data, std::size_t size, std::string& reason) {
    std::size_t done = 0;
    // One call may take only part: if 6 of 10 bytes go out, the next offers 4 from data + 6.
    while (done < size) {
        DWORD n = 0;
        if (!WriteFile(asHandle(handle), data + done, static_cast<DWORD>(size - done), &n,
                       nullptr)) {
            reason = systemMessage(GetLastError());
            return ChartStatus::Failed;
        }
        // Without progress the loop would never end.
        if (n == 0) {
            reason = "nothing was written";
            return ChartStatus::Failed;
        }
        done += n;
    }
    return ChartStatus::Done;
}

bool ChartFile::place(std::string& reason) {
    // Whole on the disk before its name says it is the chart.
    const bool flushed = temporary.empty() || FlushFileBuffers(asHandle(handle));
    // Read before CloseHandle, which may overwrite it.
    const DWORD flushError = GetLastError();
    const bool closed = CloseHandle(asHandle(handle)) != 0;
    // Forgotten even if closing failed, so discard won't close it again.
    handle = -1;
    if (!flushed || !closed) {
        reason = systemMessage(flushed ? GetLastError() : flushError);
        return false;
    }
    if (temporary.empty()) return true;
    std::wstring from, to;
    wide(temporary, from);
    wide(target, to);
    // If the move fails, temporary keeps its name and discard can still delete the file.
    if (!MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        reason = systemMessage(GetLastError());
        return false;
    }
    temporary.clear();
    return true;
}

void ChartFile::discard() {
    // Closed first: the temporary file was opened without sharing, so deleting it under an open
    // handle would fail.
    if (handle != -1) CloseHandle(asHandle(handle));
    handle = -1;
    std::wstring name;
    if (!temporary.empty() && wide(temporary, name)) DeleteFileW(name.c_str());
    temporary.clear();
}
