// File positions, writes and deletion by handle or name, and file titles.
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/file_io.h"
#include "detail.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using sorrelin_win32::detail::file_descriptor;

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG high, DWORD method) {
    const int fd = file_descriptor(file);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    // With high given, the two halves form one signed 64-bit distance: high 1 and distance 0 move
    // by 4294967296, and high -1 with distance -10 moves by -10. Without it, distance alone is the
    // signed move.
    const int64_t move = high ? int64_t((uint64_t(uint32_t(*high)) << 32) | uint32_t(distance)) : distance;
    int whence;
    switch (method) {
    case FILE_BEGIN:
        whence = SEEK_SET;
        break;
    case FILE_CURRENT:
        whence = SEEK_CUR;
        break;
    case FILE_END:
        whence = SEEK_END;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // The target is worked out from the start, current position or end before anything moves, so a
    // move refused by the range checks leaves the position where it was.
    int64_t base = 0;
    if (whence == SEEK_CUR) base = lseek(fd, 0, SEEK_CUR);
    if (whence == SEEK_END) {
        struct stat st;
        if (fstat(fd, &st) != 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return INVALID_SET_FILE_POINTER;
        }
        base = st.st_size;
    }
    // The upward check subtracts from INT64_MAX because adding first could overflow the signed
    // sum.
    if (move < 0 ? base + move < 0 : base > INT64_MAX - move) {
        SetLastError(move < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    const int64_t target = base + move;
    // Without high the caller has no place for the upper half, so a target above 2147483647 is
    // refused.
    if (!high && target > INT32_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    const off_t at = lseek(fd, off_t(target), SEEK_SET);
    if (at < 0) {
        SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (high) *high = LONG(uint64_t(at) >> 32);
    // With high given, the low half of a valid position can equal INVALID_SET_FILE_POINTER.
    // NO_ERROR is how the caller tells that from a failure.
    SetLastError(NO_ERROR);
    return DWORD(uint64_t(at));
}

// Repeats short writes until all the data is out. On failure, written holds the bytes that did get
// out, and the file position has moved past them.
BOOL WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
    if (written) *written = 0;
    const int fd = file_descriptor(file);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A null data pointer is accepted only with size 0, which writes nothing and succeeds.
    if (overlapped || (!data && size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const char* p = static_cast<const char*>(data);
    DWORD done = 0;
    while (done < size) {
        const ssize_t n = write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (written) *written = done;
            // A zero return is tested first because it does not set errno. EBADF here means a
            // descriptor not open for writing, since the handle was already checked above.
            SetLastError(n == 0 || errno == ENOSPC || errno == EDQUOT ? ERROR_DISK_FULL
                         : errno == EBADF                             ? ERROR_ACCESS_DENIED
                                                                      : ERROR_WRITE_FAULT);
            return FALSE;
        }
        done += DWORD(n);
    }
    if (written) *written = done;
    return TRUE;
}

BOOL DeleteFileA(LPCSTR name) {
    std::string path;
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!sorrelin_win32::detail::native_path(name, path)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (unlink(path.c_str()) == 0) return TRUE;
    switch (errno) {
    case ENOENT:
        SetLastError(ERROR_FILE_NOT_FOUND);
        break;
    case ENOTDIR:
        SetLastError(ERROR_PATH_NOT_FOUND);
        break;
    // A directory also ends up here, as unlink does not remove directories.
    default:
        SetLastError(ERROR_ACCESS_DENIED);
        break;
    }
    return FALSE;
}

// Returns 0 once the title is copied, a positive size when the buffer is missing or too small, and
// -1 when there is no usable title. "/a/b.txt" needs 6, so size 5 returns 6 and copies nothing;
// "/a/" returns -1.
short GetFileTitleA(LPCSTR file, LPSTR title, WORD size) {
    if (!file || !*file) return -1;
    const char* slash = std::strrchr(file, '/');
    const char* name = slash ? slash + 1 : file;
    const size_t n = std::strlen(name);
    if (n == 0) return -1;
    // The needed size must fit in a short, or the cast below could turn it negative and make it
    // look like an error.
    if (n + 1 > size_t(SHRT_MAX)) return -1;
    if (!title || n + 1 > size) return short(n + 1);
    std::memcpy(title, name, n + 1);
    return 0;
}
