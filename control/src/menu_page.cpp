// CMenuPage: the frame's menu edited as a tree, built into a menu bar when
// the sheet's OK is pressed.
#include "cmenupage.h"

#include "customize_detail.h"
#include "module.h"

#include <new>


namespace {

// Turns the frame's menu into an editable tree and back. InsertNodes copies m_root into m_wndTree
// once, at start; from then on edits change the tree alone, and FillMenu reads it to build the bar
// that OnOK sends to the sheet. An item's image index is its type (pop-up, command or separator)
// and its LPARAM the command id, which is why HasTree insists on the image list. Additions go
// through InsertNear. A drag runs from BeginDrag through OnMouseMove to OnLButtonUp, and EndDrag
// closes it however it stops.
constexpr UINT kTemplate = 135, kPopupQuestion = 3, kEntryQuestion = 4, kDeleteCaption = 5,
               kSeparatorName = 57606, kCommandBitmap = 164, kPopupBitmap = 165, kSeparatorBitmap = 166;
constexpr int kCommands = 999, kCategories = 1013, kNewMenu = 1024, kAdd = 1035, kDelete = 1025, kTree = 1015,
              kInsertInto = 1037, kDescription = 1017;
constexpr int kImageSize = 10, kImages = 3, kHotSpotMargin = 12, kLabelBytes = 256;

// Frees from the leaves up. The node itself and its own name are left to the caller, and the node
// is empty afterwards, so a second call does nothing.
void free_children(YMenuNode& node) {
    for (int i = 0; node.pChildren && i < node.nChildren; ++i) {
        free_children(node.pChildren[i]);
        delete node.pChildren[i].pName;
    }
    delete[] node.pChildren;
    node.pChildren = nullptr;
    node.nChildren = 0;
}

// String id (in) of the resource library; empty when it is missing or
// memory runs out.
CString library_string(UINT id) {
    try {
        GUserText text;
        if (const HINSTANCE res = YGetResourceHandle()) text.LoadStringResource(res, id);
        return CString(static_cast<const char*>(text));
    } catch (const GMemoryException&) {
        return CString();
    }
}

// The list of the three images (pop-up, command, separator, at the indexes
// it sets), or null when one of them does not load.
HIMAGELIST make_images(int& popup, int& command, int& separator) {
    // The caller owns the returned list and must destroy it.
    HIMAGELIST list = ImageList_Create(kImageSize, kImageSize, ILC_COLORDDB, kImages, 0);
    if (!list) return nullptr;
    const struct {
        UINT id;
        int* index;
    } images[] = {{kPopupBitmap, &popup}, {kCommandBitmap, &command}, {kSeparatorBitmap, &separator}};
    for (const auto& image : images) {
        HBITMAP bitmap = nullptr;
        if (CMenuPage::m_nFailBitmaps > 0) --CMenuPage::m_nFailBitmaps;
        else if (const HINSTANCE res = YGetResourceHandle())
            bitmap = ::LoadBitmapA(res, MAKEINTRESOURCEA(image.id));
        *image.index = bitmap ? ImageList_Add(list, bitmap, nullptr) : -1;
        // The image list keeps its own copy of the picture, so the bitmap can go whether or not it
        // was added.
        if (bitmap) ::DeleteObject(bitmap);
    }
    // All or nothing: with two of three images loaded the count is 2 and the list is dropped,
    // since two entry types would share no reliable index.
    if (ImageList_GetImageCount(list) < kImages) {
        ImageList_Destroy(list);
        return nullptr;
    }
    return list;
}

// The copies of a command's keys, freed however the caller leaves.
struct KeyCopies {
    CPtrArray keys;
    KeyCopies() = default;
    // Copying is forbidden because two objects would delete the same entries.
    KeyCopies(const KeyCopies&) = delete;
    KeyCopies& operator=(const KeyCopies&) = delete;
    ~KeyCopies() {
        for (INT_PTR i = 0; i < keys.GetSize(); ++i)
            delete static_cast<ACCEL*>(keys[i]);
    }
};

} // namespace

IMPLEMENT_DYNCREATE(CMenuPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CMenuPage, CPropertyPage)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_DESTROY()
ON_WM_CANCELMODE()
ON_MESSAGE(WM_CAPTURECHANGED, OnCaptureChanged)
ON_COMMAND(kNewMenu, OnNewMenu)
ON_COMMAND(kAdd, OnAdd)
ON_COMMAND(kInsertInto, OnInsertInto)
ON_COMMAND(kDelete, OnDelete)
ON_CONTROL(CBN_SELCHANGE, kCategories, OnCategoryChange)
ON_CONTROL(LBN_SELCHANGE, kCommands, OnCommandChange)
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
END_MESSAGE_MAP()

int CMenuPage::m_nFailSubclass = 0;
// The number of image loads that make_images still treats as failed; at zero it loads normally.
int CMenuPage::m_nFailBitmaps = 0;

// The image indexes start at -1, which is also what ImageOf returns for no item. Comparing the two
// therefore means something only after make_images has succeeded, as HasTree checks.
CMenuPage::CMenuPage()
    : CPropertyPage(kTemplate), m_nPopupImage(-1), m_nCommandImage(-1), m_nSeparatorImage(-1), m_bDragging(FALSE),
      m_hDragItem(nullptr), m_hDragImage(nullptr), m_bInsertInto(FALSE), m_bHasMenu(FALSE),
      m_pCategories(nullptr), m_hLightFont(nullptr), m_pAccelerators(nullptr) {
    // The template is the resource library's, whatever handle the client set.
    m_psp.hInstance = YGetResourceHandle();
}

// free_children leaves the root's own name, so it is deleted separately.
CMenuPage::~CMenuPage() {
    free_children(m_root);
    delete m_root.pName;
    m_root.pName = nullptr;
    if (m_hLightFont) ::DeleteObject(m_hLightFont);
}

void CMenuPage::OnReserved() {}

void CMenuPage::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, kCommands, m_wndCommands);
    DDX_Control(dx, kCategories, m_wndCategories);
    DDX_Control(dx, kNewMenu, m_btnNewMenu);
    DDX_Control(dx, kAdd, m_btnAdd);
    DDX_Control(dx, kDelete, m_btnDelete);
}

CFrameWnd* CMenuPage::Frame() const {
    return control_detail::page_frame(m_hWnd);
}

// False when the tree could not be subclassed, when its images did not load and after OnDestroy
// has taken them away.
BOOL CMenuPage::HasTree() const {
    // Without its images the tree takes no entries.
    return m_wndTree.m_hWnd && ::IsWindow(m_wndTree.m_hWnd) &&
           const_cast<YTreeView&>(m_wndTree).GetImageList(TVSIL_NORMAL) != nullptr;
}

BOOL CMenuPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    bool subclassed = false;
    // A count above zero makes the subclassing fail once and goes down by one.
    if (m_nFailSubclass > 0) --m_nFailSubclass;
    else subclassed = m_wndTree.SubclassDlgItem(kTree, this);
    // Without the tree there is nothing to edit, so the lists stay unfilled.
    if (!subclassed) return TRUE;

    // The images are set before the entries go in, because the entries are told apart by them.
    if (HIMAGELIST images = make_images(m_nPopupImage, m_nCommandImage, m_nSeparatorImage)) {
        m_wndTree.SetImageList(images, TVSIL_NORMAL);
        if (m_bHasMenu) InsertNodes(TVI_ROOT, m_root);
    }

    if (m_pCategories)
        for (INT_PTR i = 0; i < m_pCategories->GetSize(); ++i)
            m_wndCategories.AddString(m_pCategories->GetAt(i)->strName);
    m_wndCategories.SetCurSel(0);
    // Selecting by code sends no notification, so the handler is called directly.
    OnCategoryChange();
    // An empty tree takes its first entry without a selection.
    m_btnNewMenu.EnableWindow(HasTree() && !m_wndTree.GetRoot());
    m_btnDelete.EnableWindow(FALSE);
    m_btnAdd.EnableWindow(FALSE);
    m_hLightFont = control_detail::set_light_font(*this, kDescription);
    return TRUE;
}

// Adds the children in their order and goes into a pop-up once its own item exists. If an item
// cannot be inserted, what lies below it is skipped.
void CMenuPage::InsertNodes(HTREEITEM parent, const YMenuNode& node) {
    for (int i = 0; node.pChildren && i < node.nChildren; ++i) {
        const YMenuNode& child = node.pChildren[i];
        const int image = child.nType == YMenuNode::kPopup     ? m_nPopupImage
                          : child.nType == YMenuNode::kCommand ? m_nCommandImage
                                                               : m_nSeparatorImage;
        const char* name = "";
        try {
            if (child.pName) name = *child.pName;
        } catch (const GMemoryException&) {
            // Shown without its name rather than not at all.
        }
        HTREEITEM item = m_wndTree.InsertItem(parent, name, TVI_LAST, image, child.nID);
        if (item && child.nType == YMenuNode::kPopup) InsertNodes(item, child);
    }
}

// Gives the entry's type as an image index, or -1 for no item or a failed query.
int CMenuPage::ImageOf(HTREEITEM item) {
    TV_ITEM info{};
    info.mask = TVIF_IMAGE;
    info.hItem = item;
    return item && m_wndTree.GetItem(&info) ? info.iImage : -1;
}

void CMenuPage::OnCategoryChange() {
    m_wndCommands.ResetContent();
    SetDescription(0, nullptr);
    m_btnAdd.EnableWindow(FALSE);
    // Added first because OnAdd takes position 0 for the separator. Its data is 0, the id that the
    // loop below skips for commands.
    const int separator = m_wndCommands.AddString(library_string(kSeparatorName));
    if (separator >= 0) m_wndCommands.SetItemData(separator, 0);
    const int at = m_wndCategories.GetCurSel();
    if (!m_pCategories || at < 0 || at >= m_pCategories->GetSize()) return;
    const YCategory* c = m_pCategories->GetAt(at);
    for (INT_PTR i = 0; i < c->arrNames.GetSize() && i < c->arrIDs.GetSize(); ++i) {
        const UINT id = c->arrIDs[i];
        if (!id) continue;
        const int item = m_wndCommands.AddString(c->arrNames[i]);
        if (item >= 0) m_wndCommands.SetItemData(item, id);
    }
}

// Add needs a place to put the command: a selected item or an empty tree.
void CMenuPage::OnCommandChange() {
    const int at = m_wndCommands.GetCurSel();
    if (at < 0) return;
    SetDescription(static_cast<UINT>(m_wndCommands.GetItemData(at)), nullptr);
    m_btnAdd.EnableWindow(HasTree() && (m_wndTree.GetCurSel() || !m_wndTree.GetRoot()));
}

BOOL CMenuPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // Notifications from elsewhere, the property sheet's own among them, must reach the base class
    // for the page to work.
    if (!hdr || !m_wndTree.m_hWnd || hdr->hwndFrom != m_wndTree.m_hWnd)
        return CPropertyPage::OnNotify(wParam, lParam, result);
    switch (hdr->code) {
    case TVN_SELCHANGED: {
        // The item is null when the selection was cleared, as BeginDrag does; the buttons then
        // depend on whether the tree is empty.
        const HTREEITEM item = reinterpret_cast<const NMTREEVIEWA*>(lParam)->itemNew.hItem;
        const bool empty = !m_wndTree.GetRoot();
        m_btnNewMenu.EnableWindow(item || empty);
        m_btnDelete.EnableWindow(item != nullptr);
        m_btnAdd.EnableWindow((item || empty) && m_wndCommands.GetCurSel() >= 0);
        SetDescription(item ? static_cast<UINT>(m_wndTree.GetLPARAM(item)) : 0, nullptr);
        *result = 0;
        return TRUE;
    }
    case TVN_BEGINLABELEDIT: {
        // A result other than zero stops the edit, so a separator cannot be given a label.
        const auto* info = reinterpret_cast<const TV_DISPINFOA*>(lParam);
        *result = ImageOf(info->item.hItem) == m_nSeparatorImage;
        return TRUE;
    }
    case TVN_ENDLABELEDIT: {
        const auto* info = reinterpret_cast<const TV_DISPINFOA*>(lParam);
        *result = FALSE; // the item's text is set here, in its converted form
        // Null text means that the edit was cancelled.
        if (!info->item.pszText) return TRUE;
        try {
            GUserText text(info->item.pszText);
            // The limit is in bytes of the ANSI code page, not in characters, so text in a
            // double-byte code page may be cut to fewer than 256 characters.
            text.TruncateToCodePageSize(kLabelBytes, CP_ACP);
            TV_ITEM item{};
            item.mask = TVIF_TEXT;
            item.hItem = info->item.hItem;
            item.pszText = const_cast<char*>(static_cast<const char*>(text));
            m_wndTree.SetItem(&item);
        } catch (const GMemoryException&) {
            // The label stays as it was.
        }
        return TRUE;
    }
    case TVN_BEGINDRAG:
        BeginDrag(*reinterpret_cast<const NMTREEVIEWA*>(lParam));
        *result = 0;
        return TRUE;
    default:
        return CPropertyPage::OnNotify(wParam, lParam, result);
    }
}

// Returns the new item, or null when the place is not allowed. With Open selected in a File menu
// of Open and Save, the entry goes between them. With File selected it goes before Open if
// m_bInsertInto is set, and otherwise after File at the top level.
HTREEITEM CMenuPage::InsertNear(HTREEITEM selected, const char* text, int image, LPARAM data, bool separator) {
    if (!selected) {
        // Only an empty tree takes a first entry, and never a separator.
        if (m_wndTree.GetRoot() || separator) return nullptr;
        return m_wndTree.InsertItem(TVI_ROOT, text, TVI_FIRST, image, data);
    }
    if (m_bInsertInto && ImageOf(selected) == m_nPopupImage) {
        HTREEITEM item = m_wndTree.InsertItem(selected, text, TVI_FIRST, image, data);
        // Opened so that the new child can be seen.
        m_wndTree.Expand(selected, TVE_EXPAND);
        return item;
    }
    HTREEITEM parent = m_wndTree.GetParent(selected);
    // A separator belongs inside a pop-up, so it is refused at the top level.
    if (separator && !parent) return nullptr;
    return m_wndTree.InsertItem(parent ? parent : TVI_ROOT, text, selected, image, data);
}

void CMenuPage::OnNewMenu() {
    if (!HasTree()) return;
    // The entry starts without a name and goes straight into editing for the user to type one.
    if (HTREEITEM item = InsertNear(m_wndTree.GetCurSel(), "", m_nPopupImage, 0, false)) m_wndTree.EditLabel(item);
}

void CMenuPage::OnAdd() {
    const int at = m_wndCommands.GetCurSel();
    if (!HasTree() || at < 0) return;
    CString text;
    m_wndCommands.GetText(at, text);
    const bool separator = at == 0;
    InsertNear(m_wndTree.GetCurSel(), text, separator ? m_nSeparatorImage : m_nCommandImage,
               static_cast<LPARAM>(m_wndCommands.GetItemData(at)), separator);
}

// Flips the flag that InsertNear, DropTargetAt and OnLButtonUp read to choose between inside a
// pop-up and after it.
void CMenuPage::OnInsertInto() {
    m_bInsertInto = !m_bInsertInto;
}

void CMenuPage::OnDelete() {
    if (!HasTree()) return;
    const HTREEITEM item = m_wndTree.GetCurSel();
    if (!item) return;
    // Deleting a pop-up takes everything below it along, hence its own question.
    const CString question = library_string(ImageOf(item) == m_nPopupImage ? kPopupQuestion : kEntryQuestion);
    const CString caption = library_string(kDeleteCaption);
    const HWND self = m_hWnd;
    // The message box runs its own loop, during which the page can be closed; the saved handle
    // shows whether it still exists.
    if (MessageBox(question, caption, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK || !::IsWindow(self)) return;
    m_wndTree.DeleteItem(item);
    SetDescription(0, nullptr);
}

// The drag state is set after the image and the drag have both been made, so a failure on the way
// leaves nothing for EndDrag to undo.
void CMenuPage::BeginDrag(const NMTREEVIEWA& info) {
    if (m_bDragging || !HasTree()) return;
    const HTREEITEM item = info.itemNew.hItem;
    m_wndTree.SetCurSel(nullptr);
    m_hDragImage = m_wndTree.CreateDragImage(item);
    if (!m_hDragImage) return;
    RECT text{};
    m_wndTree.GetItemRect(item, &text, TRUE);
    // The rectangle covers the text alone and is widened to the left to allow for the icon. With
    // the text at 40 and the press at 45, the hot spot is 45 - (40 - 12) = 17 pixels into the
    // image.
    text.left -= kHotSpotMargin;
    if (!ImageList_BeginDrag(m_hDragImage, 0, info.ptDrag.x - text.left, info.ptDrag.y - text.top)) {
        ImageList_Destroy(m_hDragImage);
        m_hDragImage = nullptr;
        return;
    }
    ImageList_DragEnter(m_wndTree.m_hWnd, info.ptDrag.x, info.ptDrag.y);
    m_hDragItem = item;
    m_bDragging = TRUE;
    ::ShowCursor(FALSE);
    // Mouse messages now come to the page, not the tree, wherever the pointer goes.
    SetCapture();
}

// Returns null where a drop is not allowed, which leaves no item highlighted and makes a release
// there do nothing.
HTREEITEM CMenuPage::DropTargetAt(CPoint treePoint) {
    TV_HITTESTINFO hit{};
    hit.pt = treePoint;
    const HTREEITEM target = m_wndTree.HitTest(&hit);
    if (!target || !(hit.flags & TVHT_ONITEM)) return nullptr;
    // Climbs from the target to the root. Dropping an item into its own branch would put the copy
    // inside what is deleted afterwards.
    for (HTREEITEM up = target; up; up = m_wndTree.GetParent(up))
        if (up == m_hDragItem) return nullptr; // the item itself or one of its own
    // Keeps a separator off the top level, unless it would go inside a top-level pop-up.
    if (ImageOf(m_hDragItem) == m_nSeparatorImage && !m_wndTree.GetParent(target) &&
        !(m_bInsertInto && ImageOf(target) == m_nPopupImage))
        return nullptr;
    return target;
}

void CMenuPage::OnMouseMove(UINT flags, CPoint point) {
    if (!m_bDragging || !HasTree()) {
        CPropertyPage::OnMouseMove(flags, point);
        return;
    }
    // The point comes in page coordinates; the hit test and the drag image need the tree's.
    MapWindowPoints(&m_wndTree, &point, 1);
    ImageList_DragMove(point.x, point.y);
    const HTREEITEM target = DropTargetAt(point);
    // Leaves early over the same target, so the tree is not repainted at each small move.
    if (target == m_wndTree.GetDropHilight()) return;
    // The tree repaints under the image: hidden meanwhile, so that what it
    // covers is taken again afterwards.
    ImageList_DragShowNolock(FALSE);
    m_wndTree.SelectDropTarget(target);
    m_wndTree.UpdateWindow();
    ImageList_DragShowNolock(TRUE);
}

// Copies the item with its whole branch and leaves the original in place. The children are
// appended, so they keep their order.
HTREEITEM CMenuPage::CopyItem(HTREEITEM item, HTREEITEM parent, HTREEITEM after) {
    CString text;
    m_wndTree.GetText(item, text);
    HTREEITEM copy = m_wndTree.InsertItem(parent ? parent : TVI_ROOT, text, after, ImageOf(item),
                                          m_wndTree.GetLPARAM(item));
    for (HTREEITEM child = m_wndTree.GetChild(item); copy && child;
         child = m_wndTree.GetNextItem(child, TVGN_NEXT))
        CopyItem(child, copy, TVI_LAST);
    return copy;
}

void CMenuPage::OnLButtonUp(UINT flags, CPoint point) {
    if (!m_bDragging) {
        CPropertyPage::OnLButtonUp(flags, point);
        return;
    }
    // The highlighted item is used, not the release point, so the entry lands where the user was
    // shown.
    const HTREEITEM target = HasTree() ? m_wndTree.GetDropHilight() : nullptr;
    if (target) {
        // The image is hidden while the tree changes beneath it.
        ImageList_DragShowNolock(FALSE);
        if (m_bInsertInto && ImageOf(target) == m_nPopupImage) {
            CopyItem(m_hDragItem, target, TVI_FIRST);
            m_wndTree.Expand(target, TVE_EXPAND);
        } else {
            CopyItem(m_hDragItem, m_wndTree.GetParent(target), target);
        }
        // The move is a copy followed by this deletion, which removes the original's branch too.
        m_wndTree.DeleteItem(m_hDragItem);
        m_wndTree.SelectDropTarget(nullptr);
    }
    EndDrag();
}

// Can be called at any time: without a drag it returns at once, so the cursor is shown again
// exactly once for each time BeginDrag hid it.
void CMenuPage::EndDrag() {
    if (!m_bDragging) return;
    // Cleared first: releasing the capture below comes back here.
    m_bDragging = FALSE;
    ImageList_DragLeave(m_wndTree.m_hWnd);
    ImageList_EndDrag();
    if (m_hDragImage) ImageList_Destroy(m_hDragImage);
    m_hDragImage = nullptr;
    m_hDragItem = nullptr;
    if (HasTree()) m_wndTree.SelectDropTarget(nullptr);
    Invalidate();
    // Skipped when another window has already taken the capture, which would otherwise lose it.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    ::ShowCursor(TRUE);
}

void CMenuPage::OnCancelMode() {
    EndDrag();
    CPropertyPage::OnCancelMode();
}

LRESULT CMenuPage::OnCaptureChanged(WPARAM, LPARAM lParam) {
    // The message names the window gaining the capture; the drag goes on if that is the page
    // itself.
    if (reinterpret_cast<HWND>(lParam) != m_hWnd) EndDrag();
    return Default();
}

void CMenuPage::OnDestroy() {
    // Comes first, while the tree's window still exists for the drag image to leave.
    EndDrag();
    // The frame was disabled while the page showed; a sheet closed without
    // a menu sent would leave it so.
    if (CFrameWnd* frame = Frame())
        if (!frame->IsWindowEnabled()) frame->EnableWindow(TRUE);
    // The tree does not own its images.
    if (m_wndTree.m_hWnd && ::IsWindow(m_wndTree.m_hWnd))
        if (HIMAGELIST images = m_wndTree.SetImageList(nullptr, TVSIL_NORMAL)) ImageList_Destroy(images);
    CPropertyPage::OnDestroy();
}

// Appends the item and its following siblings. It stops with FALSE at the first failure and leaves
// the menu half filled for the caller to destroy.
BOOL CMenuPage::FillMenu(HMENU menu, HTREEITEM first) {
    for (HTREEITEM item = first; item; item = m_wndTree.GetNextItem(item, TVGN_NEXT)) {
        const int image = ImageOf(item);
        if (image == m_nSeparatorImage) {
            if (!::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr)) return FALSE;
            continue;
        }
        CString text;
        m_wndTree.GetText(item, text);
        const auto id = static_cast<UINT>(m_wndTree.GetLPARAM(item));
        // The first of the command's keys is shown after a tab, as in Save, tab, Ctrl+S; further
        // keys are not mentioned.
        if (image != m_nPopupImage && m_pAccelerators) {
            KeyCopies copies;
            m_pAccelerators->GetCommandKeys(id, copies.keys);
            if (copies.keys.GetSize() > 0) {
                GUserText name;
                m_pAccelerators->KeyName(static_cast<ACCEL*>(copies.keys[0]), name);
                text += '\t';
                text += static_cast<const char*>(name);
            }
        }
        if (image != m_nPopupImage) {
            if (!::AppendMenuA(menu, MF_STRING, id, text)) return FALSE;
            continue;
        }
        // The pop-up belongs to this call until it is appended. From then on it goes with the menu
        // that holds it, so it is destroyed here only on a failure or an exception before that.
        HMENU popup = ::CreatePopupMenu();
        if (!popup) return FALSE;
        bool added = false;
        try {
            added = FillMenu(popup, m_wndTree.GetChild(item)) &&
                    ::AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text);
        } catch (...) {
            ::DestroyMenu(popup);
            throw;
        }
        if (!added) {
            ::DestroyMenu(popup);
            return FALSE;
        }
    }
    return TRUE;
}

// A page whose window was not created changes nothing. The finished bar passes to whoever answers
// the message with a value other than 0; otherwise it is destroyed here, if it is still a menu.
void CMenuPage::OnOK() {
    if (!m_hWnd || !HasTree()) return;
    const HTREEITEM first = m_wndTree.GetRoot();
    // An empty tree replaces the frame's menu only when it held one that
    // the user emptied.
    if (!first && !m_bHasMenu) return;
    const HWND sheet = ::GetParent(m_hWnd);
    if (!sheet) return;
    HMENU bar = ::CreateMenu();
    if (!bar) return;
    // A menu that cannot be made whole is not sent: the frame keeps its own.
    bool filled = false;
    // These exceptions leave filled false, so the partial bar is destroyed below.
    try {
        filled = FillMenu(bar, first);
    } catch (const GMemoryException&) {
    } catch (const std::bad_alloc&) {
    } catch (CException* e) {
        e->Delete();
    }
    if (!filled) {
        ::DestroyMenu(bar);
        return;
    }
    // No one took the menu when the answer is 0.
    if (!::SendMessageA(sheet, WM_MENUCHANGED, 0, reinterpret_cast<LPARAM>(bar)) && ::IsMenu(bar))
        ::DestroyMenu(bar);
}

BOOL CMenuPage::OnSetActive() {
    // The client's resource handle is replaced for the base call alone.
    const HINSTANCE previous = YSwapResourceHandle();
    const BOOL shown = CPropertyPage::OnSetActive();
    AfxSetResourceHandle(previous);
    SetDescription(0, nullptr);
    // The frame stays disabled until it is enabled again, at the latest in OnDestroy.
    if (CFrameWnd* frame = Frame()) frame->EnableWindow(FALSE);
    return shown;
}

BOOL CMenuPage::OnKillActive() {
    return CPropertyPage::OnKillActive();
}

// Puts prompts sent to the page into its description field.
LRESULT CMenuPage::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    SetDescription(static_cast<UINT>(wParam), reinterpret_cast<const char*>(lParam));
    return 0;
}

void CMenuPage::SetDescription(UINT id, const char* text) {
    control_detail::show_description(m_hWnd, kDescription, id, text);
}
