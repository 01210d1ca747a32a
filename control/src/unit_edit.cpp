// The unit edit fields and their self-deleting variants. Validation runs
// when the field loses the focus, on Enter or Tab where the parent does
// not take them, at the release of Enter, and when the client asks for the
// value. A result other than 0 from the units library has written the
// value and is accepted; the library's defaults are put back whatever
// happens inside it.
#include "yunitedit.h"

#include "control_class.h"

#include "lettering.h"

#include <new>

namespace {

constexpr UINT kStandardBeep = 0xFFFFFFFF;

// Puts a unit type's default units back when it goes.
class DefaultUnits {
  public:
    explicit DefaultUnits(unsigned type) : type_(type) { GetDefaultUnits(type, &units_[0], &units_[1], &units_[2]); }
    ~DefaultUnits() { SetDefaultUnits(type_, &units_[0], &units_[1], &units_[2]); }
    DefaultUnits(const DefaultUnits&) = delete;
    DefaultUnits& operator=(const DefaultUnits&) = delete;

  private:
    unsigned type_;
    unsigned units_[3] = {UNITBOOK_UNIT_NONE, UNITBOOK_UNIT_NONE, UNITBOOK_UNIT_NONE};
};

} // namespace

IMPLEMENT_DYNCREATE(YUnitEdit, CEdit)
IMPLEMENT_DYNCREATE(YDistanceEdit, YUnitEdit)
IMPLEMENT_DYNCREATE(YAngleEdit, YUnitEdit)
IMPLEMENT_DYNCREATE(YScalarEdit, YUnitEdit)

BEGIN_MESSAGE_MAP(YUnitEdit, CEdit)
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_CREATE()
ON_WM_KILLFOCUS()
ON_WM_CHAR()
ON_WM_LBUTTONDBLCLK()
ON_MESSAGE(WM_CLEAR, OnClear)
END_MESSAGE_MAP()

YUnitEdit::YUnitEdit() : YUnitEdit(UNITBOOK_TYPE_DISTANCE) {}

YUnitEdit::YUnitEdit(unsigned unitType)
    : m_bModified(0), m_dValue(0.0), m_nUnitType(unitType), m_nDisplayMode(3), m_bCaseSensitive(0), m_format{},
      m_nLocalUnits{UNITBOOK_UNIT_NONE, UNITBOOK_UNIT_NONE, UNITBOOK_UNIT_NONE} {
    m_nDisplayMode = UDM_DEFAULTFORMAT | UDM_DEFAULTUNITS;
    SetUnitType(unitType);
    SetCaseSensitive(0);
}

YUnitEdit::~YUnitEdit() = default;

void PASCAL YUnitEdit::Construct(void* memory) {
    new (memory) YUnitEdit;
}

int YUnitEdit::SetUnitType(unsigned unitType) {
    m_nUnitType = unitType;
    GUserText name;
    const int result = GetUnitName(unitType, name);
    Init(1);
    return result;
}

unsigned YUnitEdit::GetUnitType() {
    return m_nUnitType;
}

void YUnitEdit::Init(int loadDefaults) {
    m_bModified = 0;
    m_dValue = 0.0;
    if (loadDefaults) {
        GetDefaultUnits(m_nUnitType, &m_nLocalUnits[0], &m_nLocalUnits[1], &m_nLocalUnits[2]);
        GetDefaultUnitFormat(m_nUnitType, &m_format);
    }
}

double YUnitEdit::GetValue() {
    if (m_bModified && Parse() == 0) MessageBeep(kStandardBeep);
    Display();
    return m_dValue;
}

void YUnitEdit::SetValue(double value) {
    m_dValue = value;
    Display();
}

void YUnitEdit::SetLocalUnits(unsigned* primary, unsigned* secondary, unsigned* tertiary) {
    if (!primary) return;
    m_nLocalUnits[0] = *primary;
    if (!secondary) {
        m_nLocalUnits[1] = UNITBOOK_UNIT_NONE;
        return;
    }
    m_nLocalUnits[1] = *secondary;
    m_nLocalUnits[2] = tertiary ? *tertiary : UNITBOOK_UNIT_NONE;
}

void YUnitEdit::GetLocalUnits(unsigned* primary, unsigned* secondary, unsigned* tertiary) {
    if (primary) *primary = m_nLocalUnits[0];
    if (secondary) *secondary = m_nLocalUnits[1];
    if (tertiary) *tertiary = m_nLocalUnits[2];
}

void YUnitEdit::SetLocalFormat(tagUnitbookFormat& format) {
    m_format = format;
}

tagUnitbookFormat YUnitEdit::GetLocalFormat() {
    return m_format;
}

void YUnitEdit::SetUnitDisplayMode(unsigned mode) {
    m_nDisplayMode = mode;
}

unsigned YUnitEdit::GetUnitDisplayMode() {
    return m_nDisplayMode;
}

void YUnitEdit::SetCaseSensitive(int caseSensitive) {
    m_bCaseSensitive = caseSensitive;
}

int YUnitEdit::GetCaseSensitive() {
    return m_bCaseSensitive;
}

int YUnitEdit::Parse() {
    CString shown;
    GetWindowText(shown);
    GUserText text(static_cast<LPCSTR>(shown), 0, 0);
    double value = 0.0;
    unsigned unit = UNITBOOK_UNIT_NONE;
    const int result = ParseText(m_nUnitType, text, &value, &unit);
    if (result) m_dValue = value;
    else m_bModified = 0;
    return result;
}

int YUnitEdit::ParseText(unsigned unitType, GUserText& text, double* value, unsigned* unit) {
    unsigned scratch = UNITBOOK_UNIT_NONE;
    if (!unit) unit = &scratch;
    if (m_nDisplayMode & UDM_DEFAULTUNITS) return ParseUnit(unitType, GetCaseSensitive(), text, value, unit);
    const DefaultUnits saved(unitType);
    SetDefaultUnits(unitType, &m_nLocalUnits[0], &m_nLocalUnits[1], &m_nLocalUnits[2]);
    return ParseUnit(unitType, GetCaseSensitive(), text, value, unit);
}

void YUnitEdit::Display() {
    tagUnitbookFormat format = m_format;
    if (m_nDisplayMode & UDM_DEFAULTFORMAT) GetDefaultUnitFormat(m_nUnitType, &format);
    unsigned units[3] = {m_nLocalUnits[0], m_nLocalUnits[1], m_nLocalUnits[2]};
    const bool defaults = m_nDisplayMode & UDM_DEFAULTUNITS;
    GUserText text;
    FormatUnit(m_nUnitType, m_dValue, text, &format, defaults ? nullptr : &units[0], defaults ? nullptr : &units[1],
               defaults ? nullptr : &units[2]);
    SetWindowText(static_cast<const char*>(text));
}

void YUnitEdit::OnBadInput() {
    const LRESULT answer = ::SendMessageA(::GetParent(m_hWnd), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID()),
                                          reinterpret_cast<LPARAM>(m_hWnd));
    if (answer != -1) MessageBeep(kStandardBeep);
}

void YUnitEdit::SendLockingMessage(int lock) {
    ::SendMessageA(::GetParent(m_hWnd), lock ? WM_UNITLOCK : WM_UNITUNLOCK, static_cast<WPARAM>(GetDlgCtrlID()), 0);
}

int YUnitEdit::ValidateString(int explicitRequest) {
    if (!m_bModified) {
        if (explicitRequest) SendLockingMessage(1);
        return 1;
    }
    const int result = Parse();
    if (result == 0) MessageBeep(kStandardBeep);
    Display();
    if (result != 0) {
        m_bModified = 0;
        SendLockingMessage(1);
        return 1;
    }
    // The parent may destroy the field (and this object) on the message.
    const HWND self = m_hWnd;
    ::SendMessageA(::GetParent(self), WM_UNITINVALID, static_cast<WPARAM>(GetDlgCtrlID()), 0);
    if (::IsWindow(self)) ::SetFocus(self);
    return 0;
}

BOOL YUnitEdit::PreTranslateMessage(MSG* msg) {
    const HWND self = m_hWnd;
    if (msg->message >= WM_KEYDOWN && msg->message <= WM_KEYLAST) {
        CWnd* parent = GetParent();
        if (parent && parent->PreTranslateMessage(msg)) return 1;
        if (!::IsWindow(self)) return 1;
        CWnd* grandparent = parent ? parent->GetParent() : nullptr;
        if (grandparent && grandparent->PreTranslateMessage(msg)) return 1;
        if (!::IsWindow(self)) return 1;
    }
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_TAB)) {
        ValidateString(1);
        if (!::IsWindow(self)) return 1;
    }
    return CEdit::PreTranslateMessage(msg);
}

void YUnitEdit::OnChar(UINT character, UINT, UINT) {
    // Enter, Tab, Escape and the other control characters leave the text
    // as it is (Backspace deletes): they must not undo a validation that
    // their key-down made.
    const unsigned c = character & 0xFF;
    if ((c >= 0x20 && c != 0x7F) || c == '\b') m_bModified = 1;
    Default();
}

void YUnitEdit::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    const HWND self = m_hWnd;
    Default();
    if (::IsWindow(self)) ::SendMessageA(::GetParent(self), WM_KEYDOWN, key, MAKELPARAM(repeat, flags));
}

void YUnitEdit::OnKeyUp(UINT key, UINT repeat, UINT flags) {
    const HWND self = m_hWnd;
    Default();
    if (!::IsWindow(self)) return;
    switch (key) {
    case VK_BACK:
    case VK_CLEAR:
    case VK_DELETE: WindowProc(WM_CLEAR, 0, 0); break;
    case VK_RETURN:
        // The validation alone: the field keeps the focus, so the edit's
        // own focus-loss handling stays out.
        ValidateString(0);
        break;
    default: ::SendMessageA(::GetParent(self), WM_KEYUP, key, MAKELPARAM(repeat, flags)); break;
    }
}

LRESULT YUnitEdit::OnClear(WPARAM, LPARAM) {
    CString text;
    GetWindowText(text);
    if (text.IsEmpty()) {
        m_bModified = 0;
        SendLockingMessage(0);
    } else {
        m_bModified = 1;
    }
    return 1;
}

void YUnitEdit::OnKillFocus(CWnd*) {
    const HWND self = m_hWnd;
    if (ValidateString(0) && ::IsWindow(self)) Default();
}

int YUnitEdit::OnCreate(LPCREATESTRUCTA) {
    Default();
    SetWindowText("");
    return 1;
}

void YUnitEdit::OnLButtonDblClk(UINT, CPoint) {
    SendMessage(EM_SETSEL, 0, -1);
    SendMessage(EM_SCROLLCARET);
}

YDistanceEdit::YDistanceEdit() : YUnitEdit(UNITBOOK_TYPE_DISTANCE) {}
YDistanceEdit::~YDistanceEdit() = default;
void PASCAL YDistanceEdit::Construct(void* memory) {
    new (memory) YDistanceEdit;
}

YAngleEdit::YAngleEdit() : YUnitEdit(UNITBOOK_TYPE_ANGLE) {}
YAngleEdit::~YAngleEdit() = default;
void PASCAL YAngleEdit::Construct(void* memory) {
    new (memory) YAngleEdit;
}

YScalarEdit::YScalarEdit() : YUnitEdit(UNITBOOK_TYPE_SCALAR) {}
YScalarEdit::~YScalarEdit() = default;
void PASCAL YScalarEdit::Construct(void* memory) {
    new (memory) YScalarEdit;
}

// The window classes and the self-deleting variants: a template's field
// loses its low-word edit styles before the edit control sees them.
#define UNIT_EDIT_VARIANT(Class, VariantClass, Name, Style)                                                       \
    class VariantClass;                                                                                           \
    template <> struct YControlTraits<Class> {                                                               \
        static constexpr const char* name = Name;                                                            \
        static constexpr UINT style = Style;                                                                 \
        static constexpr const char* base = "edit";                                                          \
        using Variant = VariantClass;                                                                           \
    };                                                                                                       \
    class VariantClass : public YSelfDeleting<Class> {                                                            \
      protected:                                                                                             \
        afx_msg BOOL OnNcCreate(LPCREATESTRUCTA cs) {                                                        \
            if (cs) cs->style &= ~0xFFFFL;                                                                   \
            ::SetWindowLongA(m_hWnd, GWL_STYLE, ::GetWindowLongA(m_hWnd, GWL_STYLE) & ~0xFFFFL);             \
            return static_cast<BOOL>(Default());                                                             \
        }                                                                                                    \
        DECLARE_MESSAGE_MAP()                                                                                \
    };                                                                                                       \
    BEGIN_MESSAGE_MAP(VariantClass, YSelfDeleting<Class>)                                                         \
    ON_WM_NCCREATE()                                                                                         \
    ON_WM_CREATE()                                                                                           \
    END_MESSAGE_MAP()                                                                                        \
    int Class::RegisterControlClass() { return YControlClass<Class>::Register(); }                           \
    int Class::UnregisterControlClass() { return UnregisterClassA(Name, AfxGetInstanceHandle()); }

UNIT_EDIT_VARIANT(YUnitEdit, YUnitEditAutoCreated, "YUnitEdit", CS_GLOBALCLASS | CS_DBLCLKS)
UNIT_EDIT_VARIANT(YDistanceEdit, YDistanceEditAutoCreated, "YDistanceEdit", CS_GLOBALCLASS)
UNIT_EDIT_VARIANT(YAngleEdit, YAngleEditAutoCreated, "YAngleEdit", CS_GLOBALCLASS)
UNIT_EDIT_VARIANT(YScalarEdit, YScalarEditAutoCreated, "YScalarEdit", CS_GLOBALCLASS)
