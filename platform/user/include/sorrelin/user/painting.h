/* Painting: update regions, paint and window DCs, clipped to the visible
 * part of a window (parents before children; children are drawn over unless
 * the parent has WS_CLIPCHILDREN). What a move, hide or destruction uncovers
 * is invalidated; no bits are saved. */
#ifndef SORRELIN_USER_PAINTING_H
#define SORRELIN_USER_PAINTING_H

#include "api.h"
#include "types.h"

SORRELIN_USER_BEGIN

/* Adds rect (in, client coordinates; null for the client area) of window
 * (in; null: every window) to its update region, erasing first when erase
 * (in); also to the children under it unless window has WS_CLIPCHILDREN.
 * FALSE for a dead window. */
SORRELIN_USER_API BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);

/* RedrawWindow's flags. */
#define RDW_INVALIDATE 0x0001
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_UPDATENOW 0x0100
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

/* With RDW_INVALIDATE adds rect (in, client coordinates; null for the
 * client area) of window (in) to its update region, erasing first only
 * with RDW_ERASE and not RDW_NOERASE, its children too unless
 * RDW_NOCHILDREN, its frame with RDW_FRAME; with RDW_VALIDATE removes it
 * instead (RDW_NOFRAME: the frame too). RDW_UPDATENOW then paints at once
 * (UpdateWindow). region (in) must be null (ERROR_INVALID_PARAMETER).
 * FALSE for a dead window or no memory. */
SORRELIN_USER_API BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);

/* Removes rect (in; null for all) from window's (in) update region. */
SORRELIN_USER_API BOOL ValidateRect(HWND window, const RECT* rect);

/* The bounds of window's (in) update region into rect (out, may be null);
 * with erase (in) it is erased first (WM_ERASEBKGND). Result: whether it is
 * not empty. */
SORRELIN_USER_API BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);

/* Sends WM_PAINT to window (in) when its update region is not empty, then
 * to its children. */
SORRELIN_USER_API BOOL UpdateWindow(HWND window);

/* Starts painting window (in): WM_NCPAINT when its frame is due, a DC
 * clipped to the update region in paint (out), WM_ERASEBKGND when erasing
 * is due (fErase: it was not done), and the update region emptied. Null
 * for a dead window. */
SORRELIN_USER_API HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
SORRELIN_USER_API BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

/* A DC on window's (in; null: the whole screen) client area (GetDC) or
 * whole window (GetWindowDC), clipped to its visible part; released by
 * ReleaseDC (window (in), dc (in)): 1, or 0 for no such DC. */
SORRELIN_USER_API HDC GetDC(HWND window);
SORRELIN_USER_API HDC GetWindowDC(HWND window);
SORRELIN_USER_API int ReleaseDC(HWND window, HDC dc);

#define DCX_WINDOW 0x00000001L
#define DCX_CACHE 0x00000002L
#define DCX_CLIPCHILDREN 0x00000008L
#define DCX_CLIPSIBLINGS 0x00000010L
#define DCX_LOCKWINDOWUPDATE 0x00000400L

/* GetDC (or with DCX_WINDOW (in flags) GetWindowDC) of window (in; null or
 * the desktop window: the whole screen, over every window). clip (in) must
 * be null (else ERROR_INVALID_PARAMETER); DCX_CACHE and
 * DCX_LOCKWINDOWUPDATE are accepted: every DC here is its own and draws
 * also while updates are locked. Released by ReleaseDC. */
SORRELIN_USER_API HDC GetDCEx(HWND window, HRGN clip, DWORD flags);

/* The desktop window: the whole screen behind the top-level windows. Its
 * window and client rectangles are the screen's. */
SORRELIN_USER_API HWND GetDesktopWindow(void);

/* Locks updates of window (in; the desktop: every window) so that drawing
 * on the screen through GetDCEx stays undisturbed: painting of the window
 * and what lies inside it waits (invalid parts accumulate) until the lock
 * is lifted by a null window, which paints what waited. One window at a
 * time: FALSE while another is locked, or for a dead window. */
SORRELIN_USER_API BOOL LockWindowUpdate(HWND window);

/* Fills rect (in) of dc (in) with brush (in; a system colour index + 1 is
 * that colour's brush). 1, or 0 for a bad DC or brush. */
SORRELIN_USER_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

/* Inverts every other pixel of the edge of rect (in) on dc (in): the
 * dotted focus rectangle (drawn twice, it is gone). FALSE for a bad DC. */
SORRELIN_USER_API BOOL DrawFocusRect(HDC dc, const RECT* rect);

/* Draws the vertical scroll bar of window (in) in its non-client area at
 * the right of its client area, SM_CXVSCROLL wide and as high as the
 * client area: two arrow boxes and, when total (in) passes shown (in), a
 * thumb for the first shown item top (in); otherwise the arrows are etched
 * grey, as a disabled bar's. For controls that keep their own scroll
 * position. */
SORRELIN_USER_API void SorrelinPaintVScrollBar(HWND window, int total, int shown, int top);

SORRELIN_USER_END

#endif
