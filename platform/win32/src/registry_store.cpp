// Opening the registry store. A file is used only where nobody else could
// have put it or could change it, and only once its whole schema is known to
// be ours: until then nothing is written and its journal mode is left alone.
#include "registry_store.h"

#include "sorrelin/win32/errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace sorrelin_win32::detail {
namespace {

constexpr int kBusyMilliseconds = 10000;

const char* const kKeysTable =
    "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL, name TEXT NOT NULL,"
    " fold TEXT NOT NULL, class TEXT, UNIQUE(parent, fold))";
const char* const kValsTable =
    "CREATE TABLE vals(key INTEGER NOT NULL REFERENCES keys ON DELETE CASCADE, name TEXT NOT NULL,"
    " fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key, fold))";
const char* const kRoots =
    "INSERT INTO keys(id, parent, name, fold) VALUES"
    " (1, 0, 'HKEY_CLASSES_ROOT', 'HKEY_CLASSES_ROOT'), (2, 0, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),"
    " (3, 0, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'), (4, 0, 'HKEY_USERS', 'HKEY_USERS')";

// Everything sqlite_master of our store holds, in order of name.
struct SchemaEntry {
    const char* type;
    const char* name;
    const char* table;
    const char* sql; // null for the indexes of UNIQUE and PRIMARY KEY
};
const SchemaEntry kSchema[] = {
    {"table", "keys", "keys", kKeysTable},
    {"index", "sqlite_autoindex_keys_1", "keys", nullptr},
    {"index", "sqlite_autoindex_vals_1", "vals", nullptr},
    {"table", "sqlite_sequence", "sqlite_sequence", "CREATE TABLE sqlite_sequence(name,seq)"},
    {"table", "vals", "vals", kValsTable},
};

const char* const kStatements[] = {
    "BEGIN",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SELECT 1 FROM keys WHERE id = ?",
    "SELECT id FROM keys WHERE parent = ? AND fold = ?",
    "INSERT INTO keys(parent, name, fold, class) VALUES (?, ?, ?, ?)",
    "SELECT type, data FROM vals WHERE key = ? AND fold = ?",
    ("INSERT INTO vals(key, name, fold, type, data) VALUES (?, ?, ?, ?, ?)"
     " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data"),
    "SELECT 1 FROM keys WHERE parent = ? LIMIT 1",
    "DELETE FROM keys WHERE id = ?",
    "DELETE FROM vals WHERE key = ? AND fold = ?",
};
static_assert(sizeof kStatements / sizeof kStatements[0] == static_cast<size_t>(Sql::count));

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

// Where the store is and what may be done with it.
struct Location {
    std::string given; // as named, for messages
    std::string path;  // its directory resolved, so that no link can be swapped under it
    std::string dir;
    bool read_only = false;
    std::string refusal; // why it is not used
};

void refuse(Location& at, const char* why) {
    at.refusal = "registry store " + at.given + " not used: " + why;
}

// Accepts only a regular file of this user, not a link, in a directory that
// only this user (or root) can change, as ssh does with its files; makes the
// file when there is none.
LONG locate(const std::string& given, Location& at) {
    const size_t slash = given.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : given.substr(0, slash);
    const std::string name = slash == std::string::npos ? given : given.substr(slash + 1);
    at.given = given;
    char resolved[PATH_MAX];
    if (!::realpath(dir.c_str(), resolved)) return ERROR_REGISTRY_IO_FAILED;
    at.dir = resolved;
    at.path = (at.dir == "/" ? "" : at.dir) + "/" + name;
    const uid_t me = ::geteuid();
    struct stat st;
    if (::stat(at.dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_REGISTRY_IO_FAILED;
    if (st.st_uid != me && st.st_uid != 0) {
        refuse(at, "its directory belongs to another user");
        return ERROR_ACCESS_DENIED;
    }
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        refuse(at, "its directory can be written by other users");
        return ERROR_ACCESS_DENIED;
    }
    if (name.empty()) {
        refuse(at, "it is not a regular file");
        return ERROR_ACCESS_DENIED;
    }
    for (int tries = 0; ::lstat(at.path.c_str(), &st) != 0; ++tries) {
        if (errno != ENOENT || tries == 3) return ERROR_REGISTRY_IO_FAILED;
        const int fd = ::open(at.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
        } else if (errno == EACCES || errno == EPERM || errno == EROFS) {
            refuse(at, "there is none and its directory cannot be written");
            return ERROR_ACCESS_DENIED;
        } else if (errno != EEXIST) {
            return ERROR_REGISTRY_IO_FAILED;
        }
    }
    if (S_ISLNK(st.st_mode)) {
        refuse(at, "it is a symbolic link");
        return ERROR_ACCESS_DENIED;
    }
    if (!S_ISREG(st.st_mode)) {
        refuse(at, "it is not a regular file");
        return ERROR_ACCESS_DENIED;
    }
    if (st.st_uid != me) {
        refuse(at, "it belongs to another user");
        return ERROR_ACCESS_DENIED;
    }
    at.read_only = ::faccessat(AT_FDCWD, at.path.c_str(), W_OK, AT_EACCESS) != 0 ||
                   ::faccessat(AT_FDCWD, at.dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0;
    return ERROR_SUCCESS;
}

enum class Found { ours, empty, foreign };

// Reads what the file holds in one read transaction, writing nothing; an
// empty file is one that SQLite, having rolled back any journal a killed
// process left, finds without pages. The SQLite code of a failure, else
// SQLITE_OK.
int inspect(sqlite3* db, Found& found) {
    int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    sqlite3_stmt* st = nullptr;
    auto one_int = [&](const char* sql, int64_t& v) {
        rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) v = sqlite3_column_int64(st, 0), rc = SQLITE_OK;
        sqlite3_finalize(st);
        return rc == SQLITE_OK;
    };
    int64_t pages = 0, version = 0;
    bool same = one_int("PRAGMA page_count", pages) && one_int("PRAGMA user_version", version);
    size_t rows = 0;
    if (same) {
        rc = sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name", -1,
                                &st, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            auto text = [&](int c) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                return t ? std::string(t) : std::string("\x01null");
            };
            if (rows < sizeof kSchema / sizeof kSchema[0]) {
                const SchemaEntry& e = kSchema[rows];
                same = same && text(0) == e.type && text(1) == e.name && text(2) == e.table &&
                       text(3) == (e.sql ? e.sql : "\x01null");
            }
            ++rows;
            rc = SQLITE_OK;
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        sqlite3_finalize(st);
    }
    exec(db, "ROLLBACK");
    if (rc != SQLITE_OK) return rc;
    if (pages == 0)
        found = Found::empty;
    else if (same && version == 1 && rows == sizeof kSchema / sizeof kSchema[0])
        found = Found::ours;
    else
        found = Found::foreign;
    return SQLITE_OK;
}

// Makes the schema in an empty file under the write lock, unless another
// process made it first.
int make_schema(sqlite3* db) {
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    const bool empty = rc == SQLITE_ROW && sqlite3_column_int64(st, 0) == 0;
    sqlite3_finalize(st);
    if (empty) {
        const std::string sql =
            std::string(kKeysTable) + ";" + kValsTable + ";" + kRoots + ";PRAGMA user_version = 1";
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return SQLITE_OK;
    } else if (rc == SQLITE_ROW) {
        rc = SQLITE_OK;
    }
    exec(db, "ROLLBACK");
    return rc;
}

// Switches to WAL. The switch needs the file to itself and SQLite's busy
// handler does not wait for that, so it is retried for the busy time.
int use_wal(sqlite3* db) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
    for (int wait = 1;; wait = wait < 16 ? wait * 2 : wait) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode = WAL", -1, &st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        const bool wal =
            rc == SQLITE_ROW &&
            sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal") == 0;
        sqlite3_finalize(st);
        if (wal) return SQLITE_OK;
        const int primary = rc & 0xFF;
        if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) ||
            std::chrono::steady_clock::now() > deadline)
            return rc == SQLITE_ROW ? SQLITE_ERROR : rc;
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
}

std::string file_uri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            uri += hex;
        } else {
            uri += c;
        }
    }
    return uri;
}

// keep_log: a log that was there before must not be checkpointed into a
// file that may not be ours when the connection closes.
sqlite3* connect(const std::string& name, int flags, bool keep_log) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    if (keep_log) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return db;
}

LONG corrupt_or_failed(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? ERROR_REGISTRY_CORRUPT
                                                                 : ERROR_REGISTRY_IO_FAILED;
}

bool has_bytes(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Opens the store of at into db.
LONG connect_store(const Location& at, sqlite3*& db) {
    const bool keep_log = has_bytes(at.path + "-wal");
    db = connect(at.path, at.read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, keep_log);
    if (!db) return ERROR_REGISTRY_IO_FAILED;
    Found found = Found::foreign;
    int rc = inspect(db, found);
    // A WAL file in a directory that cannot be written has no shared memory
    // beside it. With no log or journal it is whole, and nobody can write it
    // there, so it is read as it is.
    const int primary = rc & 0xFF;
    if (at.read_only && (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN) &&
        rc != SQLITE_READONLY_ROLLBACK && !has_bytes(at.path + "-wal") && !has_bytes(at.path + "-journal")) {
        sqlite3_close(db);
        db = connect(file_uri(at.path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, false);
        if (!db) return ERROR_REGISTRY_IO_FAILED;
        rc = inspect(db, found);
    }
    for (int round = 0; rc == SQLITE_OK && found == Found::empty && round < 3; ++round) {
        if (at.read_only) return ERROR_ACCESS_DENIED;
        rc = make_schema(db);
        if (rc == SQLITE_OK) rc = inspect(db, found);
    }
    if (rc != SQLITE_OK) return corrupt_or_failed(rc);
    if (found == Found::foreign) return ERROR_REGISTRY_CORRUPT;
    if (found != Found::ours) return ERROR_REGISTRY_IO_FAILED;
    if (!at.read_only && use_wal(db) != SQLITE_OK) return ERROR_REGISTRY_IO_FAILED;
    if (!exec(db, "PRAGMA synchronous = NORMAL") || !exec(db, "PRAGMA foreign_keys = ON"))
        return ERROR_REGISTRY_IO_FAILED;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return ERROR_SUCCESS;
}

void forget_statements(RegistryStore& s) {
    for (auto& st : s.statements)
        st = nullptr;
}

void close_store(RegistryStore& s) {
    for (auto& st : s.statements)
        sqlite3_finalize(st);
    forget_statements(s);
    sqlite3_close_v2(s.db);
    s.db = nullptr;
}

LONG open_store(RegistryStore& s) {
    Location at;
    LONG result = locate(store_path(), at);
    sqlite3* db = nullptr;
    if (result == ERROR_SUCCESS) {
        result = connect_store(at, db);
        if (result == ERROR_ACCESS_DENIED) refuse(at, "it is empty and cannot be written");
    }
    if (result != ERROR_SUCCESS) {
        sqlite3_close(db);
        if (!at.refusal.empty() && at.refusal != s.refusal) std::fprintf(stderr, "%s\n", at.refusal.c_str());
        s.refusal = at.refusal;
        return result;
    }
    s.refusal.clear();
    s.db = db;
    s.pid = ::getpid();
    s.read_only = at.read_only;
    return ERROR_SUCCESS;
}

} // namespace

RegistryStore& registry_store() {
    static auto* s = new RegistryStore; // never destroyed: usable from static destructors
    return *s;
}

LONG registry_ready(RegistryStore& s) {
    if (s.db && s.pid != ::getpid()) {
        // The parent's connection and statements stay untouched in the child.
        s.db = nullptr;
        forget_statements(s);
    }
    if (s.db) return ERROR_SUCCESS;
    return open_store(s);
}

LONG registry_reopen(RegistryStore& s) {
    if (s.db && s.pid == ::getpid()) close_store(s);
    s.db = nullptr;
    forget_statements(s);
    ++s.generation;
    s.refusal.clear();
    return open_store(s);
}

sqlite3_stmt* registry_statement(RegistryStore& s, Sql which) {
    sqlite3_stmt*& st = s.statements[static_cast<int>(which)];
    if (!st && sqlite3_prepare_v3(s.db, kStatements[static_cast<int>(which)], -1, SQLITE_PREPARE_PERSISTENT,
                                  &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        st = nullptr;
    }
    return st;
}

LONG registry_failure(int sqlite_code) {
    return (sqlite_code & 0xFF) == SQLITE_READONLY ? ERROR_ACCESS_DENIED : ERROR_REGISTRY_IO_FAILED;
}

} // namespace sorrelin_win32::detail
