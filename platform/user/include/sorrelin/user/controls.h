/* The standard controls "edit" (single line), "static" and "button" (push
 * and default push): styles, messages and notifications (BM_GETCHECK,
 * BM_SETCHECK, BST_ and DLGC_BUTTON are in messages.h). Notifications
 * reach the parent as WM_COMMAND, wParam MAKEWPARAM(id, code), lParam the
 * control. Each answers WM_GETDLGCODE, WM_SETFONT and WM_GETFONT (null:
 * the system font), and asks its parent for colours (WM_CTLCOLOREDIT,
 * WM_CTLCOLORSTATIC, WM_CTLCOLORBTN) when it paints. */
#ifndef SORRELIN_USER_CONTROLS_H
#define SORRELIN_USER_CONTROLS_H

/* Edit: a single line with a 1-pixel margin each side and above; the
 * caret while it has the focus; the selection shown only then (unless
 * ES_NOHIDESEL). Without ES_AUTOHSCROLL typing stops where the line is
 * full; with it the text scrolls to keep the caret in view. Characters
 * below a blank (Enter, Tab, Escape) are taken silently; Backspace deletes
 * backwards; Delete, the arrows, Home and End (Shift: selecting, Control:
 * by words) work on WM_KEYDOWN; a click places the caret, Shift-click and
 * dragging select, a double click selects the word (or run of blanks)
 * under it. No clipboard, undo or multiple lines. */
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_READONLY 0x0800L

#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_SETREADONLY 0x00CF
#define EM_GETLIMITTEXT 0x00D5

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501

/* Static: one line of text (DrawTextA, ampersand prefixes unless
 * SS_NOPREFIX) or a filled or framed rectangle. */
#define SS_LEFT 0x0000L
#define SS_CENTER 0x0001L
#define SS_RIGHT 0x0002L
#define SS_BLACKRECT 0x0004L
#define SS_GRAYRECT 0x0005L
#define SS_WHITERECT 0x0006L
#define SS_BLACKFRAME 0x0007L
#define SS_GRAYFRAME 0x0008L
#define SS_WHITEFRAME 0x0009L
#define SS_SIMPLE 0x000BL
#define SS_LEFTNOWORDWRAP 0x000CL
#define SS_TYPEMASK 0x001FL
#define SS_NOPREFIX 0x0080L
#define SS_CENTERIMAGE 0x0200L

/* Button: the classic raised push button, a black ring round the default
 * one, sunken while pushed, a dotted focus rectangle; other kinds are drawn
 * as push buttons. BN_CLICKED on a release of the mouse inside it, on the
 * release of Space, and for BM_CLICK. */
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFT 0x00000100L
#define BS_RIGHT 0x00000200L
#define BS_CENTER 0x00000300L
#define BS_TOP 0x00000400L
#define BS_BOTTOM 0x00000800L
#define BS_VCENTER 0x00000C00L
#define BS_NOTIFY 0x00004000L

#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5

#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

#define BN_CLICKED 0
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

/* WM_GETDLGCODE answers. */
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100

#endif
