// The unit edit fields and their self-deleting variants. Validation runs
// when the field loses the focus, on Enter or Tab where the parent does
// not take them, at the release of Enter, and when the client asks for the
// value. A result other than 0 from the units library has written the
// value and is accepted; the library's defaults are put back whatever
// happens inside it.
#include "yunitedit.h"

#include "control_class.h"

#include "unit_value.h"

#include <new>

using unit_value::kStandardBeep;

// Keeps a number in an edit control and shows it as text with units. Most methods hand the field
// to the unit_value templates, which work on its members and call back into Parse, Display and
// GetCaseSensitive. Typing sets m_bModified; ValidateString then reads the text into m_dValue,
// writes it back formatted and tells the parent the outcome. Those messages are synchronous and
// the parent may destroy the window, so handlers that go on afterwards copy m_hWnd first and test
// the copy.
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
    // With both bits set the library's format and units are used; the local copies count only once
    // SetUnitDisplayMode clears the bit concerned.
    m_nDisplayMode = UDM_DEFAULTFORMAT | UDM_DEFAULTUNITS;
    SetUnitType(unitType);
    SetCaseSensitive(0);
}

YUnitEdit::~YUnitEdit() = default;

// Allocates nothing: the caller supplies memory large enough and aligned for the class.
void PASCAL YUnitEdit::Construct(void* memory) {
    new (memory) YUnitEdit;
}

// Whatever the name lookup returns, the type is stored, the value goes to 0, a pending edit is
// dropped and the local units and format are reloaded. The window text stays until the next
// Display.
int YUnitEdit::SetUnitType(unsigned unitType) {
    return unit_value::set_unit_type(*this, unitType);
}

unsigned YUnitEdit::GetUnitType() {
    return m_nUnitType;
}

void YUnitEdit::Init(int loadDefaults) {
    unit_value::init(*this, loadDefaults);
}

// A pending edit is parsed first; if that fails it beeps and returns the value held before. The
// text is rewritten either way, so reading the value can change what the user sees.
double YUnitEdit::GetValue() {
    return unit_value::get_value(*this);
}

void YUnitEdit::SetValue(double value) {
    m_dValue = value;
    Display();
}

// A null primary changes nothing. With a null secondary the second unit becomes UNITBOOK_UNIT_NONE
// and tertiary is ignored.
void YUnitEdit::SetLocalUnits(unsigned* primary, unsigned* secondary, unsigned* tertiary) {
    unit_value::set_local_units(*this, primary, secondary, tertiary);
}

void YUnitEdit::GetLocalUnits(unsigned* primary, unsigned* secondary, unsigned* tertiary) {
    unit_value::get_local_units(*this, primary, secondary, tertiary);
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
    return unit_value::parse(*this);
}

int YUnitEdit::ParseText(unsigned unitType, GUserText& text, double* value, unsigned* unit) {
    return unit_value::parse_text(*this, unitType, text, value, unit);
}

void YUnitEdit::Display() {
    unit_value::display(*this);
}

void YUnitEdit::OnBadInput() {
    unit_value::on_bad_input(*this);
}

void YUnitEdit::SendLockingMessage(int lock) {
    unit_value::send_locking_message(*this, lock);
}

// Returns 1 when the field may be left and 0 when its text was refused. explicitRequest matters
// only for an unmodified field: Enter or Tab still sends the parent a lock message, a focus loss
// stays silent.
int YUnitEdit::ValidateString(int explicitRequest) {
    if (!m_bModified) {
        if (explicitRequest) SendLockingMessage(1);
        return 1;
    }
    const int result = Parse();
    if (result == 0) MessageBeep(kStandardBeep);
    // Runs for both outcomes: accepted text is rewritten in the current format, refused text gives
    // way to the old value.
    Display();
    if (result != 0) {
        // Cleared before the message goes out, because the parent may destroy this object while
        // handling it. After a failure Parse has already cleared it.
        m_bModified = 0;
        SendLockingMessage(1);
        return 1;
    }
    // The parent may destroy the field (and this object) on the message.
    unit_value::reject(*this);
    return 0;
}

BOOL YUnitEdit::PreTranslateMessage(MSG* msg) {
    const HWND self = m_hWnd;
    if (unit_value::parents_took_key(*this, msg)) return 1;
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_TAB)) {
        ValidateString(1);
        // Returning 1 marks the message as handled, so it is not dispatched to a window that no
        // longer exists.
        if (!::IsWindow(self)) return 1;
    }
    return CEdit::PreTranslateMessage(msg);
}

void YUnitEdit::OnChar(UINT character, UINT, UINT) {
    // Enter, Tab, Escape and the other control characters leave the text
    // as it is (Backspace deletes): they must not undo a validation that
    // their key-down made.
    const unsigned c = character & 0xFF;
    // Set before the edit control inserts the character. 'A' (0x41) and bytes from 0x80 up count
    // as edits; Enter (0x0D) does not.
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
    // Calls OnClear through the message map. By the key's release the deletion is done, so OnClear
    // sees the remaining text; the parent does not hear of these keys.
    case VK_DELETE: WindowProc(WM_CLEAR, 0, 0); break;
    // If PreTranslateMessage already accepted the text at key-down, m_bModified is 0 here and the
    // argument 0 keeps a second lock message from being sent.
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
    // Emptied text is not treated as an edit to validate: m_dValue keeps its number and the parent
    // gets the unlock message.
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
    // On refusal the focus has been sent back to the field, so the edit control is not told of the
    // loss. After acceptance the window may still be gone, hence the second test.
    if (ValidateString(0) && ::IsWindow(self)) Default();
}

int YUnitEdit::OnCreate(LPCREATESTRUCTA) {
    Default();
    SetWindowText("");
    // For WM_CREATE only -1 stops the creation of the window.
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

// Each use defines the traits, the self-deleting variant with its message map, and the two
// registration methods. The style mask keeps the upper half: 0x50010080 becomes 0x50010000.
UNIT_EDIT_VARIANT(YUnitEdit, YUnitEditAutoCreated, "YUnitEdit", CS_GLOBALCLASS | CS_DBLCLKS)
UNIT_EDIT_VARIANT(YDistanceEdit, YDistanceEditAutoCreated, "YDistanceEdit", CS_GLOBALCLASS)
UNIT_EDIT_VARIANT(YAngleEdit, YAngleEditAutoCreated, "YAngleEdit", CS_GLOBALCLASS)
UNIT_EDIT_VARIANT(YScalarEdit, YScalarEditAutoCreated, "YScalarEdit", CS_GLOBALCLASS)
