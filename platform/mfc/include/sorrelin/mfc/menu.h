// CMenu: a menu handle owned by its object (destroyed with it unless
// detached; FromHandle and GetSubMenu give temporary objects, freed at
// idle, that own nothing), and the framework's sub-string extraction.
#pragma once

#include "string.h"
#include "wnd.h"
#include "sorrelin/user/menus.h"

class SORRELIN_MFC_API CMenu : public CObject {
  public:
    CMenu();
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    HMENU m_hMenu;

    HMENU GetSafeHmenu() const;
    operator HMENU() const { return m_hMenu; }
    // A temporary object for menu (in), the same one until idle; null for
    // null. Throws CMemoryException* when it cannot be made.
    static CMenu* PASCAL FromHandle(HMENU menu);
    // FALSE when the object holds a menu already or menu (in) is none.
    BOOL Attach(HMENU menu);
    HMENU Detach();
    BOOL CreatePopupMenu();
    BOOL CreateMenu();
    BOOL DestroyMenu();
    // AppendMenuA and InsertMenuA: with MF_POPUP, id is the sub-menu's
    // handle and this menu owns it once the call succeeds (detach a CMenu
    // holding it then).
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr);
    // The pop-up at position (in) as a temporary object; null for none.
    CMenu* GetSubMenu(int position) const;
    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    UINT GetMenuState(UINT item, UINT flags) const;
    int GetMenuString(UINT item, CString& text, UINT flags) const;
    UINT EnableMenuItem(UINT item, UINT flags);
    // TrackPopupMenu for window (in), picks posted to it.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* window, LPCRECT rect = nullptr);
};

// Field index (in) of full (in), fields separated by separator (in), into
// out (out); FALSE (out empty) when full has fewer fields or is null.
SORRELIN_MFC_API BOOL AFXAPI AfxExtractSubString(CString& out, LPCSTR full, int index, char separator = '\n');
