// CDialogBar: a control bar made from a dialog template, its controls laid
// out by the template and updated at idle from the command handlers of its
// frame (CWnd::UpdateDialogControls); keys go through the dialog manager
// once the owner and its frames have declined them.
#pragma once

#include "control_bars.h"

class SORRELIN_MFC_API CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
  public:
    CDialogBar();
    ~CDialogBar() override;

    // The bar of parent (in) from dialog template name or id (in) of the
    // resource handle (the template must make a child window), with style
    // (in: window styles and CBRS_ bits; WS_VISIBLE shows it) and control
    // id (in). Its fixed size is the template's. FALSE when the template is
    // missing or damaged, makes no child window, its lists cannot be
    // filled, or a window cannot be made.
    using CWnd::Create;
    virtual BOOL Create(CWnd* parent, LPCSTR templateName, UINT style, UINT id);
    virtual BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);

    // The template's size; stretched: 32767 along the bar.
    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    // The bar's controls from target's (in) handlers (UpdateDialogControls).
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    // The owner and its parent frames first, then the dialog manager for
    // key and mouse messages of the bar and its own controls (those of a
    // child dialog are left to that dialog).
    BOOL PreTranslateMessage(MSG* msg) override;

    CSize m_sizeDefault;

  protected:
    LPCSTR m_lpszTemplateName;
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
