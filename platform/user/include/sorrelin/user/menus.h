/* Menus, menu bars, accelerator tables and the foreground window.
 *
 * A menu holds items in order: strings with a command id, greyed or not,
 * separators, and pop-ups, each owning a sub-menu. TrackPopupMenu shows a
 * menu in a pop-up window at a point (inside the screen), after
 * WM_INITMENUPOPUP (wParam the menu, lParam 0) to the owner unless
 * TPM_NONOTIFY, and runs a modal loop: the mouse highlights the item under
 * it, a release over an enabled command picks it (a press and release of
 * the right button too with TPM_RIGHTBUTTON), Up and Down move the
 * highlight over enabled items, Enter picks, Escape, a press outside the
 * menus or a lost capture cancels. An enabled pop-up item opens its
 * sub-menu to the right of the item (to its left when the screen ends)
 * when the mouse rests on it or on Right or Enter (after WM_INITMENUPOPUP,
 * lParam the item's position); Left or Escape closes the deepest one. The
 * pick is posted to the owner as WM_COMMAND (wParam the id), or returned
 * with TPM_RETURNCMD. A WM_QUIT met in the loop cancels it and is posted
 * again.
 *
 * A top-level window given a menu (SetMenu, or CreateWindowExA's menu)
 * shows it as a bar of one row, SM_CYMENU (19) pixels high, under its
 * caption and above the client area (WM_NCCALCSIZE takes it off; its hit
 * test is HTMENU): on COLOR_MENU, each item's text 6 pixels in from
 * either side of the item and 3 below the bar's top, items side by side
 * from the left, cut at the window's edge. A left press on an item
 * (DefWindowProcA's WM_NCLBUTTONDOWN with HTMENU) sends WM_INITMENU (wParam
 * the bar's menu) and opens the item's sub-menu under it in the loop above,
 * the item drawn highlighted; moving over another item opens that one,
 * Left and Right step along the bar, a press on the open item closes it;
 * a release over a bar command picks it. Picks go to the window.
 *
 * Pop-ups are drawn in DEFAULT_GUI_FONT on COLOR_MENU with
 * COLOR_MENUTEXT, greyed items in COLOR_GRAYTEXT, the highlight in
 * COLOR_HIGHLIGHT with COLOR_HIGHLIGHTTEXT; a 1-pixel black frame, items
 * 18 pixels high with the text (its "&" prefixes underlined) 16 pixels
 * from the left and 2 below the item's top, 16 pixels right of the widest
 * text. The text after an item's first tab (a key name) is drawn right
 * aligned 16 pixels in from the right edge, in a column as wide as the
 * widest such text, 12 pixels right of the widest text before a tab. A
 * checked item has a 7 by 7 check mark at (4, 5) of the item, a pop-up
 * item a 4 by 7 arrow at 12 pixels left of the inside's right edge and 5
 * below the item's top; separators 8 pixels high with a COLOR_BTNSHADOW
 * and a COLOR_BTNHIGHLIGHT line at 3 and 4. */
#ifndef SORRELIN_USER_MENUS_H
#define SORRELIN_USER_MENUS_H

#include "api.h"
#include "types.h"

typedef struct HACCEL__* HACCEL;

#define MF_STRING 0x0000
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_CHECKED 0x0008
#define MF_POPUP 0x0010
#define MF_SEPARATOR 0x0800
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400

#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_TOPALIGN 0x0000
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100

/* Accelerator entries (fVirt: FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL, FALT). */
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10
typedef struct tagACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
} ACCEL, *LPACCEL;

/* System commands (WM_SYSCOMMAND wParam). */
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

SORRELIN_USER_BEGIN

/* An empty pop-up menu, or an empty menu (a menu bar); null with
 * ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_USER_API HMENU CreatePopupMenu(void);
SORRELIN_USER_API HMENU CreateMenu(void);
/* Frees menu (in) and every sub-menu it owns, however deeply nested; a
 * window showing it has no menu from then on. FALSE
 * (ERROR_INVALID_MENU_HANDLE) for no menu. */
SORRELIN_USER_API BOOL DestroyMenu(HMENU menu);
SORRELIN_USER_API BOOL IsMenu(HMENU menu);
/* Appends to menu (in) a string item (flags (in): MF_STRING with
 * MF_GRAYED, MF_DISABLED, MF_CHECKED) with command id (in) and text (in,
 * copied; "&" underlines the next character when drawn, "&&" is one "&"),
 * a separator (MF_SEPARATOR), or a pop-up (MF_POPUP with those states):
 * id is then the sub-menu's handle, and menu owns the sub-menu from then
 * on (DestroyMenu of menu frees it). FALSE with ERROR_INVALID_MENU_HANDLE
 * for no menu or sub-menu, ERROR_INVALID_PARAMETER for a sub-menu owned
 * already or one that is menu or owns it, ERROR_NOT_ENOUGH_MEMORY; menu is
 * unchanged then and the sub-menu stays the caller's. */
SORRELIN_USER_API BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
/* As AppendMenuA, but the item goes before the item position (in): a
 * position of menu (in) with MF_BYPOSITION in flags (in; past the end:
 * appended), else the command item of that id, found as GetMenuState
 * does, in the menu holding it. FALSE also when no item has that id. */
SORRELIN_USER_API BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
/* Items of menu (in), -1 for no menu. */
SORRELIN_USER_API int GetMenuItemCount(HMENU menu);
/* The sub-menu of the pop-up item at position (in) of menu (in); null for
 * another item, none, or a sub-menu destroyed meanwhile. */
SORRELIN_USER_API HMENU GetSubMenu(HMENU menu, int position);
/* Command of item position (in); -1 (as UINT) for a separator, a pop-up
 * or none. */
SORRELIN_USER_API UINT GetMenuItemID(HMENU menu, int position);
/* MF_ flags of item (in: a command id, searched depth first through the
 * sub-menus, or a position with MF_BYPOSITION in flags (in)); for a pop-up
 * MF_POPUP with its sub-menu's item count (at most 255) in bits 8 to 15;
 * -1 (as UINT) for none. */
SORRELIN_USER_API UINT GetMenuState(HMENU menu, UINT item, UINT flags);
/* Text of the item (in, by flags (in) as GetMenuState; pop-ups have text
 * too) into text (out, size (in) bytes, terminated); its length, 0 for
 * none. With no buffer (text null or size 0) the whole length. */
SORRELIN_USER_API int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int size, UINT flags);
/* Sets MF_GRAYED / MF_DISABLED of the item (in; flags (in) as
 * GetMenuState plus the new state); the previous state, -1 for none or
 * a separator. */
SORRELIN_USER_API BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
/* Shows menu (in) at x, y (in, screen; moved inside the screen) and tracks
 * it as above, for owner (in). flags (in): TPM_ values. reserved (in): 0;
 * rect (in): unused. TRUE, or the picked id (0 none) with TPM_RETURNCMD;
 * FALSE for no menu or owner. */
SORRELIN_USER_API BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                                      const RECT* rect);
/* The window's menu: set (menu (in), null for none) and read. The
 * window owns its menu: DestroyWindow destroys it (set another menu or
 * none first to keep it); SetMenu itself destroys nothing. FALSE for no
 * window (ERROR_INVALID_WINDOW_HANDLE), a WS_CHILD window
 * (ERROR_CHILD_WINDOW_MENU) or a handle that is no menu
 * (ERROR_INVALID_MENU_HANDLE). */
SORRELIN_USER_API BOOL SetMenu(HWND window, HMENU menu);
SORRELIN_USER_API HMENU GetMenu(HWND window);
/* Redraws the menu bar of window (in) at its next paint, after its items
 * changed. FALSE (ERROR_INVALID_WINDOW_HANDLE) for no window. */
SORRELIN_USER_API BOOL DrawMenuBar(HWND window);

/* An accelerator table of count (in) entries (in, copied; none for an
 * empty table); null with ERROR_INVALID_PARAMETER for a negative count or
 * entries missing, or ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_USER_API HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
SORRELIN_USER_API BOOL DestroyAcceleratorTable(HACCEL table);
/* Entries of table (in) into entries (out, count (in); null: none), the
 * number of entries. */
SORRELIN_USER_API int CopyAcceleratorTableA(HACCEL table, ACCEL* entries, int count);
/* The RT_ACCELERATOR resource name (in) of module (in) as a new table:
 * 8-byte records (flags, key, command, a pad), the last one's flags marked
 * 0x80. Null (ERROR_RESOURCE_DATA_NOT_FOUND) when it is missing, empty, not
 * whole records, unmarked or longer than 32767 entries. */
SORRELIN_USER_API HACCEL LoadAcceleratorsA(HINSTANCE module, LPCSTR name);
/* A key message (in) matching an entry of table (in) becomes WM_COMMAND
 * (the entry's command, 1) sent to window (in): WM_KEYDOWN and
 * WM_SYSKEYDOWN match FVIRTKEY entries of that key whose FSHIFT, FCONTROL
 * and FALT are the modifiers held; WM_CHAR matches character entries,
 * WM_SYSCHAR those with FALT. 1 when translated, else 0. */
SORRELIN_USER_API int TranslateAcceleratorA(HWND window, HACCEL table, LPMSG msg);

/* The application is the only one on the screen: the foreground window is
 * its active window (null while the application is deactivated), and
 * SetForegroundWindow activates the top-level window of window (in). */
SORRELIN_USER_API BOOL SetForegroundWindow(HWND window);
SORRELIN_USER_API HWND GetForegroundWindow(void);

SORRELIN_USER_END

#endif
