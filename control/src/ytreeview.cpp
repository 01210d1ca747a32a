// YTreeView and its self-deleting variant: a superclass of the tree-view
// control, so that windows of "TREEVIEW" templates are trees.
#include "ytreeview.h"

#include "control_class.h"

#include <cstring>

// Wraps the system tree-view control: most methods turn their arguments into one TVM_ message and
// cast the answer back. RegisterControlClass makes the control available to dialog templates,
// where YTreeViewAutoCreated serves as the object behind the window. Beyond the wrapping, double
// clicks on an item and key releases are first offered to the owner as WM_NOTIFY, and the
// control's own handling follows only if the owner answers 0 and the window still exists.
class YTreeViewAutoCreated;

template <> struct YControlTraits<YTreeView> {
    static constexpr const char* name = "TREEVIEW";
    static constexpr UINT style = CS_GLOBALCLASS;
    static constexpr const char* base = WC_TREEVIEWA;
    using Variant = YTreeViewAutoCreated;
};

class YTreeViewAutoCreated : public YSelfDeleting<YTreeView> {
  protected:
    // Passes the message on and returns the answer, since a FALSE here would end the creation of
    // the window.
    afx_msg BOOL OnNcCreate(LPCREATESTRUCTA) { return static_cast<BOOL>(Default()); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(YTreeViewAutoCreated, YSelfDeleting<YTreeView>)
ON_WM_NCCREATE()
END_MESSAGE_MAP()

IMPLEMENT_DYNAMIC(YTreeView, CWnd)

BEGIN_MESSAGE_MAP(YTreeView, CWnd)
ON_WM_LBUTTONDBLCLK()
ON_WM_KEYUP()
END_MESSAGE_MAP()

namespace {

// Room for 255 characters and the closing zero, both for inserting and for reading a text.
constexpr int kTextBuffer = 256;

// hdr must be the first member of its notification structure: the owner gets its address and casts
// it to the larger type. Without an owner the result is 0, as if the notification were not
// handled, so the default handling goes on.
LRESULT tell_owner(CWnd& tree, NMHDR& hdr, UINT code) {
    hdr.hwndFrom = tree.m_hWnd;
    hdr.idFrom = static_cast<UINT_PTR>(tree.GetDlgCtrlID());
    hdr.code = code;
    CWnd* owner = tree.GetOwner();
    if (!owner || !owner->m_hWnd) return 0;
    return ::SendMessageA(owner->m_hWnd, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

} // namespace

YTreeView::YTreeView() = default;

YTreeView::~YTreeView() {
    if (m_hWnd) DestroyWindow();
}

int YTreeView::Create(DWORD style, const RECT& rectangle, CWnd* parent, UINT id) {
    // Uses the system class directly, so a tree made in code does not need the "TREEVIEW" class.
    return CWnd::Create(WC_TREEVIEWA, nullptr, style, rectangle, parent, id);
}

int YTreeView::RegisterControlClass() {
    // Comes first because the system's tree class must exist before a class can be based on it.
    InitCommonControls();
    return YControlClass<YTreeView>::Register();
}

HTREEITEM YTreeView::InsertItem(HTREEITEM parent, const char* text, HTREEITEM insertAfter, int image,
                                LPARAM data) {
    char buffer[kTextBuffer] = {};
    // The structure wants a writable text, hence the copy. A text of 300 characters is cut to 255,
    // and the zeroed last byte ends it; null gives an empty label. The text is read here, so
    // LPSTR_TEXTCALLBACK cannot be passed.
    if (text) std::strncpy(buffer, text, kTextBuffer - 1);
    TV_INSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = insertAfter;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = buffer;
    insert.item.iImage = image;
    // The same image is used for both states, so selecting an item does not change its picture.
    insert.item.iSelectedImage = image;
    insert.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

HIMAGELIST YTreeView::CreateDragImage(HTREEITEM item) {
    // The control makes a new image list for this, which the caller has to destroy.
    return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL YTreeView::DeleteItem(HTREEITEM item) {
    return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL YTreeView::SetCurSel(HTREEITEM item) {
    return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
}

BOOL YTreeView::SelectDropTarget(HTREEITEM item) {
    // The drop highlight is separate from the selection that SetCurSel moves; null removes it.
    return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(item)));
}

void YTreeView::SetIndent(int indent) {
    SendMessage(TVM_SETINDENT, static_cast<WPARAM>(indent), 0);
}

int YTreeView::GetIndent() {
    return static_cast<int>(SendMessage(TVM_GETINDENT, 0, 0));
}

BOOL YTreeView::SetItem(TV_ITEM* item) {
    return static_cast<BOOL>(SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}

// The caller sets hItem and the mask first; fields not named in the mask are not filled in
// reliably.
BOOL YTreeView::GetItem(TV_ITEM* item) {
    return static_cast<BOOL>(SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}

HIMAGELIST YTreeView::SetImageList(HIMAGELIST list, int kind) {
    // Returns the list that was set before. The control does not destroy it, so it stays the
    // caller's to free.
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(list)));
}

HIMAGELIST YTreeView::GetImageList(int kind) {
    return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(kind), 0));
}

// The navigation methods below go through here. For the root, the caret and the drop highlight the
// item is not used, so they pass null.
HTREEITEM YTreeView::GetNextItem(HTREEITEM item, int code) {
    return reinterpret_cast<HTREEITEM>(
        SendMessage(TVM_GETNEXTITEM, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(item)));
}

int YTreeView::GetCount() {
    return static_cast<int>(SendMessage(TVM_GETCOUNT, 0, 0));
}

int YTreeView::GetVisibleCount() {
    return static_cast<int>(SendMessage(TVM_GETVISIBLECOUNT, 0, 0));
}

BOOL YTreeView::Expand(HTREEITEM item, UINT code) {
    return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM YTreeView::HitTest(TV_HITTESTINFO* info) {
    // info->pt must be in client coordinates; besides the returned item, the control fills in
    // info->flags, which OnLButtonDblClk passes on.
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}

HWND YTreeView::EditLabel(HTREEITEM item) {
    return reinterpret_cast<HWND>(SendMessage(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item)));
}

HWND YTreeView::GetEditControl() {
    return reinterpret_cast<HWND>(SendMessage(TVM_GETEDITCONTROL, 0, 0));
}

HTREEITEM YTreeView::GetCurSel() {
    return GetNextItem(nullptr, TVGN_CARET);
}

HTREEITEM YTreeView::GetDropHilight() {
    return GetNextItem(nullptr, TVGN_DROPHILITE);
}

HTREEITEM YTreeView::GetRoot() {
    return GetNextItem(nullptr, TVGN_ROOT);
}

HTREEITEM YTreeView::GetParent(HTREEITEM item) {
    return GetNextItem(item, TVGN_PARENT);
}

HTREEITEM YTreeView::GetChild(HTREEITEM item) {
    return GetNextItem(item, TVGN_CHILD);
}

HTREEITEM YTreeView::GetPrevious(HTREEITEM item) {
    return GetNextItem(item, TVGN_PREVIOUS);
}

LPARAM YTreeView::GetLPARAM(HTREEITEM item) {
    // The zeroed structure makes the result 0 if the item cannot be read, which looks the same as
    // a stored 0.
    TV_ITEM i{};
    i.mask = TVIF_PARAM;
    i.hItem = item;
    GetItem(&i);
    return i.lParam;
}

int YTreeView::GetItemRect(HTREEITEM item, RECT* rectangle, UINT textOnly) {
    if (!rectangle) return 0;
    // The handle takes the first bytes of the rectangle, on 64-bit Windows both left and top.
    // After a result of 0, as for an item under a collapsed parent, the rectangle holds no usable
    // position.
    std::memcpy(rectangle, &item, sizeof item); // the control reads the item there
    return static_cast<int>(SendMessage(TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rectangle)));
}

int YTreeView::GetText(HTREEITEM item, char* buffer, int size) {
    TV_ITEM i{};
    i.mask = TVIF_TEXT;
    i.hItem = item;
    i.pszText = buffer;
    // The size counts the closing zero, so a buffer of 256 holds 255 characters.
    i.cchTextMax = size;
    return GetItem(&i);
}

int YTreeView::GetText(HTREEITEM item, CString& text) {
    // Zeroed, so that a failed read leaves an empty string in text.
    char buffer[kTextBuffer] = {};
    const int r = GetText(item, buffer, kTextBuffer);
    text = buffer;
    return r;
}

void YTreeView::OnLButtonDblClk(UINT, CPoint point) {
    TV_HITTESTINFO hit{};
    hit.pt = point;
    if (HTREEITEM item = HitTest(&hit)) {
        NMTREEVIEWA n{};
        // The hit flags travel in action, so the owner can tell a double click on the label from
        // one on the icon or the expand button.
        n.action = hit.flags;
        n.itemNew.mask =
            TVIF_IMAGE | TVIF_PARAM | TVIF_STATE | TVIF_HANDLE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
        n.itemNew.hItem = item;
        GetItem(&n.itemNew);
        n.ptDrag = point;
        const HWND self = m_hWnd;
        // A nonzero answer keeps the control from its default handling, such as expanding the
        // item. A double click beside the items skips the owner and goes straight to Default.
        const LRESULT kept = tell_owner(*this, n.hdr, TVN_ITEMDBLCLK);
        // The owner may have destroyed the tree, and with it this object.
        if (!::IsWindow(self) || kept) return;
    }
    Default();
}

void YTreeView::OnKeyUp(UINT key, UINT, UINT flags) {
    // The structure of the control's key-down notification is reused; the code TVN_KEYUP tells the
    // two apart.
    TV_KEYDOWN k{};
    k.wVKey = static_cast<WORD>(key);
    k.flags = flags;
    const HWND self = m_hWnd;
    const LRESULT kept = tell_owner(*this, k.hdr, TVN_KEYUP);
    // The window is tested through the saved handle before Default, which would use the object.
    if (!::IsWindow(self) || kept) return;
    Default();
}
