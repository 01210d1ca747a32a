/* Starting programs, and the process's id. */
#ifndef SORRELIN_WIN32_PROCESS_H
#define SORRELIN_WIN32_PROCESS_H

#include "api.h"
#include "types.h"

#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_FORCEONFEEDBACK 0x00000040
#define SW_SHOWNORMAL 1

/* Window and console settings of a new process: accepted, not used (there
   are no windows here). */
typedef struct _STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;

typedef struct _PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

SORRELIN_WIN32_BEGIN

/* Starts a program. commandLine (in, may be null when application is not):
   split into arguments by the platform's rules (blanks separate; double
   quotes group, "" inside quotes is one quote; backslashes are literal
   except before a quote, where each pair gives one and an odd one makes the
   quote literal; the first argument knows only quotes). The program is
   application (in, may be null: a path, not searched), else the first
   argument, looked up in PATH as it stands when it has no "/"; no shell is
   involved. inherit (in): FALSE closes every descriptor above standard
   error in the new process. environment (in, may be null: this process's):
   "name=value" strings, each zero-terminated, ending with an empty one.
   directory (in, may be null: this one's): its working directory.
   processSecurity, threadSecurity, flags, startup (in): unused.
   info (out): hProcess, a handle that waits see signalled when the process
   has ended (close it with CloseHandle), hThread null, the process id twice.
   FALSE when the program cannot be started: ERROR_FILE_NOT_FOUND,
   ERROR_ACCESS_DENIED, ERROR_BAD_EXE_FORMAT, ERROR_DIRECTORY (a bad
   directory), ERROR_INVALID_PARAMETER or ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_WIN32_API BOOL CreateProcessA(LPCSTR application, LPSTR commandLine,
                                       LPSECURITY_ATTRIBUTES processSecurity,
                                       LPSECURITY_ATTRIBUTES threadSecurity, BOOL inherit, DWORD flags,
                                       LPVOID environment, LPCSTR directory, LPSTARTUPINFOA startup,
                                       LPPROCESS_INFORMATION info);

/* The id of the calling process. */
SORRELIN_WIN32_API DWORD GetCurrentProcessId(void);

SORRELIN_WIN32_END

#endif
