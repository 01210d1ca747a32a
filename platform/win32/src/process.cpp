// Starting programs with posix_spawn (no shell), and process handles that
// waits see signalled through a pidfd.
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/process.h"
#include "kernel_objects.h"

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// Launches programs through posix_spawn and gives each child a kernel object that waiting code can
// poll. CreateProcessA splits the command line, builds argv and the environment, spawns, then
// opens a pidfd and registers a Process under a handle. process_ended and wait_for_process poll
// that pidfd, which turns readable when the child exits. Neither of them reaps the child, so an
// ended process keeps reading as ended until the Process is destroyed.
extern char** environ;

using namespace sorrelin_win32::detail;

namespace {

struct Process : KernelObject {
    pid_t pid;
    int pidfd;
    Process(pid_t p, int fd) : KernelObject(ObjectKind::process), pid(p), pidfd(fd) {}
    ~Process() override {
        if (pidfd < 0) return;
        // An ended child is reaped here; one still running is left to run.
        siginfo_t info{};
        // Has to run before the close, since the pidfd names the child here. WNOHANG keeps the
        // destructor from blocking on a running child.
        waitid(idtype_t(P_PIDFD), id_t(pidfd), &info, WEXITED | WNOHANG);
        close(pidfd);
    }
};

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// The platform's rules of a command line (see process.h).
std::vector<std::string> split_command_line(const char* line) {
    std::vector<std::string> args;
    const char* p = line;
    std::string arg;
    bool quoted = false;
    // The program name has simpler rules than the arguments: a backslash is an ordinary character
    // and a quote just toggles. "/opt/my app/run" -v gives /opt/my app/run.
    for (; *p && (quoted || !blank(*p)); ++p) {
        if (*p == '"')
            quoted = !quoted;
        else
            arg += *p;
    }
    // Pushed even when empty, so the result has at least one element and args[0] can be read.
    args.push_back(arg);
    for (;;) {
        while (blank(*p))
            ++p;
        if (!*p) break;
        arg.clear();
        quoted = false;
        while (*p && (quoted || !blank(*p))) {
            if (*p == '\\') {
                size_t n = 0;
                while (*p == '\\') {
                    ++n;
                    ++p;
                }
                // Backslashes are special just before a quote: each pair gives one, and an odd one
                // left over makes the quote literal. Three and a quote give n = 3, so one
                // backslash and a quote character. With an even count the quote stays unread and
                // the next round toggles on it.
                if (*p == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2) {
                        arg += '"';
                        ++p;
                    }
                } else {
                    arg.append(n, '\\');
                }
            } else if (*p == '"') {
                // A doubled quote inside quotes is one literal quote and the quoting goes on:
                // "a""b" gives a"b.
                if (quoted && p[1] == '"') {
                    arg += '"';
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
            } else {
                arg += *p++;
            }
        }
        args.push_back(arg);
    }
    return args;
}

} // namespace

namespace sorrelin_win32::detail {

bool process_ended(KernelObject& object) {
    auto& p = static_cast<Process&>(object);
    // With no pidfd there is nothing to ask, so the process counts as running.
    if (p.pidfd < 0) return false;
    pollfd f{p.pidfd, POLLIN, 0};
    return poll(&f, 1, 0) > 0;
}

void wait_for_process(KernelObject& object, uint32_t milliseconds) {
    auto& p = static_cast<Process&>(object);
    if (p.pidfd < 0) {
        usleep(useconds_t(milliseconds) * 1000);
        return;
    }
    pollfd f{p.pidfd, POLLIN, 0};
    // 0xFFFFFFFF turns into -1, with which poll waits without limit. The result is dropped: a
    // return may mean an end, a timeout or a signal, and process_ended tells which.
    poll(&f, 1, int(milliseconds));
}

} // namespace sorrelin_win32::detail

namespace {

BOOL fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

DWORD spawn_error(int e) {
    switch (e) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOEXEC:
        return ERROR_BAD_EXE_FORMAT;
    case ENOMEM:
    case EAGAIN:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

} // namespace

BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL inherit, DWORD, LPVOID environment, LPCSTR directory, LPSTARTUPINFOA,
                    LPPROCESS_INFORMATION info) {
    if ((!application && !commandLine) || !info) return fail(ERROR_INVALID_PARAMETER);
    std::vector<std::string> args;
    if (commandLine) args = split_command_line(commandLine);
    if (args.empty()) args.push_back(application);
    const std::string program = application ? application : args[0];
    if (program.empty()) return fail(ERROR_FILE_NOT_FOUND);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // The block is a run of terminated strings closed by an empty one. envp points into the
    // caller's block rather than copying it.
    if (environment)
        for (char* e = static_cast<char*>(environment); *e; e += std::strlen(e) + 1)
            envp.push_back(e);
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return fail(ERROR_NOT_ENOUGH_MEMORY);
    int e = 0;
    // Without inheritance the child keeps just descriptors 0 to 2.
    if (!inherit) e = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!e && directory) e = posix_spawn_file_actions_addchdir_np(&actions, directory);
    pid_t pid = -1;
    if (!e) {
        char** env = environment ? envp.data() : environ;
        // An explicit application is taken as a path; a name from the command line is also looked
        // up in PATH when it has no slash.
        e = application ? posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env)
                        : posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), env);
    }
    posix_spawn_file_actions_destroy(&actions);
    // ENOENT and ENOTDIR can come from the change of directory as well as from the program, so the
    // directory is probed to tell them apart.
    if (e)
        return fail(directory && (e == ENOENT || e == ENOTDIR) && access(directory, X_OK) != 0
                        ? DWORD(ERROR_DIRECTORY)
                        : spawn_error(e));

    const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    auto* p = new (std::nothrow) Process(pid, pidfd);
    if (!p) {
        if (pidfd >= 0) close(pidfd);
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    info->hProcess = register_object(p);
    info->hThread = nullptr;
    info->dwProcessId = DWORD(pid);
    // The first thread of a Linux process has the process's own id.
    info->dwThreadId = DWORD(pid);
    return TRUE;
}

DWORD GetCurrentProcessId(void) {
    return DWORD(getpid());
}
