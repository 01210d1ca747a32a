// YDialogBar: a dockable bar holding its own controls (from its template)
// and, side by side, modeless child dialogs of other modules' templates,
// its sections (YSectionDlg). Everything is laid out in one row of fixed
// height: YButtons take the frame's button size (WM_GETBUTTONSIZE) and the
// bitmap named by their text plus "_LC", "_LM", "_SC" or "_SM" (large or
// small, colour or mono, as the frame is set) from their container's
// module; neighbouring YButtons share their border line; separator lines
// stand between sections. Tab runs through the bar's controls and all
// sections as through one dialog. The bar docks and floats through
// YDockContext; floating, its frame's borders wrap sections onto rows of
// their own.
#pragma once

#include "control_api.h"
#include "ytoolbar.h"

class YSectionDlg;
class YDockContext;

// A section's record, owned by its bar: the module of its resources and
// the section.
struct DIALOG_INFO {
    HINSTANCE hInstance;
    YSectionDlg* pDialog;
};

class CONTROL_API YDialogBar : public CDialogBar {
    DECLARE_DYNAMIC(YDialogBar)
  public:
    YDialogBar();
    // Deletes the records and the dock context; the sections are not
    // destroyed here (they go with the bar's window).
    ~YDialogBar() override;

    // Places dialog (in, a created section) at index (in; -1 appends) with
    // the module of its resources (in; null: the framework's resource
    // handle now). It becomes a hidden child of the bar; recalc (in) lays
    // the bar out and its frame again. The index used, or 0 (nothing
    // added) for an index below -1 or above the count, a null or
    // windowless dialog, one already inserted, or no memory.
    int InsertDialog(YSectionDlg* dialog, HINSTANCE resources, int index, int recalc);
    // Takes dialog (in) out: hidden, still a child of the bar; recalc (in)
    // lays the frame out again. 1 when it was a section, else 0.
    int RemoveDialog(YSectionDlg* dialog, int recalc);
    // Takes every section out as RemoveDialog does.
    void RemoveAll(int recalc);
    // The size (in) of every YButton; the frame lays out again.
    void SetButtonSize(SIZE size);
    // The row height (in) with the bar's top and bottom border lines: the
    // rest above the buttons split between the two borders (the bottom
    // one takes the smaller half; a top border below 0 becomes 0 and the
    // bottom one takes it all). A height that leaves no room for a row is
    // refused, the borders kept. The frame lays out again.
    void SetHeight(int height);
    // As CControlBar::EnableDocking with style (in), through a YDockContext.
    void EnableDocking(DWORD dockStyle);
    // 1 when every child of the bar is a section (also none), else 0.
    int IsEmpty();

    // The bar's size: one row docked, m_nColumns slots a row floating;
    // stretched (32767, H) horizontally, (0, 32767) vertically.
    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    // Tab through the sections, clicks swallowed in customise mode.
    BOOL PreTranslateMessage(MSG* msg) override;
    // Commands go to the bar's own map and routing, not to the owner.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The control bar's painting, then the separator lines.
    void DoPaint(CDC* dc) override;
    // The id of the visible control (not 0xFFFF) under point (in, client)
    // in the bar or the section there; its centre x on the screen into
    // center (out, may be null). -1 for none.
    INT_PTR OnCmdHitTest(CPoint point, CPoint* center) const override;

    CSize m_sizeButton;
    int m_cxDropDown;
    int m_cyTopBorder;
    int m_cyBottomBorder;
    int m_cxGap;
    int m_nColumns;
    HINSTANCE m_hInstance;
    CPtrArray m_arrDialogs;
    YDockContext* m_pCustomDockContext;
    UINT m_nDockID;
    CPoint m_ptFloatPos;
    CPoint m_ptDockPos;

  protected:
    // Lays out container's (in: the bar or a section) controls in one row
    // with the bitmaps of module (in), moving them when move (in): the
    // row's (width, H).
    CSize ResizeAndReposition(CWnd* container, HINSTANCE module, int move);
    // The bar's size with columns (in) slots on the first row.
    CSize CalcFixedSize(int columns);
    // Lays out the bar and places the sections; oneRow (in) keeps them in
    // one row even while floating.
    void RecalcLayout(int oneRow);
    // Records where the bar floats or is docked now.
    void StoreLastPosition();
    // The record at index (in), or null.
    DIALOG_INFO* GetDialogInfo(int index);
    // The container after (backwards (in): before) container (in) among
    // the bar and its sections that have a tab stop, wrapping; null for
    // none.
    HWND GetNextDlg(HWND container, int backwards);
    // Moves the focus for a Tab key-down: 1 when it did.
    int ProcessTab();
    // The slots a row for a border drag at point (in, screen) on hit (in:
    // 10, 11, 12, 15).
    int GetNumberColumns(CPoint point, UINT hit);

    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg int OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message);
    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    afx_msg LRESULT OnDockWndTrackSize(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDockWndResize(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnChangeDockState(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDockContextGetSize(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

  private:
    friend class YSectionDlg;
    // The row height H.
    int RowHeight() const;
    // Drops the record of dialog (in) without touching it: its window is
    // going.
    void ForgetDialog(YSectionDlg* dialog);
    // The frame the bar belongs to (its dock site, else its owner frame).
    CFrameWnd* DockingFrame() const;
    INT_PTR FindDialog(const YSectionDlg* dialog) const;
    int ProcessTabKey();
};

// A section of a YDialogBar: a modeless child dialog (its template
// WS_CHILD, usually DS_CONTROL) of a client's module, created by the
// client and handed to InsertDialog. Enter and Escape never end it; a
// click on its background drags the bar. It deletes itself when its
// window is destroyed.
class CONTROL_API YSectionDlg : public CDialog {
    DECLARE_DYNAMIC(YSectionDlg)
  public:
    // A section of template id or name (in) of the framework's resource
    // handle; no parent (the bar becomes it).
    explicit YSectionDlg(UINT templateId);
    explicit YSectionDlg(const char* templateName);
    ~YSectionDlg() override;

    // Enter and Escape (IDOK, IDCANCEL) come here: nothing by default.
    virtual void OnOKCancel();
    void DoDataExchange(CDataExchange* dx) override;
    // Keys first to the owner (Tab then also to the bar), mouse moves
    // first to the parent, clicks on children swallowed in customise mode,
    // then the dialog's keyboard handling.
    BOOL PreTranslateMessage(MSG* msg) override;
    // Clicks on the section's background go to the bar.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  protected:
    void PostNcDestroy() override;
    afx_msg UINT OnGetDlgCode();
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
