// The resource-file reader on any bytes: opened as a data module, then every
// look-up of its strings and string blocks, and of resources by name.
#include "fuzz_input.h"

#include "sorrelin/win32.h"

#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::MemoryFile in(data, size);
    HMODULE m = LoadLibraryExA(in.path(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) return 0;
    char text[64];
    for (UINT id = 0; id < 512; ++id)
        LoadStringA(m, id, text, sizeof text);
    for (WORD block = 0; block <= 33; ++block)
        if (HRSRC r = FindResourceA(m, MAKEINTRESOURCE(block), RT_STRING)) SizeofResource(m, r);
    // Named resources: their data, read to the last byte.
    for (const auto& [name, type] : {std::pair<LPCSTR, LPCSTR>{"PANEL", RT_DIALOG}, std::pair<LPCSTR, LPCSTR>{"item", "custom"}})
        if (HRSRC r = FindResourceA(m, name, type)) {
            const auto* p = static_cast<const volatile uint8_t*>(LockResource(LoadResource(m, r)));
            for (DWORD i = 0, n = SizeofResource(m, r); i < n; ++i)
                (void)p[i];
        }
    FreeLibrary(m);
    return 0;
}
