// CColorDialog: the standard colour dialog. No dialog is shown: each
// DoModal takes the next answer the testing hooks queued
// (sorrelin/mfc/testing.h); with none queued it is cancelled.
#pragma once

#include "dialog.h"

class SORRELIN_MFC_API CColorDialog : public CDialog {
    DECLARE_DYNAMIC(CColorDialog)
  public:
    // Starting with colour (in), flags (in: CC_ bits, kept), for parent
    // (in; not read).
    explicit CColorDialog(COLORREF colour = 0, DWORD flags = 0, CWnd* parent = nullptr);

    // IDOK with the chosen colour, or IDCANCEL (the colour unchanged).
    INT_PTR DoModal() override;
    // The colour chosen, else the starting one.
    COLORREF GetColor() const;

    COLORREF m_clrInitial;
    DWORD m_dwFlags;

  private:
    COLORREF m_clrResult;
};
