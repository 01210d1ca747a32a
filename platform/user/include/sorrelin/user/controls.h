/* The standard controls "edit" (single line), "static", "button" (push
 * and default push), "listbox" and "combobox": styles, messages and notifications (BM_GETCHECK,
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
 * release of Space, and for BM_CLICK.
 * BS_RADIOBUTTON, BS_AUTORADIOBUTTON: a sunken 12x12 box at the left, its
 * centre 4x4 dot drawn while checked, the text after it (focus rectangle
 * round the text). An automatic one checks itself when clicked and
 * unchecks the other radio buttons of its group (the siblings from one
 * WS_GROUP to the next) before BN_CLICKED. In a dialog the arrow keys move
 * through the group and click the radio button they reach; Tab enters a
 * group at its checked one.
 * BS_CHECKBOX, BS_AUTOCHECKBOX: the same box with a tick while checked; an
 * automatic one toggles itself when clicked, before BN_CLICKED.
 * BS_GROUPBOX: an etched frame from half the text height down, the text in
 * it at 8 pixels from the left; it takes no focus and no clicks. */
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_GROUPBOX 0x00000007L
#define BS_AUTORADIOBUTTON 0x00000009L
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

/* List box: one column of strings (each with a value of the caller's),
 * single selection, sorted without case under LBS_SORT (after equal ones),
 * the item height the font's; scrolled by its top index so that the
 * selection moved by keys stays in view. Up, Down, Home, End, Page Up and
 * Page Down move the selection, a click selects; LBN_SELCHANGE (for the
 * user's changes only) and LBN_DBLCLK need LBS_NOTIFY. Searches ignore
 * case by the code page's characters: LB_FINDSTRING by prefix,
 * LB_FINDSTRINGEXACT whole, both from the item after the start (-1: from
 * the first) round to it. A failed allocation answers LB_ERRSPACE and
 * sends LBN_ERRSPACE.
 * WS_VSCROLL: a vertical bar right of the client area, which it narrows,
 * shows while the items pass the rows that fit whole, and goes when they
 * fit again; with LBS_DISABLENOSCROLL it always shows, its arrows grey
 * while there is nothing to scroll. While WM_SETREDRAW is FALSE the bar
 * waits too.
 * LBS_OWNERDRAWFIXED: the parent gives the item height once at creation
 * (WM_MEASUREITEM) and draws every item (WM_DRAWITEM, ODT_LISTBOX): the
 * whole item when painted (ODA_DRAWENTIRE), the old and new selection at
 * once when it moves (ODA_SELECT), the caret when the focus comes or goes
 * (ODA_FOCUS; item id -1 over the first item's place in an empty list).
 * Without LBS_HASSTRINGS an owner-drawn list keeps no text: LB_ADDSTRING's
 * lParam is the item's value, LB_GETTEXT copies that value, sorting does
 * not apply.
 *
 * LBS_EXTENDEDSEL (or LBS_MULTIPLESEL, handled the same way) selects a run
 * from an anchor to the caret: a press, or a navigation key without Shift,
 * selects the one item it reaches and makes it the anchor; with Shift, and
 * while the pressed button is dragged, the run goes from the anchor to the
 * item reached. LB_SELITEMRANGEEX (first, last) selects first to last, or
 * deselects last to first when last is the smaller, clamped to the items;
 * LB_SETSEL (on, index; -1 all); LB_GETSEL, LB_GETSELCOUNT; LB_GETCURSEL
 * and LB_GETCARETINDEX give the caret, LB_SETCURSEL is refused. On a
 * single-selection list the multiple-selection messages answer LB_ERR.
 * Any list scrolls by WM_VSCROLL (SB_LINEUP, SB_LINEDOWN, SB_PAGEUP,
 * SB_PAGEDOWN, SB_TOP, SB_BOTTOM; the last top shows a full page) and holds
 * its repainting while WM_SETREDRAW is FALSE. */
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_HASSTRINGS 0x0040L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
#define LB_SELITEMRANGEEX 0x0183
#define LB_SETSEL 0x0185
#define LB_GETSEL 0x0187
#define LB_GETSELCOUNT 0x0190
#define LB_GETCARETINDEX 0x019F

#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETCURSEL 0x0186
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
#define LB_ITEMFROMPOINT 0x01A9

#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_DISABLED 0x0004
#define ODS_FOCUS 0x0010
#define ODS_COMBOBOXEDIT 0x1000

#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

/* Combo box: a selection field over a list that drops down below it (a
 * pop-up list box, asking the combo box for its colours by
 * WM_CTLCOLORLISTBOX, which the combo box passes on to its parent as it
 * does its edit's requests). CBS_DROPDOWN: the field is an "edit" child
 * (id 1001) whose typing gives CBN_EDITUPDATE then CBN_EDITCHANGE (not a
 * text the combo box or its caller sets); the window text is the edit's.
 * CBS_DROPDOWNLIST: the field shows the selected item. F4, Alt+Down and
 * Alt+Up open and close the list, the button opens it, Up and Down move the
 * selection (CBN_SELCHANGE, the field's text following after it), a click
 * on an item picks it, a click elsewhere or the loss of the focus closes
 * it. Opening gives CBN_DROPDOWN first, closing CBN_CLOSEUP. The window is
 * as high as the field plus 6 (a 2-pixel sunken edge and a 1-pixel gap
 * round it); a taller height asked at creation or by a resize is the
 * list's height. The field's height (CB_SETITEMHEIGHT -1) follows the font
 * until it is set. The CB_ messages answer as the list box's do, CB_ERR and
 * CB_ERRSPACE for LB_ERR and LB_ERRSPACE (CBN_ERRSPACE sent); CB_FINDSTRING
 * is the list's case-insensitive prefix search after an index.
 * CBS_OWNERDRAWFIXED (with CBS_HASSTRINGS the items keep their text): the
 * parent gives the items' height once at creation (WM_MEASUREITEM,
 * ODT_COMBOBOX, the combo box's id, offered the font's height + 2) and
 * draws the list's items as an owner-drawn list box's (WM_DRAWITEM,
 * ODT_COMBOBOX, hwndItem the combo box, rcItem in the list, left 0) and,
 * for CBS_DROPDOWNLIST, the selection field (ODA_DRAWENTIRE with
 * ODS_COMBOBOXEDIT, ODS_SELECTED | ODS_FOCUS while it is lit, item id the
 * selection or -1, rcItem the field inside the edge, left 3). */
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L

#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158

#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8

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
