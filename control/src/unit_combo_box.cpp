// The unit combo boxes, their recent values in the registry and their
// self-deleting variants. A picked item that does not read is rejected
// like typed text; a result other than 0 from the units library has
// written the value and is accepted. The registry's data is read as
// untrusted: only a 4-byte REG_DWORD count and REG_SZ values that fit the
// buffer. A save writes the values before the count, so that a failure
// leaves the list that was there or the new one.
#include "yunitcombobox.h"

#include "combo_field.h"
#include "control_class.h"
#include "module.h"
#include "unit_value.h"

#include "sorrelin/win32/codepage.h"
#include "sorrelin/win32/registry.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

using unit_value::kStandardBeep;

namespace {

constexpr UINT kFirstWeight = 169, kLastWeight = 177;
// Characters without the terminating zero.
constexpr int kLongestValue = 255;

// A registry key closed when it goes.
class Key {
  public:
    Key() = default;
    ~Key() {
        if (key_) RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    // For one open call per Key: a second would overwrite the first handle, which would then never
    // be closed.
    PHKEY out() { return &key_; }
    HKEY get() const { return key_; }

  private:
    HKEY key_ = nullptr;
};

// At least two digits: Value03, Value12, Value100. Saving and loading must build the same names.
std::string value_name(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "Value%02d", index);
    return name;
}

// Each control gets its own subkey by dialog id: key "A\B" with id 1001 gives
// "A\B\ValueField1001". A null key counts as empty.
std::string control_key(const char* key, int id) {
    const std::string base = key ? key : "";
    char tail[32];
    std::snprintf(tail, sizeof tail, "%s%d", "ValueField", id);
    return base + "\\" + tail;
}

// The stored count, or false when it is missing or not a 4-byte REG_DWORD.
bool read_count(HKEY key, int& count) {
    DWORD type = 0, size = sizeof(DWORD), value = 0;
    if (RegQueryValueExA(key, "ValueCount", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(DWORD))
        return false;
    // The bits are taken as signed, so a stored count above 0x7FFFFFFF turns negative and
    // LoadValues reads no values.
    std::memcpy(&count, &value, sizeof count);
    return true;
}

// A value as stored, to be put back.
struct Stored {
    // False when the value is missing or could not be read; put_back then deletes the name.
    bool present = false;
    DWORD type = 0;
    std::vector<BYTE> data;
};

Stored read_stored(HKEY key, const std::string& name) {
    Stored s;
    DWORD size = 0;
    // The first query gives only the size, the second the data. If the value has grown in between,
    // the second fails and it counts as not present; if it has shrunk, the data is cut to the new
    // size.
    if (RegQueryValueExA(key, name.c_str(), nullptr, &s.type, nullptr, &size) != ERROR_SUCCESS) return s;
    s.data.resize(size);
    if (RegQueryValueExA(key, name.c_str(), nullptr, &s.type, s.data.data(), &size) != ERROR_SUCCESS) return s;
    s.data.resize(size);
    s.present = true;
    return s;
}

void put_back(HKEY key, const std::string& name, const Stored& s) {
    if (s.present)
        RegSetValueExA(key, name.c_str(), 0, s.type, s.data.data(), static_cast<DWORD>(s.data.size()));
    else
        RegDeleteValueA(key, name.c_str());
}

} // namespace

IMPLEMENT_DYNCREATE(YUnitComboBox, CComboBox)
IMPLEMENT_DYNCREATE(YDistanceComboBox, YUnitComboBox)
IMPLEMENT_DYNCREATE(YAngleComboBox, YUnitComboBox)
IMPLEMENT_DYNCREATE(YScalarComboBox, YUnitComboBox)
IMPLEMENT_DYNCREATE(YWeightComboBox, YUnitComboBox)

BEGIN_MESSAGE_MAP(YUnitComboBox, CComboBox)
ON_WM_CREATE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(YWeightComboBox, YUnitComboBox)
ON_WM_CREATE()
END_MESSAGE_MAP()

YUnitComboBox::YUnitComboBox() : YUnitComboBox(UNITBOOK_TYPE_DISTANCE) {}

YUnitComboBox::YUnitComboBox(unsigned unitType)
    : m_bModified(0), m_dValue(0.0), m_nUnitType(unitType), m_nDisplayMode(UDM_DEFAULTFORMAT | UDM_DEFAULTUNITS),
      m_bCaseSensitive(0), m_format{}, m_nLocalUnits{UNITBOOK_UNIT_NONE, UNITBOOK_UNIT_NONE, UNITBOOK_UNIT_NONE},
      m_bEnlargeList(1) {
    SetUnitType(unitType);
    SetCaseSensitive(0);
}

YUnitComboBox::~YUnitComboBox() = default;

// Builds the object in memory the caller supplies, which must be large enough and aligned for this
// class.
void PASCAL YUnitComboBox::Construct(void* memory) {
    new (memory) YUnitComboBox;
}

int YUnitComboBox::SetUnitType(unsigned unitType) {
    return unit_value::set_unit_type(*this, unitType);
}

unsigned YUnitComboBox::GetUnitType() {
    return m_nUnitType;
}

void YUnitComboBox::Init(int loadDefaults) {
    unit_value::init(*this, loadDefaults);
}

double YUnitComboBox::GetValue() {
    return unit_value::get_value(*this);
}

void YUnitComboBox::SetValue(double value) {
    m_dValue = value;
    Display();
}

void YUnitComboBox::SetLocalUnits(unsigned* primary, unsigned* secondary, unsigned* tertiary) {
    unit_value::set_local_units(*this, primary, secondary, tertiary);
}

void YUnitComboBox::GetLocalUnits(unsigned* primary, unsigned* secondary, unsigned* tertiary) {
    unit_value::get_local_units(*this, primary, secondary, tertiary);
}

void YUnitComboBox::SetLocalFormat(tagUnitbookFormat& format) {
    m_format = format;
}

tagUnitbookFormat YUnitComboBox::GetLocalFormat() {
    return m_format;
}

void YUnitComboBox::Display() {
    unit_value::display(*this);
}

void YUnitComboBox::SetUnitDisplayMode(unsigned mode) {
    m_nDisplayMode = mode;
}

unsigned YUnitComboBox::GetUnitDisplayMode() {
    return m_nDisplayMode;
}

int YUnitComboBox::Parse() {
    return unit_value::parse(*this);
}

int YUnitComboBox::ParseText(unsigned unitType, GUserText& text, double* value, unsigned* unit) {
    return unit_value::parse_text(*this, unitType, text, value, unit);
}

void YUnitComboBox::OnBadInput() {
    unit_value::on_bad_input(*this);
}

void YUnitComboBox::SetCaseSensitive(int caseSensitive) {
    m_bCaseSensitive = caseSensitive;
}

int YUnitComboBox::GetCaseSensitive() {
    return m_bCaseSensitive;
}

void YUnitComboBox::SendLockingMessage(int lock) {
    unit_value::send_locking_message(*this, lock);
}

// Skips empty text and text already in the list. FindStringExact ignores case, so "10 MM" is not
// added next to "10 mm". Exceptions end here, since this runs inside message handlers.
void YUnitComboBox::AddStringToLB(const char* text) {
    try {
        const std::string copy = text ? text : "";
        if (!copy.empty() && FindStringExact(-1, copy.c_str()) == CB_ERR) AddString(copy.c_str());
    } catch (const std::bad_alloc&) {
        // the list stays as it was
    } catch (CException* e) {
        e->Delete();
    }
}

// Called with 1 for Enter and with 0 when the focus leaves. Unchanged text matters only for Enter,
// which lists it and reports it again. Changed text is parsed: on success it is accepted and
// reported, on failure the box beeps and rejects it.
void YUnitComboBox::ValidateString(int explicitRequest) {
    CString text;
    if (!m_bModified) {
        if (!explicitRequest) return;
        // The list first: the parent may destroy the box on the message.
        GetWindowText(text);
        AddStringToLB(text);
        SendLockingMessage(1);
        return;
    }
    const int result = Parse();
    if (result == 0) MessageBeep(kStandardBeep);
    // Comes before the text is read back below, so that the list gets the value as displayed and
    // not as typed.
    Display();
    if (result == 0) {
        unit_value::reject(*this);
        return;
    }
    m_bModified = 0;
    if (GetStyle() & YCBS_ADDTOLIST) {
        GetWindowText(text);
        AddStringToLB(text);
    }
    // Nothing here touches the box after this call, as the parent may have destroyed it.
    SendLockingMessage(1);
}

// An emptied box has nothing to parse, so it counts as unmodified and the parent gets 0 instead of
// 1. With other text the box is marked for ValidateString.
void YUnitComboBox::OnClear() {
    CString text;
    GetWindowText(text);
    if (text.IsEmpty()) {
        m_bModified = 0;
        SendLockingMessage(0);
    } else {
        m_bModified = 1;
    }
}

// Handles the box's own notifications, which MFC reflects back from the parent. TRUE keeps a
// notification from the parent's handlers, while FALSE, as for the loss of focus, lets it go on to
// them.
BOOL YUnitComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message != WM_COMMAND) return CComboBox::OnChildNotify(message, wParam, lParam, result);
    switch (HIWORD(wParam)) {
    case CBN_SELCHANGE: {
        const int index = GetCurSel();
        if (index >= 0) {
            CString item, shown;
            GetLBText(index, item);
            GetWindowText(shown);
            // On CBN_SELCHANGE the edit field still shows the earlier text, so the item is put
            // there for Parse to read. An item equal to the shown text, case aside, is not parsed
            // again but is still reported.
            if (lstrcmpiA(item, shown) != 0) {
                SetWindowText(item);
                if (Parse() == 0) {
                    // An item that does not read is rejected as typed text
                    // is: the value before it stays.
                    MessageBeep(kStandardBeep);
                    Display();
                    unit_value::reject(*this);
                    return TRUE;
                }
            }
            SendLockingMessage(1);
        }
        return TRUE;
    }
    case CBN_KILLFOCUS: ValidateString(0); return FALSE;
    case CBN_EDITCHANGE: OnClear(); return TRUE;
    // Comes before the new text is shown, and CBN_EDITCHANGE after it. Deleting the last character
    // therefore sets the flag here, and OnClear then resets it.
    case CBN_EDITUPDATE: m_bModified = 1; return CComboBox::OnChildNotify(message, wParam, lParam, result);
    default: return CComboBox::OnChildNotify(message, wParam, lParam, result);
    }
}

BOOL YUnitComboBox::PreTranslateMessage(MSG* msg) {
    // ValidateString can lead to the box being destroyed. The handle is kept so that this can be
    // tested without touching a member.
    const HWND self = m_hWnd;
    if (unit_value::parents_took_key(*this, msg)) return 1;
    // Enter is not used up: if the box survives, the key goes on to the base class.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        ValidateString(1);
        if (!::IsWindow(self)) return 1;
    }
    if (msg->message == WM_LBUTTONDBLCLK) {
        // The name may be cut to 7 characters, which is enough for the 4 compared. A double click
        // in the edit field selects the whole text, and returning 1 stops the usual selection of a
        // single word.
        char name[8] = "";
        ::GetClassNameA(msg->hwnd, name, sizeof name);
        if (strncasecmp(name, "edit", 4) == 0) {
            SetEditSel(0, -1);
            return 1;
        }
    }
    return CComboBox::PreTranslateMessage(msg);
}

int YUnitComboBox::OnCreate(LPCREATESTRUCTA) {
    // First the combo box's own WM_CREATE handling, which makes its edit field and list; the lines
    // below need them.
    Default();
    SetWindowText("");
    combo_field::fit_to_fonts(*this);
    // Any result but -1 lets the creation go on.
    return 1;
}

// Returns 0 on success and 1 on failure; running out of memory and MFC exceptions also become 1.
int YUnitComboBox::SaveValues(const char* key, int maximum) {
    try {
        return SaveList(key, maximum);
    } catch (const std::bad_alloc&) {
    } catch (CException* e) {
        e->Delete();
    }
    return 1;
}

// Copies the items, keeps the old values, writes the new ones, then the count, and last removes
// leftovers. The order matters: until the count is written, a failure can still be undone.
int YUnitComboBox::SaveList(const char* key, int maximum) {
    const std::string path = control_key(key, GetDlgCtrlID());
    int n = GetCount();
    // -1 means all items. With 12 items, a maximum of 10 saves 10, and -5 ends as 0, as does a
    // failed GetCount.
    if (maximum != -1 && maximum < n) n = maximum;
    if (n < 0) n = 0;
    // Everything that needs memory before the first write.
    std::vector<std::string> items;
    items.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        CString item;
        GetLBText(i, item);
        items.emplace_back(static_cast<LPCSTR>(item));
    }
    Key k;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        k.out(), nullptr) != ERROR_SUCCESS)
        return 1;
    std::vector<Stored> before;
    before.reserve(items.size());
    for (int i = 0; i < n; ++i)
        before.push_back(read_stored(k.get(), value_name(i)));
    int written = 0;
    bool ok = true;
    try {
        // A failed write still raises written, so the value it was meant for is put back too:
        // failing at index 2 leaves 3, and indices 0 to 2 are restored.
        for (; written < n && ok; ++written) {
            const std::string& s = items[static_cast<size_t>(written)];
            // The size includes the terminating zero, as REG_SZ data should.
            ok = RegSetValueExA(k.get(), value_name(written).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(s.c_str()),
                                static_cast<DWORD>(s.size() + 1)) == ERROR_SUCCESS;
        }
        const DWORD count = static_cast<DWORD>(n);
        if (ok)
            ok = RegSetValueExA(k.get(), "ValueCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count) ==
                 ERROR_SUCCESS;
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        // The count still names the old list: put its values back.
        try {
            for (int i = 0; i < written; ++i)
                put_back(k.get(), value_name(i), before[static_cast<size_t>(i)]);
        } catch (const std::bad_alloc&) {
        }
        return 1;
    }
    // The values beyond the new count, up to the first missing one: a list
    // is read no further than that, whatever a stored count says.
    int result = 0;
    try {
        // After a list of 8 is replaced by one of 5, Value05 to Value07 are deleted and the
        // missing Value08 ends the loop.
        for (int i = n;; ++i) {
            const LONG e = RegDeleteValueA(k.get(), value_name(i).c_str());
            if (e == ERROR_FILE_NOT_FOUND) break;
            if (e != ERROR_SUCCESS) {
                // The new list is already complete here; the 1 reports only that old values remain
                // beyond it.
                result = 1;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        result = 1;
    }
    return result;
}

// Returns 0 when every value asked for was read. A bad value ends the load with 1, but the items
// added before it stay in the list.
int YUnitComboBox::LoadValues(const char* key, int maximum) {
    try {
        Key k;
        if (RegOpenKeyA(HKEY_CURRENT_USER, control_key(key, GetDlgCtrlID()).c_str(), k.out()) != ERROR_SUCCESS)
            return 1;
        int count = 0;
        if (!read_count(k.get(), count)) return 1;
        // Any negative maximum means the whole stored list, unlike SaveList, where only -1 does.
        if (maximum >= 0 && maximum < count) count = maximum;
        for (int i = 0; i < count; ++i) {
            // The query may fill 256 bytes, and one more is left for the zero added below, because
            // stored strings need not end in one. 255 characters with their zero give size 256 and
            // pass; 256 characters without a zero also fit, but strlen then finds 256 and they are
            // refused.
            char text[kLongestValue + 2];
            DWORD type = 0, size = kLongestValue + 1;
            if (RegQueryValueExA(k.get(), value_name(i).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
                    ERROR_SUCCESS ||
                type != REG_SZ)
                return 1;
            text[size] = 0;
            if (std::strlen(text) > static_cast<size_t>(kLongestValue)) return 1;
            // Values already in the list are skipped, so the box may gain fewer items than the
            // count says.
            AddStringToLB(text);
        }
        return 0;
    } catch (const std::bad_alloc&) {
    } catch (CException* e) {
        e->Delete();
    }
    return 1;
}

YDistanceComboBox::YDistanceComboBox() : YUnitComboBox(UNITBOOK_TYPE_DISTANCE) {}
YDistanceComboBox::~YDistanceComboBox() = default;
void PASCAL YDistanceComboBox::Construct(void* memory) {
    new (memory) YDistanceComboBox;
}

YAngleComboBox::YAngleComboBox() : YUnitComboBox(UNITBOOK_TYPE_ANGLE) {}
YAngleComboBox::~YAngleComboBox() = default;
void PASCAL YAngleComboBox::Construct(void* memory) {
    new (memory) YAngleComboBox;
}

YScalarComboBox::YScalarComboBox() : YUnitComboBox(UNITBOOK_TYPE_SCALAR) {}
YScalarComboBox::~YScalarComboBox() = default;
void PASCAL YScalarComboBox::Construct(void* memory) {
    new (memory) YScalarComboBox;
}

// The items are read as distances, for which Init sets millimetres.
YWeightComboBox::YWeightComboBox() : YUnitComboBox(UNITBOOK_TYPE_DISTANCE) {}
YWeightComboBox::~YWeightComboBox() = default;
void PASCAL YWeightComboBox::Construct(void* memory) {
    new (memory) YWeightComboBox;
}

int YWeightComboBox::OnCreate(LPCREATESTRUCTA cs) {
    // The base class makes the edit field and list that Init fills, so it has to run first.
    if (YUnitComboBox::OnCreate(cs) == -1) return -1;
    Init();
    return 0;
}

int YWeightComboBox::Init() {
    ::SetWindowLongA(m_hWnd, GWL_STYLE, ::GetWindowLongA(m_hWnd, GWL_STYLE) & ~YCBS_ADDTOLIST);
    // Both ends are included. The names go in by AddString directly, so here duplicates are not
    // filtered out. With YCBS_ADDTOLIST removed above, ValidateString does not add typed values to
    // this list.
    for (UINT id = kFirstWeight; id <= kLastWeight; ++id) {
        char name[100] = "";
        LoadStringA(YGetResourceHandle(), id, name, sizeof name);
        AddString(name);
    }
    unsigned millimetre = UNITBOOK_UNIT_MILLIMETRE;
    SetLocalUnits(&millimetre, nullptr, nullptr);
    // A copy is changed and set again, so the other fields of the format stay as they were.
    tagUnitbookFormat format = GetLocalFormat();
    format.notation = UNITBOOK_NOTATION_DECIMAL;
    format.decimals = 2;
    SetLocalFormat(format);
    // Drops the default format and default units flags that the constructor set.
    SetUnitDisplayMode(0);
    return 1;
}

// The window classes, each removed again by its UnregisterControlClass.
#define UNIT_COMBO_CLASS(Class, VariantClass, Name, Style)                                                   \
    ENLARGING_COMBO_CLASS(Class, VariantClass, Name, Style)                                                  \
    int Class::UnregisterControlClass() {                                                                    \
        return UnregisterClassA(Name, AfxGetInstanceHandle());                                               \
    }

// CS_GLOBALCLASS lets other modules in the process create these windows by class name.
// Unregistering fails while a window of the class still exists.
UNIT_COMBO_CLASS(YUnitComboBox, YUnitComboBoxAutoCreated, "YUnitComboBox", CS_GLOBALCLASS | CS_DBLCLKS)
UNIT_COMBO_CLASS(YDistanceComboBox, YDistanceComboBoxAutoCreated, "YDistanceComboBox", CS_GLOBALCLASS)
UNIT_COMBO_CLASS(YAngleComboBox, YAngleComboBoxAutoCreated, "YAngleComboBox", CS_GLOBALCLASS)
UNIT_COMBO_CLASS(YScalarComboBox, YScalarComboBoxAutoCreated, "YScalarComboBox", CS_GLOBALCLASS)
UNIT_COMBO_CLASS(YWeightComboBox, YWeightComboBoxAutoCreated, "YWeightComboBox", CS_GLOBALCLASS)
