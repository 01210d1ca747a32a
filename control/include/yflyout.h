// YFlyout: the small pop-up toolbar of alternative commands behind a
// flyout button of a YToolBar. It lives in a hidden pop-up window owned by
// the frame, is shown next to its button only while DisplayFlyout runs its
// own message loop, and never takes the activation. Its buttons are
// highlighted by showing them checked.
#pragma once

#include "ytoolbar.h"

class CONTROL_API YFlyout : public YToolBar {
  public:
    YFlyout();
    // Destroys the hidden pop-up, then the toolbar.
    ~YFlyout() override;

    // The hidden pop-up, owned by frame (in), and the toolbar in it, laid
    // out vertically (in) or horizontally. FALSE when a window cannot be
    // made.
    virtual BOOL Create(CWnd* frame, BOOL vertical);
    using YToolBar::Create;
    // Shows the flyout next to button index (in) of bar (in) and runs its
    // loop: the chosen command, or -1 (cancelled by a click elsewhere, Esc,
    // the right or middle button, a cancelled mode or the application's
    // deactivation; nothing highlighted; no buttons; WM_QUIT met, posted
    // again; or the flyout or bar destroyed meanwhile).
    int DisplayFlyout(CToolBar* bar, int index);
    // n buttons of w by h sharing one-pixel edges: (n*w - n + 1) by h
    // horizontally (in), w by (n*h - n + 1) vertically.
    virtual CSize CalcFixedLayout(BOOL horizontal);
    using YToolBar::CalcFixedLayout;
    void DoPaint(CDC* dc) override;

    CWnd* m_pFlyoutParent;
    int m_nHighlight;
    BOOL m_bActivated;

  protected:
    // Places and shows the hidden pop-up next to button index (in) of bar
    // (in), kept on the screen.
    void AdjustFly(CToolBar* bar, int index);
    // Hides the flyout, clears the highlight and restores the idle prompt.
    void CancelFlyout();
    BOOL PtInWindow(CPoint screen);
    // Up and Down move the highlight round the buttons.
    void ProcessArrowKey(UINT key);
    // Sets the style (in) of button index (in) and repaints it.
    void DrawButton(int index, UINT style);
    using YToolBar::DrawButton;

    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg int OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message);
    // A cancelled mode (or the application's deactivation, which the
    // holder passes on as one) ends an open loop with -1.
    afx_msg void OnCancelMode();
    DECLARE_MESSAGE_MAP()

  private:
    void Highlight(int index);
    void Prompt(UINT id);
    bool m_bEndLoop = false;
};
