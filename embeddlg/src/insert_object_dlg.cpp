// The insert-object dialog.
#include "insert_object_dlg.h"

#include "lettering.h"
#include "yunitedit.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

const struct {
    const char* name;
    double values[9];
} kViews[] = {
    {"TOP", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
    {"FRONT", {1, 0, 0, 0, 0, -1, 0, 1, 0}},
    {"RIGHT", {0, 0, 1, 1, 0, 0, 0, 1, 0}},
    {"BOTTOM", {1, 0, 0, 0, 1, 0, 0, 0, -1}},
    {"BACK", {1, 0, 0, 0, 0, -1, 0, -1, 0}},
    {"LEFT", {0, 0, 1, -1, 0, 0, 0, 1, 0}},
    // As the format has always stored them, rounding included.
    {"ISO", {0.81654, 0.4082, -0.4082, 0.577288, 0.5773815, -0.5773815, 0, 0.7071067811866, 0.7071067811866}},
};

void enable(CWnd* dialog, std::initializer_list<int> ids, BOOL on) {
    for (int id : ids)
        if (HWND h = ::GetDlgItem(dialog->m_hWnd, id)) ::EnableWindow(h, on);
}

// Runs step (in); false when memory ran out in it (the unit fields and the
// framework each report it their own way).
template <class Step> bool with_memory(Step step) {
    try {
        step();
        return true;
    } catch (CException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    } catch (const GMemoryException&) {
    }
    return false;
}

YUnitEdit* unit_field(CWnd* dialog, int id) {
    return dynamic_cast<YUnitEdit*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog->m_hWnd, id)));
}

} // namespace

double scale_of_ratio(double a, double b) {
    if (a == 0) a = 1.0;
    if (b == 0) b = 1.0;
    const double q = a / b;
    // "nan", "inf" and overflowing texts or quotients would hand the
    // caller a scale that is no number.
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(q)) return 1.0;
    return q;
}

double scale_of_text(const char* text) {
    double a = 0, b = 0;
    if (!text || std::sscanf(text, "%lf:%lf", &a, &b) != 2) return 1.0;
    return scale_of_ratio(a, b);
}

bool view_matrix(const char* name, double out[9]) {
    for (const auto& v : kViews)
        if (name && std::strcmp(name, v.name) == 0) {
            std::memcpy(out, v.values, sizeof v.values);
            return true;
        }
    return false;
}

BEGIN_MESSAGE_MAP(CInsertObjectDlg, CDialog)
ON_BN_CLICKED(IDC_DEFINE_VIEW, OnDefineView)
ON_CBN_EDITCHANGE(IDC_SCALE, OnScaleText)
ON_CBN_SETFOCUS(IDC_SCALE, OnScaleText)
END_MESSAGE_MAP()

CInsertObjectDlg::CInsertObjectDlg(InsertObjectOptions* options)
    : CDialog(101u), m_nKind(0), m_nScaleMode(0), m_pOptions(options) {}

void CInsertObjectDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_DEFINE_VIEW, m_btnDefineView);
    DDX_Radio(dx, IDC_KIND_FIRST, m_nKind);
    DDX_Radio(dx, IDC_SCALE_TEXT_MODE, m_nScaleMode);
    DDX_CBString(dx, IDC_SCALE, m_strScale);
    DDX_CBString(dx, IDC_VIEW, m_strView);
}

BOOL CInsertObjectDlg::OnInitDialog() {
    // A dialog that could not be set up whole does not run: a scale the
    // list refused would leave another one first.
    bool filled = true;
    const bool ready = with_memory([&] {
        CDialog::OnInitDialog();
        const uint8_t a = m_pOptions->flagsA, b = m_pOptions->flagsB;
        m_nKind = 0;
        if (a & EMBEDDLG_KIND_SECOND) m_nKind = 1;
        if (a & EMBEDDLG_KIND_FIRST) m_nKind = 0;
        if (a & EMBEDDLG_KIND_OFF) enable(this, {IDC_KIND_FIRST, IDC_KIND_SECOND, IDC_KIND_GROUP}, FALSE);
        m_nScaleMode = (a & EMBEDDLG_SCALE_FIELDS) ? 1 : 0;
        if (a & EMBEDDLG_SCALE_OFF) {
            enable(this,
                   {IDC_SCALE_TEXT_MODE, IDC_SCALE_FIELD_MODE, IDC_SCALE, IDC_SCALE_LABEL, IDC_RATIO_LABEL,
                    IDC_NUMERATOR, IDC_DENOMINATOR},
                   FALSE);
        } else {
            if (m_pOptions->scaleCount && m_pOptions->scaleTexts) {
                SendDlgItemMessageA(m_hWnd, IDC_SCALE, CB_RESETCONTENT, 0, 0);
                for (uint32_t i = 0; i < m_pOptions->scaleCount; ++i)
                    if (const char* t = m_pOptions->scaleTexts[i]) {
                        const LPARAM text = reinterpret_cast<LPARAM>(t);
                        if (SendDlgItemMessageA(m_hWnd, IDC_SCALE, CB_ADDSTRING, 0, text) < 0) filled = false;
                    }
            }
            SendDlgItemMessageA(m_hWnd, IDC_SCALE, CB_SETCURSEL, 0, 0);
            if (YUnitEdit* f = unit_field(this, IDC_NUMERATOR)) f->SetValue(1.0);
            if (YUnitEdit* f = unit_field(this, IDC_DENOMINATOR)) f->SetValue(1.0);
        }
        if (b & EMBEDDLG_VIEW_OFF) enable(this, {IDC_VIEW, IDC_VIEW_LABEL, IDC_VIEW_GROUP, IDC_DEFINE_VIEW}, FALSE);
        else SendDlgItemMessageA(m_hWnd, IDC_VIEW, CB_SETCURSEL, 0, 0);
        if (b & EMBEDDLG_DEFINE_VIEW_OFF) enable(this, {IDC_DEFINE_VIEW}, FALSE);
        // The texts the combo boxes now show, so that writing the members
        // back keeps the selections.
        if (CWnd* w = GetDlgItem(IDC_SCALE)) w->GetWindowText(m_strScale);
        if (CWnd* w = GetDlgItem(IDC_VIEW)) w->GetWindowText(m_strView);
        UpdateData(FALSE);
    });
    if (!ready || !filled) {
        EndDialog(-1);
        return FALSE;
    }
    return TRUE;
}

void CInsertObjectDlg::OnDefineView() {
    ::MessageBoxA(m_hWnd, "Define View functionality coming soon!", "OLE for Design and Modeling", MB_OK);
}

void CInsertObjectDlg::OnScaleText() {
    with_memory([&] {
        UpdateData(TRUE);
        m_nScaleMode = 0;
        UpdateData(FALSE);
    });
}

void CInsertObjectDlg::OnOK() {
    double scale = 1.0;
    double matrix[9];
    std::memcpy(matrix, kIdentity, sizeof matrix);
    bool read = false;
    const bool done = with_memory([&] {
        if (!UpdateData(TRUE)) return;
        if (m_nScaleMode != 0) {
            YUnitEdit* fa = unit_field(this, IDC_NUMERATOR);
            YUnitEdit* fb = unit_field(this, IDC_DENOMINATOR);
            const double a = fa ? fa->GetValue() : 1.0;
            const double b = fb ? fb->GetValue() : 1.0;
            scale = scale_of_ratio(a, b);
        } else {
            scale = scale_of_text(m_strScale);
        }
        view_matrix(m_strView, matrix);
        read = true;
    });
    // Out of memory: ended as if cancelled.
    if (!done) {
        EndDialog(-1);
        return;
    }
    if (!read) return;
    // Field by field: the bytes between them stay the caller's.
    InsertObjectOptions* o = m_pOptions;
    o->kind = m_nKind == 0 ? 1 : 2;
    for (double& c : o->origin)
        c = 0.0;
    o->scale = scale;
    std::memcpy(o->matrix, matrix, sizeof matrix);
    std::memcpy(o->matrix2, kIdentity, sizeof kIdentity);
    // The controls were read above: the dialog ends without reading them
    // again.
    EndDialog(IDOK);
}
