// CMenu and AfxExtractSubString.
#include "sorrelin/mfc/menu.h"

#include "handle_map.h"

#include <cstring>
#include <new>

// Wraps a menu handle with an owning object: the destructor destroys whatever m_hMenu still holds.
// Attach does not enter the object in the handle maps, so FromHandle hands out a separate
// temporary object for the same menu. Those temporaries belong to the map, and AfxDeleteTempMaps
// detaches each before deleting it, so their menus survive. The window's menu calls and a
// substring helper complete the code.
CMenu::CMenu() : m_hMenu(nullptr) {}

CMenu::~CMenu() {
    DestroyMenu();
}

HMENU CMenu::GetSafeHmenu() const {
    return m_hMenu;
}

// The pointer is good only until AfxDeleteTempMaps runs, so callers must not store it. Until then
// the same handle gives the same object.
CMenu* PASCAL CMenu::FromHandle(HMENU menu) {
    if (!menu) return nullptr;
    auto& map = sorrelin_mfc::window_maps().menus;
    const auto it = map.find(menu);
    if (it != map.end()) return it->second;
    auto* o = new (std::nothrow) CMenu;
    if (!o) AfxThrowMemoryException();
    try {
        map.emplace(menu, o);
    } catch (const std::bad_alloc&) {
        // The handle is not stored in the object yet, so this delete finds m_hMenu null and leaves
        // the caller's menu alone. Setting it before the insertion would destroy that menu here.
        delete o;
        AfxThrowMemoryException();
    }
    o->m_hMenu = menu; // not checked: a temporary object may outlive its menu, never destroys it
    return o;
}

BOOL CMenu::Attach(HMENU menu) {
    // An object holds one menu at a time. The check also turns a null handle from a failed
    // creation into FALSE.
    if (m_hMenu || !::IsMenu(menu)) return FALSE;
    m_hMenu = menu;
    return TRUE;
}

// Gives up ownership; afterwards the destructor has nothing to destroy.
HMENU CMenu::Detach() {
    HMENU m = m_hMenu;
    m_hMenu = nullptr;
    return m;
}

BOOL CMenu::CreatePopupMenu() {
    return Attach(::CreatePopupMenu());
}

BOOL CMenu::CreateMenu() {
    return Attach(::CreateMenu());
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu) return FALSE;
    const BOOL ok = ::DestroyMenu(m_hMenu);
    // Cleared even when the system refuses, so the destructor does not try a second time.
    m_hMenu = nullptr;
    return ok;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCSTR text) {
    return ::AppendMenuA(m_hMenu, flags, id, text);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
    return ::InsertMenuA(m_hMenu, position, flags, id, text);
}

CMenu* CMenu::GetSubMenu(int position) const {
    return FromHandle(::GetSubMenu(m_hMenu, position));
}

// The system's -1 for a bad menu becomes the largest UINT.
UINT CMenu::GetMenuItemCount() const {
    return static_cast<UINT>(::GetMenuItemCount(m_hMenu));
}

UINT CMenu::GetMenuItemID(int position) const {
    return ::GetMenuItemID(m_hMenu, position);
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
    return ::GetMenuState(m_hMenu, item, flags);
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
    // With no buffer the call returns the length without the terminator. For "Open" n is 4, the
    // buffer gets 5 characters and 4 are kept.
    const int n = ::GetMenuStringA(m_hMenu, item, nullptr, 0, flags);
    CString s;
    if (n > 0) {
        char* buffer = s.GetBuffer(n + 1);
        ::GetMenuStringA(m_hMenu, item, buffer, n + 1, flags);
        s.ReleaseBuffer(n);
    }
    // Runs for a missing or empty item too, leaving text empty then.
    text = s;
    return n;
}

UINT CMenu::EnableMenuItem(UINT item, UINT flags) {
    return static_cast<UINT>(::EnableMenuItem(m_hMenu, item, flags));
}

// With TPM_RETURNCMD in flags the result is the chosen command's id, not just success.
BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* window, LPCRECT rect) {
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, window ? window->GetSafeHwnd() : nullptr, rect);
}

// A null menu removes the present one. The CMenu keeps its handle, so detach it if the window is
// to keep the menu beyond the object's life.
BOOL CWnd::SetMenu(CMenu* menu) {
    return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr);
}

CMenu* CWnd::GetMenu() const {
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}

void CWnd::DrawMenuBar() {
    ::DrawMenuBar(m_hWnd);
}

// Fields count from 0. For "a,b," index 1 gives "b", index 2 gives an empty string with TRUE, and
// index 3 gives FALSE.
BOOL AFXAPI AfxExtractSubString(CString& out, LPCSTR full, int index, char separator) {
    // Emptied before full is read, so full must not point into out.
    out.Empty();
    if (!full || index < 0) return FALSE;
    const char* at = full;
    for (; index > 0; --index) {
        at = std::strchr(at, separator);
        if (!at) return FALSE;
        ++at;
    }
    // No further separator means the last field, which runs to the end of the string.
    const char* end = std::strchr(at, separator);
    out = end ? CString(at, static_cast<int>(end - at)) : CString(at);
    return TRUE;
}
