// A traced program: reports the reference-count events of its command line.
//   app [--log FILE] [--stop N] [--wait-before] [--wait-after N] [--shm] [--fork] EVENT...
// EVENT: +I:C (AddRef of object I, 0 to 15, to count C) or -I:C (Release).
// Object 15 has class and member names of 300 characters. Prints its id,
// each object's address as the report does, and before each event its
// number and the caller address a monitor should see. --fork: after the
// first event a child process reports one more and exits.
#include "groundwork_report.h"
#include "groundwork_trace.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

int objects[16];
long cells[16][2];
std::string long_class(300, 'c'), long_member(300, 'm');

const char* class_of(int i) {
    static char names[16][8];
    if (i == 15) return long_class.c_str();
    std::snprintf(names[i], sizeof names[i], "Obj%d", i);
    return names[i];
}

// F: the function of the object code that calls trRefCount.
__attribute__((noinline)) void report_event(int kind, int i, unsigned long count) {
    const char* member = i == 15 ? long_member.c_str() : kind == 1 ? "AddRef" : "Release";
    trRefCount(kind, &objects[i], count, class_of(i), &cells[i][kind - 1], member,
               (kind == 1 ? 100 : 200) + i);
}

// A: the caller of F; the monitor sees the return address into A's caller.
__attribute__((noinline)) void call_object(int kind, int i, unsigned long count) {
    std::printf("caller %X\n", unsigned(uintptr_t(__builtin_return_address(0))));
    std::fflush(stdout);
    report_event(kind, i, count);
    asm volatile("" ::: "memory"); // keeps the call from becoming a jump
}

int shared_objects_in_use() {
    int n = 0;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/dev/shm/sorrelin-obj") != std::string::npos) ++n;
    DIR* d = opendir("/proc/self/fd");
    while (dirent* e = d ? readdir(d) : nullptr) {
        char target[512];
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        const ssize_t k = readlink(link.c_str(), target, sizeof target - 1);
        if (k > 0 && std::string(target, size_t(k)).find("/dev/shm/sorrelin-obj") != std::string::npos) ++n;
    }
    if (d) closedir(d);
    return n;
}

void wait_for_line() {
    char line[16];
    if (!std::fgets(line, sizeof line, stdin)) std::exit(3);
}

} // namespace

int main(int argc, char** argv) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core); // a stop ends the process without a core file
    int wait_after = -1;
    bool wait_before = false, shm = false, fork_child = false;
    int first = 1;
    for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
        const std::string opt = argv[first];
        if (opt == "--log" && first + 1 < argc) {
            HRSetLogFilename(argv[++first]);
            HRSetLogErrFlags(1);
        } else if (opt == "--stop" && first + 1 < argc) {
            trSetStop(std::atoi(argv[++first]));
        } else if (opt == "--wait-after" && first + 1 < argc) {
            wait_after = std::atoi(argv[++first]);
        } else if (opt == "--wait-before") {
            wait_before = true;
        } else if (opt == "--shm") {
            shm = true;
        } else if (opt == "--fork") {
            fork_child = true;
        } else {
            return 2;
        }
    }
    std::printf("pid %d\n", int(getpid()));
    for (int i = 0; i < 16; ++i)
        std::printf("object %d %8X\n", i, unsigned(uintptr_t(&objects[i])));
    std::fflush(stdout);
    if (wait_before) wait_for_line();
    for (int e = first; e < argc; ++e) {
        int i = 0;
        unsigned long count = 0;
        const char sign = argv[e][0];
        if ((sign != '+' && sign != '-') || std::sscanf(argv[e] + 1, "%d:%lu", &i, &count) != 2 || i < 0 ||
            i > 15)
            return 2;
        std::printf("event %d\n", e - first + 1);
        std::fflush(stdout);
        call_object(sign == '+' ? 1 : 2, i, count);
        if (shm && e == first) std::printf("shm %d\n", shared_objects_in_use());
        if (fork_child && e == first) {
            std::fflush(stdout);
            const pid_t child = fork();
            if (child == 0) {
                report_event(1, 9, 1);
                std::exit(0);
            }
            int status = 0;
            if (child < 0 || waitpid(child, &status, 0) != child || status != 0) return 4;
        }
        if (e - first + 1 == wait_after) {
            std::fflush(stdout);
            wait_for_line();
        }
    }
    std::fflush(stdout);
    return 0;
}
