/* Messages: sent (a direct call), posted and retrieved, and the creation
 * hook. One thread. GetMessageA takes posted messages first, then input,
 * then WM_PAINT (parents before children), then WM_TIMER; a timer due
 * holds the input script back until it has fired. */
#ifndef SORRELIN_USER_MESSAGING_H
#define SORRELIN_USER_MESSAGING_H

#include "api.h"
#include "types.h"

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

/* A timer's procedure: window, WM_TIMER, the timer's id, the clock. */
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

#define WH_CBT 5
#define HCBT_CREATEWND 3
#define HCBT_DESTROYWND 4

SORRELIN_USER_BEGIN

/* Calls window's (in) procedure with message, wParam, lParam (in) and
 * returns its result; 0 with ERROR_INVALID_WINDOW_HANDLE. */
SORRELIN_USER_API LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/* Queues the message for window (in; null: for the thread). FALSE with
 * ERROR_INVALID_WINDOW_HANDLE or ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_USER_API BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/* Posts WM_QUIT with code (in) once the posted messages are taken. */
SORRELIN_USER_API void PostQuitMessage(int code);

/* The next message for window (in; null for any) between first and last
 * (in; 0, 0 for all) into msg (out). FALSE for WM_QUIT; when nothing is due
 * and nothing can come (no script), WM_QUIT too, and the testing hooks count
 * it. -1 for a bad argument. */
SORRELIN_USER_API BOOL GetMessageA(LPMSG msg, HWND window, UINT first, UINT last);

/* As GetMessageA without waiting: FALSE when nothing is due; removes the
 * message when flags (in) has PM_REMOVE (WM_PAINT stays until painted). */
SORRELIN_USER_API BOOL PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT flags);

/* Calls the procedure of msg's (in) window; its result, 0 for none. */
SORRELIN_USER_API LRESULT DispatchMessageA(const MSG* msg);

/* Posts the character of a WM_KEYDOWN or WM_SYSKEYDOWN msg (in) on the US
 * layout, with Shift, Caps Lock and Control as of that message, as WM_CHAR
 * or WM_SYSCHAR to its window. TRUE for a key-down message. */
SORRELIN_USER_API BOOL TranslateMessage(const MSG* msg);

/* Calls procedure (in) with the message; its result, 0 for a null one. */
SORRELIN_USER_API LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam);

/* The default processing of every message (DefWindowProcA's list is in the
 * layer's documentation): text at WM_NCCREATE and WM_SETTEXT, borders at
 * WM_NCCALCSIZE and WM_NCPAINT, the class brush at WM_ERASEBKGND, painting
 * at WM_PAINT, WM_SIZE and WM_MOVE from WM_WINDOWPOSCHANGED, the caption
 * drawn active or not as WM_NCACTIVATE says, the frame's parts at
 * WM_NCHITTEST, the system
 * colours at WM_CTLCOLOR*, destruction at WM_CLOSE, the capture released
 * at WM_CANCELMODE; 0 otherwise. */
SORRELIN_USER_API LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/* Installs hook (in) of kind (in: WH_CBT; module and thread (in) ignored):
 * it is called with HCBT_CREATEWND (window, CBT_CREATEWNDA*) after a window
 * is made and before its first message (nonzero refuses the window), and
 * with HCBT_DESTROYWND before WM_DESTROY. Null with ERROR_INVALID_PARAMETER
 * or ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_USER_API HHOOK SetWindowsHookExA(int kind, HOOKPROC hook, HINSTANCE module, DWORD thread);
SORRELIN_USER_API BOOL UnhookWindowsHookEx(HHOOK hook);
/* Passes the call to the hook installed before hook (in); 0 when none. */
SORRELIN_USER_API LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

/* Sets timer id (in) of window (in) to fall due every elapse (in, held to
 * 10 ms ... 2^31 ms) milliseconds of the clock: WM_TIMER (wParam the id,
 * lParam proc (in), which DispatchMessageA then calls in place of the
 * window's procedure; only the procedure set for that timer, so a posted
 * WM_TIMER cannot name another) comes after painting once the clock reaches it, and
 * the next one an interval after it is taken. Setting a timer again
 * restarts it. A null window makes a thread timer with an id of ours.
 * Result: nonzero (the id of a thread timer); 0 for a dead window
 * (ERROR_INVALID_WINDOW_HANDLE) or no memory. Timers end with their
 * window. */
SORRELIN_USER_API UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);

/* Ends timer id (in) of window (in); FALSE with ERROR_INVALID_PARAMETER
 * when there is no such timer. */
SORRELIN_USER_API BOOL KillTimer(HWND window, UINT_PTR id);

/* The time of the last message taken, in the clock's milliseconds. */
SORRELIN_USER_API LONG GetMessageTime(void);

SORRELIN_USER_END

#endif
