// The registry store's check of its file on any bytes: the file is refused,
// or opened and read and written through the registry calls. The store needs
// a real file beside which it can keep its log, so the bytes go to one
// temporary file of the process.
#include "sorrelin/win32.h"
#include "sorrelin/win32/testing.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string path;

void remove_files() {
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((path + suffix).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (path.empty()) {
        char name[] = "/tmp/sorrelin-fuzz-registry-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) std::abort();
        close(fd);
        path = name;
        setenv("SORRELIN_REGISTRY", name, 1);
        std::atexit(remove_files);
    }
    for (const char* suffix : {"-wal", "-shm"})
        std::remove((path + suffix).c_str());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (SorrelinReopenRegistry() != ERROR_SUCCESS) return 0;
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
    return 0;
}
