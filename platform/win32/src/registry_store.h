// The registry's SQLite store: where it is, whether it may be trusted, its
// connection and the statements prepared on it. Not exported.
#pragma once

#include "sorrelin/win32/registry.h"

#include <sqlite3.h>
#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

struct HKEY__ {
    int64_t id;
    REGSAM access;
    uint64_t generation;
    size_t depth; // levels below its root
};

namespace sorrelin_win32::detail {

// The statements of the registry calls, prepared once per connection.
enum class Sql {
    begin_read,
    begin_write,
    commit,
    rollback,
    key_exists,
    child,
    insert_key,
    query_value,
    set_value,
    has_subkey,
    delete_key,
    delete_value,
    count
};

struct RegistryStore {
    std::mutex mutex;
    sqlite3* db = nullptr;
    pid_t pid = 0;
    bool read_only = false; // the file or its directory cannot be written
    uint64_t generation = 1;
    std::set<HKEY__*> handles;
    sqlite3_stmt* statements[static_cast<int>(Sql::count)] = {};
    std::string refusal; // the last refusal printed, so that each is printed once
};

// The process's store object, never destroyed (usable from static
// destructors).
RegistryStore& registry_store();

// Opens the store at first use, and again in a child after fork (the
// parent's connection must not be used or closed there). ERROR_SUCCESS,
// ERROR_ACCESS_DENIED (a location that cannot be trusted, or no store and
// none can be made), ERROR_REGISTRY_CORRUPT (a file that is not our store)
// or ERROR_REGISTRY_IO_FAILED.
LONG registry_ready(RegistryStore& s);

// Closes the store and opens the one SORRELIN_REGISTRY names now.
LONG registry_reopen(RegistryStore& s);

// A statement of the open store, prepared on first use; null when it cannot
// be prepared. The caller resets it when done.
sqlite3_stmt* registry_statement(RegistryStore& s, Sql which);

// The registry error for a failed SQLite call: ERROR_ACCESS_DENIED when the
// store refused a write, else ERROR_REGISTRY_IO_FAILED.
LONG registry_failure(int sqlite_code);

} // namespace sorrelin_win32::detail
