// The control bars' state under the application's profile. The docked bars
// are saved row by row in their dock bars' order, so that docking them
// again in that order at their positions rebuilds the rows.
#include "sorrelin/mfc/app.h"
#include "sorrelin/mfc/docking.h"
#include "sorrelin/mfc/module_state.h"

#include <string>
#include <vector>

namespace {

// The most bar entries a load reads: the frame has at most the bar ids.
constexpr UINT kMaxBarEntries = AFX_IDW_CONTROLBAR_LAST - AFX_IDW_CONTROLBAR_FIRST + 1;

// A null profile name counts as an empty prefix.
std::string section(LPCSTR profile, const char* part) {
    return std::string(profile ? profile : "") + part;
}

// One section for each saved bar: profile "Main" and n = 2 give "Main-Bar2".
std::string bar_section(LPCSTR profile, UINT n) {
    return section(profile, "-Bar") + std::to_string(n);
}

} // namespace

// Works in two steps: it puts the bars in order, docked ones first, then writes one numbered
// section for each bar and the count that LoadBarState reads back. Without an application or a
// registry key it saves nothing.
void CFrameWnd::SaveBarState(LPCSTR profileName) const {
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pszRegistryKey) return;
    std::vector<CControlBar*> order;
    auto listed = [&](CControlBar* bar) {
        for (CControlBar* b : order)
            if (b == bar) return true;
        return false;
    };
    for (INT_PTR i = 0; i < m_listControlBars.GetSize(); ++i) {
        auto* dock = dynamic_cast<CDockBar*>(static_cast<CControlBar*>(m_listControlBars[i]));
        // Floating dock bars are passed over here; the bars they hold are picked up by the second
        // pass if the frame lists them.
        if (!dock || dock->m_bFloating) continue;
        // The array of a dock bar can hold null entries, which are no bars and are skipped.
        for (INT_PTR j = 0; j < dock->m_arrBars.GetSize(); ++j)
            if (auto* bar = static_cast<CControlBar*>(dock->m_arrBars[j])) order.push_back(bar);
    }
    // Adds the listed bars that no docked dock bar holds: floating bars and those that are not
    // docked at all. The dock bars themselves are not saved.
    for (INT_PTR i = 0; i < m_listControlBars.GetSize(); ++i) {
        auto* bar = static_cast<CControlBar*>(m_listControlBars[i]);
        if (bar && !dynamic_cast<CDockBar*>(bar) && !listed(bar)) order.push_back(bar);
    }
    UINT n = 0;
    for (CControlBar* bar : order) {
        // Skipped without advancing n, so the section numbers stay without gaps and LoadBarState
        // can count from 0.
        if (!bar->m_hWnd) continue;
        const std::string s = bar_section(profileName, n);
        // Stays 0 for a bar in no dock bar; loading such an entry restores only its visibility.
        UINT dockId = 0;
        CRect at;
        bar->GetWindowRect(&at);
        if (bar->m_pDockBar && bar->m_pDockBar->m_bFloating) {
            dockId = AFX_IDW_DOCKBAR_FLOAT;
            // A floating bar is placed by its frame window, so the corner of the dock bar's parent
            // is saved rather than that of the bar.
            bar->m_pDockBar->GetParent()->GetWindowRect(&at);
        } else if (bar->m_pDockBar) {
            dockId = static_cast<UINT>(bar->m_pDockBar->GetDlgCtrlID());
        }
        app->WriteProfileInt(s.c_str(), "BarID", bar->GetDlgCtrlID());
        app->WriteProfileInt(s.c_str(), "Visible", bar->IsVisible() ? 1 : 0);
        app->WriteProfileInt(s.c_str(), "DockBarID", static_cast<int>(dockId));
        app->WriteProfileInt(s.c_str(), "Horz", (bar->m_dwStyle & CBRS_ORIENT_HORZ) ? 1 : 0);
        app->WriteProfileInt(s.c_str(), "XPos", at.left);
        app->WriteProfileInt(s.c_str(), "YPos", at.top);
        ++n;
    }
    // Sections left from an earlier save with more bars may remain, but the count keeps a load
    // from reading them.
    app->WriteProfileInt(section(profileName, "-Summary").c_str(), "Bars", static_cast<int>(n));
}

// Replays the saved entries in their order. Every entry is checked against the bars the frame has
// now, and one that no longer fits is skipped while the rest go on.
void CFrameWnd::LoadBarState(LPCSTR profileName) {
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pszRegistryKey) return;
    UINT n = app->GetProfileInt(section(profileName, "-Summary").c_str(), "Bars", 0);
    // The count comes from the profile, so a damaged value must not make the loop run for long.
    if (n > kMaxBarEntries) n = kMaxBarEntries;
    // Docking and showing bars send messages that may destroy the frame; the handle lets the loop
    // notice without touching members.
    const HWND self = m_hWnd;
    for (UINT i = 0; i < n && ::IsWindow(self); ++i) {
        const std::string s = bar_section(profileName, i);
        const UINT id = app->GetProfileInt(s.c_str(), "BarID", 0);
        if (id < AFX_IDW_CONTROLBAR_FIRST || id > AFX_IDW_CONTROLBAR_LAST) continue;
        CControlBar* bar = GetControlBar(id);
        // The bar may not exist in this run, and a dock bar is never docked into another.
        if (!bar || dynamic_cast<CDockBar*>(bar)) continue;
        const UINT dockId = app->GetProfileInt(s.c_str(), "DockBarID", 0);
        const CPoint at(static_cast<int>(app->GetProfileInt(s.c_str(), "XPos", 0)),
                        static_cast<int>(app->GetProfileInt(s.c_str(), "YPos", 0)));
        const BOOL visible = app->GetProfileInt(s.c_str(), "Visible", 1) != 0;
        if (dockId == AFX_IDW_DOCKBAR_FLOAT) {
            // A bar that may not dock is left entirely as it is, its visibility included.
            if (!bar->m_dwDockStyle) continue;
            const BOOL horz = app->GetProfileInt(s.c_str(), "Horz", 1) != 0;
            try {
                // The alignment only tells the floating frame which way the bar lies: top for
                // horizontal, left for vertical.
                FloatControlBar(bar, at, (horz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT) |
                                             (bar->m_dwDockStyle & CBRS_FLOAT_MULTI));
            } catch (CException* e) {
                e->Delete();
                // A bar that could not be floated also keeps its present visibility.
                continue;
            }
        } else if (dockId >= AFX_IDW_DOCKBAR_TOP && dockId <= AFX_IDW_DOCKBAR_BOTTOM) {
            if (!bar->m_dwDockStyle) continue;
            CDockBar* dock = nullptr;
            // Finds the frame's own dock bar for that side by its control id.
            for (INT_PTR k = 0; k < m_listControlBars.GetSize() && !dock; ++k) {
                auto* d = dynamic_cast<CDockBar*>(static_cast<CControlBar*>(m_listControlBars[k]));
                if (d && !d->m_bFloating && static_cast<UINT>(d->GetDlgCtrlID()) == dockId) dock = d;
            }
            if (!dock) continue;
            CRect rect;
            bar->GetWindowRect(&rect);
            // Moves the bar's present rectangle to the saved corner and keeps its size:
            // (10,10)-(110,40) with a saved corner of (0,60) shifts by (-10,50) to
            // (0,60)-(100,90). Both are screen coordinates.
            rect.OffsetRect(at.x - rect.left, at.y - rect.top);
            DockControlBar(bar, dock, &rect);
        }
        // Layout is put off only for the bar itself: the last argument FALSE asks for no delay,
        // and a bar already in the saved state is not touched.
        if (::IsWindow(self) && bar->m_hWnd && bar->IsVisible() != visible) ShowControlBar(bar, visible, FALSE);
    }
}
