// The task allocator, GUID texts and in-process servers loaded from files.
#include "sorrelin/com/activation.h"
#include "sorrelin/com/hresults.h"
#include "sorrelin/win32/registry.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// One process-wide allocator over malloc; its reference count is not kept.
struct TaskAllocator final : IMalloc {
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_INVALIDARG;
        *out = (iid == IID_IUnknown || iid == IID_IMalloc) ? this : nullptr;
        // No reference is taken on success: the object is static, so counting would change
        // nothing.
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    // The constant 1 never signals destruction, so a caller's extra Release cannot end the
    // allocator.
    ULONG Release() override { return 1; }
    void* Alloc(SIZE_T size) override { return std::malloc(size); }
    void* Realloc(void* block, SIZE_T size) override { return std::realloc(block, size); }
    void Free(void* block) override { std::free(block); }
    // malloc's block sizes are not tracked here, so size and ownership queries both answer -1 for
    // any block.
    SIZE_T GetSize(void*) override { return SIZE_T(-1); }
    int DidAlloc(void*) override { return -1; }
    void HeapMinimize() override {}
};

TaskAllocator task_allocator;

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string utf8(const WCHAR* text) {
    std::string out;
    for (; *text; ++text) {
        unsigned c = *text;
        // Reading text[1] stays inside the string: the current unit is nonzero, so the next is at
        // worst the terminator, which fails the range test. D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[1] - 0xDC00);
            // The low half is consumed here; otherwise the loop would meet it again and add a
            // U+FFFD.
            ++text;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Example: 0x20AC becomes E2 82 AC.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

using GetClassObjectFn = HRESULT (*)(const CLSID*, const IID*, void**);

} // namespace

HRESULT CoGetMalloc(DWORD context, IMalloc** malloc) {
    if (!malloc) return E_INVALIDARG;
    *malloc = nullptr;
    // The result pointer is already null when a context is refused.
    if (context != 1) return E_INVALIDARG;
    *malloc = &task_allocator;
    return S_OK;
}

// Shares the C heap with TaskAllocator, so a block from either may be freed through the other.
void* CoTaskMemAlloc(SIZE_T size) { return std::malloc(size); }

void CoTaskMemFree(void* block) { std::free(block); }

int StringFromGUID2(REFGUID guid, LPOLESTR text, int size) {
    // 39 is 32 digits, 4 hyphens, 2 braces and the terminator; a smaller buffer is left untouched.
    if (!text || size < 39) return 0;
    static const char digits[] = "0123456789ABCDEF";
    int at = 0;
    // Writes exactly n hex digits, highest first, keeping leading zeros: 0x1A2B with n 8 gives
    // 00001A2B.
    auto put = [&](unsigned long long value, int n) {
        for (int i = n - 1; i >= 0; --i)
            text[at++] = WCHAR(digits[(value >> (4 * i)) & 0xF]);
    };
    text[at++] = '{';
    put(guid.Data1, 8);
    text[at++] = '-';
    put(guid.Data2, 4);
    text[at++] = '-';
    put(guid.Data3, 4);
    text[at++] = '-';
    put(guid.Data4[0], 2);
    put(guid.Data4[1], 2);
    text[at++] = '-';
    for (int i = 2; i < 8; ++i)
        put(guid.Data4[i], 2);
    text[at++] = '}';
    text[at++] = 0;
    // The count includes the terminator, so success gives 39.
    return at;
}

// The caller owns the returned text and frees it with CoTaskMemFree; it is null when allocation
// fails.
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
    if (!text) return E_INVALIDARG;
    *text = static_cast<LPOLESTR>(CoTaskMemAlloc(39 * sizeof(WCHAR)));
    if (!*text) return E_OUTOFMEMORY;
    StringFromGUID2(clsid, *text, 39);
    return S_OK;
}

HMODULE CoLoadLibrary(LPOLESTR path, BOOL) {
    if (!path) return nullptr;
    try {
        // RTLD_NOW makes an unresolved symbol fail the load here instead of at a later call. The
        // path conversion may throw, hence the handler.
        return static_cast<HMODULE>(dlopen(utf8(path).c_str(), RTLD_NOW));
    } catch (...) {
        return nullptr;
    }
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    if (!module || !name) return nullptr;
    void* symbol = dlsym(module, name);
    link_map* map = nullptr;
    Dl_info info{};
    // dlsym also searches the module's dependencies: keep only its own.
    if (!symbol || dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !dladdr(symbol, &info) ||
        !info.dli_fname || !map->l_name || std::strcmp(info.dli_fname, map->l_name) != 0)
        return nullptr;
    // Reached only when the object that defines the symbol has the same name as the module's own
    // link map entry.
    return reinterpret_cast<FARPROC>(symbol);
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsContext, COSERVERINFO*, REFIID iid, void** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // Other context bits are ignored as long as the in-process one is set.
    if (!(clsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    try {
        WCHAR text[39];
        StringFromGUID2(clsid, text, 39);
        std::string path = "CLSID\\" + utf8(text) + "\\InprocServer32";
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return REGDB_E_CLASSNOTREG;
        DWORD size = 0;
        // With no buffer, this first query of the key's default value only reports its size in
        // bytes.
        LONG rc = RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, &size);
        std::string file(size, '\0');
        if (rc == ERROR_SUCCESS && size)
            rc = RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(file.data()), &size);
        RegCloseKey(key);
        // The stored size may count a terminator; cutting at the first null drops it, so a value
        // holding only a terminator counts as empty below.
        file.resize(std::strlen(file.c_str()));
        if (rc != ERROR_SUCCESS || file.empty()) return REGDB_E_READREGDB;
        // The library has to stay loaded while the class object is in use, since the object's code
        // lives in it.
        void* module = dlopen(file.c_str(), RTLD_NOW);
        if (!module) return CO_E_DLLNOTFOUND;
        // The lookup refuses symbols from dependencies, so another library's DllGetClassObject is
        // not taken for this server's.
        auto get = reinterpret_cast<GetClassObjectFn>(GetProcAddress(static_cast<HMODULE>(module), "DllGetClassObject"));
        if (!get) return CO_E_ERRORINDLL;
        // The server's own result is passed on unchanged, and it fills out directly.
        return get(&clsid, &iid, out);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
