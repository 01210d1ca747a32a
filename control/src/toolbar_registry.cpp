// A toolbar's own registry key: its name, buttons, default buttons, last
// positions and flyouts. The store is outside input: every value is
// checked for its type and size, every count is bounded, and what does not
// fit is skipped rather than trusted.
#include "toolbar_registry.h"

#include "ytoolbar.h"
#include "yflyout.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace control_detail {

BOOL read_dword(HKEY key, const char* name, DWORD& out) {
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return FALSE;
    out = value;
    return TRUE;
}

LONG write_dword(HKEY key, const char* name, DWORD value) {
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

std::string numbered(const char* prefix, long long n) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%lld", prefix, n);
    return name;
}

} // namespace control_detail

namespace {

using control_detail::kMaxToolbarIds;
using control_detail::numbered;
using control_detail::read_dword;
using control_detail::write_dword;

constexpr const char* kCreateFailed = "Error: Cannot create key in Registry";
constexpr const char* kOpenFailed = "Error: Cannot open key in Registry";

// "count" and the ids "prefix0" ... after it; a count past the bound reads
// the bound, a missing id reads 0 (a separator).
std::vector<UINT> read_ids(HKEY key, const char* count, const char* prefix) {
    DWORD n = 0;
    std::vector<UINT> ids;
    if (!read_dword(key, count, n)) return ids;
    if (n > kMaxToolbarIds) n = kMaxToolbarIds;
    ids.reserve(n);
    for (DWORD i = 0; i < n; ++i) {
        DWORD id = 0;
        read_dword(key, numbered(prefix, i).c_str(), id);
        ids.push_back(id);
    }
    return ids;
}

void write_ids(HKEY key, const char* count, const char* prefix, const std::vector<UINT>& ids) {
    write_dword(key, count, static_cast<DWORD>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
        write_dword(key, numbered(prefix, static_cast<long long>(i)).c_str(), ids[i]);
}

struct Key {
    HKEY h = nullptr;
    ~Key() {
        if (h) RegCloseKey(h);
    }
};

} // namespace

BOOL YToolBar::ReadFromFile(const char* key) {
    BOOL whole = TRUE;
    try {
        Key bar;
        const std::string path = std::string(key ? key : "") + "\\" + numbered("Toolbar", GetDlgCtrlID());
        if (RegOpenKeyA(HKEY_CURRENT_USER, path.c_str(), &bar.h) == ERROR_SUCCESS) {
            const std::vector<UINT> ids = read_ids(bar.h, "IDs", "ID#");
            static const UINT none = 0;
            SetButtonIDs(ids.empty() ? &none : ids.data(), static_cast<int>(ids.size()));
            if (m_nCount != static_cast<int>(ids.size())) whole = FALSE;

            char name[256];
            DWORD type = 0, size = sizeof name;
            if (RegQueryValueExA(bar.h, "Name", nullptr, &type, reinterpret_cast<LPBYTE>(name), &size) ==
                    ERROR_SUCCESS &&
                type == REG_SZ) {
                // Stored without terminator or at full length: cut at 255.
                name[size < sizeof name ? size : sizeof name - 1] = 0;
                SetWindowText(name);
            }

            DWORD flag = 0;
            if (read_dword(bar.h, "Default", flag) && flag == 1) {
                const std::vector<UINT> defaults = read_ids(bar.h, "DefaultIDs", "DefaultID#");
                SetDefaultButtons(defaults.data(), static_cast<int>(defaults.size()));
            }

            DWORD v;
            if (read_dword(bar.h, "FloatPosX", v)) m_ptFloatPos.x = static_cast<LONG>(v);
            if (read_dword(bar.h, "FloatPosY", v)) m_ptFloatPos.y = static_cast<LONG>(v);
            if (read_dword(bar.h, "DockPosX", v)) m_ptDockPos.x = static_cast<LONG>(v);
            if (read_dword(bar.h, "DockPosY", v)) m_ptDockPos.y = static_cast<LONG>(v);
            // Only the frame's four sides are dock bars a toolbar returns to.
            if (read_dword(bar.h, "DockID", v) && v >= AFX_IDW_DOCKBAR_TOP && v <= AFX_IDW_DOCKBAR_BOTTOM)
                m_nDockID = v;

            DWORD flyouts = 0;
            read_dword(bar.h, "Flyout", flyouts);
            if (flyouts > kMaxToolbarIds) flyouts = kMaxToolbarIds;
            for (DWORD k = 0; k < flyouts; ++k) {
                DWORD number = 0;
                if (!read_dword(bar.h, numbered("FlyoutID#", k).c_str(), number)) continue;
                Key fly;
                const std::string sub =
                    path + "\\" + numbered("Flyout", static_cast<long long>(static_cast<int32_t>(number)));
                if (RegOpenKeyA(HKEY_CURRENT_USER, sub.c_str(), &fly.h) != ERROR_SUCCESS) {
                    AfxMessageBox(kOpenFailed);
                    break;
                }
                DWORD index = 0;
                read_dword(fly.h, "Index", index);
                // A flyout belongs on a button of its own: none past the
                // buttons, on a separator or on a button that has one.
                if (index >= static_cast<DWORD>(m_nCount) || (m_pData[index].nStyle & TBBS_SEPARATOR) ||
                    IsFlyout(static_cast<int>(index)))
                    continue;
                const std::vector<UINT> ids2 = read_ids(fly.h, "IDs", "ID#");
                if (!AddFlyout(static_cast<int>(index), ids2.data(), static_cast<int>(ids2.size())))
                    whole = FALSE;
            }
        }
    } catch (CMemoryException* e) {
        e->Delete();
        whole = FALSE;
    } catch (std::bad_alloc&) {
        whole = FALSE;
    }
    // Every path leaves the toolbar dockable and owned by its window, so
    // that the frame may dock it and the framework frees it.
    try {
        EnableDocking(CBRS_ALIGN_ANY);
    } catch (std::bad_alloc&) {
        whole = FALSE;
    }
    m_bAutoDelete = TRUE;
    return whole;
}

void YToolBar::WriteToFile(const char* key) {
    Key bar;
    const std::string path = std::string(key ? key : "") + "\\" + numbered("Toolbar", GetDlgCtrlID());
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &bar.h, nullptr) != ERROR_SUCCESS) {
        AfxMessageBox(kCreateFailed);
        return;
    }
    CString name;
    GetWindowText(name);
    RegSetValueExA(bar.h, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(static_cast<LPCSTR>(name)),
                   static_cast<DWORD>(name.GetLength() + 1));
    if (m_ptFloatPos.x != -1) write_dword(bar.h, "FloatPosX", static_cast<DWORD>(m_ptFloatPos.x));
    if (m_ptFloatPos.y != -1) write_dword(bar.h, "FloatPosY", static_cast<DWORD>(m_ptFloatPos.y));
    if (m_ptDockPos.x != -1) write_dword(bar.h, "DockPosX", static_cast<DWORD>(m_ptDockPos.x));
    if (m_ptDockPos.y != -1) write_dword(bar.h, "DockPosY", static_cast<DWORD>(m_ptDockPos.y));
    if (m_nDockID != AFX_IDW_DOCKBAR_TOP) write_dword(bar.h, "DockID", m_nDockID);
    write_dword(bar.h, "Default", m_bDefault ? 1 : 0);
    const std::vector<UINT> defaults(m_arrDefaultIDs.GetData(),
                                     m_arrDefaultIDs.GetData() + m_arrDefaultIDs.GetSize());
    if (m_bDefault) write_ids(bar.h, "DefaultIDs", "DefaultID#", defaults);
    if (IsEmpty() && m_bDefault) {
        // It comes back with its defaults.
        write_ids(bar.h, "IDs", "ID#", defaults);
        return;
    }
    std::vector<UINT> ids;
    std::vector<int> flyouts;
    for (int i = 0; i < m_nCount; ++i) {
        ids.push_back((m_pData[i].nStyle & TBBS_SEPARATOR) ? 0 : m_pData[i].nID);
        if (IsFlyout(i)) flyouts.push_back(i);
    }
    write_ids(bar.h, "IDs", "ID#", ids);
    // A flyout is numbered by its button: unique within the toolbar, and
    // the same number at every save, so no keys pile up.
    write_dword(bar.h, "Flyout", static_cast<DWORD>(flyouts.size()));
    for (size_t k = 0; k < flyouts.size(); ++k)
        write_dword(bar.h, numbered("FlyoutID#", static_cast<long long>(k)).c_str(),
                    static_cast<DWORD>(flyouts[k]));
    for (int index : flyouts) {
        Key fly;
        if (RegCreateKeyExA(bar.h, numbered("Flyout", index).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &fly.h, nullptr) != ERROR_SUCCESS) {
            AfxMessageBox(kCreateFailed);
            return;
        }
        auto* flyout = static_cast<YFlyout*>(m_arrFlyouts[index]);
        std::vector<UINT> commands;
        for (int j = 0; j < flyout->m_nCount; ++j)
            commands.push_back(flyout->m_pData[j].nID);
        write_dword(fly.h, "Index", static_cast<DWORD>(index));
        write_ids(fly.h, "IDs", "ID#", commands);
    }
}
