// YColorPicker: a palette of colour swatches (18 fixed colours and 12 user
// colours, 6 to a row) that drops down under a YButton. Optional items
// (the low 16 bits of the window style given to Create): 0x0001 a
// default-colour item above the grid, 0x0002 an other-colour item below it
// that defines a user colour with the colour dialog, 0x0004 a box at the
// bottom naming the selected colour. While the left button is held the
// selection follows the mouse; a release on an item sends the owner
// WM_COMMAND (the control id in the low word, 1 in the high word, lParam
// the picker's window), after which the owner reads GetCurrentColor. The
// palette never takes activation and keeps the caption of the frame that
// holds it active while it is up (the frame's YStayActive flag). User
// colours persist under HKEY_CURRENT_USER, "<registry name>\ColorPicker":
// "Number" (REG_DWORD) and, for i from 0, "Color<ii>: " (REG_DWORD) and
// "String<ii>: " (REG_SZ).
#pragma once

#include "control_api.h"
#include "ystayactive.h"

class YButton;

// Colour markers of the two text items; 0xFFFFFFFF is no colour.
#define YCOLOR_DEFAULT 0xFFFFFFFEu
#define YCOLOR_OTHER 0xFFFFFFFDu
#define YCOLOR_NONE 0xFFFFFFFFu

// Picker styles: the low word of the window style.
#define YCPS_DEFAULT 0x0001
#define YCPS_OTHER 0x0002
#define YCPS_NAMEBOX 0x0004

// One item of the palette: its colour (or a marker), its name and its
// rectangle in client coordinates.
struct COLOR_INFO {
    COLORREF color;
    CString name;
    RECT rect;
};

class CONTROL_API YColorPicker : public CWnd {
    DECLARE_DYNAMIC(YColorPicker)
  public:
    // No window yet: 19 by 19 swatches, 6 columns, 30 colours, margin 2,
    // gaps 1, text rows 19 high (the font's height + 4 once it exists)
    // with a gap of 5 to the grid, nothing selected.
    YColorPicker();
    // Destroys the window, then deletes every item and the font.
    ~YColorPicker() override;

    // Makes the palette window: style (in, the whole window style; its low
    // word is the picker style) at x, y (in), owned by owner (in), which
    // hears of picks with control id (in); sized to CalcFixedLayout plus
    // its frame, fixed colours loaded. 1, or 0 when the window cannot be
    // made.
    int Create(CWnd* owner, int x, int y, DWORD style, UINT id);
    using CWnd::Create;

    // The fixed colours into swatches 0 to 17; the next user colour goes
    // to swatch 18.
    void LoadDefaultColors();
    // Colour (in) and name (in; null as "") of swatch (in: 0 to 29, not
    // counting the default item): 1, or 0 changing nothing for a swatch
    // outside the range or before the window was made.
    int SetColorInfo(int swatch, COLORREF colour, const char* name);
    // Selects the first item of colour (in), or nothing for YCOLOR_NONE or
    // a colour not there; YCOLOR_DEFAULT without a default item changes
    // nothing.
    void SetCurrentColor(COLORREF colour);
    // The selected colour: YCOLOR_NONE for none, YCOLOR_DEFAULT for the
    // default item. For the other-colour item the colour dialog runs: a
    // confirmed colour becomes the next user colour ("User Color #n", n 1
    // to 12 round again), is selected and saved (when a registry name is
    // set) and returned; a cancel restores the selection of before the
    // press and returns its colour.
    COLORREF GetCurrentColor();

    // Shows the palette under button (in; above it where it would pass the
    // bottom of the screen), remade when its window was destroyed, its user
    // colours loaded when a registry name is set, and runs until a pick,
    // Escape, a right press, WM_CLOSE, a press outside it, a non-client
    // press elsewhere, the application's deactivation or WM_QUIT (posted
    // again). A press outside still reaches the window under it. 1; 0 when
    // the window cannot be remade (or its owner is gone).
    int ShowDropDown(YButton* button);

    // The user colours under registry name (in): 0, or 1 when the key
    // cannot be created or opened or (SaveColors) a value cannot be
    // written. Loading reads at most 12 pairs; a pair that is missing or
    // unreadable leaves its swatch as it was.
    int SaveColors(const char* registryName);
    int LoadColors(const char* registryName);
    // The registry name (in; null or "" for none): 0.
    int SetRegistryName(const char* name);
    // Copies at most size (in) - 1 bytes of the registry name and a
    // terminator to buffer (out); nothing for size 0. 0.
    int GetRegistryName(char* buffer, UINT size);

    // The client size for the picker style.
    virtual CSize CalcFixedLayout() const;

  protected:
    // String id (in) of the resource library (at most 255 characters; ""
    // when missing).
    CString LoadStringA(UINT id);
    // Item index (in), or null outside the list.
    COLOR_INFO* _GetButtonPtr(int index);
    void _GetItemRect(int index, CRect& rect);
    // The first item holding point (in, client), or -1.
    int HitTest(CPoint point);
    void InvalidateButton(int index);
    // Selects item index (in; -1 none), repainting what changes; nothing
    // before the window exists.
    void SetCurSel(int index);
    void DrawButton(CDC* const dc, int index);
    void DrawFocusRect(CDC* dc, CRect rect);
    void DrawTextButton(CDC* const dc, CRect rect, const char* text, COLORREF colour);
    // Hides the palette, releases the mouse, clears the frame's flag.
    void Cleanup();

    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    afx_msg UINT OnGetDlgCode();
    afx_msg int OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message);
    afx_msg void OnActivateApp(BOOL active, DWORD thread);
    afx_msg LRESULT OnFloatStatus(WPARAM flags, LPARAM);
    DECLARE_MESSAGE_MAP()

    int m_nButtonWidth, m_nButtonHeight;
    int m_nColumns;
    int m_nColorCount;
    int m_nMargin;
    int m_nHorzGap, m_nVertGap;
    int m_nTextHeight;
    int m_nTextGap;
    int m_nCurSel;
    int m_nPrevSel;
    UINT m_nPickerStyle;
    UINT m_nID;
    int m_nNextUserSlot;
    CString m_strRegistryName;
    CPtrArray m_arrItems; // COLOR_INFO*, owned
    CWnd* m_pOwner;
    HFONT m_hFont;
    RECT m_rectNameBox;

  private:
    DWORD m_dwStyle; // the whole style given to Create, to make the window again
    HWND m_hOwner;   // the owner's window: told by handle, safe once it is gone
    void DeleteItems();
    // The frame whose caption stays active while the palette is up.
    HWND HostFrame();
};
