/*
 * Turns script files into registry values. A path is sorted into a file or a directory of scripts;
 * each script is opened, its directory joins the search path, and its lines go one by one through
 * the parser to the session's writer, or into a list that is written when reading stops. The
 * writer and the file name lookup are functions in the session, so the loading loop itself touches
 * no registry. Success comes back as a bool combined over lines and scripts. The extended search
 * path lasts from one script to the next.
 */
#include "loader.h"

#include "line_reader.h"
#include "sorrelin/win32.h"

#include <algorithm>
#include <new>
#include <sys/stat.h>
#include <vector>

namespace keysmith {
namespace {

void PrintCannotParse(const std::string& line, FILE* out) {
    // The line as read, its line end included, and whatever bytes it holds.
    std::fputs("Error: cannot parse...\n\t", out);
    std::fwrite(line.data(), 1, line.size(), out);
}

// A line too long to echo whole: its start, "..." and its line end.
void PrintTooLong(const std::string& line, FILE* out) {
    const bool ended = !line.empty() && line.back() == '\n';
    std::string shown = line.substr(0, std::min(kShownChars, line.size() - ended)) + "...";
    if (ended) shown += '\n';
    PrintCannotParse(shown, out);
}

// Takes a copy to drop its line end, so that the message ends in exactly one newline even for a
// last line without any.
void PrintParseError(std::string line, FILE* out) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::fputs("Error parsing:\n\t", out);
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
}

// Adds dir and dir/bin to the "path" variable, when it exists.
void ExtendSearchPath(const std::string& scriptPath) {
    const auto slash = scriptPath.rfind('/');
    if (slash == std::string::npos) return;
    const std::string dir = slash == 0 ? "/" : scriptPath.substr(0, slash);
    std::string path(64, '\0');
    for (;;) {
        // A variable that is set but empty also returns 0; the last error, cleared here, tells it
        // from a missing one.
        SetLastError(ERROR_SUCCESS);
        const DWORD n = GetEnvironmentVariableA("path", path.data(), static_cast<DWORD>(path.size()));
        if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return;
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        // Too small a buffer returns the size needed with the terminating NUL, so the next call
        // returns one less and passes the test above.
        path.resize(n);
    }
    // An empty element would stand for the working directory.
    if (!path.empty()) path += ':';
    // For "/opt" this adds "/opt:/opt/bin", for "/" it adds "/:/bin".
    path += dir + ':' + (dir == "/" ? "" : dir) + "/bin";
    SetEnvironmentVariableA("path", path.c_str());
}

// The file that path names on this machine: names that do not match
// exactly match without case, as the platform's file functions take them.
std::string ActualPath(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return path;
    std::string actual = path.starts_with("/") ? "/" : "";
    // Settles one name at a time, so that a search looks in the directory already matched. Doubled
    // slashes drop out: "/A//b.ksf" is looked up as "/A/b.ksf". A name that nothing matches stays
    // as given.
    for (std::size_t at = actual.size(); at < path.size();) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(at, end - at);
        at = end + 1;
        if (name.empty()) continue;
        std::string next = actual + name;
        WIN32_FIND_DATAA data;
        // A search would take * and ? as wildcards and could pick some other file.
        if (stat(next.c_str(), &st) != 0 && name.find_first_of("*?") == std::string::npos) {
            if (HANDLE search = FindFirstFileA(next.c_str(), &data); search != INVALID_HANDLE_VALUE) {
                next = actual + data.cFileName;
                FindClose(search);
            }
        }
        actual = next + (end < path.size() ? "/" : "");
    }
    return actual;
}

// Opening a directory for reading can succeed, with only the reads failing, so the open stream is
// checked.
bool IsDirectory(FILE* f) {
    struct stat st {};
    return fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode);
}

void WriteDeferred(const EntryList& deferred, const Session& session) {
    deferred.ForEach([&](const RegScriptEntry& entry) { session.write(entry); });
}

// Said once a run, before the first entry that the store refused.
bool storeReported = false;

void ReportStore(LONG rc, FILE* out) {
    const char* why = rc == ERROR_REGISTRY_CORRUPT     ? "the file is not a registry store"
                      : rc == ERROR_REGISTRY_IO_FAILED ? "it cannot be read or written"
                      : rc == ERROR_ACCESS_DENIED      ? "access is denied"
                                                       : nullptr;
    // Other codes print nothing here and leave the one report unused.
    if (!why || storeReported) return;
    storeReported = true;
    std::fprintf(out, "Error: the registry store cannot be used: %s\n", why);
}

} // namespace

Session RegistrySession(FILE* out) {
    Session session;
    session.out = out;
    // out is captured by value because the function outlives this call; changing the session's out
    // later does not move the writer's messages.
    session.write = [out](const RegScriptEntry& entry) { return WriteEntry(entry, out); };
    session.resolve = SearchFilePath;
    return session;
}

bool WriteEntry(const RegScriptEntry& entry, FILE* out) {
    HKEY key = nullptr;
    const LONG opened = RegCreateKeyExA(entry.root, entry.key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (opened != ERROR_SUCCESS) {
        ReportStore(opened, out);
        std::fprintf(out, "Error opening key: %s\n", entry.key.c_str());
        return false;
    }
    // A null name sets the key's default value; the size passed for REG_SZ counts the terminating
    // NUL.
    const LONG rc = RegSetValueExA(key, entry.valueName.empty() ? nullptr : entry.valueName.c_str(), 0,
                                   REG_SZ, reinterpret_cast<const BYTE*>(entry.value.c_str()),
                                   static_cast<DWORD>(entry.value.size() + 1));
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) {
        ReportStore(rc, out);
        std::fprintf(out, "Error setting value: %s = %s\n", entry.valueName.c_str(), entry.value.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> SearchFilePath(const std::string& name) {
    std::string found(MAX_PATH, '\0');
    for (;;) {
        // A null path asks for the system's own search order. A result not below the buffer size
        // is the size to retry with.
        const DWORD n = SearchPathA(nullptr, name.c_str(), nullptr, static_cast<DWORD>(found.size()),
                                    found.data(), nullptr);
        if (n == 0) return std::nullopt;
        if (n < found.size()) {
            found.resize(n);
            return found;
        }
        found.resize(n);
    }
}

bool LoadScript(FILE* in, const std::string& path, const Session& session) {
    FILE* out = session.out;
    bool ok = true;
    // Declared outside the try block, so the entries gathered before a failure are still written
    // below.
    EntryList deferred;
    try {
        LineReader reader(in);
        std::string line;
        bool tooLong = false;
        for (;;) {
            const LineReader::Result r = reader.Next(line, tooLong, kMaxLineChars);
            if (r == LineReader::Result::End) break;
            if (r == LineReader::Result::Error) {
                std::fprintf(out, "Error: cannot read %s -- registration failed\n", path.c_str());
                ok = false;
                break;
            }
            // Tested before parsing, as the cut line could still parse as an entry with a
            // shortened value.
            if (tooLong) {
                PrintTooLong(line, out);
                ok = false;
                continue;
            }
            ParsedLine parsed = ParseLine(line, session.resolve, out);
            switch (parsed.kind) {
            case LineKind::Empty:
                break;
            case LineKind::Entry:
                if (IsDeferredRoot(parsed.entry.root))
                    deferred.Add(std::move(parsed.entry));
                else
                    session.write(parsed.entry); // a failed write is printed only
                break;
            case LineKind::NotEntry:
                // The parser has no kind for the header, so it is told apart here; it is accepted
                // on any line.
                if (!IsHeaderLine(line)) {
                    PrintCannotParse(line, out);
                    ok = false;
                }
                break;
            case LineKind::NoPath:
                // ParseLine has already printed which file was not found; this adds the line
                // itself.
                PrintParseError(line, out);
                ok = false;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        std::fprintf(out, "Error: out of memory reading %s -- registration failed\n", path.c_str());
        ok = false;
    }
    try {
        WriteDeferred(deferred, session);
    } catch (const std::bad_alloc&) {
        std::fprintf(out, "Error: out of memory writing %s -- registration failed\n", path.c_str());
        ok = false;
    }
    return ok;
}

bool ProcessScript(const std::string& path, const Session& session) {
    // Only opening and the search path use the matched name; messages keep the one given.
    const std::string actual = ActualPath(path);
    FILE* in = std::fopen(actual.c_str(), "rb");
    if (in && IsDirectory(in)) {
        std::fclose(in);
        in = nullptr;
    }
    if (!in) {
        std::fprintf(session.out, "Error: cannot find %s -- registration failed\n", path.c_str());
        return false;
    }
    std::fprintf(session.out, "\nProcessing: %s\n", path.c_str());
    ExtendSearchPath(actual);
    const bool ok = LoadScript(in, path, session);
    std::fclose(in);
    return ok;
}

bool ProcessPath(const std::string& path, const Session& session) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        std::fprintf(session.out, "Error: cannot find %s -- registration failed\n", path.c_str());
        return false;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ProcessScript(path, session);

    const std::string dir = !path.empty() && path.back() == '/' ? path : path + '/';
    const std::string pattern = dir + "*.ksf";
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    // A directory without a single match fails too.
    if (search == INVALID_HANDLE_VALUE) {
        std::fprintf(session.out, "Error: cannot find %s -- registration failed\n", pattern.c_str());
        return false;
    }
    // The whole list first, so that the scripts cannot change it.
    std::vector<std::string> scripts;
    do {
        scripts.push_back(dir + data.cFileName);
    } while (FindNextFileA(search, &data));
    FindClose(search);
    bool ok = true;
    // The call stands before && ok, so one failed script does not keep the rest from loading.
    for (const std::string& script : scripts)
        ok = ProcessScript(script, session) && ok;
    return ok;
}

void RegisterFileType(const std::string& modulePath, FILE* out) {
    if (modulePath.empty()) return;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0: the whole path is the name.
    const std::string name = modulePath.substr(modulePath.rfind('/') + 1);
    // Quoted, so that blanks in either path cannot run another program.
    const RegScriptEntry entries[] = {
        {HKEY_CLASSES_ROOT, ".KSF", "", name},
        {HKEY_CLASSES_ROOT, name, "", "Orvendel Registry Tool"},
        {HKEY_CLASSES_ROOT, name + "\\shell\\open\\command", "", "\"" + modulePath + "\" \"%1\""},
    };
    for (const RegScriptEntry& entry : entries)
        WriteEntry(entry, out);
}

std::string ModulePath() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        // A full buffer means a cut path here, and the length needed is not told, so the size
        // doubles.
        path.resize(path.size() * 2);
    }
}

std::optional<std::string> WorkingDirectory() {
    // Starts empty: for "/home" the first call returns 6, the second 5, which is below the size.
    std::string dir;
    for (;;) {
        // The size it needs when the buffer is too small.
        const DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(dir.size()), dir.data());
        if (n == 0) return std::nullopt;
        if (n < dir.size()) {
            dir.resize(n);
            return dir;
        }
        dir.resize(n);
    }
}

} // namespace keysmith
