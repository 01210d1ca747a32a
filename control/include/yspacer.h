// YSpacer: an empty control that keeps a gap in a dialog. In a template
// (window class "SPACER") its text gives its width in pixels: a decimal
// number, 0 when the text has none, at most 32767; its height stays as the
// template gives it. Its client area is painted red (RGB(255, 0, 0)).
#pragma once

#include "control_api.h"

class CONTROL_API YSpacer : public CWnd {
    DECLARE_DYNAMIC(YSpacer)
  public:
    YSpacer();
    ~YSpacer() override;

    // Registers the window class "SPACER" (CS_GLOBALCLASS). Nonzero when
    // the class is registered with this library's auto-create procedure
    // afterwards; 0 when a class of that name has another procedure (it
    // stays) or registration fails.
    static int RegisterControlClass();

    // Fills the client area with RGB(255, 0, 0).
    afx_msg void OnPaint();

    DECLARE_MESSAGE_MAP()
};
