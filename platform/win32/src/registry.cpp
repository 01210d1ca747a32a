// The registry calls on the SQLite store (registry_store.cpp). Every call
// is one transaction with bound parameters only, on statements prepared once
// per connection; writes take the write lock when they begin, so that a
// writer waits at its start instead of failing at its commit.
#include "sorrelin/win32/codepage.h"
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/registry.h"
#include "sorrelin/win32/testing.h"
#include "detail.h"
#include "registry_store.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using sorrelin_win32::detail::acp_to_utf8;
using sorrelin_win32::detail::registry_failure;
using sorrelin_win32::detail::registry_ready;
using sorrelin_win32::detail::registry_statement;
using sorrelin_win32::detail::RegistryStore;
using sorrelin_win32::detail::Sql;
using sorrelin_win32::detail::utf8_to_acp;

// The platform's documented limits, in UTF-16 units and in levels below a
// root.
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;
constexpr size_t kMaxDepth = 512;

// Key names whose creating or opening fails as a store would (testing).
std::string failing_keys;

// The match is a case-sensitive substring. The empty check matters because strstr finds "" in
// every string, which would fail every key.
bool fails_by_hook(const char* subKey) {
    return !failing_keys.empty() && subKey && std::strstr(subKey, failing_keys.c_str());
}

RegistryStore& store() {
    return sorrelin_win32::detail::registry_store();
}

// The C.UTF-8 simple upper case of a UTF-8 text.
std::string fold(const std::string& utf8) {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr); // kept for the process
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        uint32_t cp = s[i];
        // The lead byte gives the length of the sequence. One cut off by the end of the text is
        // taken as a single byte, so the loop does not read past the end.
        size_t len = cp < 0x80 ? 1 : cp < 0xE0 ? 2 : cp < 0xF0 ? 3 : 4;
        if (i + len > n) len = 1;
        if (len > 1) {
            // Keeps the payload bits of the lead byte: for len 2 the mask is 0xFF >> 3 = 0x1F. For
            // C3 A9 this leaves 3, and 3 << 6 | 0x29 is E9, whose upper case C9 is written back as
            // C3 89.
            cp &= 0xFF >> (len + 1);
            for (size_t k = 1; k < len; ++k)
                cp = cp << 6 | (s[i + k] & 0x3F);
        }
        // ASCII is folded without the locale, so it still works when newlocale failed; other
        // characters then stay as they are.
        const uint32_t up = cp < 0x80 ? (cp >= 'a' && cp <= 'z' ? cp - 32 : cp)
                            : loc     ? static_cast<uint32_t>(towupper_l(cp, loc))
                                      : cp;
        // Unchanged characters and stray single bytes are copied as they stood, so malformed bytes
        // survive instead of being encoded anew.
        if (up == cp || len == 1) {
            if (len == 1 && cp < 0x80)
                out += static_cast<char>(up);
            else
                out.append(utf8, i, len);
        } else if (up < 0x80) {
            // The upper case is encoded by its own size, which may differ from that of the source,
            // so the folded text can be shorter or longer than the name.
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

// A null name becomes "", under which a key's default value is stored.
std::string utf8_name(const char* name) {
    return name ? acp_to_utf8(name, std::strlen(name)) : std::string();
}

// Counts the bytes that start a character, and four-byte characters twice. A two-byte letter
// followed by a four-byte one gives 1 + 2 = 3 units.
size_t utf16_units(const std::string& utf8) {
    size_t n = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        n += (b & 0xC0) != 0x80;
        n += b >= 0xF0; // a surrogate pair
    }
    return n;
}

// Data of these types is kept as UTF-8 and converted on its way in and out; other types are stored
// byte for byte.
bool is_string_type(int64_t type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// One use of a prepared statement: reset when it ends, so that no statement
// holds on to a transaction.
class Use {
  public:
    // The statement may be null when it could not be prepared. The binds then do nothing and step
    // returns SQLITE_ERROR, so callers need to check just the step.
    Use(RegistryStore& s, Sql which) : st_(registry_statement(s, which)) {}
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use() {
        if (st_) sqlite3_reset(st_);
    }
    Use& bind(int i, int64_t v) {
        if (st_) sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    Use& bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the text. Callers pass temporaries such as fold(n)
        // that are gone before the step.
        if (st_) sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // A reset keeps the old bindings, so a parameter meant to be NULL has to be bound as NULL, or
    // it would carry the value of the previous use.
    Use& bind_null(int i) {
        if (st_) sqlite3_bind_null(st_, i);
        return *this;
    }
    Use& bind_blob(int i, const void* p, size_t n) {
        // A null pointer would bind NULL, which the NOT NULL data column refuses; "" with length 0
        // binds an empty blob.
        if (st_) sqlite3_bind_blob(st_, i, n ? p : "", static_cast<int>(n), SQLITE_TRANSIENT);
        return *this;
    }
    int step() { return st_ ? sqlite3_step(st_) : SQLITE_ERROR; }
    sqlite3_stmt* get() const { return st_; }

  private:
    sqlite3_stmt* st_;
};

bool run(RegistryStore& s, Sql which) {
    Use u(s, which);
    return u.step() == SQLITE_DONE;
}

// One call's transaction: rolled back unless committed.
class Txn {
  public:
    Txn(RegistryStore& s, bool write) : s_(s) {
        Use u(s, write ? Sql::begin_write : Sql::begin_read);
        code_ = u.step();
        open_ = code_ == SQLITE_DONE;
    }
    Txn(const Txn&) = delete;
    Txn& operator=(const Txn&) = delete;
    bool open() const { return open_; }
    // The error of a transaction that could not begin.
    LONG failure() const { return registry_failure(code_); }
    LONG commit() {
        Use u(s_, Sql::commit);
        const int rc = u.step();
        // A failed commit can leave the transaction open, so it stays marked as open and the
        // destructor rolls it back.
        open_ = rc != SQLITE_DONE;
        return open_ ? registry_failure(rc) : ERROR_SUCCESS;
    }
    // Early returns rely on this for their cleanup. A Use declared after the Txn is destroyed
    // before it, so its statement is reset before the rollback runs.
    ~Txn() {
        if (open_) run(s_, Sql::rollback);
    }

  private:
    RegistryStore& s_;
    int code_;
    bool open_;
};

struct Opened {
    int64_t id;
    REGSAM access;
    size_t depth;
};

// Root handles are fixed numbers, not pointers, so this test has to come before anything that
// dereferences or frees a key.
bool is_root(HKEY key) {
    const auto v = reinterpret_cast<uintptr_t>(key);
    return v >= 0x80000000u && v <= 0x80000003u;
}

// The key and rights a handle stands for.
LONG from_handle(RegistryStore& s, HKEY key, Opened& out) {
    if (is_root(key)) {
        // The roots are rows 1 to 4 of the store in handle order: 0x80000002 gives id 3, the
        // HKEY_LOCAL_MACHINE row.
        out = {static_cast<int64_t>(reinterpret_cast<uintptr_t>(key) - 0x80000000u + 1), KEY_ALL_ACCESS, 0};
        return ERROR_SUCCESS;
    }
    // The set is searched by pointer value first, so an unknown or closed handle is not
    // dereferenced. A reopen raises the generation, which makes older handles invalid here
    // although they can still be closed.
    if (!s.handles.count(key) || key->generation != s.generation) return ERROR_INVALID_HANDLE;
    out = {key->id, key->access, key->depth};
    return ERROR_SUCCESS;
}

// ok is false on a store failure, which must not be taken for a missing key. Ids come from
// AUTOINCREMENT and are not reused, so a handle to a deleted key cannot come to mean a newer one.
bool key_exists(RegistryStore& s, int64_t id, bool& ok) {
    Use u(s, Sql::key_exists);
    const int r = u.bind(1, id).step();
    ok = r == SQLITE_ROW || r == SQLITE_DONE;
    return r == SQLITE_ROW;
}

// Splits a key path into UTF-8 names. A leading "\" or an empty name is
// ERROR_BAD_PATHNAME; trailing ones name the key before them. Names and
// depth beyond the platform's limits are ERROR_INVALID_PARAMETER.
LONG split_path(const char* path, std::vector<std::string>& names) {
    names.clear();
    // No names means the handle's own key.
    if (!path || !*path) return ERROR_SUCCESS;
    if (*path == '\\') return ERROR_BAD_PATHNAME;
    // Converted first: a trail byte of a double-byte page may be a "\".
    const std::string utf8 = utf8_name(path);
    std::string_view p = utf8;
    while (!p.empty() && p.back() == '\\')
        p.remove_suffix(1);
    // 512 separators mean at least 513 names, so an overlong path is turned down before any name
    // is copied.
    if (static_cast<size_t>(std::count(p.begin(), p.end(), '\\')) >= kMaxDepth)
        return ERROR_INVALID_PARAMETER;
    for (size_t at = 0;;) {
        const size_t bs = p.find('\\', at);
        const std::string_view n =
            p.substr(at, bs == std::string_view::npos ? std::string_view::npos : bs - at);
        // Catches doubled separators in the middle, as in a\\b; those at the end were cut off
        // above.
        if (n.empty()) return ERROR_BAD_PATHNAME;
        names.emplace_back(n);
        if (utf16_units(names.back()) > kMaxKeyName) return ERROR_INVALID_PARAMETER;
        if (bs == std::string_view::npos) return ERROR_SUCCESS;
        at = bs + 1;
    }
}

// Finds the child named name of parent: its id, 0 when there is none, -1
// on a store failure.
int64_t child(RegistryStore& s, int64_t parent, const std::string& name) {
    // The lookup uses the folded name, which makes it case-insensitive. UNIQUE(parent, fold)
    // allows one match at most, and ids start at 1, so 0 is free to mean none.
    Use u(s, Sql::child);
    const int r = u.bind(1, parent).bind(2, fold(name)).step();
    if (r == SQLITE_ROW) return sqlite3_column_int64(u.get(), 0);
    return r == SQLITE_DONE ? 0 : -1;
}

LONG new_handle(RegistryStore& s, int64_t id, REGSAM access, size_t depth, PHKEY result) {
    // MAXIMUM_ALLOWED is turned into full rights here, so later calls can test for plain right
    // bits.
    auto h = std::make_unique<HKEY__>(
        HKEY__{id, access & MAXIMUM_ALLOWED ? static_cast<REGSAM>(KEY_ALL_ACCESS) : access, s.generation, depth});
    s.handles.insert(h.get()); // may throw: the handle goes with it
    *result = h.release();
    return ERROR_SUCCESS;
}

// Walks to the names under base inside an open transaction: the key's id,
// or an error.
LONG walk(RegistryStore& s, int64_t base, const std::vector<std::string>& names, int64_t& id) {
    bool ok;
    // The base is checked even when there are no names. A deleted base gives ERROR_KEY_DELETED,
    // while a name missing below it gives ERROR_FILE_NOT_FOUND.
    if (!key_exists(s, base, ok)) return ok ? ERROR_KEY_DELETED : ERROR_REGISTRY_IO_FAILED;
    id = base;
    for (const auto& n : names) {
        const int64_t c = child(s, id, n);
        if (c < 0) return ERROR_REGISTRY_IO_FAILED;
        if (c == 0) return ERROR_FILE_NOT_FOUND;
        id = c;
    }
    return ERROR_SUCCESS;
}

LONG query(RegistryStore& s, int64_t id, const char* name, DWORD& type, std::string& data) {
    Use u(s, Sql::query_value);
    const int r = u.bind(1, id).bind(2, fold(utf8_name(name))).step();
    if (r == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
    if (r != SQLITE_ROW) return ERROR_REGISTRY_IO_FAILED;
    type = static_cast<DWORD>(sqlite3_column_int64(u.get(), 0));
    const auto* p = static_cast<const char*>(sqlite3_column_blob(u.get(), 1));
    const size_t n = static_cast<size_t>(sqlite3_column_bytes(u.get(), 1));
    // SQLite returns a null pointer for an empty blob. The bytes are copied because the pointer
    // does not outlive the reset of the statement.
    data.assign(p ? p : "", n);
    if (is_string_type(type)) data = utf8_to_acp(data.data(), data.size());
    return ERROR_SUCCESS;
}

// Copies a value out. String data without its terminator is terminated in
// the caller's buffer when there is room, as the platform does; the size
// stays the stored one.
LONG deliver(const std::string& data, bool text, LPBYTE out, LPDWORD size) {
    // With no buffer the call just reports the size. With a buffer, size must not be null, which
    // the callers see to.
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
    // For "ab" stored without a terminator and room for 3, out[2] becomes 0 while the reported
    // size stays 2.
    if (text && *size > need && (data.empty() || data.back() != '\0')) out[need] = 0;
    *size = need;
    return ERROR_SUCCESS;
}

// The common start of a call on key's subKey: the store, the handle's key
// and rights, and the path's names.
LONG start(RegistryStore& s, HKEY key, const char* subKey, Opened& o, std::vector<std::string>& names) {
    // The caller must hold the store's mutex. The store comes first because opening it may change
    // what the handle is checked against. The depth limit covers the handle's depth and the new
    // names together.
    if (LONG e = registry_ready(s)) return e;
    if (LONG e = from_handle(s, key, o)) return e;
    if (LONG e = split_path(subKey, names)) return e;
    return o.depth + names.size() > kMaxDepth ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
}

// Reads value name of key's subKey in one read transaction; *key_found
// tells a missing value from a missing key.
LONG read_value(HKEY key, const char* subKey, const char* name, DWORD& type, std::string& bytes,
                bool* key_found = nullptr) {
    RegistryStore& s = store();
    // The connection is opened without SQLite's own mutex, so this lock is what keeps threads
    // apart. It is held until the transaction has ended.
    std::lock_guard<std::mutex> lock(s.mutex);
    Opened o;
    std::vector<std::string> names;
    if (LONG e = start(s, key, subKey, o, names)) return e;
    if (!(o.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    Txn txn(s, false);
    if (!txn.open()) return txn.failure();
    int64_t id;
    if (LONG e = walk(s, o.id, names, id)) return e;
    if (key_found) *key_found = true;
    return query(s, id, name, type, bytes);
}

} // namespace

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR keyClass, DWORD options, REGSAM access,
                     const LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
    // Cleared before any check, so a failed call does not leave an old handle in the caller's
    // variable.
    if (result) *result = nullptr;
    if (!result || !subKey || (options & ~static_cast<DWORD>(REG_OPTION_VOLATILE)))
        return ERROR_INVALID_PARAMETER;
    if (fails_by_hook(subKey)) return ERROR_REGISTRY_IO_FAILED;
    RegistryStore& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    Opened o;
    std::vector<std::string> names;
    if (LONG e = start(s, key, subKey, o, names)) return e;
    // As on the platform, any valid handle may create below its key.
    Txn txn(s, !s.read_only);
    // A read-only store gets a read transaction: keys that exist still open, and the first missing
    // name ends in ERROR_ACCESS_DENIED below.
    if (!txn.open()) return txn.failure();
    bool ok;
    if (!key_exists(s, o.id, ok)) return ok ? ERROR_KEY_DELETED : ERROR_REGISTRY_IO_FAILED;
    int64_t id = o.id;
    bool created = false;
    // Missing names are made one below the other in the same transaction, so a failure halfway
    // leaves none of them behind. The last name decides the disposition: for a\b with a present
    // and b missing, created ends as true.
    for (size_t i = 0; i < names.size(); ++i) {
        const int64_t c = child(s, id, names[i]);
        if (c < 0) return ERROR_REGISTRY_IO_FAILED;
        if (c > 0) {
            id = c;
            created = false;
            continue;
        }
        if (s.read_only) return ERROR_ACCESS_DENIED;
        Use ins(s, Sql::insert_key);
        ins.bind(1, id).bind(2, names[i]).bind(3, fold(names[i]));
        // The class goes to the last key of the path; keys made on the way there get none.
        if (keyClass && i + 1 == names.size())
            ins.bind(4, utf8_name(keyClass));
        else
            ins.bind_null(4);
        if (const int rc = ins.step(); rc != SQLITE_DONE) return registry_failure(rc);
        // The row id belongs to the connection's latest insert, so it must be read before another
        // insert runs.
        id = sqlite3_last_insert_rowid(s.db);
        created = true;
    }
    // The commit comes before the handle and the disposition, so neither reports a key that was
    // rolled back.
    if (LONG e = txn.commit()) return e;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return new_handle(s, id, access, o.depth + names.size(), result);
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (fails_by_hook(subKey)) return ERROR_REGISTRY_IO_FAILED;
    RegistryStore& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    Opened o;
    std::vector<std::string> names;
    if (LONG e = start(s, key, subKey, o, names)) return e;
    Txn txn(s, false);
    if (!txn.open()) return txn.failure();
    int64_t id;
    if (LONG e = walk(s, o.id, names, id)) return e;
    // The rights asked for are recorded, not judged here; later calls test the ones they need.
    return new_handle(s, id, access, o.depth + names.size(), result);
}

LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    // Without a subkey the caller gets the same handle back, not a second one. No count is kept,
    // so closing the result closes the original too.
    if (!subKey || !*subKey) {
        RegistryStore& s = store();
        std::lock_guard<std::mutex> lock(s.mutex);
        Opened o;
        *result = nullptr;
        if (LONG e = from_handle(s, key, o)) return e;
        *result = key;
        return ERROR_SUCCESS;
    }
    return RegOpenKeyExA(key, subKey, 0, MAXIMUM_ALLOWED, result);
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
    if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
    DWORD t;
    std::string bytes;
    if (LONG e = read_value(key, nullptr, name, t, bytes)) {
        // A missing value or key also reports size 0, so the caller's buffer length does not pass
        // for a data size.
        if (e == ERROR_FILE_NOT_FOUND && size) *size = 0;
        return e;
    }
    // Set before the data is delivered, so the type is known even when the buffer turns out too
    // small.
    if (type) *type = t;
    return deliver(bytes, is_string_type(t), data, size);
}

LONG RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, PLONG size) {
    if (data && !size) return ERROR_INVALID_PARAMETER;
    DWORD t = REG_SZ;
    std::string bytes;
    bool key_found = false;
    LONG e = read_value(key, subKey, "", t, bytes, &key_found);
    // key_found separates the two causes of ERROR_FILE_NOT_FOUND: a key without a default value
    // reads as an empty string of size 1, while a missing key stays an error.
    if (e == ERROR_FILE_NOT_FOUND && key_found)
        bytes.assign(1, '\0'); // no default value: ""
    else if (e)
        return e;
    else if (!is_string_type(t))
        return ERROR_INVALID_DATA;
    // A negative size counts as no room. With a buffer, size -1 and an absent default value, n is
    // 0, one byte is needed, and the call returns ERROR_MORE_DATA with size 1.
    DWORD n = size ? static_cast<DWORD>(*size < 0 ? 0 : *size) : 0;
    e = deliver(bytes, true, reinterpret_cast<LPBYTE>(data), &n);
    if (size) *size = static_cast<LONG>(n);
    return e;
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    if (!data && size) return ERROR_INVALID_PARAMETER;
    const std::string n = utf8_name(name);
    if (utf16_units(n) > kMaxValueName) return ERROR_INVALID_PARAMETER;
    RegistryStore& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (LONG e = registry_ready(s)) return e;
    Opened o;
    if (LONG e = from_handle(s, key, o)) return e;
    if (!(o.access & KEY_SET_VALUE) || s.read_only) return ERROR_ACCESS_DENIED;
    // Null data with size 0 is allowed and stored as an empty value. The bytes are converted
    // before the transaction begins, which keeps the write lock short.
    std::string bytes(reinterpret_cast<const char*>(data ? data : reinterpret_cast<const BYTE*>("")), size);
    if (is_string_type(type)) {
        // The platform adds the terminator a caller's size left out.
        if (!bytes.empty() && bytes.back() != '\0') bytes += '\0';
        bytes = acp_to_utf8(bytes.data(), bytes.size());
    }
    Txn txn(s, true);
    if (!txn.open()) return txn.failure();
    bool ok;
    if (!key_exists(s, o.id, ok)) return ok ? ERROR_KEY_DELETED : ERROR_REGISTRY_IO_FAILED;
    {
        Use u(s, Sql::set_value);
        // An existing value is matched by its folded name and gets just a new type and data, so it
        // keeps the spelling it was first stored with.
        u.bind(1, o.id).bind(2, n).bind(3, fold(n)).bind(4, static_cast<int64_t>(type));
        u.bind_blob(5, bytes.data(), bytes.size());
        if (const int rc = u.step(); rc != SQLITE_DONE) return registry_failure(rc);
    }
    return txn.commit();
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    if (!subKey) return ERROR_INVALID_PARAMETER;
    RegistryStore& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    Opened o;
    std::vector<std::string> names;
    if (LONG e = start(s, key, subKey, o, names)) return e;
    // Any one of the three rights is enough.
    if (!(o.access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | DELETE)) || s.read_only)
        return ERROR_ACCESS_DENIED;
    // "" is the key itself; the roots stay.
    if (o.depth + names.size() == 0) return ERROR_ACCESS_DENIED;
    Txn txn(s, true);
    if (!txn.open()) return txn.failure();
    int64_t id;
    if (LONG e = walk(s, o.id, names, id)) return e;
    {
        // A key with children is refused. The parent column has no foreign key, so deleting it
        // would leave the children unreachable.
        Use sub(s, Sql::has_subkey);
        const int r = sub.bind(1, id).step();
        if (r == SQLITE_ROW) return ERROR_ACCESS_DENIED;
        if (r != SQLITE_DONE) return ERROR_REGISTRY_IO_FAILED;
    }
    {
        // The key's values go with it through ON DELETE CASCADE. Handles still open on it stay in
        // the set, and calls that look the key up then get ERROR_KEY_DELETED.
        Use del(s, Sql::delete_key);
        if (const int rc = del.bind(1, id).step(); rc != SQLITE_DONE) return registry_failure(rc);
    }
    return txn.commit();
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
    const std::string n = utf8_name(name);
    RegistryStore& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (LONG e = registry_ready(s)) return e;
    Opened o;
    if (LONG e = from_handle(s, key, o)) return e;
    if (!(o.access & KEY_SET_VALUE) || s.read_only) return ERROR_ACCESS_DENIED;
    Txn txn(s, true);
    if (!txn.open()) return txn.failure();
    bool ok;
    if (!key_exists(s, o.id, ok)) return ok ? ERROR_KEY_DELETED : ERROR_REGISTRY_IO_FAILED;
    {
        Use del(s, Sql::delete_value);
        if (const int rc = del.bind(1, o.id).bind(2, fold(n)).step(); rc != SQLITE_DONE) return registry_failure(rc);
    }
    // Deleting no row counts as success for SQLite, so the change count reveals a missing value.
    // It has to be read before another statement changes rows; the open transaction is rolled back
    // on return.
    if (sqlite3_changes(s.db) == 0) return ERROR_FILE_NOT_FOUND;
    return txn.commit();
}

LONG RegCloseKey(HKEY key) {
    if (is_root(key)) return ERROR_SUCCESS;
    RegistryStore& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Erasing by pointer value comes before the delete, so a second close of the same handle finds
    // nothing and frees nothing. The generation is not checked, which lets handles from before a
    // reopen be released.
    if (!s.handles.erase(key)) return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}

// Opens the store afresh and makes the handles given out before unusable; the roots keep working.
LONG SorrelinReopenRegistry(void) {
    RegistryStore& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    return sorrelin_win32::detail::registry_reopen(s);
}

void SorrelinFailRegistryKeys(LPCSTR match) {
    RegistryStore& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Null or "" turns the forced failures off.
    failing_keys = match ? match : "";
}
