// CCustomFrame's category table and what its toolbars ask of it: command
// images, button sizes, prompts and tool tips.
#include "ccustomframe.h"
#include "ydockcontext.h"

#include "ytoolbar.h"
#include "sorrelin/comctl/tooltips.h"

#include <cstring>
#include <memory>

// YCategoryList

YCategoryList::YCategoryList() = default;

// The list owns its categories, while the array holds bare pointers and would not delete them.
YCategoryList::~YCategoryList() {
    RemoveAll();
}

INT_PTR YCategoryList::GetSize() const {
    return m_items.GetSize();
}

YCategory* YCategoryList::GetAt(INT_PTR index) const {
    return static_cast<YCategory*>(m_items.GetAt(index));
}

// Ownership passes on entry: if the array cannot grow, the category is deleted here before the
// exception goes on, so the caller must not delete it again.
void YCategoryList::Add(YCategory* category) {
    try {
        m_items.Add(category);
    } catch (CMemoryException*) {
        delete category;
        throw;
    }
}

// Moving index 1 of A, B, C, D gives A, C, D, B. The frame's lookups run from the end, so the
// moved category is found first from then on. An index out of range changes nothing.
void YCategoryList::MoveToEnd(INT_PTR index) {
    if (index < 0 || index >= m_items.GetSize()) return;
    void* c = m_items[index];
    // Moving within the array needs no memory: shift the rest down.
    for (INT_PTR i = index; i + 1 < m_items.GetSize(); ++i)
        m_items[i] = m_items[i + 1];
    m_items[m_items.GetSize() - 1] = c;
}

void YCategoryList::RemoveAll() {
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
        delete GetAt(i);
    // Emptying the array drops the deleted pointers, which makes a second call, such as the
    // destructor's, harmless.
    m_items.RemoveAll();
}

// CCustomFrame

IMPLEMENT_DYNCREATE(CCustomFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CCustomFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
ON_MESSAGE(WM_GETBITMAPINFO, OnGetBitmapInfo)
ON_MESSAGE(WM_GETBUTTONSIZE, OnGetButtonSize)
ON_WM_CLOSE()
ON_WM_LBUTTONDOWN()
ON_WM_NCACTIVATE()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCLBUTTONDBLCLK()
ON_WM_SYSCOMMAND()
ON_MESSAGE(WM_DISPLAYTOOLBARCUSTOMIZE, DisplayToolbarCustomize)
ON_MESSAGE(WM_MENUCHANGED, OnMenuChanged)
ON_MESSAGE(WM_ACCELERATORSCHANGED, OnAcceleratorsChanged)
ON_COMMAND(103, OnToolbars)
ON_COMMAND(104, OnCustomize)
END_MESSAGE_MAP()

CCustomFrame::CCustomFrame()
    : m_bToolTips(TRUE), m_bLargeButtons(FALSE), m_bColorButtons(TRUE), m_bCustomizing(FALSE),
      m_hWndCustomizePage(nullptr), m_hWndToolbarManager(nullptr), m_nMaxMenuBars(10) {
    m_pFloatingFrameClass = RUNTIME_CLASS(YMiniDockFrameWnd);
}

CCustomFrame::~CCustomFrame() {
    RemoveAllCategories();
    if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
    m_hAccelTable = nullptr;
}

// A category is identified by instance and name together. Adding a known one only moves it to the
// end; its bitmaps, ids and names stay as they were.
void CCustomFrame::AddCategory(const char* name, UINT smallMono, UINT smallColor, UINT largeMono,
                               UINT largeColor, const UINT* ids, int count, HINSTANCE instance,
                               CStringArray* names) {
    const CString wanted(name);
    for (INT_PTR i = 0; i < m_categories.GetSize(); ++i) {
        const YCategory* c = m_categories.GetAt(i);
        if (c->hInstance == instance && c->strName == wanted) {
            m_categories.MoveToEnd(i);
            return;
        }
    }
    auto* c = new (std::nothrow) YCategory;
    if (!c) AfxThrowMemoryException();
    // Holds the category while the string and arrays are filled, since any of those steps can
    // throw.
    std::unique_ptr<YCategory> owned(c);
    c->hInstance = instance;
    c->strName = wanted;
    // The order matters: OnGetBitmapInfo computes the index as 1 for colour plus 2 for large.
    c->nBitmaps[0] = smallMono;
    c->nBitmaps[1] = smallColor;
    c->nBitmaps[2] = largeMono;
    c->nBitmaps[3] = largeColor;
    for (int i = 0; ids && i < count; ++i)
        c->arrIDs.Add(ids[i]);
    // Names stay parallel to the ids: those the array lacks are empty.
    for (int i = 0; names && ids && i < count; ++i)
        c->arrNames.Add(i < names->GetSize() ? names->GetAt(i) : CString());
    // Released before the call because Add deletes the category itself on failure; keeping it
    // owned here would delete it twice.
    m_categories.Add(owned.release());
}

void CCustomFrame::RemoveAllCategories() {
    m_categories.RemoveAll();
}

// Searches from the end, so among categories sharing an id the one last added or moved wins. Null
// when none has the id.
HINSTANCE CCustomFrame::GetCategoryInstanceHandle(UINT id) const {
    for (INT_PTR i = m_categories.GetSize() - 1; i >= 0; --i) {
        const YCategory* c = m_categories.GetAt(i);
        for (INT_PTR j = 0; j < c->arrIDs.GetSize(); ++j)
            if (c->arrIDs[j] == id) return c->hInstance;
    }
    return nullptr;
}

void CCustomFrame::ActivateFlyoutCommands(YToolBar*) {}

namespace {

// String id of instance, when its block is there and it loads.
bool load_command_string(HINSTANCE instance, UINT id, CString& text) {
    if (!instance || !id) return false;
    // String resources are stored in blocks of 16 numbered from 1, so id 103 lies in block 103 /
    // 16 + 1 = 7.
    if (!FindResourceA(instance, MAKEINTRESOURCEA(id / 16 + 1), RT_STRING)) return false;
    char buffer[256];
    const int n = LoadStringA(instance, id, buffer, sizeof buffer);
    if (n <= 0) return false;
    text = CString(buffer, n);
    return true;
}

} // namespace

// The part before the first newline is the prompt: "Open a file\nOpen" gives "Open a file".
// Commands without a category string take the framework's way.
void CCustomFrame::GetMessageString(UINT id, CString& text) const {
    CString full;
    if (!load_command_string(GetCategoryInstanceHandle(id), id, full)) {
        CFrameWnd::GetMessageString(id, text);
        return;
    }
    const char* all = full;
    const char* nl = std::strchr(all, '\n');
    text = nl ? CString(all, static_cast<int>(nl - all)) : full;
}

// Takes the part after the first newline, so "Open a file\nOpen" shows "Open". With TTF_IDISHWND
// set, idFrom is a window handle and not a command, so the base class handles it.
BOOL CCustomFrame::OnToolTipText(UINT id, NMHDR* header, LRESULT* result) {
    auto* tip = reinterpret_cast<TOOLTIPTEXTA*>(header);
    const UINT command = static_cast<UINT>(header->idFrom);
    CString full;
    if (header->code != TTN_NEEDTEXTA || (tip->uFlags & TTF_IDISHWND) ||
        !load_command_string(GetCategoryInstanceHandle(command), command, full))
        return CFrameWnd::OnToolTipText(id, header, result);
    // A string without a newline leaves the tip empty, yet the request still counts as handled.
    tip->szText[0] = 0;
    if (const char* nl = std::strchr(static_cast<LPCSTR>(full), '\n')) {
        std::strncpy(tip->szText, nl + 1, sizeof tip->szText - 1);
        // strncpy writes no terminator when the text fills the buffer.
        tip->szText[sizeof tip->szText - 1] = 0;
        if (char* next = std::strchr(tip->szText, '\n')) *next = 0;
    }
    // Points into the structure itself, because the loaded string is gone once this returns.
    tip->lpszText = tip->szText;
    if (result) *result = 0;
    return TRUE;
}

int CCustomFrame::OnCreate(LPCREATESTRUCTA cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    // Control bars get double clicks: the framework's class again with
    // CS_DBLCLKS, before the dock bars are made (a class cannot change
    // under windows of it, so this waits for a time when none exists).
    const HINSTANCE instance = AfxGetInstanceHandle();
    WNDCLASSA wc{};
    // The checks run in order: the class is registered if it is not there yet, left alone if it
    // already has the style, and left alone if it cannot be unregistered.
    if ((GetClassInfoA(instance, "AfxControlBar", &wc) ||
         (AfxRegisterControlBarClass() && GetClassInfoA(instance, "AfxControlBar", &wc))) &&
        !(wc.style & CS_DBLCLKS) && UnregisterClassA("AfxControlBar", instance)) {
        wc.style |= CS_DBLCLKS;
        wc.hInstance = instance;
        wc.lpszClassName = "AfxControlBar";
        // The old class is already gone here, so a failed registration falls back to the
        // framework's own; without it no control bar could be created.
        if (!RegisterClassA(&wc)) AfxRegisterControlBarClass();
    }
    try {
        EnableDocking(CBRS_ALIGN_ANY);
    } catch (CException* e) {
        e->Delete();
        // Returning -1 makes the window's creation fail, and the exception does not leave the
        // message handler.
        return -1;
    }
    // Set again after the constructor because EnableDocking puts the framework's own floating
    // frame class here.
    m_pFloatingFrameClass = RUNTIME_CLASS(YMiniDockFrameWnd);
    HKEY key = nullptr;
    // Without a saved key the default toolbars are set up; otherwise the saved ones are read and
    // the key is closed.
    if (RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Orvendel\\Toolbars", &key) != ERROR_SUCCESS) {
        StoreDefaults();
    } else {
        ReadToolbarsFromFile(key);
        RegCloseKey(key);
    }
    // Stops the framework from greying menu items that have no command handler.
    m_bAutoMenuEnable = FALSE;
    return 0;
}

int CCustomFrame::OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message) {
    // While customizing, a click does not activate the window, but the mouse message itself is
    // still delivered.
    if (m_bCustomizing) return MA_NOACTIVATE;
    return CFrameWnd::OnMouseActivate(topLevel, hitTest, message);
}

LRESULT CCustomFrame::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    // For a control bar's id, other than the status bar's, an empty text is shown instead of a
    // string looked up by that id.
    if (wParam >= AFX_IDW_CONTROLBAR_FIRST && wParam <= AFX_IDW_CONTROLBAR_LAST &&
        wParam != AFX_IDW_STATUS_BAR)
        return CFrameWnd::OnSetMessageString(0, reinterpret_cast<LPARAM>(""));
    return CFrameWnd::OnSetMessageString(wParam, lParam);
}

// Finds the bitmap and the image position for a command, and moves the category found to the end,
// where the next search starts. Returns 0 with the structure untouched when the id is zero or
// unknown.
LRESULT CCustomFrame::OnGetBitmapInfo(WPARAM wParam, LPARAM lParam) {
    const UINT id = static_cast<UINT>(wParam);
    auto* info = reinterpret_cast<YBitmapInfo*>(lParam);
    if (!id || !info) return 0;
    for (INT_PTR i = m_categories.GetSize() - 1; i >= 0; --i) {
        const YCategory* c = m_categories.GetAt(i);
        int image = 0;
        for (INT_PTR j = 0; j < c->arrIDs.GetSize(); ++j) {
            if (c->arrIDs[j] != id) {
                // Zero ids have no image in the bitmap and are not counted: in 10, 0, 11, 12 the
                // command 12 has image 2.
                if (c->arrIDs[j]) ++image;
                continue;
            }
            // Small mono is 0, small colour 1, large mono 2 and large colour 3.
            const int which = (m_bColorButtons ? 1 : 0) + (m_bLargeButtons ? 2 : 0);
            info->nBitmapID = c->nBitmaps[which];
            info->nImage = image;
            info->hInstance = c->hInstance;
            // Only pointers change places, so c stays valid, and returning at once keeps the loop
            // from running on over the new order.
            m_categories.MoveToEnd(i);
            return 1;
        }
    }
    return 0;
}

// The size follows m_bLargeButtons alone; a null pointer is skipped and the result is still 1.
LRESULT CCustomFrame::OnGetButtonSize(WPARAM, LPARAM lParam) {
    if (auto* size = reinterpret_cast<SIZE*>(lParam)) *size = m_bLargeButtons ? SIZE{32, 30} : SIZE{24, 22};
    return 1;
}

// This and the next two call the message handlers directly, so a caller gets the same result
// without sending a message.
LRESULT CCustomFrame::SetMessageString(WPARAM wParam, LPARAM lParam) {
    return OnSetMessageString(wParam, lParam);
}

LRESULT CCustomFrame::GetBitmapInfo(WPARAM wParam, LPARAM lParam) {
    return OnGetBitmapInfo(wParam, lParam);
}

LRESULT CCustomFrame::GetButtonSize(WPARAM wParam, LPARAM lParam) {
    return OnGetButtonSize(wParam, lParam);
}
