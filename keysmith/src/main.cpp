// keysmith [path ...]: loads registry scripts from files and directories,
// or from the working directory, into the registry.
#include "loader.h"

#include "sorrelin/win32.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace keysmith;
    FILE* out = stdout;
    RegisterFileType(ModulePath(), out);

    const Session session = RegistrySession(out);
    bool ok = true;
    if (argc < 2) {
        const std::optional<std::string> dir = WorkingDirectory();
        if (dir) {
            ok = ProcessPath(*dir, session);
        } else {
            std::fputs("Error: cannot get working directory -- registration failed\n", out);
            ok = false;
        }
    }
    for (int i = 1; i < argc; ++i)
        ok = ProcessPath(argv[i], session) && ok;

    std::fflush(out);
    if (!ok) MessageBoxA(nullptr, "Registration Errors...\r\nSee console output.", "Keysmith", MB_OK);
    return ok ? 0 : 1;
}
