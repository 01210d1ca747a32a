// Code modules: the program and the shared libraries loaded into it. A
// module's handle is the address of its mapped ELF header, so that a
// library can name itself from any address inside it.
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/files.h"
#include "detail.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <climits>
#include <cstring>
#include <new>
#include <string>

namespace {

struct Search {
    uintptr_t header = 0;   // in: the module sought, 0 for the program
    const void* address = nullptr; // or: an address inside it
    bool first = true;
    bool found = false;
    uintptr_t found_header = 0;
    std::string name;
    bool name_lost = false; // no memory for the name
};

// The address of an object's ELF header: its first loaded segment at file
// offset 0.
uintptr_t header_of(const dl_phdr_info* info) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_LOAD && ph.p_offset == 0) return info->dlpi_addr + ph.p_vaddr;
    }
    return 0;
}

int visit(dl_phdr_info* info, size_t, void* data) {
    auto* s = static_cast<Search*>(data);
    const bool program = s->first;
    s->first = false;
    const uintptr_t header = header_of(info);
    bool match = false;
    if (s->address) {
        const auto a = reinterpret_cast<uintptr_t>(s->address);
        for (int i = 0; i < info->dlpi_phnum && !match; ++i) {
            const auto& ph = info->dlpi_phdr[i];
            const uintptr_t lo = info->dlpi_addr + ph.p_vaddr;
            match = ph.p_type == PT_LOAD && a >= lo && a - lo < ph.p_memsz;
        }
    } else {
        match = s->header ? header == s->header : program;
    }
    if (!match) return 0;
    s->found = true;
    s->found_header = header;
    // Nothing may be thrown through the C library's loop.
    try {
        s->name = program ? std::string() : std::string(info->dlpi_name ? info->dlpi_name : "");
    } catch (const std::bad_alloc&) {
        s->name_lost = true;
    }
    return 1;
}

} // namespace

namespace sorrelin_win32::detail {

bool code_module_path(HMODULE module, std::string& path) {
    Search s;
    s.header = reinterpret_cast<uintptr_t>(module);
    dl_iterate_phdr(visit, &s);
    if (!s.found || s.name_lost) return false;
    path = s.name;
    return true;
}

} // namespace sorrelin_win32::detail

HMODULE GetModuleHandleA(LPCSTR name) {
    Search s;
    if (name) {
        // A library by file name (with or without its folder).
        struct ByName {
            const char* name;
            uintptr_t header = 0;
        } by{name};
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* data) {
                auto* b = static_cast<ByName*>(data);
                const char* n = info->dlpi_name ? info->dlpi_name : "";
                const char* base = std::strrchr(n, '/');
                base = base ? base + 1 : n;
                if (*n && (std::strcmp(n, b->name) == 0 || std::strcmp(base, b->name) == 0)) {
                    b->header = header_of(info);
                    return 1;
                }
                return 0;
            },
            &by);
        if (!by.header) SetLastError(ERROR_MOD_NOT_FOUND);
        return reinterpret_cast<HMODULE>(by.header);
    }
    dl_iterate_phdr(visit, &s);
    return reinterpret_cast<HMODULE>(s.found_header);
}

BOOL GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE* module) {
    if (!module) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *module = nullptr;
    if (!(flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)) {
        *module = GetModuleHandleA(name);
        return *module != nullptr;
    }
    Search s;
    s.address = name;
    if (name) dl_iterate_phdr(visit, &s);
    if (!s.found) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    *module = reinterpret_cast<HMODULE>(s.found_header);
    return TRUE;
}
