// The customise sheet of CCustomFrame: a modeless property sheet whose
// buttons page lists the frame's command categories and shows, for the
// selected one, a palette of its buttons (YCustomToolbar) to drag onto
// toolbars. While the buttons page is the active page the frame is in
// customise mode. The sheet relays the menu and accelerator changes of
// further pages to the frame.
#pragma once

#include "ccustomframe.h"
#include "control_api.h"
#include "yacceleratorlist.h"
#include "ytoolbar.h"

class CCustomFrame;

// A palette: a toolbar that is only a source of buttons. Its items wrap to
// its client width (separators the default gap wide); pressing a button
// drags a copy of it, in or out of customise mode; the mouse over a button
// shows the command's prompt on the page (the palette window's parent).
class CONTROL_API YCustomToolbar : public YToolBar {
    DECLARE_DYNAMIC(YCustomToolbar)
  public:
    YCustomToolbar();
    ~YCustomToolbar() override;

    // The toolbar's class registered again without CS_DBLCLKS. FALSE (no
    // window) while m_nFailCreate is positive, which it counts down.
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    // The buttons at their places, no borders or flyout marks; the drag
    // frame round the active focus button.
    void DoPaint(CDC* dc) override;
    // Left to right from the borders, a new row (one button height plus the
    // top border lower) for an item passing the right edge; a separator at
    // a wrap takes no room.
    void GetItemRect(int index, LPRECT rect) const override;
    // The first item holding point (in, client): its index, -1 for a
    // separator or none.
    int HitTest(CPoint point);
    // TRUE only when dropRect (in, screen) misses the customise sheet's
    // client area: a button dropped back on the sheet is discarded. A
    // palette on no sheet drops anywhere but back onto its button.
    BOOL IsValidDrop(CRect buttonRect, CRect dropRect) override;

    // Testing: the number of palettes whose creation is to fail.
    static int m_nFailCreate;

  protected:
    afx_msg LRESULT OnShowWindowMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnWindowPosChanging(WINDOWPOS* pos);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg int OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message);
    DECLARE_MESSAGE_MAP()

  private:
    CWnd* Page() const;
    // The copy drag of button index (in) pressed at point (in).
    void StartCopy(CPoint point, int index);
};

// A category as the buttons page holds it: its name, its command ids (0 a
// separator) and its palette (null until first shown, or when it could not
// be made).
struct YButtonsCategory {
    CString strName;
    CUIntArray arrIDs;
    YCustomToolbar* pPalette;
};

// The buttons page (dialog template 136 of the resource library: list box
// 1006 of the categories, frame 1018 round the palettes, static texts 1019
// and 1020 in a light font, 1020 the description of a command).
class CONTROL_API YToolbarButtonsPage : public CPropertyPage {
  public:
    YToolbarButtonsPage();
    // Deletes the palette window, every palette and record, and the font.
    ~YToolbarButtonsPage() override;

    // Appends category name (in) with count (in) ids (in), without palette.
    // Throws CMemoryException* when memory runs out (nothing appended).
    void AddCategory(const char* name, const UINT* ids, int count);
    // Shows text (in) in 1020; without text the prompt of command id (in)
    // from the frame; with neither, nothing.
    virtual void SetDescription(UINT id, const char* text);

    // Fails the page (its window destroyed, so that the sheet cannot be
    // made) when 1006, 1018, 1019 or 1020 is missing. Otherwise puts the
    // frame in customise mode, makes the palette window, lists the
    // categories with the first selected and its palette shown.
    BOOL OnInitDialog() override;
    // Clears the description; customise mode on.
    BOOL OnSetActive() override;
    // Clears the active focus; customise mode off (the frame disabled).
    BOOL OnKillActive() override;

    CListBox m_listCategories;
    HFONT m_hLightFont;
    CWnd* m_pPalette;
    CPtrArray m_arrCategories;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    // Customise mode on (in) or off: the frame's flag, enabled state and
    // the floating bars' stay-active flag and float status.
    void EnableCustomize(BOOL on);
    // The frame owning the sheet, or null.
    CCustomFrame* GetCustomFrame() const;
    // Hides every palette but that of category index (in), which is shown
    // or made, and lays the palettes out.
    void ShowCategory(int index);

    afx_msg void OnSelChangeCategory();
    afx_msg void OnDestroy();
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

  private:
    YButtonsCategory* CategoryAt(INT_PTR index) const;
    BOOL MakePalette(YButtonsCategory& category);
};

class CONTROL_API YCustomizeDlg : public CPropertySheet {
    DECLARE_DYNAMIC(YCustomizeDlg)
  public:
    // The sheet owned by parent (in) with caption 183 of the resource
    // library and the buttons page as its only page; it starts on page
    // startPage (in), the remembered page for -1, page 0 when the sheet
    // has no such page.
    YCustomizeDlg(CWnd* parent, int startPage);
    ~YCustomizeDlg() override;

    // The modeless sheet (see CPropertySheet::Create); after it is made the
    // object deletes itself when its window is destroyed. FALSE when it
    // cannot be made: the caller deletes the object then.
    BOOL Create(CWnd* parent = nullptr, DWORD style = static_cast<DWORD>(-1), DWORD exStyle = 0) override;

    // The page that was active when a customise sheet was last destroyed
    // (0 at load): the start page of a sheet made with -1.
    static int GetRememberedPage();
    // Sets it to index (in); WM_DISPLAYTOOLBARCUSTOMIZE sets 0 so that the
    // sheet it opens starts on its first page.
    static void SetRememberedPage(int index);

    YToolbarButtonsPage m_pageButtons;
    BOOL m_bStayActive;
    // The keys a keyboard page edits; its creator fills it and points the
    // page at it.
    YAcceleratorList m_accelerators;

  protected:
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnActivateApp(BOOL active, DWORD thread);
    // Every made page's OnOK, then closing.
    afx_msg void OnOK();
    afx_msg void OnCancel();
    afx_msg void OnHelp();
    afx_msg LRESULT OnStayActive(WPARAM wParam, LPARAM lParam);
    // Passed on to the frame (enabled first); its answer, or 0 without the
    // sheet's window.
    afx_msg LRESULT OnMenuChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAcceleratorsChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

  private:
    // WM_CUSTOMIZEDONE to the frame, then the sheet destroyed.
    void Finish();
    LRESULT Relay(UINT message, WPARAM wParam, LPARAM lParam);
    int m_nStartPage;
    int m_nActiveAtEnd;
    HWND m_hWndFrame;
    bool m_bDeleteWithWindow;
};
