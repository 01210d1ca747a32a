// YToolBar: the toolbar of the control library. Its buttons are given as
// command ids only; each button's image comes from the category table of
// its frame (WM_GETBITMAPINFO to the docking frame, CCustomFrame) and is
// copied into the toolbar's own image strip, one slot per button in
// button order (a command no category knows gets a blank slot of button
// face, so that later images stay in place). Normal buttons are 24 x 22
// with 16 x 15 images, large ones 32 x 30 with 24 x 23 images. A click
// posts WM_COMMAND (the id, lParam the toolbar) to the toolbar, which
// offers it first to its owner's OnCommand (owner, else parent). When
// floating it lays its sections (the runs of buttons between separators)
// out in rows.
#pragma once

#include "control_api.h"

#include <cstddef>

#define WM_DOCKWNDTRACKSIZE 0x0467
#define WM_CHANGEDOCKSTATE 0x0468
#define WM_DOCKWNDRESIZE 0x0469
#define WM_DOCKCONTEXTGETSIZE 0x0487

// The record of WM_DOCKWNDTRACKSIZE and WM_DOCKWNDRESIZE, sent by a
// floating frame to its bar while and when a border is dragged (screen
// coordinates): the cursor; the frame rectangle tracked (in) and the bar's
// new window rectangle (out, when the bar answers nonzero); the border's
// hit code (10 left, 11 right, 12 top, 15 bottom); the corner that stays;
// the rows (-1 at the start of a drag, then kept here between moves).
class YDockContext;

struct YDockTrackRecord {
    POINT point;
    RECT rect;
    int hit;
    POINT anchor;
    int rows;
};
// Passed by address to bars of other modules: ten 32-bit fields in order.
static_assert(sizeof(YDockTrackRecord) == 40 && offsetof(YDockTrackRecord, rect) == 8 &&
                  offsetof(YDockTrackRecord, hit) == 24 && offsetof(YDockTrackRecord, anchor) == 28 &&
                  offsetof(YDockTrackRecord, rows) == 36,
              "the track record's layout");

class CONTROL_API YToolBar : public CToolBar {
    DECLARE_DYNAMIC(YToolBar)
  public:
    YToolBar();
    // Frees the strip and flyouts; a toolbar holding the active focus
    // gives it up.
    ~YToolBar() override;

    using CToolBar::Create;
    // A toolbar of parent (in) with name (in, its window text), buttons ids
    // (in, count (in); 0 a separator), control id (in; -1: one more than
    // the highest id of the parent frame's toolbars, at least 0xE820; past
    // 0xE8FF the lowest free id from 0xE820, failing when none is free),
    // dock style (in; -1: no docking) and style (in: window and bar
    // styles). The frame's settings apply: its tool-tips flag adds
    // CBRS_TOOLTIPS | CBRS_FLYBY, its large-buttons flag the large sizes.
    // FALSE when the window cannot be made.
    virtual BOOL Create(CWnd* parent, const char* name, const UINT* ids, int count, int id, DWORD dockStyle,
                        DWORD style);
    // The window and the frame's settings only.
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT id = AFX_IDW_TOOLBAR) override;

    // A toolbar of parent (in) like source (in): its bar style, control id,
    // window text, positions, dock bar, saved cursor, copy mode, default
    // flag, flyout index and rows; docking on every side; deleted with its
    // window; the default ids of a default source, and its current ids
    // when it has images or is no default toolbar, with flyouts of the same
    // commands on the same buttons. FALSE when the window cannot be made.
    BOOL CreateCopy(CWnd* parent, const YToolBar& source);
    // The framework's SetSizes, then the images again at the new size; the
    // same for every flyout.
    void SetSizes(SIZE button, SIZE image);
    // The default button set (ids (in), count (in)); the toolbar becomes a
    // default toolbar.
    void SetDefaultButtons(const UINT* ids, int count);
    // Replaces every button by ids (in, count (in)); null ids: one blank
    // record.
    void SetButtonIDs(const UINT* ids, int count);
    // Appends (ids (out)) every button's command, 0 for separators;
    // nothing for a toolbar without strip.
    void GetButtonIDs(CUIntArray& ids);
    // Whether button index (in) has a flyout (FALSE for an index outside
    // the buttons or their flyout slots).
    BOOL IsFlyout(int index) const;
    // Gives button index (in) a new flyout of ids (in, count (in)) on the
    // docking frame, replacing its old one; FALSE (nothing changed) when
    // the flyout cannot be made.
    BOOL AddFlyout(int index, const UINT* ids, int count);
    // No image strip.
    BOOL IsEmpty() const;
    BOOL IsDefault() const;
    // Strip width / image width; 0 without strip.
    int GetNumberImages() const;
    // Image image (in) of bitmap bitmapId (in) of instance (in), with its
    // greys in the system colours, as a new bitmap one image wide and as
    // high as the bitmap; null when the resource is missing or does not
    // load, or the image lies outside the bitmap.
    HBITMAP ExtractBitmap(HINSTANCE instance, UINT bitmapId, int image);
    // Keeps the dock style (in) and installs a new YDockContext (the old
    // one deleted); a bar without owner takes its parent.
    void EnableDocking(DWORD dockStyle);

    void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
    // Sets and repaints button index (in).
    void SetButtonInfo(int index, UINT id, UINT style, int image);
    UINT GetItemID(int index) const;
    UINT _GetButtonStyle(int index) const;
    // Repaints unless the style is unchanged or stays pressed.
    void _SetButtonStyle(int index, UINT style);
    AFX_TBBUTTON* _GetButtonPtr(int index) const;
    // Sets button index (in) from its update handler, against the owner
    // when that is a frame, else the parent frame.
    void UpdateButton(int index);

    // The name of a new toolbar into name (out): "Toolbar" and one more than
    // the larger of the count of the frame's toolbars that are no default
    // toolbars and the highest number N of a frame's toolbar named
    // "Toolbar" N (decimal digits only; numbers past the int range less one
    // are not counted).
    void GetNextToolbarName(CString& name);
    // The toolbar's key under key (in, the root path of HKEY_CURRENT_USER;
    // its subkey "Toolbar" + control id): buttons, name, default buttons,
    // positions, dock bar and flyouts, values of a wrong type or size and
    // counts past 1,024 skipped; then docking on every side and deletion
    // with the window, whatever was read. FALSE when memory ran out (what
    // was read is then not whole).
    BOOL ReadFromFile(const char* key);
    // Writes that key; an empty default toolbar stores its default ids. A
    // key that cannot be made: a message box, the rest not written.
    void WriteToFile(const char* key);

    static void SetFlyoutTime(int ms);
    static int GetFlyoutTime();
    // The active focus (the customisation focus button): set on button
    // index (in) of bar (in), cleared when bar (in) has it, drawn again.
    static void SetActiveFocus(YToolBar* bar, int index);
    static void ClearActiveFocus(YToolBar* bar);
    static void DrawActiveFocus();

    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    void DoPaint(CDC* dc) override;
    void GetItemRect(int index, LPRECT rect) const override;
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCmdHitTest(CPoint point, CPoint* center) const override;

    HCURSOR m_hSaveCursor;
    int m_nCopyMode;
    BOOL m_bDefault;
    int m_nFlyoutIndex;
    CPtrArray m_arrFlyouts;
    int m_nRows;
    YDockContext* m_pCustomDockContext;
    HBITMAP m_hbmImages;
    CPoint m_ptDockPos;
    UINT m_nDockID;
    CPoint m_ptFloatPos;
    CUIntArray m_arrDefaultIDs;

    static YToolBar* m_pBar;
    static int m_nIndex;
    static CRect m_rectLast;
    static int m_nDragOption;
    static int m_nFlyoutTime;
    static CSize m_sizeLargeButton, m_sizeLargeImage;

  protected:
    // Adds a button for id (in) and its image: appended without dropRect
    // (in, screen) or on an empty toolbar, else at the first item right of
    // (vertical: below) the rectangle's left (top) edge, a separator there
    // removed when the rectangle's centre falls inside it (and passed when
    // the centre is at or past its far edge), with a flyout of flyoutIds
    // (in, flyoutCount (in); null: none). The index, or -1 when memory, a
    // bitmap or the flyout runs out (nothing changed).
    int AddButton(UINT id, LPCRECT dropRect = nullptr, const UINT* flyoutIds = nullptr, int flyoutCount = 0);
    // Removes button index (in), its flyout and its image and strips the
    // separators; FALSE when no button remains (the records then stay as
    // they were), else the layout is recalculated.
    BOOL RemoveButton(int index);
    // Removes separators at the ends and next to one another.
    void StripSeparators();
    // Gives button index (in) the command newId (in) and its image; FALSE
    // when newId has no image.
    BOOL SwapCommand(UINT newId, int index);
    // Inserts bitmap (in; null: a blank slot) at image position (in).
    BOOL AddBitmap(HBITMAP bitmap, int position);
    void RemoveBitmap(int position);
    // The strip one image wider (a new strip of one image without strip);
    // FALSE, the strip unchanged, when no bitmap can be made.
    BOOL Grow();
    // The images of every button again; the old strip stays when that
    // fails.
    void ReloadBitmap();
    void StoreLastPosition();
    CSize CalcFixedSize(int rows, BOOL horz, BOOL stretch);
    int GetNumberSections() const;
    int GetRow(int rows) const;
    void DrawButton(CDC* dc, int x, int y, int image, UINT style);
    BOOL PrepareDrawButton();
    void EndDrawButton();
    void CreateMask(int image, CPoint offset, BOOL highlight, BOOL highlightShadow);
    // The small arrow of flyout button index (in), pointing away from the
    // dock side.
    void DrawFlyoutSymbol(CDC* dc, int index);

    // Whether a drag of the button at buttonRect (in, screen) ending at
    // dropRect (in, screen) drops: not when both corners of dropRect lie
    // within buttonRect grown by 1.
    virtual BOOL IsValidDrop(CRect buttonRect, CRect dropRect);
    // Drags button index (in) from client point (in) and drops it: moved
    // (copy (in) FALSE; Ctrl during the drag switches) or copied onto the
    // toolbar under the drop, a separator opened by a small move within its
    // own toolbar, deleted or (copy) put on a new floating toolbar when
    // dropped elsewhere. The button holds the active focus meanwhile;
    // outside customise mode the focus goes with the drag's end. A drag
    // while another window holds the capture, or with m_nDragOption set,
    // drops nothing.
    void DoDrag(CPoint point, int index, BOOL copy);
    // Drops the focus button (m_nIndex) at dropRect (in, screen).
    void OnDrop(CRect& dropRect);
    // The first visible toolbar of the frame's bars whose window meets rect
    // (in, screen), or null.
    YToolBar* FindToolbar(const CRect& rect);
    // A separator for button index (in) moved a little to dropRect (in,
    // screen) within this toolbar: behind it for a move towards the start,
    // in front of it otherwise. FALSE when dropRect does not meet the
    // button, or the move passes onto a separator next to it (nothing
    // changed).
    BOOL AddSeparator(int index, CRect dropRect);
    // Removes from ids (in, out: the toolbar's ids, 0 a separator) a
    // leading and a trailing separator and every one next after another,
    // with their flyout slots (the active focus kept on its button).
    void StripSeparators(CUIntArray& ids);
    // Copy mode on (mode (in) TRUE: the copy cursor shown) or off (the
    // cursor saved when the mode first changed shown again).
    void SetCopyMode(BOOL mode);
    // Ctrl during a drag switches copy mode.
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
    afx_msg void OnSysKeyUp(UINT key, UINT repeat, UINT flags);

    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMButtonDown(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg int OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message);
    afx_msg void OnSysColorChange();
    // Floating: docks into its last dock bar (the top one when that names
    // no dock bar of the frame) at its last dock position; docked: floats
    // at its last float position (first time: the owner's client top-left).
    // 1.
    afx_msg LRESULT OnChangeDockState(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDockContextGetSize(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDockWndTrackSize(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDockWndResize(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

  private:
    CFrameWnd* DockingFrame() const;
    HBITMAP ImageOf(UINT id);
    int ImagePosition(int index) const;
    BOOL ApplyFrameSettings(DWORD style);
    // A flyout of ids (in, count (in)) on the docking frame; null when it
    // cannot be made.
    class YFlyout* MakeFlyout(const UINT* ids, int count);
    void DeleteFlyout(int index);
    void DeleteFlyouts();
    // Opens the pending flyout and applies its choice.
    void OpenFlyout();
    HBITMAP m_hbmOldGlyph = nullptr, m_hbmMono = nullptr, m_hbmOldMono = nullptr;
    // The buttons rebuilt from ids (in, 0 a separator; the same buttons in
    // the same order) into records (in, owned from now, as many as ids),
    // each button keeping its style.
    void RebuildButtons(const CUIntArray& ids, AFX_TBBUTTON* records);
    // A new floating toolbar of the dragged button id (in, its flyout ids
    // (in)) at dropRect (in); null (nothing left behind) when it cannot
    // be made.
    YToolBar* MakeDropToolbar(UINT id, const CUIntArray& flyoutIds, const CRect& dropRect);
};
