// YTreeView: the tree-view control ("SysTreeView32") in a framework window
// object, with typed members for items, images and navigation and two
// notifications of its own, sent as WM_NOTIFY (wParam the control id) to
// its owner (the window SetOwner gave, else its parent):
// - TVN_ITEMDBLCLK on a double click on an item: an NMTREEVIEWA with the
//   hit-test flags as action, itemNew the hit item read with mask 0x7E
//   (TVIF_IMAGE | TVIF_PARAM | TVIF_STATE | TVIF_HANDLE |
//   TVIF_SELECTEDIMAGE | TVIF_CHILDREN) and ptDrag the point (client
//   coordinates). A double click on no item sends nothing.
// - TVN_KEYUP on a key release: a TV_KEYDOWN with the key and the key
//   flags (the high word of the message's lParam).
// A nonzero answer keeps the message from the control; an owner that
// destroys the tree while it is told ends the handling there. (The system
// tree gives these codes to info-tip notifications, which this control
// never sends.) In a dialog template the window class "TREEVIEW" makes a
// tree-view control with a YTreeView of its own, deleted with the window.
// The members return what the control returns (null, 0 or FALSE for a
// deleted item).
#pragma once

#include "control_api.h"

#include "sorrelin/comctl.h"

#define TVN_ITEMDBLCLK (0U - 413U)
#define TVN_KEYUP (0U - 414U)

class CONTROL_API YTreeView : public CWnd {
    DECLARE_DYNAMIC(YTreeView)
  public:
    YTreeView();
    // Destroys the window first.
    ~YTreeView() override;

    // A child tree-view control of parent (in) at rectangle (in) with
    // style (in) and control id (in), without a title: nonzero on success.
    int Create(DWORD style, const RECT& rectangle, CWnd* parent, UINT id);
    using CWnd::Create;

    // Registers the window class "TREEVIEW" (CS_GLOBALCLASS, arrow cursor,
    // no background) as a superclass of "SysTreeView32" (registering the
    // common controls first). Nonzero when it is registered with this
    // library's auto-create procedure afterwards; 0 when a class of that
    // name has another procedure (it stays) or registration fails.
    static int RegisterControlClass();

    // Inserts an item with text (in; at most its first 255 characters, null
    // as empty) under parent (in; null or TVI_ROOT: the top level) after
    // insertAfter (in: an item or TVI_FIRST, TVI_LAST, TVI_SORT), with image
    // (in) for both states and data (in) as its parameter: the new item, or
    // null.
    HTREEITEM InsertItem(HTREEITEM parent, const char* text, HTREEITEM insertAfter, int image, LPARAM data);

    // One control message each (TVM_ names in brackets).
    HIMAGELIST CreateDragImage(HTREEITEM item); // [CREATEDRAGIMAGE] the caller destroys it
    BOOL DeleteItem(HTREEITEM item);            // [DELETEITEM] TVI_ROOT: every item
    BOOL SetCurSel(HTREEITEM item);             // [SELECTITEM] TVGN_CARET
    BOOL SelectDropTarget(HTREEITEM item);      // [SELECTITEM] TVGN_DROPHILITE
    void SetIndent(int indent);                 // [SETINDENT]
    int GetIndent();                            // [GETINDENT]
    BOOL SetItem(TV_ITEM* item);                // [SETITEM]
    BOOL GetItem(TV_ITEM* item);                // [GETITEM]
    // [SETIMAGELIST], [GETIMAGELIST] of kind (in: TVSIL_NORMAL, TVSIL_STATE);
    // Set gives the list before.
    HIMAGELIST SetImageList(HIMAGELIST list, int kind);
    HIMAGELIST GetImageList(int kind);
    HTREEITEM GetNextItem(HTREEITEM item, int code); // [GETNEXTITEM] code a TVGN_ value
    int GetCount();                                  // [GETCOUNT]
    int GetVisibleCount();                           // [GETVISIBLECOUNT]
    BOOL Expand(HTREEITEM item, UINT code);          // [EXPAND] code a TVE_ value
    HTREEITEM HitTest(TV_HITTESTINFO* info);         // [HITTEST] info (in/out)
    HWND EditLabel(HTREEITEM item);                  // [EDITLABEL] the edit control
    HWND GetEditControl();                           // [GETEDITCONTROL]

    // GetNextItem with TVGN_CARET, TVGN_DROPHILITE, TVGN_ROOT (no item) and
    // TVGN_PARENT, TVGN_CHILD, TVGN_PREVIOUS (of item (in)).
    HTREEITEM GetCurSel();
    HTREEITEM GetDropHilight();
    HTREEITEM GetRoot();
    HTREEITEM GetParent(HTREEITEM item);
    HTREEITEM GetChild(HTREEITEM item);
    HTREEITEM GetPrevious(HTREEITEM item);
    using CWnd::GetParent;

    // The parameter of item (in); 0 for a deleted item.
    LPARAM GetLPARAM(HTREEITEM item);
    // The rectangle (out) of item (in), of its text only when textOnly
    // (in), client coordinates: nonzero when the item is shown (its
    // parents expanded).
    int GetItemRect(HTREEITEM item, RECT* rectangle, UINT textOnly);
    // The text of item (in) into buffer (out) of size (in) bytes, cut to
    // size - 1 characters and a terminator: nonzero on success. The second
    // form puts it into text (out), cut at 255 characters (empty for a
    // deleted item).
    int GetText(HTREEITEM item, char* buffer, int size);
    int GetText(HTREEITEM item, CString& text);

  protected:
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()
};
