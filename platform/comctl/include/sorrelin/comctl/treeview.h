/* The tree-view control "SysTreeView32" (registered by InitCommonControls):
 * items in a hierarchy, each with a text, two images (normal and selected)
 * from the control's image list, a state and a parameter. Item handles are
 * never reused; a message naming a deleted item fails (null or FALSE).
 * Notifications go to the parent as WM_NOTIFY (wParam the control's id);
 * a handler may delete items or the control itself.
 *
 * Look: item rows of equal height (the font's height + 2, at least the
 * images' height, made even); at depth d the image starts at
 * (d + r) * indent, r 1 with TVS_LINESATROOT (and lines or buttons), else
 * 0 (indent 19 from creation); the text's box begins 1 pixel after the
 * image and is 2 pixels wider each side than the text. The font: WM_SETFONT's, else
 * DEFAULT_GUI_FONT.
 * Dotted lines in COLOR_GRAYTEXT on pixels whose x + y is even, buttons as
 * 9-pixel boxes with a minus or plus; the selection filled in
 * COLOR_HIGHLIGHT while the control has the focus, in COLOR_BTNFACE without
 * it (TVS_SHOWSELALWAYS; else not shown), a drop highlight in
 * COLOR_HIGHLIGHT, the focused caret item with a dotted focus frame. A
 * vertical scroll bar (WS_VSCROLL) when the rows pass the client height.
 *
 * Mouse: a press on a button expands or collapses; a release sends
 * NM_CLICK and, unless it answers nonzero, selects the item pressed
 * (label editing starts by TVM_EDITLABEL only). A double click sends
 * NM_DBLCLK and, unless it answers nonzero, expands or collapses the item. Moving 4 pixels with the button
 * held on an item sends TVN_BEGINDRAG. Keys (after TVN_KEYDOWN): Up, Down, Home, End, Page Up and Down move
 * the caret among the visible items; Left collapses or goes to the parent, Right expands or goes to the first
 * child; + and - (the keypad's) expand and collapse. Collapsing an item above the caret moves the caret to
 * it; deleting the caret's item moves it to the next item, else the one before, else the parent. TVM_GETITEM
 * gives every state bit whatever stateMask says. Label editing ends with Enter (kept), Escape (dropped) or
 * the edit losing the focus (kept). TVI_SORT orders without case in the code page's order. */
#ifndef SORRELIN_COMCTL_TREEVIEW_H
#define SORRELIN_COMCTL_TREEVIEW_H

#include "imagelist.h"
#include "sorrelin/user.h"

#define WC_TREEVIEWA "SysTreeView32"

/* Scrolling the rows: WM_VSCROLL with an SB_ code in the low word (the
 * row for SB_THUMBPOSITION and SB_THUMBTRACK in the high word). */
#ifndef WM_VSCROLL
#define WM_VSCROLL 0x0115
#endif
#ifndef SB_LINEUP
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#endif

#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020

typedef struct SorrelinTreeItem* HTREEITEM;

#define TVI_ROOT ((HTREEITEM)(intptr_t)-0x10000)
#define TVI_FIRST ((HTREEITEM)(intptr_t)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(intptr_t)-0x0FFFE)
#define TVI_SORT ((HTREEITEM)(intptr_t)-0x0FFFD)

#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040

#define TVIS_FOCUSED 0x0001
#define TVIS_SELECTED 0x0002
#define TVIS_CUT 0x0004
#define TVIS_DROPHILITED 0x0008
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
#define TVIS_EXPANDEDONCE 0x0040

#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
#define TVE_TOGGLE 0x0003
#define TVE_COLLAPSERESET 0x8000

#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_DROPHILITE 0x0008
#define TVGN_CARET 0x0009

#define TVSIL_NORMAL 0
#define TVSIL_STATE 2

#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ONITEMSTATEICON 0x0040
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
#define TVHT_ABOVE 0x0100
#define TVHT_BELOW 0x0200
#define TVHT_TORIGHT 0x0400
#define TVHT_TOLEFT 0x0800

#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

#define TV_FIRST 0x1100
#define TVM_INSERTITEMA (TV_FIRST + 0)
#define TVM_INSERTITEM TVM_INSERTITEMA
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETINDENT (TV_FIRST + 6)
#define TVM_SETINDENT (TV_FIRST + 7)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETITEMA (TV_FIRST + 12)
#define TVM_GETITEM TVM_GETITEMA
#define TVM_SETITEMA (TV_FIRST + 13)
#define TVM_SETITEM TVM_SETITEMA
#define TVM_EDITLABELA (TV_FIRST + 14)
#define TVM_EDITLABEL TVM_EDITLABELA
#define TVM_GETEDITCONTROL (TV_FIRST + 15)
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_CREATEDRAGIMAGE (TV_FIRST + 18)

#define NM_FIRST 0U
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)

#define TVN_FIRST (0U - 400U)
#define TVN_SELCHANGINGA (TVN_FIRST - 1)
#define TVN_SELCHANGING TVN_SELCHANGINGA
#define TVN_SELCHANGEDA (TVN_FIRST - 2)
#define TVN_SELCHANGED TVN_SELCHANGEDA
#define TVN_ITEMEXPANDINGA (TVN_FIRST - 5)
#define TVN_ITEMEXPANDING TVN_ITEMEXPANDINGA
#define TVN_ITEMEXPANDEDA (TVN_FIRST - 6)
#define TVN_ITEMEXPANDED TVN_ITEMEXPANDEDA
#define TVN_BEGINDRAGA (TVN_FIRST - 7)
#define TVN_BEGINDRAG TVN_BEGINDRAGA
#define TVN_DELETEITEMA (TVN_FIRST - 9)
#define TVN_DELETEITEM TVN_DELETEITEMA
#define TVN_BEGINLABELEDITA (TVN_FIRST - 10)
#define TVN_BEGINLABELEDIT TVN_BEGINLABELEDITA
#define TVN_ENDLABELEDITA (TVN_FIRST - 11)
#define TVN_ENDLABELEDIT TVN_ENDLABELEDITA
#define TVN_KEYDOWN (TVN_FIRST - 12)

/* One item's fields; mask says which are read or written. */
typedef struct _TV_ITEMA {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
} TV_ITEMA, TVITEMA, *LPTV_ITEMA;
typedef TV_ITEMA TV_ITEM;
typedef TV_ITEMA TVITEM;

typedef struct _TV_INSERTSTRUCTA {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    TV_ITEMA item;
} TV_INSERTSTRUCTA, TVINSERTSTRUCTA, *LPTV_INSERTSTRUCTA;
typedef TV_INSERTSTRUCTA TV_INSERTSTRUCT;

typedef struct _TV_HITTESTINFO {
    POINT pt;
    UINT flags;
    HTREEITEM hItem;
} TV_HITTESTINFO, TVHITTESTINFO, *LPTV_HITTESTINFO;

/* TVN_SELCHANGING/ED, TVN_ITEMEXPANDING/ED, TVN_DELETEITEM, TVN_BEGINDRAG:
 * action (TVC_ or TVE_ code), the items before and after (mask
 * TVIF_HANDLE | TVIF_STATE | TVIF_PARAM), the drag point. */
typedef struct tagNMTREEVIEWA {
    NMHDR hdr;
    UINT action;
    TV_ITEMA itemOld;
    TV_ITEMA itemNew;
    POINT ptDrag;
} NMTREEVIEWA, NM_TREEVIEWA, *LPNMTREEVIEWA;
typedef NMTREEVIEWA NM_TREEVIEW;
typedef NMTREEVIEWA NMTREEVIEW;

/* TVN_BEGINLABELEDIT and TVN_ENDLABELEDIT (pszText the new text, null when
 * editing was dropped). */
typedef struct tagTVDISPINFOA {
    NMHDR hdr;
    TV_ITEMA item;
} TV_DISPINFOA, NMTVDISPINFOA, *LPNMTVDISPINFOA;
typedef TV_DISPINFOA TV_DISPINFO;

/* TVN_KEYDOWN: the virtual key and flags (0), packed. */
#pragma pack(push, 1)
typedef struct _TV_KEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
} TV_KEYDOWN, NMTVKEYDOWN, *LPNMTVKEYDOWN;
#pragma pack(pop)

#endif
