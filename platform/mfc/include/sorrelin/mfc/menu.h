// CMenu: a menu handle owned by its object (destroyed with it unless
// detached), and the framework's sub-string extraction.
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
    BOOL Attach(HMENU menu);
    HMENU Detach();
    BOOL CreatePopupMenu();
    BOOL CreateMenu();
    BOOL DestroyMenu();
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr);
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
