// CKeyboardPage: shortcut keys of the categories' commands, edited in the
// creator's accelerator list.
#include "ckeyboardpage.h"

#include "customize_detail.h"
#include "module.h"

namespace {

// Shows the shortcut keys of a chosen command and lets the user add or remove them. Choosing a
// category fills the commands, and choosing a command fills the keys through ListKeys. The ACCEL
// entries behind that list belong to m_arrKeys, and its items hold indexes into the array, so the
// two are cleared and refilled together. Assigning and removing change m_pAccelerators at once;
// OnOK merely builds a table from it and sends that to the sheet.
constexpr UINT kTemplate = 101, kFallbackName = 57609;
constexpr int kCategories = 1000, kCommands = 1002, kKeys = 1007, kAssignedLabel = 1015, kAssignedTo = 1010,
              kRemove = 1005, kAssign = 1004, kDescription = 1013, kHotKey = 1014, kReserved = 1003;

} // namespace

IMPLEMENT_DYNCREATE(CKeyboardPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CKeyboardPage, CPropertyPage)
ON_COMMAND(kReserved, OnNothing)
ON_COMMAND(kAssign, OnAssign)
ON_COMMAND(kRemove, OnRemove)
ON_CONTROL(LBN_SELCHANGE, kCategories, OnCategoryChange)
ON_CONTROL(LBN_SELCHANGE, kCommands, OnCommandChange)
ON_CONTROL(LBN_SELCHANGE, kKeys, OnKeyChange)
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
END_MESSAGE_MAP()

CKeyboardPage::CKeyboardPage()
    : CPropertyPage(kTemplate), m_pCategories(nullptr), m_pAccelerators(nullptr), m_hLightFont(nullptr) {
    // The template is the resource library's, whatever handle the client set.
    m_psp.hInstance = YGetResourceHandle();
    // Shown by OnAssign when no category can name the command that owns a key.
    m_strFallbackName.LoadStringResource(YGetResourceHandle(), kFallbackName);
}

CKeyboardPage::~CKeyboardPage() {
    ClearKeys();
    if (m_hLightFont) ::DeleteObject(m_hLightFont);
}

void CKeyboardPage::OnReserved() {}

void CKeyboardPage::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, kCategories, m_wndCategories);
    DDX_Control(dx, kCommands, m_wndCommands);
    DDX_Control(dx, kKeys, m_wndKeys);
    DDX_Control(dx, kAssignedLabel, m_wndAssignedLabel);
    DDX_Control(dx, kAssignedTo, m_wndAssignedTo);
    DDX_Control(dx, kRemove, m_btnRemove);
    DDX_Control(dx, kAssign, m_btnAssign);
    DDX_Control(dx, kHotKey, m_wndHotKey);
}

CFrameWnd* CKeyboardPage::Frame() const {
    return control_detail::page_frame(m_hWnd);
}

// Frees the entries as well as the array. List items pointing into it are stale afterwards, so
// callers reset the list too.
void CKeyboardPage::ClearKeys() {
    for (INT_PTR i = 0; i < m_arrKeys.GetSize(); ++i)
        delete static_cast<ACCEL*>(m_arrKeys[i]);
    m_arrKeys.RemoveAll();
}

// The base call comes first because its data exchange attaches the controls.
BOOL CKeyboardPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    if (m_pCategories)
        for (INT_PTR i = 0; i < m_pCategories->GetSize(); ++i)
            m_wndCategories.AddString(m_pCategories->GetAt(i)->strName);
    m_wndCategories.SetCurSel(0);
    // Selecting by code sends no LBN_SELCHANGE, so the handler is called directly.
    OnCategoryChange();
    if (m_wndHotKey.m_hWnd)
        m_wndHotKey.SendMessage(HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_CONTROL, 0));
    m_hLightFont = control_detail::set_light_font(*this, kDescription);
    return TRUE;
}

void CKeyboardPage::OnNothing() {}

// Nothing is selected in the new lists, hence both buttons are disabled and the description is
// cleared before any early return.
void CKeyboardPage::OnCategoryChange() {
    m_btnRemove.EnableWindow(FALSE);
    m_btnAssign.EnableWindow(FALSE);
    m_wndKeys.ResetContent();
    ClearKeys();
    SendMessage(WM_SETMESSAGESTRING, 0, 0);
    m_wndCommands.ResetContent();
    const int at = m_wndCategories.GetCurSel();
    if (!m_pCategories || at < 0 || at >= m_pCategories->GetSize()) return;
    const YCategory* c = m_pCategories->GetAt(at);
    // Names and ids run in parallel, and the shorter array sets the end. Entries with id 0 are
    // skipped, so list positions may differ from array positions: ids 101, 0, 103 give two items,
    // which carry 101 and 103 as their data.
    for (INT_PTR i = 0; i < c->arrNames.GetSize() && i < c->arrIDs.GetSize(); ++i) {
        const UINT id = c->arrIDs[i];
        if (!id) continue;
        const int item = m_wndCommands.AddString(c->arrNames[i]);
        if (item >= 0) m_wndCommands.SetItemData(item, id);
    }
}

// Rebuilds the list from the accelerators. Each item stores its array index, which stays right
// even if the list orders its items differently.
void CKeyboardPage::ListKeys(UINT command) {
    m_wndKeys.ResetContent();
    ClearKeys();
    if (!m_pAccelerators) return;
    m_pAccelerators->GetCommandKeys(command, m_arrKeys);
    for (INT_PTR i = 0; i < m_arrKeys.GetSize(); ++i) {
        GUserText name;
        m_pAccelerators->KeyName(static_cast<ACCEL*>(m_arrKeys[i]), name);
        const int item = m_wndKeys.AddString(name);
        if (item >= 0) m_wndKeys.SetItemData(item, static_cast<DWORD_PTR>(i));
    }
}

void CKeyboardPage::OnCommandChange() {
    // The refilled key list has no selection, so there is nothing to remove yet.
    m_btnRemove.EnableWindow(FALSE);
    m_btnAssign.EnableWindow(TRUE);
    const int at = m_wndCommands.GetCurSel();
    if (at < 0) return;
    const auto command = static_cast<UINT>(m_wndCommands.GetItemData(at));
    SetDescription(command, nullptr);
    ListKeys(command);
}

void CKeyboardPage::OnKeyChange() {
    m_btnRemove.EnableWindow(TRUE);
}

// The hot key control returns the key in the low byte and its modifiers in the high byte. A result
// of 0 means no key was entered.
void CKeyboardPage::OnAssign() {
    const int at = m_wndCommands.GetCurSel();
    const WORD hotKey = m_wndHotKey.m_hWnd ? static_cast<WORD>(m_wndHotKey.SendMessage(HKM_GETHOTKEY)) : 0;
    if (at < 0 || !hotKey || !m_pAccelerators) return;
    const BYTE modifiers = HIBYTE(hotKey);
    ACCEL entry{FVIRTKEY, LOBYTE(hotKey), static_cast<WORD>(m_wndCommands.GetItemData(at))};
    // The two sets of modifier bits differ, so they are translated one by one. Ctrl+Shift+S
    // arrives with modifiers 3 and becomes FVIRTKEY, FCONTROL and FSHIFT, or 1 + 8 + 4 = 13.
    if (modifiers & HOTKEYF_ALT) entry.fVirt |= FALT;
    if (modifiers & HOTKEYF_CONTROL) entry.fVirt |= FCONTROL;
    if (modifiers & HOTKEYF_SHIFT) entry.fVirt |= FSHIFT;
    WORD owner = 0;
    // A key already in use is not taken over: its owner is shown and nothing is added.
    if (m_pAccelerators->FindConflict(&entry, owner)) {
        // The first category naming the owner; the fallback when its names
        // do not reach that far.
        CString name;
        bool found = false;
        for (INT_PTR i = 0; m_pCategories && !found && i < m_pCategories->GetSize(); ++i) {
            const YCategory* c = m_pCategories->GetAt(i);
            for (INT_PTR j = 0; j < c->arrIDs.GetSize(); ++j)
                if (c->arrIDs[j] == owner) {
                    if (j < c->arrNames.GetSize()) {
                        name = c->arrNames[j];
                        found = true;
                    }
                    break;
                }
        }
        m_wndAssignedTo.SetWindowText(found ? static_cast<const char*>(name)
                                            : static_cast<const char*>(m_strFallbackName));
        m_wndAssignedTo.ShowWindow(SW_SHOWNA);
        m_wndAssignedLabel.ShowWindow(SW_SHOWNA);
        return;
    }
    // Hides the owner left showing by an earlier conflict.
    m_wndAssignedTo.ShowWindow(SW_HIDE);
    m_wndAssignedLabel.ShowWindow(SW_HIDE);
    // The list is refilled only when Add answers 1.
    if (m_pAccelerators->Add(&entry) != 1) return;
    ListKeys(entry.cmd);
}

void CKeyboardPage::OnRemove() {
    const int at = m_wndKeys.GetCurSel();
    if (at < 0 || !m_pAccelerators) return;
    const auto index = static_cast<INT_PTR>(m_wndKeys.GetItemData(at));
    if (index < 0 || index >= m_arrKeys.GetSize()) return;
    auto* key = static_cast<ACCEL*>(m_arrKeys[index]);
    // Read now because ListKeys frees the entry that key points to.
    const UINT command = key->cmd;
    m_pAccelerators->Remove(key);
    ListKeys(command);
    m_btnRemove.EnableWindow(FALSE);
}

BOOL CKeyboardPage::OnSetActive() {
    // The base call runs with the library's resource handle in place; the client's is put back
    // straight after.
    const HINSTANCE previous = YSwapResourceHandle();
    const BOOL shown = CPropertyPage::OnSetActive();
    AfxSetResourceHandle(previous);
    if (CFrameWnd* frame = Frame()) frame->EnableWindow(FALSE);
    SetDescription(0, nullptr);
    return shown;
}

// A page whose window was not created sends nothing. With a sheet the table is handed over by
// message; without one it is destroyed here.
void CKeyboardPage::OnOK() {
    if (!m_hWnd || !m_pAccelerators) return;
    HACCEL table = m_pAccelerators->BuildTable();
    const HWND sheet = ::GetParent(m_hWnd);
    if (table && sheet) ::SendMessageA(sheet, WM_ACCELERATORSCHANGED, 0, reinterpret_cast<LPARAM>(table));
    else if (table) ::DestroyAcceleratorTable(table);
}

LRESULT CKeyboardPage::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    SetDescription(static_cast<UINT>(wParam), reinterpret_cast<const char*>(lParam));
    return 0;
}

void CKeyboardPage::SetDescription(UINT id, const char* text) {
    control_detail::show_description(m_hWnd, kDescription, id, text);
}
