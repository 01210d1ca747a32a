// Data modules: resource files read whole into memory and checked once, so
// that every later look-up stays inside what was read.
#include "sorrelin/win32/codepage.h"
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/resources.h"
#include "detail.h"
#include "resource_format.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

using sorrelin_win32::resfile::Entry;
using sorrelin_win32::resfile::Key;

// One loaded file. An HRSRC is the address of an element of entries and an HGLOBAL an address
// inside data, so neither vector may be changed or moved once the module is registered.
struct Module {
    std::vector<uint8_t> data;
    std::vector<Entry> entries;
};

// Guards the set of loaded modules. FreeLibrary() also deletes under it, so a scan that holds the
// lock cannot lose a module halfway.
std::mutex modules_mutex;
std::set<const Module*>& modules() {
    static auto* m = new std::set<const Module*>; // kept for the process
    return *m;
}

// Looks the handle up by address without dereferencing it, so a stale or made-up one just yields
// null. The lock is gone on return: the caller must not let the module be freed while it still
// uses the result.
const Module* live(HMODULE h) {
    std::lock_guard<std::mutex> lock(modules_mutex);
    const auto* m = reinterpret_cast<const Module*>(h);
    return modules().count(m) ? m : nullptr;
}

// A resource name: MAKEINTRESOURCE, "#number" or a name (matched without
// case, as the file keeps names upper case).
bool key_of(LPCSTR name, Key& key) {
    // Null has to be caught before IS_INTRESOURCE, which would take it for the number 0.
    if (!name) return false;
    if (IS_INTRESOURCE(name)) {
        key = Key(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name)));
        return true;
    }
    if (name[0] == '#') {
        if (!name[1]) return false;
        char* end = nullptr;
        const unsigned long v = std::strtoul(name + 1, &end, 10);
        // The whole rest of the name must be digits in range: "#12" gives 12, while "#12x" stops
        // at the x and "#65536" is too large.
        if (*end || v > 0xFFFF) return false;
        key = Key(static_cast<uint32_t>(v));
        return true;
    }
    std::string upper;
    if (!sorrelin_win32::resfile::normal_name(name, upper)) return false;
    key = Key(std::move(upper));
    return true;
}

// Scans the directory in order and sets error just when nothing matches: a type that was seen with
// other ids gives the name error, an unseen type the type error.
const Entry* find(const Module* m, const Key& type, const Key& id, DWORD& error) {
    bool type_seen = false;
    for (const auto& e : m->entries) {
        if (e.type != type) continue;
        type_seen = true;
        if (e.id == id) return &e;
    }
    error = type_seen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND;
    return nullptr;
}

} // namespace

HMODULE LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags) {
    if (!name || !*name || file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const DWORD data_flags =
        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE | LOAD_LIBRARY_AS_IMAGE_RESOURCE;
    // Modules are loaded as data and no code is run from them, so a call without one of the data
    // flags is refused.
    if (!(flags & data_flags)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    std::string path;
    if (sorrelin_win32::detail::resolve_path(name, path) != ERROR_SUCCESS) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Each load makes a module of its own, so opening one file twice gives two handles that are
    // freed separately.
    auto* m = new Module;
    m->data.assign(std::istreambuf_iterator<char>(in), {});
    m->data.shrink_to_fit(); // no spare bytes: a reader past the file's end is caught
    auto dir = sorrelin_win32::resfile::parse(m->data.data(), m->data.size());
    if (!in.eof() && in.fail()) dir.reset();
    if (!dir) {
        delete m;
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    // The module is registered after its directory is in place, so that another thread cannot find
    // it half built.
    m->entries = std::move(*dir);
    std::lock_guard<std::mutex> lock(modules_mutex);
    modules().insert(m);
    return reinterpret_cast<HMODULE>(m);
}

BOOL FreeLibrary(HMODULE module) {
    std::lock_guard<std::mutex> lock(modules_mutex);
    auto* m = reinterpret_cast<const Module*>(module);
    // Erasing comes first and doubles as the validity check, so a second free of the same handle
    // fails instead of deleting twice. Success ends the life of each HRSRC and resource pointer
    // taken from this module.
    if (!modules().erase(m)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete m;
    return TRUE;
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    Key id, t;
    // The type is checked before the name, and both before the module, which decides the error
    // reported when several are bad.
    if (!key_of(type, t)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    if (!key_of(name, id)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    if (!module) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND); // the program has no resources
        return nullptr;
    }
    const Module* m = live(module);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    DWORD error = 0;
    const Entry* e = find(m, t, id, error);
    if (!e) SetLastError(error);
    return reinterpret_cast<HRSRC>(const_cast<Entry*>(e));
}

namespace {
// The entry resource (in) of module (in), or null with ERROR_INVALID_HANDLE.
const Entry* entry_of(const Module* m, HRSRC resource) {
    const auto* e = reinterpret_cast<const Entry*>(resource);
    // The range check turns away an HRSRC that belongs to another module, whose offsets would mean
    // nothing in this one's data.
    if (!m || !e || m->entries.empty() || e < m->entries.data() ||
        e >= m->entries.data() + m->entries.size()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return e;
}
} // namespace

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    const Entry* e = entry_of(live(module), resource);
    // An empty resource also gives 0; a failure differs in that it sets the last error.
    return e ? e->size : 0;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    const Module* m = live(module);
    const Entry* e = entry_of(m, resource);
    if (!e) return nullptr;
    // An empty resource still gets a handle: one past the module's bytes is
    // never dereferenced, since its size is 0.
    return reinterpret_cast<HGLOBAL>(const_cast<uint8_t*>(m->data.data() + e->offset));
}

LPVOID LockResource(HGLOBAL data) {
    // The handle from LoadResource() is already the address of the bytes, so there is nothing to
    // lock or undo.
    return data;
}

BOOL FreeResource(HGLOBAL) {
    return FALSE; // resources live as long as their module
}

// Finds the resource that holds data and gives the bytes from there to its end: at offset 100 with
// size 40, a pointer to byte 110 yields 30. The lock is held throughout because module contents
// are read.
BOOL SorrelinResourceExtent(LPCVOID data, SIZE_T* bytes) {
    if (bytes) *bytes = 0;
    std::lock_guard<std::mutex> lock(modules_mutex);
    const auto* p = static_cast<const uint8_t*>(data);
    for (const Module* m : modules()) {
        const uint8_t* base = m->data.data();
        // One past the last byte is let through, since an empty resource at the end of the file
        // starts there.
        if (!p || p < base || p > base + m->data.size()) continue;
        // An empty resource holds its own start, so that nothing reads on
        // into the next one.
        for (const auto& e : m->entries)
            if (p >= base + e.offset && (p < base + e.offset + e.size || (e.size == 0 && p == base + e.offset))) {
                if (bytes) *bytes = static_cast<SIZE_T>(base + e.offset + e.size - p);
                return TRUE;
            }
    }
    return FALSE;
}

int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int bufferChars) {
    if (!buffer || bufferChars <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Clearing the buffer early means that each later failure leaves the caller an empty string.
    buffer[0] = 0;
    if (!module) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    const Module* m = live(module);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (id > 0xFFFF) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    DWORD error = 0;
    const Entry* e = find(m, Key(sorrelin_win32::resfile::kString), Key(id / 16 + 1), error);
    if (!e) {
        SetLastError(error);
        return 0;
    }
    // The block was checked at load: every length lies inside it.
    const uint8_t* p = m->data.data() + e->offset;
    // Steps over the strings before the wanted one, each taking 2 bytes of length and 2 per unit:
    // id 37 is in block 3 and skips five, and a string of 2 units moves p by 6.
    for (UINT i = 0; i < id % 16; ++i)
        p += 2 + 2 * static_cast<size_t>(p[0] | p[1] << 8);
    const size_t len = static_cast<size_t>(p[0] | p[1] << 8);
    // A block has 16 slots whether used or not, so a zero length means that the id has no string.
    if (len == 0) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    std::vector<WCHAR> units(len);
    for (size_t k = 0; k < len; ++k)
        units[k] = static_cast<WCHAR>(p[2 + 2 * k] | p[3 + 2 * k] << 8);
    // The first call measures and the second converts. The whole string is converted before
    // cutting, because bufferChars counts bytes of the result and not UTF-16 units.
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, units.data(), static_cast<int>(len), nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_ACP, 0, units.data(), static_cast<int>(len), ansi.data(), bytes, nullptr,
                            nullptr);
    // Cut at a character boundary so no half character is returned.
    size_t keep = 0;
    while (keep < ansi.size()) {
        const size_t step =
            static_cast<size_t>(sorrelin_win32::detail::char_bytes(CP_ACP, ansi.c_str() + keep));
        // One byte is kept for the terminator. With bufferChars 4 and two-byte characters, the
        // first fits in the 3 usable bytes and the second would need 4, so keep stays 2.
        if (keep + step > static_cast<size_t>(bufferChars - 1)) break;
        keep += step;
    }
    std::memcpy(buffer, ansi.data(), keep);
    buffer[keep] = 0;
    return static_cast<int>(keep);
}
