// Why creating an object of a class failed, read from the registry.
#include "groundwork_report.h"

#include "report_detail.h"

#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/files.h"
#include "sorrelin/win32/registry.h"

#include <cstdio>
#include <cstring>

namespace {

using groundwork::detail::compose;
using groundwork::detail::compose_size;

// The most bytes asked of the registry. Buffers are one byte longer, so the terminator fits even
// after a full read.
constexpr LONG value_size = 256;

// The default value of subKey under key as text; registry data need not be
// terminated, so only the bytes read count.
bool read_default(HKEY key, const char* subKey, char (&out)[value_size + 1]) {
    // Goes in as the room in out and comes back as the bytes read; it is clamped to 0 to 256
    // before it is used as an index. After a false return, out isn't to be used.
    LONG size = value_size;
    if (RegQueryValueA(key, subKey, out, &size) != ERROR_SUCCESS) return false;
    if (size < 0) size = 0;
    if (size > value_size) size = value_size;
    out[size] = '\0';
    return true;
}

// The bits are the values of the CLSCTX flags for in-process server, in-process handler and local
// server.
struct ServerKind {
    DWORD bit;
    const char* name32;
    const char* name;
};

const ServerKind kinds[] = {
    {1, "InprocServer32", "InprocServer"},
    {2, "InprocHandler32", "InprocHandler"},
    {4, "LocalServer32", "LocalServer"},
};

void diagnose(char (&diagnosis)[compose_size], const CLSID& clsid, DWORD clsContext) {
    char text[64], keyPath[128];
    // The text is both the subkey name and part of the messages. Braces, digits and dashes come to
    // 38 characters, within both buffers.
    std::snprintf(text, sizeof text, "{%.8X-%.4X-%.4X-%.2X%.2X-%.2X%.2X%.2X%.2X%.2X%.2X}",
                  unsigned(clsid.Data1), unsigned(clsid.Data2), unsigned(clsid.Data3), clsid.Data4[0],
                  clsid.Data4[1], clsid.Data4[2], clsid.Data4[3], clsid.Data4[4], clsid.Data4[5],
                  clsid.Data4[6], clsid.Data4[7]);
    std::snprintf(keyPath, sizeof keyPath, "HKEY_CLASSES_ROOT\\CLSID\\%s", text);
    // Emptied first, so that the end of the search can tell whether a message has been composed.
    diagnosis[0] = '\0';

    HKEY classes = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_QUERY_VALUE, &classes) != ERROR_SUCCESS) {
        compose(diagnosis, "%s", "HKEY_CLASSES_ROOT\\CLSID not found in registry");
        return;
    }
    char className[value_size + 1];
    HKEY classKey = nullptr;
    // The class name is read for the messages, and a failed read also serves as the test for an
    // unregistered class.
    if (!read_default(classes, text, className)) {
        compose(diagnosis, "%s not found in registry", keyPath);
    } else if (RegOpenKeyExA(classes, text, 0, KEY_QUERY_VALUE, &classKey) != ERROR_SUCCESS) {
        compose(diagnosis, "Unable to open %s in registry", keyPath);
    } else {
        char server[value_size + 1];
        const char* found = nullptr;
        // Tries the kinds in table order and stops at the first registered one, with the 32-bit
        // name before the older one. A clsContext of 5 looks for InprocServer32, InprocServer,
        // LocalServer32 and then LocalServer.
        for (const auto& kind : kinds) {
            if (!(clsContext & kind.bit)) continue;
            if (read_default(classKey, kind.name32, server))
                found = kind.name32;
            else if (read_default(classKey, kind.name, server))
                found = kind.name;
            if (found) break;
            compose(diagnosis, "%s\\%s[32] not found in registry (%s)", keyPath, kind.name, className);
        }
        if (found) {
            char path[1024];
            // Only whether the file is found matters. A path too long for the buffer returns the
            // needed length, which isn't zero, and so counts as found.
            if (SearchPathA(nullptr, server, nullptr, sizeof path, path, nullptr) != 0)
                compose(diagnosis, "Key value %s defined as %s found in %s (%s) but unable to load", server,
                        found, keyPath, className);
            else
                compose(diagnosis, "Unable to find key value %s defined as %s in %s (%s)", server, found,
                        keyPath, className);
        } else if (!diagnosis[0]) {
            compose(diagnosis, "Unable to construct object defined in %s (%s).  dwClsCtx is zero.", keyPath,
                    className);
        }
        RegCloseKey(classKey);
    }
    // Every path past the first open ends here, while classKey is closed in the one branch that
    // opened it.
    RegCloseKey(classes);
}

} // namespace

extern "C" int RCfatalerr(CLSID clsid, DWORD clsContext, HRESULT hr, const char* file, int line) {
    // The text lives in this frame, and is filled in before HRfatalerr gets it along with the
    // caller's file and line.
    char diagnosis[compose_size];
    diagnose(diagnosis, clsid, clsContext);
    return HRfatalerr(hr, diagnosis, file, line);
}
