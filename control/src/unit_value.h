// What the unit edit fields and the unit combo boxes share: the value kept
// in m_dValue, read from and shown in the window text through the units
// library with the control's own units and format unless its display mode
// asks for the library's. Field is YUnitEdit or YUnitComboBox. Not
// exported.
#pragma once

#include "sorrelin/mfc.h"
#include "sorrelin/unitbook.h"
#include "yunitedit.h"

#include "lettering.h"

namespace unit_value {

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

template <class Field> void init(Field& f, int loadDefaults) {
    f.m_bModified = 0;
    f.m_dValue = 0.0;
    if (loadDefaults) {
        GetDefaultUnits(f.m_nUnitType, &f.m_nLocalUnits[0], &f.m_nLocalUnits[1], &f.m_nLocalUnits[2]);
        GetDefaultUnitFormat(f.m_nUnitType, &f.m_format);
    }
}

// The unit type's name asked for (and dropped), then init with defaults.
template <class Field> int set_unit_type(Field& f, unsigned unitType) {
    f.m_nUnitType = unitType;
    GUserText name;
    const int result = GetUnitName(unitType, name);
    init(f, 1);
    return result;
}

template <class Field> void set_local_units(Field& f, unsigned* primary, unsigned* secondary, unsigned* tertiary) {
    if (!primary) return;
    f.m_nLocalUnits[0] = *primary;
    if (!secondary) {
        f.m_nLocalUnits[1] = UNITBOOK_UNIT_NONE;
        return;
    }
    f.m_nLocalUnits[1] = *secondary;
    f.m_nLocalUnits[2] = tertiary ? *tertiary : UNITBOOK_UNIT_NONE;
}

template <class Field> void get_local_units(Field& f, unsigned* primary, unsigned* secondary, unsigned* tertiary) {
    if (primary) *primary = f.m_nLocalUnits[0];
    if (secondary) *secondary = f.m_nLocalUnits[1];
    if (tertiary) *tertiary = f.m_nLocalUnits[2];
}

// ParseUnit with the field's units installed as the library's defaults of
// type (in) for the call, put back on every path.
template <class Field> int parse_text(Field& f, unsigned unitType, GUserText& text, double* value, unsigned* unit) {
    unsigned scratch = UNITBOOK_UNIT_NONE;
    if (!unit) unit = &scratch;
    if (f.m_nDisplayMode & UDM_DEFAULTUNITS) return ParseUnit(unitType, f.GetCaseSensitive(), text, value, unit);
    const DefaultUnits saved(unitType);
    SetDefaultUnits(unitType, &f.m_nLocalUnits[0], &f.m_nLocalUnits[1], &f.m_nLocalUnits[2]);
    return ParseUnit(unitType, f.GetCaseSensitive(), text, value, unit);
}

// The window text read into m_dValue; 0 keeps it and clears m_bModified.
template <class Field> int parse(Field& f) {
    CString shown;
    f.GetWindowText(shown);
    GUserText text(static_cast<LPCSTR>(shown), 0, 0);
    double value = 0.0;
    unsigned unit = UNITBOOK_UNIT_NONE;
    const int result = parse_text(f, f.m_nUnitType, text, &value, &unit);
    if (result) f.m_dValue = value;
    else f.m_bModified = 0;
    return result;
}

template <class Field> void display(Field& f) {
    tagUnitbookFormat format = f.m_format;
    if (f.m_nDisplayMode & UDM_DEFAULTFORMAT) GetDefaultUnitFormat(f.m_nUnitType, &format);
    unsigned units[3] = {f.m_nLocalUnits[0], f.m_nLocalUnits[1], f.m_nLocalUnits[2]};
    const bool defaults = f.m_nDisplayMode & UDM_DEFAULTUNITS;
    GUserText text;
    FormatUnit(f.m_nUnitType, f.m_dValue, text, &format, defaults ? nullptr : &units[0],
               defaults ? nullptr : &units[1], defaults ? nullptr : &units[2]);
    f.SetWindowText(static_cast<const char*>(text));
}

template <class Field> double get_value(Field& f) {
    if (f.m_bModified && f.Parse() == 0) MessageBeep(kStandardBeep);
    f.Display();
    return f.m_dValue;
}

// Tells the parent (WM_COMMAND, wParam the id, lParam the field) and beeps
// unless it answers -1.
template <class Field> void on_bad_input(Field& f) {
    const LRESULT answer = ::SendMessageA(::GetParent(f.m_hWnd), WM_COMMAND, static_cast<WPARAM>(f.GetDlgCtrlID()),
                                          reinterpret_cast<LPARAM>(f.m_hWnd));
    if (answer != -1) MessageBeep(kStandardBeep);
}

template <class Field> void send_locking_message(Field& f, int lock) {
    ::SendMessageA(::GetParent(f.m_hWnd), lock ? WM_UNITLOCK : WM_UNITUNLOCK, static_cast<WPARAM>(f.GetDlgCtrlID()),
                   0);
}

// WM_UNITINVALID to the parent, then the focus back to the field unless
// the parent destroyed it.
template <class Field> void reject(Field& f) {
    const HWND self = f.m_hWnd;
    ::SendMessageA(::GetParent(self), WM_UNITINVALID, static_cast<WPARAM>(f.GetDlgCtrlID()), 0);
    if (::IsWindow(self)) ::SetFocus(self);
}

// A key message offered to the parent's and then the grandparent's
// objects: true when one took it or the field is gone.
template <class Field> bool parents_took_key(Field& f, MSG* msg) {
    if (msg->message < WM_KEYDOWN || msg->message > WM_KEYLAST) return false;
    const HWND self = f.m_hWnd;
    CWnd* parent = f.GetParent();
    if (parent && parent->PreTranslateMessage(msg)) return true;
    if (!::IsWindow(self)) return true;
    CWnd* grandparent = parent ? parent->GetParent() : nullptr;
    if (grandparent && grandparent->PreTranslateMessage(msg)) return true;
    return !::IsWindow(self);
}

} // namespace unit_value
