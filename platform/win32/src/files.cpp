// Files, file search, module path and path search on this machine's paths.
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/files.h"
#include "detail.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

namespace sorrelin_win32::detail {

// Implements Win32 file queries, directory enumeration and path lookup on POSIX calls, where names
// that differ in case are different files. resolve_path turns the caller's spelling into one that
// exists on disk; GetFileAttributesA, FindFirstFileA and SearchPathA build on it. A find handle is
// the address of a heap Search holding a snapshot of the matching names: FindFirstFileA creates
// and registers it, FindNextFileA steps through it and FindClose frees it. The mutex-guarded set
// of live searches lets an unknown handle be refused.
bool equal_nocase(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

namespace {

bool exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

std::vector<std::string> list_dir(const std::string& dir);
} // namespace
std::vector<std::string> sorted_names(const std::string& dir) {
    return list_dir(dir);
}
namespace {
// An empty dir means the current directory. One that cannot be opened gives an empty list, and "."
// and ".." are listed like other names.
std::vector<std::string> list_dir(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d))
        names.emplace_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c = strcasecmp(a.c_str(), b.c_str());
        // Names equal but for case fall back to byte order, so "README" comes before "readme"
        // whatever order readdir gives.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

} // namespace

// Tries path as spelled, then rebuilds it by components, preferring an exact name and else taking
// the first in sorted order that matches without case. With only "/data/map.txt" on disk,
// "/Data/Map.TXT" grows as "/", "/data/", "/data/map.txt". path must not be null; actual is
// written only on success.
DWORD resolve_path(const char* path, std::string& actual) {
    std::string p = path;
    if (exists(p)) {
        actual = p;
        return ERROR_SUCCESS;
    }
    std::string out = p.starts_with("/") ? "/" : "";
    size_t at = out.size();
    while (at <= p.size()) {
        size_t slash = p.find('/', at);
        const bool last = slash == std::string::npos;
        if (last) slash = p.size();
        const std::string comp = p.substr(at, slash - at);
        at = slash + 1;
        if (comp.empty()) {
            if (last) break;
            continue;
        }
        std::string next = out + comp;
        if (!exists(next)) {
            bool found = false;
            for (const auto& name : list_dir(out))
                if (equal_nocase(name, comp)) {
                    next = out + name;
                    found = true;
                    break;
                }
            if (!found) {
                // A miss in the last component is a missing file, an earlier one a missing
                // directory. "gone/" counts as the latter, since an empty component follows the
                // name.
                const DWORD e = last ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
                SetLastError(e);
                return e;
            }
        }
        out = last ? next : next + "/";
        if (last) break;
    }
    actual = out;
    return ERROR_SUCCESS;
}

} // namespace sorrelin_win32::detail

using sorrelin_win32::detail::equal_nocase;
using sorrelin_win32::detail::resolve_path;

namespace {

struct Search {
    // Empty for the current directory, else ending in "/", so a name can be appended directly.
    std::string dir;
    std::vector<std::string> names;
    // Index of the name last handed out, or names.size() once the search has run out.
    size_t next = 0;
};

std::mutex searches_mutex;
std::set<Search*>& searches() {
    static auto* s = new std::set<Search*>; // kept for the process
    return *s;
}

// Wildcard match without case: "*" any run, "?" one byte.
bool matches(const char* p, const char* s) {
    // star is the pattern just after the last "*", retry the text position where its run ends for
    // now. A mismatch lengthens the run by one byte and resumes at star: "*.txt" on "a.b.txt"
    // fails at "b", then succeeds from the second dot.
    const char* star = nullptr;
    const char* retry = nullptr;
    while (*s) {
        if (*p == '*') {
            star = ++p;
            retry = s;
        } else if (*p && (*p == '?' || std::tolower(static_cast<unsigned char>(*p)) ==
                                           std::tolower(static_cast<unsigned char>(*s)))) {
            ++p, ++s;
        } else if (star) {
            p = star;
            s = ++retry;
        } else {
            return false;
        }
    }
    while (*p == '*')
        ++p;
    return !*p;
}

FILETIME filetime(const timespec& t) {
    // FILETIME counts 100 ns steps from 1601, hence the shift of the Unix seconds before scaling.
    // A negative tv_sec still comes out right through unsigned wraparound.
    const uint64_t v = (static_cast<uint64_t>(t.tv_sec) + 11644473600ull) * 10000000ull +
                       static_cast<uint64_t>(t.tv_nsec) / 100;
    return {static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

DWORD attributes_of(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    return (st.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

void fill(const Search& s, LPWIN32_FIND_DATAA data) {
    std::memset(data, 0, sizeof *data);
    const std::string& name = s.names[s.next];
    struct stat st;
    if (::stat((s.dir + name).c_str(), &st) == 0) {
        data->dwFileAttributes = attributes_of(st);
        data->ftCreationTime = filetime(st.st_ctim);
        data->ftLastAccessTime = filetime(st.st_atim);
        data->ftLastWriteTime = filetime(st.st_mtim);
        const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(size);
    } else {
        // A name may have vanished since the snapshot or be a dangling link; it is still reported,
        // with size and times zero.
        data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    }
    // FindFirstFileA keeps only names shorter than MAX_PATH, which leaves room for the terminator.
    std::memcpy(data->cFileName, name.c_str(), name.size() + 1);
}

// Returns the length copied or, with buffer untouched, the size needed including the terminator.
// For "/tmp", size 5 copies and returns 4, while size 4 returns 5.
DWORD copy_out(const std::string& text, DWORD size, LPSTR buffer) {
    if (text.size() < size) {
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return static_cast<DWORD>(text.size());
    }
    return static_cast<DWORD>(text.size() + 1);
}

std::string program_path() {
    std::error_code ec;
    const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

} // namespace

DWORD GetFileAttributesA(LPCSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string actual;
    if (resolve_path(path, actual) != ERROR_SUCCESS) return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (::stat(actual.c_str(), &st) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    return attributes_of(st);
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
    if (!pattern || !*pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string p = pattern;
    const size_t slash = p.rfind('/');
    std::string dir = slash == std::string::npos ? "" : p.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    // On Windows "*.*" also finds names without a dot, which matches() would reject.
    if (name == "*.*") name = "*";
    if (!dir.empty() && dir != "/") {
        std::string actual;
        if (resolve_path(dir.c_str(), actual) != ERROR_SUCCESS) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        struct stat st;
        if (::stat(actual.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        dir = actual.ends_with("/") ? actual : actual + "/";
    }
    auto* s = new Search{dir, {}};
    if (!name.empty()) {
        // sorted_names gives an empty list for an unreadable directory too, so this probe tells a
        // bad path from a pattern without matches.
        DIR* d = opendir(dir.empty() ? "." : dir.c_str());
        if (d)
            closedir(d);
        else {
            delete s;
            SetLastError(ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        for (auto& n : sorrelin_win32::detail::sorted_names(dir))
            if (n.size() < MAX_PATH && matches(name.c_str(), n.c_str())) s->names.push_back(n);
    }
    if (s->names.empty()) {
        delete s;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    fill(*s, data);
    {
        std::lock_guard<std::mutex> lock(searches_mutex);
        searches().insert(s);
    }
    return s;
}

BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA data) {
    auto* s = static_cast<Search*>(search);
    {
        // The lock covers the lookup alone, so no other thread may step or close the same search
        // during the call.
        std::lock_guard<std::mutex> lock(searches_mutex);
        if (!searches().count(s) || !data) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    // With three names next goes 0, 1, 2; the call after that sets it to 3, and later calls fail
    // the same way.
    if (s->next + 1 >= s->names.size()) {
        s->next = s->names.size();
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    ++s->next;
    fill(*s, data);
    return TRUE;
}

BOOL FindClose(HANDLE search) {
    auto* s = static_cast<Search*>(search);
    std::lock_guard<std::mutex> lock(searches_mutex);
    // Erasing under the lock before the delete makes a second close of the handle fail instead of
    // freeing twice.
    if (!searches().erase(s)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete s;
    return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD bufferChars, LPSTR buffer) {
    if (bufferChars && !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::error_code ec;
    const std::string cwd = std::filesystem::current_path(ec).string();
    if (ec) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return copy_out(cwd, bufferChars, buffer);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    std::string path;
    if (module && module != GetModuleHandleA(nullptr)) {
        if (!sorrelin_win32::detail::code_module_path(module, path) || path.empty()) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
    } else {
        path = program_path();
    }
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // Size 0 must stop here, as size - 1 below would wrap.
    if (size == 0 || !buffer) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() < size) {
        std::memcpy(buffer, path.c_str(), path.size() + 1);
        return static_cast<DWORD>(path.size());
    }
    // A short buffer gets a cut but terminated path: "/bin/app" with size 5 gives "/bin" and
    // returns 5.
    std::memcpy(buffer, path.data(), size - 1);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

DWORD SearchPathA(LPCSTR path, LPCSTR file, LPCSTR extension, DWORD bufferChars, LPSTR buffer,
                  LPSTR* filePart) {
    if (!file || !*file || (bufferChars && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string name = file;
    // Dots in the directory part do not count, so "a.b/tool" with ".exe" becomes "a.b/tool.exe".
    const size_t base = name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1;
    if (extension && *extension && name.find('.', base) == std::string::npos) name += extension;
    std::vector<std::string> dirs;
    if (name.find('/') != std::string::npos) {
        dirs.push_back("");
    } else {
        std::string list;
        if (path) {
            list = path;
        } else {
            const std::string prog = program_path();
            // Default order: the program's directory, the current one, then PATH. With no program
            // path, npos + 1 is 0 and leaves an empty element, read below as ".".
            list = prog.substr(0, prog.rfind('/') + 1) + ":.";
            if (const char* env = std::getenv("PATH")) list += std::string(":") + env;
        }
        size_t at = 0;
        // "<=" lets a trailing colon or an empty list yield one last empty element: "a:" gives
        // "a/" and "./".
        while (at <= list.size()) {
            size_t colon = list.find(':', at);
            if (colon == std::string::npos) colon = list.size();
            std::string d = list.substr(at, colon - at);
            if (d.empty()) d = ".";
            dirs.push_back(d.ends_with("/") ? d : d + "/");
            at = colon + 1;
        }
    }
    for (const auto& d : dirs) {
        std::string actual;
        if (resolve_path((d + name).c_str(), actual) != ERROR_SUCCESS) continue;
        const std::string full = std::filesystem::absolute(actual).lexically_normal().string();
        const DWORD n = copy_out(full, bufferChars, buffer);
        // copy_out returns full.size() only when it copied, so filePart stays unset for a buffer
        // that is too small.
        if (filePart && n == full.size()) *filePart = buffer + full.rfind('/') + 1;
        return n;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
}
