/* Message boxes. None is shown and none waits: each is written as one line
 * to stderr and, when SORRELIN_MESSAGEBOX_LOG names a file, appended to it:
 * caption, style (hex), text and answer, tab-separated, with "\\", tab, CR
 * and LF written as \\, \t, \r and \n. The answer is the testing hook's
 * (testing.h), else the next of SORRELIN_MESSAGEBOX_ANSWER (button names
 * such as "Yes,No,Cancel", the last repeating), else the default button,
 * which is also taken for an answer the box does not have. */
#ifndef SORRELIN_WIN32_MESSAGEBOX_H
#define SORRELIN_WIN32_MESSAGEBOX_H

#include "api.h"
#include "types.h"

#define MB_OK 0x00000000
#define MB_OKCANCEL 0x00000001
#define MB_ABORTRETRYIGNORE 0x00000002
#define MB_YESNOCANCEL 0x00000003
#define MB_YESNO 0x00000004
#define MB_RETRYCANCEL 0x00000005
#define MB_CANCELTRYCONTINUE 0x00000006
#define MB_ICONHAND 0x00000010
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020
#define MB_ICONEXCLAMATION 0x00000030
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000
#define MB_DEFBUTTON2 0x00000100
#define MB_DEFBUTTON3 0x00000200
#define MB_DEFBUTTON4 0x00000300
#define MB_APPLMODAL 0x00000000
#define MB_SYSTEMMODAL 0x00001000
#define MB_TASKMODAL 0x00002000
#define MB_SETFOREGROUND 0x00010000
#define MB_TOPMOST 0x00040000

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDTRYAGAIN 10
#define IDCONTINUE 11

SORRELIN_WIN32_BEGIN

/* Records a message box of text (in; null as "") and caption (in; null as
 * "Error") with style (in: buttons, icon, default button) for owner (in,
 * unused). Result: the answer, an ID value of one of the box's buttons; 0
 * with ERROR_INVALID_PARAMETER for an unknown button set. */
SORRELIN_WIN32_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style);

SORRELIN_WIN32_END

#endif
