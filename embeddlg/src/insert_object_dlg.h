// The insert-object dialog (template 101 of EMBEDDLG.VLT) on the caller's
// options record. Not exported.
#pragma once

#include "embeddlg.h"
#include "sorrelin/mfc.h"

// Control ids of template 101.
enum : int {
    IDC_KIND_FIRST = 1000,
    IDC_KIND_SECOND = 1001,
    IDC_SCALE_TEXT_MODE = 1004,
    IDC_SCALE_FIELD_MODE = 1005,
    IDC_DEFINE_VIEW = 1007,
    IDC_SCALE = 1011,
    IDC_VIEW = 1015,
    IDC_SCALE_LABEL = 1018,
    IDC_VIEW_LABEL = 1019,
    IDC_VIEW_GROUP = 1020,
    IDC_RATIO_LABEL = 1022,
    IDC_NUMERATOR = 1024,
    IDC_DENOMINATOR = 1025,
    IDC_KIND_GROUP = 1026,
};

class CInsertObjectDlg : public CDialog {
  public:
    explicit CInsertObjectDlg(InsertObjectOptions* options);

    CButton m_btnDefineView;
    int m_nKind;       // radio index of the kind group
    int m_nScaleMode;  // 0: scale from the text, 1: from the two fields
    CString m_strScale;
    CString m_strView;
    InsertObjectOptions* m_pOptions;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    // The groups the flags ask for, the proposed scales, both fields 1.0,
    // the first view.
    BOOL OnInitDialog() override;
    // Writes the record from the controls and ends the dialog with IDOK.
    void OnOK() override;
    afx_msg void OnDefineView();
    // Typing into the scale text or entering it selects the text mode.
    afx_msg void OnScaleText();
    DECLARE_MESSAGE_MAP()
};

// The scale of a text "a:b": a / b, a 0 counting as 1; 1.0 for a text that
// does not hold two numbers or gives no finite quotient.
double scale_of_text(const char* text);
// a / b, a 0 counting as 1; 1.0 when an operand or the quotient is not
// finite.
double scale_of_ratio(double a, double b);
// The nine values of view name (in); false (identity left) for another
// name.
bool view_matrix(const char* name, double out[9]);
