/* Windows: creation and destruction, the tree, data, text and positions.
 * Handles are never reused; every call on a dead handle fails with
 * ERROR_INVALID_WINDOW_HANDLE. A window destroyed while a message to it is
 * being handled lives on, dead, until that call returns. */
#ifndef SORRELIN_USER_WINDOWS_H
#define SORRELIN_USER_WINDOWS_H

#include "api.h"
#include "types.h"

SORRELIN_USER_BEGIN

/* Creates a window of class className (in: name or atom, looked up from
 * instance (in)) with text windowName (in, may be null), styles style and
 * exStyle (in), at x, y (in: parent client coordinates for WS_CHILD, else
 * screen) of size width, height (in; CW_USEDEFAULT for top-level windows),
 * child of parent (in) or, for a top-level window, owned by it; menu (in) is
 * the child id of WS_CHILD windows; param (in) reaches WM_CREATE. Positions
 * are held within -2^24 to 2^24 and sizes within 0 to 2^24. Messages:
 * WM_GETMINMAXINFO (not for WS_CHILD), WM_NCCREATE, WM_NCCALCSIZE,
 * WM_CREATE, WM_SIZE, WM_MOVE; WS_VISIBLE takes effect after them. Result:
 * the window, or null with ERROR_CANNOT_FIND_WND_CLASS,
 * ERROR_INVALID_WINDOW_HANDLE (parent), ERROR_TLW_WITH_WSCHILD (WS_CHILD
 * without parent) or ERROR_NOT_ENOUGH_MEMORY; when WM_NCCREATE answers FALSE,
 * WM_CREATE -1 or a creation hook refuses, the window is destroyed again
 * (WM_NCDESTROY, or WM_DESTROY and WM_NCDESTROY after WM_CREATE). */
SORRELIN_USER_API HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                                       int y, int width, int height, HWND parent, HMENU menu,
                                       HINSTANCE instance, LPVOID param);

/* Destroys window (in), the windows it owns and its children: WM_DESTROY
 * parent first, then WM_NCDESTROY children first; what it covered is
 * repainted. FALSE with ERROR_INVALID_WINDOW_HANDLE. */
SORRELIN_USER_API BOOL DestroyWindow(HWND window);

/* Whether window (in) is a live window. */
SORRELIN_USER_API BOOL IsWindow(HWND window);

/* The parent of a child window (in), the owner of a top-level one, or
 * null. */
SORRELIN_USER_API HWND GetParent(HWND window);

/* Moves window (in) into parent (in; null or the desktop window: among the
 * top-level windows), on top of its new siblings, its rectangle kept in
 * the new parent's coordinates; what it left is repainted. The old parent
 * (the desktop window for a top-level window), or null for a dead window
 * or parent, or a parent inside window (ERROR_INVALID_PARAMETER). */
SORRELIN_USER_API HWND SetParent(HWND window, HWND parent);

/* The window in relation (in: GW_ value) to window (in), or null. Children
 * are in z-order, the first created first. */
SORRELIN_USER_API HWND GetWindow(HWND window, UINT relation);

/* Whether child (in) descends from parent (in). */
SORRELIN_USER_API BOOL IsChild(HWND parent, HWND child);

/* The child of dialog (in) with id (in), or null (ERROR_INVALID_WINDOW_HANDLE
 * for a dead dialog). */
SORRELIN_USER_API HWND GetDlgItem(HWND dialog, int id);

/* The id of child window (in), 0 for none. */
SORRELIN_USER_API int GetDlgCtrlID(HWND window);

/* Window data at index (in): GWLP_WNDPROC, GWLP_HINSTANCE, GWLP_HWNDPARENT
 * (setting it gives a top-level window another owner, the top-level window
 * of the one given, or none),
 * GWLP_ID, GWL_STYLE, GWL_EXSTYLE, GWLP_USERDATA, or a byte offset into the
 * class's window extra bytes. The Set calls store value (in) and give the
 * previous value; 0 with ERROR_INVALID_INDEX or ERROR_INVALID_WINDOW_HANDLE
 * (last error 0 when the previous value was 0). The Long forms take and
 * give 32 bits (GWLP_WNDPROC needs the Ptr forms). */
SORRELIN_USER_API LONG_PTR GetWindowLongPtrA(HWND window, int index);
SORRELIN_USER_API LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
SORRELIN_USER_API LONG GetWindowLongA(HWND window, int index);
SORRELIN_USER_API LONG SetWindowLongA(HWND window, int index, LONG value);

/* Window text through WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH: text
 * (in, null as ""); buffer (out) of size (in) bytes with the terminator.
 * Results: TRUE or bytes copied or the length; FALSE or 0 for a dead
 * window. */
SORRELIN_USER_API BOOL SetWindowTextA(HWND window, LPCSTR text);
SORRELIN_USER_API int GetWindowTextA(HWND window, LPSTR buffer, int size);
SORRELIN_USER_API int GetWindowTextLengthA(HWND window);

/* The window's rectangle in screen coordinates, and its client area from
 * 0, 0 (out). FALSE for a dead window. */
SORRELIN_USER_API BOOL GetWindowRect(HWND window, LPRECT rect);
SORRELIN_USER_API BOOL GetClientRect(HWND window, LPRECT rect);

/* Converts point (in/out) between window's (in) client coordinates and the
 * screen's. */
SORRELIN_USER_API BOOL ClientToScreen(HWND window, LPPOINT point);
SORRELIN_USER_API BOOL ScreenToClient(HWND window, LPPOINT point);

/* Converts count (in) points (in/out) from from's (in) client coordinates
 * to to's (in; null: the screen for either). Result: the low word the x
 * move, the high word the y move; 0 for a dead window
 * (ERROR_INVALID_WINDOW_HANDLE). A RECT passes as two points. */
SORRELIN_USER_API int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);

/* Moves and sizes window (in) to x, y, width, height (in) and puts it after
 * insertAfter (in: a sibling or HWND_TOP, HWND_BOTTOM) as flags (in: SWP_)
 * allow: WM_WINDOWPOSCHANGING (may change the request), WM_NCCALCSIZE when
 * the size changes, WM_WINDOWPOSCHANGED (DefWindowProcA sends WM_SIZE and
 * WM_MOVE), repainting what it leaves and where it goes. Windows owned by a
 * top-level window stay above it. An active
 * top-level window that is hidden activates its owner (when visible and
 * enabled). */
SORRELIN_USER_API BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height,
                                    UINT flags);

/* SetWindowPos without a z-order change; repaint (in) FALSE adds
 * SWP_NOREDRAW. */
SORRELIN_USER_API BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);

/* Shows or hides window (in) as command (in: SW_ value): WM_SHOWWINDOW, then
 * SetWindowPos. Result: whether it was visible before. */
SORRELIN_USER_API BOOL ShowWindow(HWND window, int command);

/* Whether window (in) and all its ancestors have WS_VISIBLE. */
SORRELIN_USER_API BOOL IsWindowVisible(HWND window);

/* The window rectangle (in/out) of a client rectangle for style and
 * exStyle (in), with a one-row menu bar (SM_CYMENU) when menu (in) is
 * TRUE and the style is not WS_CHILD. */
SORRELIN_USER_API BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);

SORRELIN_USER_END

#endif
