/* Testing hooks of the window system: the message spy, the pump, the
 * virtual clock, live window counts. Not for production code; the C++
 * testing header (sorrelin/ui_testing.h) builds on them. */
#ifndef SORRELIN_USER_TESTING_H
#define SORRELIN_USER_TESTING_H

#include "api.h"
#include "types.h"

typedef void (*SORRELIN_MESSAGE_SPY)(void* context, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

SORRELIN_USER_BEGIN

/* Calls spy (in; null: none) with context (in) for every message delivered
 * to a window (sent or dispatched), before its procedure runs. */
SORRELIN_USER_API void SorrelinSetMessageSpy(SORRELIN_MESSAGE_SPY spy, void* context);

/* Dispatches what is due (posted messages, input and the script, then
 * painting) until nothing is, translating key messages
 * (TranslateMessage). Result: the messages dispatched. */
SORRELIN_USER_API int SorrelinPump(void);

/* Moves the virtual clock on by milliseconds (in). */
SORRELIN_USER_API void SorrelinWait(DWORD milliseconds);

/* The virtual clock's milliseconds. */
SORRELIN_USER_API DWORD SorrelinTickCount(void);

/* The window whose updates are locked (LockWindowUpdate), or null. */
SORRELIN_USER_API HWND SorrelinLockedWindow(void);

/* Live windows (created, not yet destroyed). */
SORRELIN_USER_API int SorrelinWindowCount(void);

/* Live menus and accelerator tables (made, not yet destroyed). */
SORRELIN_USER_API int SorrelinMenuCount(void);
SORRELIN_USER_API int SorrelinAcceleratorCount(void);

/* GetMessageA calls that found nothing due and nothing to come since the
 * last SorrelinResetWindows. */
SORRELIN_USER_API int SorrelinIdleQuitCount(void);

/* Destroys every window, empties the queue and the input script, clears
 * the idle count, the beeps, the keys, focus and activation, puts the
 * system colours back and paints the whole screen in the desktop colour. */
SORRELIN_USER_API void SorrelinResetWindows(void);

/* The input script. Its steps are taken in order, each when the queue
 * holds no posted message and no input, by GetMessageA, PeekMessageA and
 * SorrelinPump.
 *
 * Mouse: action (in) moves the cursor to x, y (in, screen) and then, for a
 * press or release, presses or releases button (in). A press comes past
 * the double-click time of the press before (the clock moves on) unless
 * soon (in) is TRUE. FALSE with ERROR_INVALID_PARAMETER or
 * ERROR_NOT_ENOUGH_MEMORY. */
#define SORRELIN_MOUSE_MOVE 0
#define SORRELIN_MOUSE_PRESS 1
#define SORRELIN_MOUSE_RELEASE 2
#define SORRELIN_BUTTON_LEFT 0
#define SORRELIN_BUTTON_RIGHT 1
#define SORRELIN_BUTTON_MIDDLE 2
SORRELIN_USER_API BOOL SorrelinScriptMouse(int action, int button, int x, int y, BOOL soon);

/* A key going down or up (vk (in), down (in)), the clock moved on by
 * milliseconds (in), or a call of function (in) with context (in). Each
 * FALSE with ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_USER_API BOOL SorrelinScriptKey(UINT vk, BOOL down);
SORRELIN_USER_API BOOL SorrelinScriptWait(DWORD milliseconds);
SORRELIN_USER_API BOOL SorrelinScriptCall(void (*function)(void*), void* context);

/* The application losing activation to another one: the capture released
 * (WM_CAPTURECHANGED), WM_NCACTIVATE
 * (FALSE) and WM_ACTIVATE (WA_INACTIVE, lParam null) to the active window,
 * WM_ACTIVATEAPP (FALSE) to every top-level window, the focus taken. FALSE
 * with ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_USER_API BOOL SorrelinScriptDeactivateApp(void);
/* The application activated again: WM_ACTIVATEAPP (TRUE) to every
 * top-level window, then window (in; null: none) activated. FALSE with
 * ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_USER_API BOOL SorrelinScriptActivateApp(HWND window);

/* Scripted events not yet taken. */
SORRELIN_USER_API int SorrelinScriptedEvents(void);

/* The beeps sounded since the last SorrelinResetWindows, and the kind of
 * beep index (in; 0 for none). */
SORRELIN_USER_API int SorrelinBeepCount(void);
SORRELIN_USER_API UINT SorrelinBeepKind(int index);

/* Live cursors made by CreateCursor or loaded from modules. */
SORRELIN_USER_API int SorrelinCursorCount(void);

/* Pixel x, y (in) of cursor (in, a made or loaded one): bit 0 its XOR
 * mask, bit 1 its AND mask (0 black, 1 white, 2 the screen, 3 the screen
 * inverted); -1 outside it or for another cursor. hotSpot (out; may be
 * null) its hot spot. */
SORRELIN_USER_API int SorrelinCursorPixel(HCURSOR cursor, int x, int y, POINT* hotSpot);

SORRELIN_USER_END

#endif
