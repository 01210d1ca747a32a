/* A small client of the registry: loads a registry script with the Keysmith
 * program into a store of its own, then reads two of its values back
 * through the Win32 registry calls of libsorrelin_win32.
 *
 *   registry_example [keysmith]   the program to run (default: keysmith,
 *                                  looked up in PATH)
 *
 * The store is the SQLite file that SORRELIN_REGISTRY names; here it and the
 * script live in a temporary directory that is removed at the end, so the
 * user's own registry (~/.config/sorrelin/registry.db) is never touched. */
#define _POSIX_C_SOURCE 200809L /* mkdtemp, setenv */
#include <sorrelin/win32.h>

#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef KEYSMITH_PROGRAM
#define KEYSMITH_PROGRAM "keysmith"
#endif

extern char** environ;

/* Keys under HKEY_CURRENT_USER and HKEY_USERS end in a value name; under the
 * other roots a line sets the key's default value. */
static const char script[] = "REGEDIT\n"
                             "; settings of a drawing application\n"
                             "HKEY_CURRENT_USER\\Software\\Sorrelin\\Example\\Units=millimetres\n"
                             "HKEY_CURRENT_USER\\Software\\Sorrelin\\Example\\GridSpacing=2.5\n"
                             "HKEY_LOCAL_MACHINE\\Software\\Sorrelin\\Example=1.0\n";

static const char* explain(LONG rc) {
    switch (rc) {
    case ERROR_FILE_NOT_FOUND:
        return "no such key or value";
    case ERROR_MORE_DATA:
        return "the buffer is too small for the value";
    case ERROR_ACCESS_DENIED:
        return "the key was not opened with the right access, or the store is refused or only read";
    case ERROR_REGISTRY_IO_FAILED:
        return "the store cannot be read or written";
    case ERROR_REGISTRY_CORRUPT:
        return "SORRELIN_REGISTRY names a file that is not a registry store";
    default:
        return "see sorrelin/win32/registry.h";
    }
}

/* Runs keysmith on the script; its console output goes to ours. Exit code 1
   means a line of the script failed (the output says which); entries the
   store refused are printed only. */
static int load_script(const char* program, const char* path) {
    char* argv[] = {(char*)program, (char*)path, NULL};
    pid_t pid;
    int status = 0;
    const int err = posix_spawnp(&pid, program, NULL, NULL, argv, environ);
    if (err != 0) {
        fprintf(stderr, "cannot start %s: %s\n", program, strerror(err));
        return 0;
    }
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s did not load %s (status %d)\n", program, path, status);
        return 0;
    }
    return 1;
}

/* Prints one string value of key. */
static int print_value(HKEY key, const char* name) {
    char data[256];
    DWORD type = 0, size = sizeof data; /* in: the buffer's size; out: the value's */
    const LONG rc = RegQueryValueExA(key, name, NULL, &type, (LPBYTE)data, &size);
    if (rc != ERROR_SUCCESS) {
        fprintf(stderr, "RegQueryValueExA(%s) failed with %ld: %s\n", name, (long)rc, explain(rc));
        return 0;
    }
    if (type != REG_SZ || size == 0 || data[size - 1] != '\0') {
        fprintf(stderr, "%s is not a terminated string (type %lu)\n", name, (unsigned long)type);
        return 0;
    }
    printf("%s = %s\n", name, data);
    return 1;
}

int main(int argc, char** argv) {
    const char* program = argc > 1 ? argv[1] : KEYSMITH_PROGRAM;
    const char* tmp = getenv("TMPDIR");
    char dir[4096], store[4200], path[4200], journal[4300];
    snprintf(dir, sizeof dir, "%s/registry_example.XXXXXX", tmp && *tmp ? tmp : "/tmp");
    if (!mkdtemp(dir)) return perror("mkdtemp"), 1;
    snprintf(store, sizeof store, "%s/registry.db", dir);
    snprintf(path, sizeof path, "%s/settings.ksf", dir);

    /* Before the first registry call: the store is opened once, at first use.
       The keysmith process inherits the variable. */
    setenv("SORRELIN_REGISTRY", store, 1);
    FILE* f = fopen(path, "w");
    int ok = f && fputs(script, f) != EOF;
    if (f && fclose(f) != 0) ok = 0;
    if (!ok) perror(path);
    if (ok) ok = load_script(program, path);

    HKEY key = NULL;
    if (ok) {
        const LONG rc = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Sorrelin\\Example", 0, KEY_READ, &key);
        if (rc != ERROR_SUCCESS) {
            fprintf(stderr, "RegOpenKeyExA failed with %ld: %s\n", (long)rc, explain(rc));
            ok = 0;
        }
    }
    if (ok) ok = print_value(key, "Units") && print_value(key, "GridSpacing");
    if (key) RegCloseKey(key);

    remove(path);
    remove(store);
    snprintf(journal, sizeof journal, "%s-wal", store); /* the store's journal files */
    remove(journal);
    snprintf(journal, sizeof journal, "%s-shm", store);
    remove(journal);
    rmdir(dir);
    return ok ? 0 : 1;
}
