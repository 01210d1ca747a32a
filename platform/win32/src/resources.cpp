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

struct Module {
    std::vector<uint8_t> data;
    std::vector<Entry> entries;
};

std::mutex modules_mutex;
std::set<const Module*>& modules() {
    static auto* m = new std::set<const Module*>; // kept for the process
    return *m;
}

const Module* live(HMODULE h) {
    std::lock_guard<std::mutex> lock(modules_mutex);
    const auto* m = reinterpret_cast<const Module*>(h);
    return modules().count(m) ? m : nullptr;
}

// An integer resource name: MAKEINTRESOURCE or "#number".
bool int_name(LPCSTR name, uint32_t& id) {
    if (!name) return false;
    if (IS_INTRESOURCE(name)) {
        id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name));
        return true;
    }
    if (name[0] != '#' || !name[1]) return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(name + 1, &end, 10);
    if (*end || v > 0xFFFF) return false;
    id = static_cast<uint32_t>(v);
    return true;
}

const Entry* find(const Module* m, uint32_t type, uint32_t id, DWORD& error) {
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
    auto* m = new Module;
    m->data.assign(std::istreambuf_iterator<char>(in), {});
    auto dir = sorrelin_win32::resfile::parse(m->data.data(), m->data.size());
    if (!in.eof() && in.fail()) dir.reset();
    if (!dir) {
        delete m;
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    m->entries = std::move(*dir);
    std::lock_guard<std::mutex> lock(modules_mutex);
    modules().insert(m);
    return reinterpret_cast<HMODULE>(m);
}

BOOL FreeLibrary(HMODULE module) {
    std::lock_guard<std::mutex> lock(modules_mutex);
    auto* m = reinterpret_cast<const Module*>(module);
    if (!modules().erase(m)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete m;
    return TRUE;
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    uint32_t id, t;
    if (!int_name(type, t)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    if (!int_name(name, id)) {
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

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    const Module* m = live(module);
    const auto* e = reinterpret_cast<const Entry*>(resource);
    if (!m || !e || m->entries.empty() || e < m->entries.data() ||
        e >= m->entries.data() + m->entries.size()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return e->size;
}

int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int bufferChars) {
    if (!buffer || bufferChars <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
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
    const Entry* e = find(m, sorrelin_win32::resfile::kString, id / 16 + 1, error);
    if (!e) {
        SetLastError(error);
        return 0;
    }
    // The block was checked at load: every length lies inside it.
    const uint8_t* p = m->data.data() + e->offset;
    for (UINT i = 0; i < id % 16; ++i)
        p += 2 + 2 * static_cast<size_t>(p[0] | p[1] << 8);
    const size_t len = static_cast<size_t>(p[0] | p[1] << 8);
    if (len == 0) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    std::vector<WCHAR> units(len);
    for (size_t k = 0; k < len; ++k)
        units[k] = static_cast<WCHAR>(p[2 + 2 * k] | p[3 + 2 * k] << 8);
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
        if (keep + step > static_cast<size_t>(bufferChars - 1)) break;
        keep += step;
    }
    std::memcpy(buffer, ansi.data(), keep);
    buffer[keep] = 0;
    return static_cast<int>(keep);
}
