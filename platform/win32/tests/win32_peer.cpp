// The other process of the layer's process and named-object tests.
//   win32_peer args OUT ARG...       writes each argument after OUT to OUT, one a line
//   win32_peer fds OUT               writes the descriptors above 2 that are open
//   win32_peer signal EVENT SEM      waits for EVENT (10 s), then releases SEM
//   win32_peer hold MAPPING SEM      makes MAPPING, writes "held" in it, releases
//                                    SEM and sleeps until killed (30 s at most)
#include "sorrelin/win32.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string what = argv[1];
    if (what == "args") {
        FILE* f = std::fopen(argv[2], "w");
        if (!f) return 3;
        for (int i = 3; i < argc; ++i)
            std::fprintf(f, "%s\n", argv[i]);
        std::fclose(f);
        return 0;
    }
    if (what == "fds") {
        FILE* f = std::fopen(argv[2], "w");
        if (!f) return 3;
        const int own = fileno(f);
        DIR* d = opendir("/proc/self/fd");
        while (dirent* e = d ? readdir(d) : nullptr) {
            const int fd = std::atoi(e->d_name);
            if (e->d_name[0] != '.' && fd > 2 && fd != own && fd != dirfd(d)) std::fprintf(f, "%d\n", fd);
        }
        if (d) closedir(d);
        std::fclose(f);
        return 0;
    }
    if (what == "signal" && argc == 4) {
        HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
        HANDLE sem = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, argv[3]);
        if (!event || !sem) return 4;
        if (WaitForSingleObject(event, 10000) != WAIT_OBJECT_0) return 5;
        if (!ReleaseSemaphore(sem, 1, nullptr)) return 6;
        CloseHandle(event);
        CloseHandle(sem);
        return 0;
    }
    if (what == "hold" && argc == 4) {
        HANDLE m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, argv[2]);
        HANDLE sem = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, argv[3]);
        if (!m || !sem) return 4;
        char* view = static_cast<char*>(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0));
        if (!view) return 5;
        std::strcpy(view, "held");
        ReleaseSemaphore(sem, 1, nullptr);
        sleep(30);
        return 0;
    }
    return 2;
}
