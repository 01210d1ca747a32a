// Files by handle, drive paths and file times.
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/file_handles.h"
#include "detail.h"
#include "kernel_objects.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned file_magic = 0x46494C45; // "FILE"

struct FileHandle {
    unsigned magic;
    int fd;
};

// 100 ns intervals from 1601-01-01 to 1970-01-01.
constexpr unsigned long long epoch_offset = 116444736000000000ULL;

// Sets the last error and hands back the caller's own failure value, so a handle function and a
// BOOL function can both fail in one return statement.
template <class T> T fail(DWORD code, T value) {
    SetLastError(code);
    return value;
}

} // namespace

namespace sorrelin_win32::detail {

// A name without a drive letter passes through unchanged. Otherwise the letter, in upper case,
// picks an environment variable that holds the drive's directory, and the rest is tidied as text
// without looking at the disk: with the directory /d, "c:/a/./b/../x" leaves the parts a and x and
// gives "/d/a/x". An unset or empty variable makes the call fail.
bool native_path(const char* name, std::string& out) {
    if (!(std::isalpha((unsigned char)name[0]) && name[1] == ':')) {
        out = name;
        return true;
    }
    const std::string var = std::string("SORRELIN_DRIVE_") + char(std::toupper((unsigned char)name[0]));
    const char* root = std::getenv(var.c_str());
    if (!root || !*root) return false;
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = name + 2;; ++p) {
        if (*p == '\\' || *p == '/' || *p == '\0') {
            if (part == "..") {
                // With no part left to remove, ".." is ignored, so "c:/../x" gives the same path
                // as "c:/x".
                if (!parts.empty()) parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            part.clear();
            if (*p == '\0') break;
        } else {
            part += *p;
        }
    }
    out = root;
    for (const auto& p : parts)
        out += "/" + p;
    return true;
}

} // namespace sorrelin_win32::detail

namespace {

using sorrelin_win32::detail::native_path;

// A file handle is the address of its FileHandle, and the tag is read through that address. Null
// and INVALID_HANDLE_VALUE must therefore be ruled out before the read.
FileHandle* file_of(HANDLE h) {
    auto* f = static_cast<FileHandle*>(h);
    if (!f || h == INVALID_HANDLE_VALUE || f->magic != file_magic) return nullptr;
    return f;
}

// Counts in 100 ns units, so a second is 10,000,000 of them and nanoseconds are divided by 100.
// The first moment of 1970 gives exactly epoch_offset.
FILETIME to_filetime(const timespec& t) {
    const unsigned long long v =
        (unsigned long long)t.tv_sec * 10000000ULL + (unsigned long long)t.tv_nsec / 100 + epoch_offset;
    return FILETIME{DWORD(v), DWORD(v >> 32)};
}

unsigned long long value_of(const FILETIME& t) {
    return (unsigned long long)t.dwHighDateTime << 32 | t.dwLowDateTime;
}

} // namespace

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD,
                   HANDLE) {
    if (!name) return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    std::string path;
    if (!native_path(name, path)) return fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
    const bool r = access & GENERIC_READ, w = access & GENERIC_WRITE;
    // Access with neither read nor write still opens for reading, which is enough for GetFileTime
    // to query the file.
    int flags = r && w ? O_RDWR : (w ? O_WRONLY : O_RDONLY);
    switch (disposition) {
    case CREATE_NEW:
        // O_EXCL makes open fail with EEXIST when the file is already there; the switch on errno
        // below turns that into code 80.
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        if (!w) return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
        flags |= O_TRUNC;
        break;
    default:
        return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    }
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
            return fail(DWORD(ERROR_FILE_NOT_FOUND), INVALID_HANDLE_VALUE);
        case ENOTDIR:
            return fail(DWORD(ERROR_PATH_NOT_FOUND), INVALID_HANDLE_VALUE);
        case EEXIST:
            return fail(DWORD(80), INVALID_HANDLE_VALUE); // ERROR_FILE_EXISTS
        default:
            return fail(DWORD(ERROR_ACCESS_DENIED), INVALID_HANDLE_VALUE);
        }
    }
    // The nothrow form returns null instead of throwing, so the descriptor just opened can be
    // closed before the call fails.
    auto* f = new (std::nothrow) FileHandle{file_magic, fd};
    if (!f) {
        close(fd);
        return fail(DWORD(ERROR_NOT_ENOUGH_MEMORY), INVALID_HANDLE_VALUE);
    }
    return f;
}

namespace sorrelin_win32::detail {

// The descriptor is lent: it still belongs to the handle, and CloseHandle closes it. A caller that
// needs it for longer must duplicate it, as file_mapping does.
int file_descriptor(HANDLE handle) {
    const FileHandle* f = file_of(handle);
    return f ? f->fd : -1;
}

} // namespace sorrelin_win32::detail

BOOL CloseHandle(HANDLE handle) {
    // Kernel objects share CloseHandle with files, so their lookup comes first. Only a handle it
    // does not find goes to file_of, which reads the memory behind the handle as a FileHandle.
    FileHandle* f = sorrelin_win32::detail::find_any_object(handle) ? nullptr : file_of(handle);
    if (!f) return sorrelin_win32::detail::close_kernel_object(handle);
    close(f->fd);
    f->magic = 0;
    delete f;
    return TRUE;
}

BOOL GetFileTime(HANDLE handle, LPFILETIME creation, LPFILETIME access, LPFILETIME write) {
    FileHandle* f = file_of(handle);
    if (!f) return fail(ERROR_INVALID_HANDLE, FALSE);
    struct stat st;
    if (fstat(f->fd, &st) != 0) return fail(ERROR_INVALID_HANDLE, FALSE);
    if (creation) *creation = to_filetime(st.st_ctim);
    if (access) *access = to_filetime(st.st_atim);
    if (write) *write = to_filetime(st.st_mtim);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local) {
    if (!utc || !local) return fail(ERROR_INVALID_PARAMETER, FALSE);
    // The offset is the one in force now, not the one at the time being converted. One hour east
    // of UTC adds 3600 * 10,000,000 units.
    const time_t now = time(nullptr);
    tm t;
    localtime_r(&now, &t);
    const long long v = (long long)value_of(*utc) + (long long)t.tm_gmtoff * 10000000LL;
    // A time close to 1601 falls below zero when the local offset is west of UTC, and a FILETIME
    // cannot hold that.
    if (v < 0) return fail(ERROR_INVALID_PARAMETER, FALSE);
    *local = FILETIME{DWORD((unsigned long long)v), DWORD((unsigned long long)v >> 32)};
    return TRUE;
}

BOOL FileTimeToDosDateTime(const FILETIME* time, WORD* date, WORD* dosTime) {
    if (!time || !date || !dosTime) return fail(ERROR_INVALID_PARAMETER, FALSE);
    const unsigned long long v = value_of(*time);
    // The subtraction below is unsigned, so a time before 1970 has to be refused here or it would
    // wrap to a huge value.
    if (v < epoch_offset) return fail(ERROR_INVALID_PARAMETER, FALSE);
    const time_t seconds = time_t((v - epoch_offset) / 10000000ULL);
    tm t;
    if (!gmtime_r(&seconds, &t)) return fail(ERROR_INVALID_PARAMETER, FALSE);
    const int year = t.tm_year + 1900;
    // The year has seven bits counted from 1980, which ends at 2107. For 2024-03-15 13:45:30 the
    // date is 44 << 9 | 3 << 5 | 15 = 0x586F, and the time is 13 << 11 | 45 << 5 | 15 = 0x6DAF.
    // Seconds are stored halved, so an odd second is rounded down.
    if (year < 1980 || year > 2107) return fail(ERROR_INVALID_PARAMETER, FALSE);
    *date = WORD((year - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
    *dosTime = WORD(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
    return TRUE;
}
