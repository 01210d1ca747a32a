// The registry in a SQLite store. Every call is one transaction with bound
// parameters only; the store connection is opened at first use by an object
// that is never destroyed, so static destructors can still write.
#include "sorrelin/win32/codepage.h"
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/registry.h"
#include "sorrelin/win32/testing.h"
#include "detail.h"

#include <fcntl.h>
#include <locale.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct HKEY__ {
    int64_t id;
    REGSAM access;
    uint64_t generation;
};

namespace {

using sorrelin_win32::detail::acp_to_utf8;
using sorrelin_win32::detail::utf8_to_acp;

const char* const kSchema =
    "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL, name TEXT NOT NULL,"
    " fold TEXT NOT NULL, class TEXT, UNIQUE(parent, fold));"
    "CREATE TABLE vals(key INTEGER NOT NULL REFERENCES keys ON DELETE CASCADE, name TEXT NOT NULL,"
    " fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key, fold));"
    "INSERT INTO keys(id, parent, name, fold) VALUES"
    " (1, 0, 'HKEY_CLASSES_ROOT', 'HKEY_CLASSES_ROOT'), (2, 0, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),"
    " (3, 0, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'), (4, 0, 'HKEY_USERS', 'HKEY_USERS');"
    "PRAGMA user_version = 1;";

struct Store {
    std::mutex mutex;
    sqlite3* db = nullptr;
    pid_t pid = 0;
    uint64_t generation = 1;
    std::set<HKEY__*> handles;
};

Store& store() {
    static auto* s = new Store; // never destroyed: usable from static destructors
    return *s;
}

std::string store_path() {
    if (const char* p = std::getenv("SORRELIN_REGISTRY"); p && *p) return p;
    std::string base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.config";
    else
        base = ".config";
    ::mkdir(base.c_str(), 0700);
    const std::string dir = base + "/sorrelin";
    ::mkdir(dir.c_str(), 0700);
    return dir + "/registry.db";
}

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int64_t single_int(sqlite3* db, const char* sql, bool& ok) {
    sqlite3_stmt* st = nullptr;
    int64_t v = 0;
    ok = sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW;
    if (ok) v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

// Opens the store at the current path; checks that it is ours before
// anything is written, so a foreign file stays as it was.
LONG open_store(Store& s) {
    const std::string path = store_path();
    if (::access(path.c_str(), F_OK) != 0) {
        const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    // An empty file is a store not yet made; sqlite counts a page for it
    // inside a write transaction, so its size is taken first.
    struct stat st;
    const bool empty_file = ::stat(path.c_str(), &st) == 0 && st.st_size == 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return ERROR_REGISTRY_IO_FAILED;
    }
    sqlite3_busy_timeout(db, 10000);
    LONG result = ERROR_SUCCESS;
    const int begin = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (begin == SQLITE_NOTADB || begin == SQLITE_CORRUPT) {
        result = ERROR_REGISTRY_CORRUPT;
    } else if (begin != SQLITE_OK) {
        result = ERROR_REGISTRY_IO_FAILED;
    } else {
        bool ok1, ok2;
        const int64_t version = single_int(db, "PRAGMA user_version", ok1);
        const int64_t tables = single_int(
            db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('keys', 'vals')", ok2);
        if (!ok1 || !ok2) {
            result = sqlite3_errcode(db) == SQLITE_NOTADB || sqlite3_errcode(db) == SQLITE_CORRUPT
                         ? ERROR_REGISTRY_CORRUPT
                         : ERROR_REGISTRY_IO_FAILED;
        } else if (version == 1 && tables == 2) {
            result = ERROR_SUCCESS;
        } else if (empty_file && version == 0 && tables == 0) {
            if (!exec(db, kSchema)) result = ERROR_REGISTRY_IO_FAILED;
        } else {
            result = ERROR_REGISTRY_CORRUPT;
        }
        if (result == ERROR_SUCCESS) {
            if (!exec(db, "COMMIT")) result = ERROR_REGISTRY_IO_FAILED;
        } else {
            exec(db, "ROLLBACK");
        }
    }
    if (result == ERROR_SUCCESS &&
        !(exec(db, "PRAGMA journal_mode = WAL") && exec(db, "PRAGMA synchronous = NORMAL") &&
          exec(db, "PRAGMA foreign_keys = ON")))
        result = ERROR_REGISTRY_IO_FAILED;
    if (result != ERROR_SUCCESS) {
        sqlite3_close(db);
        return result;
    }
    s.db = db;
    s.pid = getpid();
    return ERROR_SUCCESS;
}

// The store connection of this process; a child after fork opens its own
// (the parent's connection must not be used or closed there).
LONG ready(Store& s) {
    if (s.db && s.pid != getpid()) s.db = nullptr;
    if (s.db) return ERROR_SUCCESS;
    return open_store(s);
}

// The C.UTF-8 simple upper case of a UTF-8 text.
std::string fold(const std::string& utf8) {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr); // kept for the process
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        uint32_t cp = s[i];
        size_t len = cp < 0x80 ? 1 : cp < 0xE0 ? 2 : cp < 0xF0 ? 3 : 4;
        if (i + len > n) len = 1;
        if (len > 1) {
            cp &= 0xFF >> (len + 1);
            for (size_t k = 1; k < len; ++k)
                cp = cp << 6 | (s[i + k] & 0x3F);
        }
        const uint32_t up = loc ? static_cast<uint32_t>(towupper_l(cp, loc)) : cp;
        if (up == cp || len == 1) {
            if (len == 1 && cp < 0x80)
                out += static_cast<char>(up);
            else
                out.append(utf8, i, len);
        } else if (up < 0x80) {
            out += static_cast<char>(up);
        } else if (up < 0x800) {
            out += static_cast<char>(0xC0 | up >> 6);
            out += static_cast<char>(0x80 | (up & 0x3F));
        } else if (up < 0x10000) {
            out += static_cast<char>(0xE0 | up >> 12);
            out += static_cast<char>(0x80 | (up >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (up & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | up >> 18);
            out += static_cast<char>(0x80 | (up >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (up >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (up & 0x3F));
        }
        i += len;
    }
    return out;
}

std::string utf8_name(const char* name) {
    return name ? acp_to_utf8(name, std::strlen(name)) : std::string();
}

bool is_string_type(int64_t type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

struct Stmt {
    sqlite3_stmt* st = nullptr;
    Stmt(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) st = nullptr;
    }
    ~Stmt() { sqlite3_finalize(st); }
    Stmt& bind(int i, int64_t v) {
        if (st) sqlite3_bind_int64(st, i, v);
        return *this;
    }
    Stmt& bind(int i, const std::string& v) {
        if (st) sqlite3_bind_text(st, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& bind_blob(int i, const void* p, size_t n) {
        if (st) sqlite3_bind_blob(st, i, n ? p : "", static_cast<int>(n), SQLITE_TRANSIENT);
        return *this;
    }
    int step() { return st ? sqlite3_step(st) : SQLITE_ERROR; }
};

// One call's transaction: rolled back unless committed.
struct Txn {
    sqlite3* db;
    bool open;
    Txn(sqlite3* d, bool write) : db(d) { open = exec(db, write ? "BEGIN IMMEDIATE" : "BEGIN"); }
    bool commit() {
        const bool ok = exec(db, "COMMIT");
        open = !ok;
        return ok;
    }
    ~Txn() {
        if (open) exec(db, "ROLLBACK");
    }
};

struct Opened {
    int64_t id;
    REGSAM access;
};

// The key and rights a handle stands for.
LONG from_handle(Store& s, HKEY key, Opened& out) {
    const auto v = reinterpret_cast<uintptr_t>(key);
    if (v >= 0x80000000u && v <= 0x80000003u) {
        out = {static_cast<int64_t>(v - 0x80000000u + 1), KEY_ALL_ACCESS};
        return ERROR_SUCCESS;
    }
    if (!s.handles.count(key) || key->generation != s.generation) return ERROR_INVALID_HANDLE;
    out = {key->id, key->access};
    return ERROR_SUCCESS;
}

bool key_exists(sqlite3* db, int64_t id, bool& ok) {
    Stmt st(db, "SELECT 1 FROM keys WHERE id = ?");
    const int r = st.bind(1, id).step();
    ok = r == SQLITE_ROW || r == SQLITE_DONE;
    return r == SQLITE_ROW;
}

// Splits a key path into names; false for a leading "\" or an empty name.
bool split_path(const char* path, std::vector<std::string>& names) {
    names.clear();
    if (!path || !*path) return true;
    if (*path == '\\') return false;
    std::string p = path;
    if (p.ends_with("\\")) p.pop_back();
    size_t at = 0;
    while (true) {
        const size_t bs = p.find('\\', at);
        const std::string n = p.substr(at, bs == std::string::npos ? std::string::npos : bs - at);
        if (n.empty()) return false;
        names.push_back(utf8_name(n.c_str()));
        if (bs == std::string::npos) return true;
        at = bs + 1;
    }
}

// Finds the child named name of parent: its id, 0 when there is none, -1
// on a store failure.
int64_t child(sqlite3* db, int64_t parent, const std::string& name) {
    Stmt st(db, "SELECT id FROM keys WHERE parent = ? AND fold = ?");
    const int r = st.bind(1, parent).bind(2, fold(name)).step();
    if (r == SQLITE_ROW) return sqlite3_column_int64(st.st, 0);
    return r == SQLITE_DONE ? 0 : -1;
}

LONG new_handle(Store& s, int64_t id, REGSAM access, PHKEY result) {
    auto* h =
        new HKEY__{id, access & MAXIMUM_ALLOWED ? static_cast<REGSAM>(KEY_ALL_ACCESS) : access, s.generation};
    s.handles.insert(h);
    *result = h;
    return ERROR_SUCCESS;
}

// Walks to subKey under the handle's key inside an open transaction: the
// key's id, or an error.
LONG walk(sqlite3* db, int64_t base, const std::vector<std::string>& names, int64_t& id) {
    bool ok;
    if (!key_exists(db, base, ok)) return ok ? ERROR_KEY_DELETED : ERROR_REGISTRY_IO_FAILED;
    id = base;
    for (const auto& n : names) {
        const int64_t c = child(db, id, n);
        if (c < 0) return ERROR_REGISTRY_IO_FAILED;
        if (c == 0) return ERROR_FILE_NOT_FOUND;
        id = c;
    }
    return ERROR_SUCCESS;
}

// Opens subKey for reading values under one read transaction.
LONG open_for_values(Store& s, HKEY key, const char* subKey, REGSAM need, int64_t& id) {
    Opened o;
    if (LONG e = from_handle(s, key, o)) return e;
    if (!(o.access & need)) return ERROR_ACCESS_DENIED;
    std::vector<std::string> names;
    if (!split_path(subKey, names)) return ERROR_BAD_PATHNAME;
    return walk(s.db, o.id, names, id);
}

LONG query(Store& s, int64_t id, const char* name, DWORD& type, std::string& data) {
    Stmt st(s.db, "SELECT type, data FROM vals WHERE key = ? AND fold = ?");
    const int r = st.bind(1, id).bind(2, fold(utf8_name(name))).step();
    if (r == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
    if (r != SQLITE_ROW) return ERROR_REGISTRY_IO_FAILED;
    type = static_cast<DWORD>(sqlite3_column_int64(st.st, 0));
    const auto* p = static_cast<const char*>(sqlite3_column_blob(st.st, 1));
    const size_t n = static_cast<size_t>(sqlite3_column_bytes(st.st, 1));
    data.assign(p ? p : "", n);
    if (is_string_type(type)) data = utf8_to_acp(data.data(), data.size());
    return ERROR_SUCCESS;
}

LONG deliver(const std::string& data, LPBYTE out, LPDWORD size) {
    const DWORD need = static_cast<DWORD>(data.size());
    if (!out) {
        if (size) *size = need;
        return ERROR_SUCCESS;
    }
    if (*size < need) {
        *size = need;
        return ERROR_MORE_DATA;
    }
    std::memcpy(out, data.data(), data.size());
    *size = need;
    return ERROR_SUCCESS;
}

// The common start of a call on key's subKey: the store, the handle's key
// and rights, and the path's names.
LONG start(Store& s, HKEY key, const char* subKey, Opened& o, std::vector<std::string>& names) {
    if (LONG e = ready(s)) return e;
    if (LONG e = from_handle(s, key, o)) return e;
    return split_path(subKey, names) ? ERROR_SUCCESS : ERROR_BAD_PATHNAME;
}

} // namespace

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR keyClass, DWORD options, REGSAM access,
                     const LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
    if (!result || !subKey || (options & ~static_cast<DWORD>(REG_OPTION_VOLATILE)))
        return ERROR_INVALID_PARAMETER;
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    Opened o;
    std::vector<std::string> names;
    if (LONG e = start(s, key, subKey, o, names)) return e;
    if (!names.empty() && !(o.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    Txn txn(s.db, true);
    if (!txn.open) return ERROR_REGISTRY_IO_FAILED;
    bool ok;
    if (!key_exists(s.db, o.id, ok)) return ok ? ERROR_KEY_DELETED : ERROR_REGISTRY_IO_FAILED;
    int64_t id = o.id;
    bool created = false;
    for (size_t i = 0; i < names.size(); ++i) {
        const int64_t c = child(s.db, id, names[i]);
        if (c < 0) return ERROR_REGISTRY_IO_FAILED;
        if (c > 0) {
            id = c;
            created = false;
            continue;
        }
        Stmt ins(s.db, "INSERT INTO keys(parent, name, fold, class) VALUES (?, ?, ?, ?)");
        ins.bind(1, id).bind(2, names[i]).bind(3, fold(names[i]));
        if (keyClass && i + 1 == names.size()) ins.bind(4, utf8_name(keyClass));
        if (ins.step() != SQLITE_DONE) return ERROR_REGISTRY_IO_FAILED;
        id = sqlite3_last_insert_rowid(s.db);
        created = true;
    }
    if (!txn.commit()) return ERROR_REGISTRY_IO_FAILED;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return new_handle(s, id, access, result);
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    Opened o;
    std::vector<std::string> names;
    if (LONG e = start(s, key, subKey, o, names)) return e;
    Txn txn(s.db, false);
    if (!txn.open) return ERROR_REGISTRY_IO_FAILED;
    int64_t id;
    if (LONG e = walk(s.db, o.id, names, id)) return e;
    return new_handle(s, id, access, result);
}

LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    if (!subKey || !*subKey) {
        Store& s = store();
        std::lock_guard<std::mutex> lock(s.mutex);
        Opened o;
        if (LONG e = from_handle(s, key, o)) return e;
        *result = key;
        return ERROR_SUCCESS;
    }
    return RegOpenKeyExA(key, subKey, 0, MAXIMUM_ALLOWED, result);
}

// Reads value name of key's subKey in one read transaction; *key_found
// tells a missing value from a missing key.
static LONG read_value(HKEY key, const char* subKey, const char* name, DWORD& type, std::string& bytes,
                       bool* key_found = nullptr) {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (LONG e = ready(s)) return e;
    Txn txn(s.db, false);
    if (!txn.open) return ERROR_REGISTRY_IO_FAILED;
    int64_t id;
    if (LONG e = open_for_values(s, key, subKey, KEY_QUERY_VALUE, id)) return e;
    if (key_found) *key_found = true;
    return query(s, id, name, type, bytes);
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
    if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
    DWORD t;
    std::string bytes;
    if (LONG e = read_value(key, nullptr, name, t, bytes)) return e;
    if (type) *type = t;
    return deliver(bytes, data, size);
}

LONG RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, PLONG size) {
    if (data && !size) return ERROR_INVALID_PARAMETER;
    DWORD t = REG_SZ;
    std::string bytes;
    bool key_found = false;
    LONG e = read_value(key, subKey, "", t, bytes, &key_found);
    if (e == ERROR_FILE_NOT_FOUND && key_found)
        bytes.assign(1, '\0'); // no default value: ""
    else if (e)
        return e;
    else if (!is_string_type(t))
        return ERROR_INVALID_DATA;
    DWORD n = size ? static_cast<DWORD>(*size < 0 ? 0 : *size) : 0;
    e = deliver(bytes, reinterpret_cast<LPBYTE>(data), &n);
    if (size) *size = static_cast<LONG>(n);
    return e;
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    if (!data && size) return ERROR_INVALID_PARAMETER;
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (LONG e = ready(s)) return e;
    Opened o;
    if (LONG e = from_handle(s, key, o)) return e;
    if (!(o.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    std::string bytes(reinterpret_cast<const char*>(data ? data : reinterpret_cast<const BYTE*>("")), size);
    if (is_string_type(type)) bytes = acp_to_utf8(bytes.data(), bytes.size());
    const std::string n = utf8_name(name);
    Txn txn(s.db, true);
    if (!txn.open) return ERROR_REGISTRY_IO_FAILED;
    bool ok;
    if (!key_exists(s.db, o.id, ok)) return ok ? ERROR_KEY_DELETED : ERROR_REGISTRY_IO_FAILED;
    Stmt st(s.db, "INSERT INTO vals(key, name, fold, type, data) VALUES (?, ?, ?, ?, ?)"
                  " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    st.bind(1, o.id)
        .bind(2, n)
        .bind(3, fold(n))
        .bind(4, static_cast<int64_t>(type))
        .bind_blob(5, bytes.data(), bytes.size());
    if (st.step() != SQLITE_DONE) return ERROR_REGISTRY_IO_FAILED;
    return txn.commit() ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    if (!subKey || !*subKey) return ERROR_INVALID_PARAMETER;
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (LONG e = ready(s)) return e;
    Opened o;
    if (LONG e = from_handle(s, key, o)) return e;
    if (!(o.access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | DELETE))) return ERROR_ACCESS_DENIED;
    std::vector<std::string> names;
    if (!split_path(subKey, names)) return ERROR_BAD_PATHNAME;
    Txn txn(s.db, true);
    if (!txn.open) return ERROR_REGISTRY_IO_FAILED;
    int64_t id;
    if (LONG e = walk(s.db, o.id, names, id)) return e;
    Stmt sub(s.db, "SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
    const int r = sub.bind(1, id).step();
    if (r == SQLITE_ROW) return ERROR_ACCESS_DENIED;
    if (r != SQLITE_DONE) return ERROR_REGISTRY_IO_FAILED;
    Stmt del(s.db, "DELETE FROM keys WHERE id = ?");
    if (del.bind(1, id).step() != SQLITE_DONE) return ERROR_REGISTRY_IO_FAILED;
    return txn.commit() ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}

LONG RegCloseKey(HKEY key) {
    const auto v = reinterpret_cast<uintptr_t>(key);
    if (v >= 0x80000000u && v <= 0x80000003u) return ERROR_SUCCESS;
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.handles.erase(key)) return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}

LONG SorrelinReopenRegistry(void) {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.db && s.pid == getpid()) sqlite3_close_v2(s.db);
    s.db = nullptr;
    ++s.generation;
    return open_store(s);
}
