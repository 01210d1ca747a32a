// The registry store's check of its file. Most inputs are the bytes of the
// file: it is refused, or opened and read and written through the registry
// calls. An input whose first byte is a multiple of 4 instead edits the
// schema of a valid store (made by the registry itself) and builds a file
// from it with SQLite: unless its schema came out the same, the store must
// refuse it as not a store and leave it byte for byte as it was.
#include "sorrelin/win32.h"
#include "sorrelin/win32/testing.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

std::string dir, path;

void remove_files() {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::remove((path + suffix).c_str());
    rmdir(dir.c_str());
}

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What sqlite_master holds, row by row in order of name, and user_version;
// empty when the file cannot be read.
std::vector<std::string> schema_of(const std::string& file) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT type || '|' || name || '|' || tbl_name || '|' || coalesce(sql, '-') "
                               "FROM sqlite_master UNION ALL SELECT user_version FROM pragma_user_version "
                               "ORDER BY 1",
                               -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

std::string reference_sql;
std::vector<std::string> reference_schema;

// A valid store made by the registry, and the statements that make its schema.
void make_reference() {
    const std::string ref = dir + "/reference.db";
    setenv("SORRELIN_REGISTRY", ref.c_str(), 1);
    if (SorrelinReopenRegistry() != ERROR_SUCCESS) std::abort();
    setenv("SORRELIN_REGISTRY", path.c_str(), 1);
    SorrelinReopenRegistry(); // closes the reference
    reference_schema = schema_of(ref);
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(ref.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(
            db, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name != 'sqlite_sequence'", -1, &st,
            nullptr) != SQLITE_OK)
        std::abort();
    while (sqlite3_step(st) == SQLITE_ROW)
        reference_sql += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + ";\n";
    sqlite3_finalize(st);
    sqlite3_close(db);
    reference_sql += "INSERT INTO keys(id, parent, name, fold) VALUES (2, 0, 'HKEY_CURRENT_USER', "
                     "'HKEY_CURRENT_USER');\nPRAGMA user_version = 1;\n";
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((ref + suffix).c_str());
}

// Edits the reference schema two bytes an edit: where (scaled to its
// length) and what (below 0x20 deletes, below 0x80 replaces, else inserts).
void build_from_edits(const uint8_t* data, size_t size) {
    std::string sql = reference_sql;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const size_t at = sql.empty() ? 0 : data[i] * sql.size() / 256;
        const uint8_t what = data[i + 1];
        if (what < 0x20) {
            if (!sql.empty()) sql.erase(at, 1);
        } else if (what < 0x80) {
            if (!sql.empty()) sql[at] = static_cast<char>(what);
        } else {
            sql.insert(at, 1, static_cast<char>(what & 0x7F));
        }
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
    // Statement by statement, so that one broken statement leaves the rest;
    // only schema, rows and the version, so that no edit reaches beyond the
    // file.
    for (const char* at = sql.c_str(); *at;) {
        sqlite3_stmt* st = nullptr;
        const char* next = nullptr;
        if (sqlite3_prepare_v2(db, at, -1, &st, &next) == SQLITE_OK && st &&
            (sqlite3_strnicmp(sqlite3_sql(st), "CREATE ", 7) == 0 ||
             sqlite3_strnicmp(sqlite3_sql(st), "INSERT ", 7) == 0 ||
             sqlite3_strnicmp(sqlite3_sql(st), "PRAGMA user_version", 19) == 0))
            sqlite3_step(st);
        sqlite3_finalize(st);
        if (!next || next == at) break;
        at = next;
    }
    sqlite3_close(db);
}

void exercise() {
    HKEY k;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Seed", 0, KEY_READ, &k) == ERROR_SUCCESS) {
        char value[64];
        DWORD bytes = sizeof value, type = 0;
        RegQueryValueExA(k, "Text", nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
        RegCloseKey(k);
    }
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                        nullptr) == ERROR_SUCCESS) {
        const DWORD v = 1;
        RegSetValueExA(k, "Run", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
        RegCloseKey(k);
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Fuzz");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (path.empty()) {
        // A directory of this user's alone: the store refuses one that
        // others can write, as /tmp is.
        char name[] = "/tmp/sorrelin-fuzz-registry-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        dir = name;
        path = dir + "/registry.db";
        std::atexit(remove_files);
        make_reference();
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::remove((path + suffix).c_str());
    const bool edits = size > 0 && data[0] % 4 == 0;
    if (edits) {
        build_from_edits(data + 1, size - 1);
    } else {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) std::abort();
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    const std::string before = read_file(path);
    const bool same = edits && (before.empty() || schema_of(path) == reference_schema);
    const LONG opened = SorrelinReopenRegistry();
    if (edits &&
        (same ? opened != ERROR_SUCCESS : opened != ERROR_REGISTRY_CORRUPT || read_file(path) != before))
        std::abort();
    if (opened == ERROR_SUCCESS) exercise();
    return 0;
}
