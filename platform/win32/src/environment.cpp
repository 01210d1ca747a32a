/*
 * Reads and sets variables of the process's own environment, matching names without regard to
 * case. Both calls first turn the given name into the spelling already set, so setting "path"
 * while "PATH" exists changes "PATH" and adds no second variable. An exact match wins over one
 * that differs in case.
 */
#include "sorrelin/win32/environment.h"
#include "sorrelin/win32/errors.h"
#include "detail.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

// The name under which name is set: itself, else one equal without case.
bool find_name(const char* name, std::string& set_name) {
    if (std::getenv(name)) {
        set_name = name;
        return true;
    }
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (!eq) continue;
        std::string n(*e, static_cast<size_t>(eq - *e));
        if (sorrelin_win32::detail::equal_nocase(n, name)) {
            set_name = n;
            return true;
        }
    }
    return false;
}

} // namespace

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
    std::string actual;
    if (!name || !find_name(name, actual)) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    const std::string value = std::getenv(actual.c_str());
    // The size has to cover the terminator: "abc" with size 4 is copied and returns 3, while size
    // 3 copies nothing and returns 4, the size needed.
    if (value.size() < size && buffer) {
        std::memcpy(buffer, value.c_str(), value.size() + 1);
        // An empty value returns 0, just as a missing name does, so the last error is cleared to
        // tell the two apart.
        if (value.empty()) SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(value.size());
    }
    return static_cast<DWORD>(value.size() + 1);
}

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
    if (!name || !*name || std::strchr(name, '=')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string actual;
    if (!find_name(name, actual)) actual = name;
    if (!value) {
        unsetenv(actual.c_str());
        return TRUE;
    }
    if (setenv(actual.c_str(), value, 1) != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}
