// YToolBar: buttons moved, copied and removed by dragging; separators
// opened by small moves; copy mode and its cursor; names of new toolbars.
#include "ytoolbar.h"

#include "ccustomframe.h"
#include "drag_tracker.h"
#include "module.h"
#include "yflyout.h"
#include "ytoolbardlg.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Carries a button drag from DoDrag through the tracker's loop to OnDrop, which opens a separator,
// or moves, copies or removes the button. m_pBar and m_nIndex name the button in focus, and OnDrop
// takes its source from them, so DoDrag sets them first. Buttons in m_pData and flyouts in
// m_arrFlyouts share their indexes, and code that inserts or removes an entry must shift both and
// the focus index. Messages sent on the way can destroy the toolbar, so window handles are kept in
// locals and tested before members are used again.
constexpr UINT kCopyCursor = 149;
constexpr DWORD kNewToolbarStyle = 0x50002800; // child, visible, top, bottom border

// The drag under way (its toolbar, for the keys that switch copy mode) and
// the copy cursor it loaded, with the cursor to show when it goes (kept
// here too: the toolbar may die inside the drag).
YToolBar* dragging = nullptr;
HCURSOR copy_cursor = nullptr;
HCURSOR cursor_before = nullptr;

void release_copy_cursor() {
    if (!copy_cursor) return;
    // The earlier cursor returns only if the copy cursor is still the one showing, and it does so
    // before the copy cursor is destroyed, since a cursor in use must not be.
    if (::GetCursor() == copy_cursor) ::SetCursor(cursor_before);
    ::DestroyCursor(copy_cursor);
    // With null here a second call does nothing, and SetCopyMode knows that it has to load the
    // cursor again.
    copy_cursor = nullptr;
}

// Gives null for any other kind of frame; callers then go on without the customising parts.
CCustomFrame* custom_frame(CWnd* w) {
    return w && w->IsKindOf(RUNTIME_CLASS(CCustomFrame)) ? static_cast<CCustomFrame*>(w) : nullptr;
}

// The frame's open toolbar manager, or null.
YToolbarDlg* toolbar_manager(const CCustomFrame* frame) {
    CWnd* w = frame && frame->m_hWndToolbarManager ? CWnd::FromHandlePermanent(frame->m_hWndToolbarManager) : nullptr;
    return w && w->IsKindOf(RUNTIME_CLASS(YToolbarDlg)) ? static_cast<YToolbarDlg*>(w) : nullptr;
}

// The frame's description window (the buttons page) shown id (in; 0:
// nothing) when it is visible.
void describe(CCustomFrame* frame, UINT id) {
    if (frame && frame->m_hWndCustomizePage && ::IsWindowVisible(frame->m_hWndCustomizePage))
        ::SendMessageA(frame->m_hWndCustomizePage, WM_SETMESSAGESTRING, id, 0);
}

// The number after "Toolbar" in text (in): decimal digits to the end, at
// most INT_MAX - 1 so that one more still fits; -1 for anything else.
int toolbar_number(const CString& text) {
    static const char prefix[] = "Toolbar";
    const char* s = text;
    const size_t n = sizeof prefix - 1;
    // The bare word "Toolbar" without digits has no number either.
    if (std::strncmp(s, prefix, n) != 0 || !s[n]) return -1;
    long long value = 0;
    for (const char* p = s + n; *p; ++p) {
        if (*p < '0' || *p > '9') return -1;
        value = value * 10 + (*p - '0');
        // Tested after each digit, so value cannot overflow however long the text is. "Toolbar12"
        // goes 1, then 12; "Toolbar2147483647" is refused.
        if (value > INT_MAX - 1) return -1;
    }
    return static_cast<int>(value);
}

} // namespace

// Refuses a drop that has hardly moved, one with both corners still inside the button grown by 1.
// PtInRect leaves out the right and bottom edges: a button from (10, 10) to (34, 32) grows to (9,
// 9) to (35, 33), so a move of 1 to the right counts, while to the left it takes 2.
BOOL YToolBar::IsValidDrop(CRect buttonRect, CRect dropRect) {
    buttonRect.InflateRect(1, 1);
    return !(buttonRect.PtInRect(dropRect.TopLeft()) && buttonRect.PtInRect(dropRect.BottomRight()));
}

YToolBar* YToolBar::FindToolbar(const CRect& rect) {
    CFrameWnd* frame = DockingFrame();
    if (!frame) return nullptr;
    const auto& bars = frame->m_listControlBars;
    for (INT_PTR i = 0; i < bars.GetSize(); ++i) {
        auto* bar = static_cast<CControlBar*>(bars[i]);
        // A hidden toolbar (closed, or unticked in the manager) takes no
        // button: the drop would vanish into it.
        if (!bar || !bar->m_hWnd || !bar->IsKindOf(RUNTIME_CLASS(YToolBar)) || !bar->IsWindowVisible()) continue;
        CRect at, meet;
        bar->GetWindowRect(&at);
        // One shared pixel is enough, and the first match in the frame's list wins, not the
        // largest overlap.
        if (::IntersectRect(&meet, &at, &rect)) return static_cast<YToolBar*>(bar);
    }
    return nullptr;
}

// The number is one above both the count of non-default toolbars and the highest number in use:
// "Toolbar2" and "Mine" give count 2 and highest 2, so "Toolbar3". Without a frame the name is
// "Toolbar1".
void YToolBar::GetNextToolbarName(CString& name) {
    int count = 0, highest = 0;
    if (CFrameWnd* frame = DockingFrame()) {
        const auto& bars = frame->m_listControlBars;
        for (INT_PTR i = 0; i < bars.GetSize(); ++i) {
            auto* bar = static_cast<CControlBar*>(bars[i]);
            if (!bar || !bar->IsKindOf(RUNTIME_CLASS(YToolBar))) continue;
            if (!static_cast<YToolBar*>(bar)->m_bDefault) ++count;
            CString text;
            if (bar->m_hWnd) bar->GetWindowText(text);
            // A title without a usable number gives -1, which never raises highest.
            highest = std::max(highest, toolbar_number(text));
        }
    }
    name.Format("%s%d", "Toolbar", std::max(count, highest) + 1);
}

// Removes separators (id 0) that stand first, last or before another one, along with their flyout
// entries. The ids 0, 5, 0, 0, 7, 0 become 5, 0, 7.
void YToolBar::StripSeparators(CUIntArray& ids) {
    for (INT_PTR i = 0; i < ids.GetSize();) {
        const bool lone = ids[i] == 0 && (i == 0 || i == ids.GetSize() - 1 || ids[i + 1] == 0);
        if (!lone) {
            ++i;
            continue;
        }
        // The index stays put after a removal, because the next id has moved into this place and
        // has to be judged as well.
        ids.RemoveAt(i);
        // The flyout array may be shorter than the ids. Where it has an entry, that one goes too,
        // or later flyouts would belong to the wrong buttons.
        if (i < m_arrFlyouts.GetSize()) {
            DeleteFlyout(static_cast<int>(i));
            m_arrFlyouts.RemoveAt(i);
        }
        if (m_pBar == this && i < m_nIndex) --m_nIndex;
    }
}

// Fills records from ids and takes ownership of it; it must have room for each id. Styles are
// matched by order alone, so ids must hold the same buttons in the same order as m_pData, with
// only the separators changed.
void YToolBar::RebuildButtons(const CUIntArray& ids, AFX_TBBUTTON* records) {
    const int n = static_cast<int>(ids.GetSize());
    for (int i = 0, old = 0, image = 0; i < n; ++i) {
        records[i].nID = ids[i];
        if (!ids[i]) {
            records[i].nStyle = TBBS_SEPARATOR;
            // For a separator iImage holds its width, not an image number.
            records[i].iImage = m_cxDefaultGap;
            continue;
        }
        while (old < m_nCount && (m_pData[old].nStyle & TBBS_SEPARATOR))
            ++old;
        records[i].nStyle = old < m_nCount ? m_pData[old++].nStyle : TBBS_BUTTON;
        // Images are numbered over the buttons only: ids 5, 0, 7 give image 0, a gap, then image
        // 1.
        records[i].iImage = image++;
    }
    // The loop still reads styles from the old array, so it is freed only now.
    delete[] m_pData;
    m_pData = records;
    m_nCount = n;
}

// Turns a small move of a button into a separator beside it. FALSE means that nothing was
// inserted, and OnDrop then handles the drop as a move.
BOOL YToolBar::AddSeparator(int index, CRect dropRect) {
    if (!m_hbmImages || index < 0 || index >= m_nCount || (m_pData[index].nStyle & TBBS_SEPARATOR)) return FALSE;
    CRect button(0, 0, 0, 0), meet;
    GetItemRect(index, &button);
    ClientToScreen(&button);
    // The drop must still overlap the button; anything farther away is a move.
    if (!::IntersectRect(&meet, &button, &dropRect)) return FALSE;
    const bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    const int start = horz ? button.left : button.top, end = horz ? button.right : button.bottom;
    const int drop = horz ? dropRect.left : dropRect.top;
    const CPoint centre = dropRect.CenterPoint();
    const int middle = horz ? centre.x : centre.y;
    const auto separator = [this](int i) { return i >= 0 && i < m_nCount && (m_pData[i].nStyle & TBBS_SEPARATOR); };
    int at;
    if (drop < start) {
        // Towards the start: onto the separator in front is a move.
        if (separator(index - 1) && middle < start) return FALSE;
        // A button pulled towards the start gets its gap behind it, one pulled towards the end
        // gets it in front. For a button from 100 to 124, a drop at 95 inserts at index + 1 and
        // one at 106 at index.
        at = index + 1;
    } else {
        // The mirror case: with a separator behind it, the button moves once the drop's centre
        // passes its end. For a button from 100 to 124, a drop at 113 has its centre at 125 and is
        // a move; at 110 the centre is 122 and a separator opens.
        if (index < m_nCount - 1 && separator(index + 1) && middle > end) return FALSE;
        at = index;
    }
    CUIntArray ids;
    // One record more than now covers the new separator, and StripSeparators can only shorten the
    // list. It is allocated before anything changes, so a failure leaves the toolbar as it was.
    std::unique_ptr<AFX_TBBUTTON[]> records(new (std::nothrow) AFX_TBBUTTON[static_cast<size_t>(m_nCount) + 1]());
    if (!records) return FALSE;
    try {
        for (int i = 0; i < m_nCount; ++i)
            ids.Add(separator(i) ? 0 : m_pData[i].nID);
        ids.InsertAt(at, 0u);
        // Padded to the button count first, so that the insertion shifts flyouts and buttons from
        // the same index.
        while (m_arrFlyouts.GetSize() < m_nCount)
            m_arrFlyouts.Add(nullptr);
        m_arrFlyouts.InsertAt(at, nullptr);
    } catch (CMemoryException* e) {
        e->Delete();
        return FALSE;
    }
    // The focus moves along with its button. This comes before StripSeparators, which lowers the
    // index again for each separator removed ahead of it.
    if (m_pBar == this && at <= m_nIndex) ++m_nIndex;
    StripSeparators(ids);
    RebuildButtons(ids, records.release());
    if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout();
    Invalidate();
    return TRUE;
}

void YToolBar::SetCopyMode(BOOL mode) {
    m_nCopyMode = mode ? 1 : 0;
    // The cursor to go back to is saved once and is never the copy cursor itself, so pressing Ctrl
    // again and again does not lose it.
    if (!m_hSaveCursor && ::GetCursor() != copy_cursor) m_hSaveCursor = ::GetCursor();
    cursor_before = m_hSaveCursor;
    if (!mode) {
        ::SetCursor(m_hSaveCursor);
        release_copy_cursor();
        return;
    }
    if (!copy_cursor) {
        const HINSTANCE previous = YSwapResourceHandle();
        copy_cursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCE(kCopyCursor));
        AfxSetResourceHandle(previous);
    }
    // If the cursor could not be loaded, copy mode is still on, only without its sign.
    if (copy_cursor) ::SetCursor(copy_cursor);
}

// Ctrl switches copy mode only while this toolbar drags.
void YToolBar::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    if (key == VK_CONTROL && dragging == this) return SetCopyMode(TRUE);
    CToolBar::OnKeyDown(key, repeat, flags);
}

void YToolBar::OnKeyUp(UINT key, UINT repeat, UINT flags) {
    if (key == VK_CONTROL && dragging == this) return SetCopyMode(FALSE);
    CToolBar::OnKeyUp(key, repeat, flags);
}

// With Alt held down, releasing Ctrl arrives as a system key, so copy mode has to end here as
// well.
void YToolBar::OnSysKeyUp(UINT key, UINT repeat, UINT flags) {
    if (key == VK_CONTROL && dragging == this) return SetCopyMode(FALSE);
    CToolBar::OnSysKeyUp(key, repeat, flags);
}

// Runs one drag from start to finish. A separator, an index out of range or a drag already under
// way is ignored.
void YToolBar::DoDrag(CPoint point, int index, BOOL copy) {
    if (!m_hWnd || index < 0 || index >= m_nCount || (m_pData[index].nStyle & TBBS_SEPARATOR) || dragging) return;
    const HWND self = m_hWnd;
    CCustomFrame* frame = custom_frame(DockingFrame());
    const HWND frame_window = frame ? frame->m_hWnd : nullptr;
    dragging = this;
    SetCopyMode(copy);
    SetActiveFocus(this, index);
    describe(frame, m_pData[index].nID);
    BOOL dropped = FALSE;
    CRect button(0, 0, 0, 0), drop(0, 0, 0, 0);
    // Setting the focus and the description may send messages, so the window is tested again. A
    // non-zero m_nDragOption skips the tracker, and then nothing is dropped.
    if (::IsWindow(self) && !m_nDragOption) {
        GetItemRect(index, &button);
        ClientToScreen(&button);
        YDragTracker tracker;
        dropped = tracker.StartDrag(point, index, this);
        drop = tracker.m_rectDrag;
    }
    dragging = nullptr;
    if (!::IsWindow(self)) {
        // Destroyed by a message of the loop: the object may be gone too,
        // so only the statics are touched.
        release_copy_cursor();
        if (m_pBar == this) m_pBar = nullptr;
        return;
    }
    ::SetCursor(m_hSaveCursor);
    release_copy_cursor();
    // Read before OnDrop, and only while the frame's window exists, because the pointer may have
    // gone stale during the loop.
    const bool customizing = ::IsWindow(frame_window) && frame->m_bCustomizing;
    if (dropped && IsValidDrop(button, drop)) OnDrop(drop);
    // OnDrop reads the copy mode, so it is reset afterwards, and only if the toolbar has survived
    // the drop.
    if (::IsWindow(self)) m_nCopyMode = 0;
    // Outside customise mode nothing keeps the focus: left on, it would
    // frame whichever button now sits at its index.
    if (!customizing) ClearActiveFocus(nullptr);
}

// Makes a floating toolbar that holds just the dropped button. On failure it returns null and
// leaves nothing behind, and OnDrop then stops.
YToolBar* YToolBar::MakeDropToolbar(UINT id, const CUIntArray& flyoutIds, const CRect& dropRect) {
    CFrameWnd* frame = DockingFrame();
    if (!frame) return nullptr;
    CString name;
    GetNextToolbarName(name);
    YToolBar* bar = nullptr;
    try {
        bar = new YToolBar;
    } catch (CException* e) {
        e->Delete();
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!bar->Create(frame, name, &id, 1, -1, CBRS_ALIGN_ANY, kNewToolbarStyle) || bar->IsEmpty()) {
        delete bar;
        return nullptr;
    }
    // From here the window owns the object, so later failures destroy the window instead of
    // deleting the bar.
    bar->m_bAutoDelete = TRUE;
    const HWND window = bar->m_hWnd;
    CRect at(dropRect);
    // Grows the rectangle by the frame's borders, so the floating corner lies a little above and
    // left of the drop.
    frame->CalcWindowRect(&at);
    try {
        frame->FloatControlBar(bar, at.TopLeft(), CBRS_ALIGN_TOP);
    } catch (CException* e) {
        e->Delete();
        if (::IsWindow(window)) bar->DestroyWindow(); // deletes it
        return nullptr;
    }
    if (!::IsWindow(window)) return nullptr;
    if (YToolbarDlg* manager = toolbar_manager(custom_frame(frame))) manager->AddToolbar(bar);
    if (flyoutIds.GetSize() > 0) bar->AddFlyout(0, flyoutIds.GetData(), static_cast<int>(flyoutIds.GetSize()));
    return bar;
}

void YToolBar::OnDrop(CRect& dropRect) {
    const int index = m_nIndex;
    // The source button comes from the focus that DoDrag set; if that has moved to another
    // toolbar, there is nothing to drop.
    if (m_pBar != this || index < 0 || index >= m_nCount || (m_pData[index].nStyle & TBBS_SEPARATOR)) return;
    CCustomFrame* frame = custom_frame(DockingFrame());
    const HWND frame_window = frame ? frame->m_hWnd : nullptr;
    const bool customizing = frame && frame->m_bCustomizing;
    const bool copy = m_nCopyMode != 0;
    const UINT id = m_pData[index].nID;
    // The flyout's ids are copied out first, because adding or removing buttons below may change
    // or delete the flyout.
    CUIntArray flyout_ids;
    try {
        if (IsFlyout(index)) {
            auto* flyout = static_cast<YFlyout*>(m_arrFlyouts[index]);
            for (int k = 0; k < flyout->m_nCount; ++k)
                flyout_ids.Add(flyout->m_pData[k].nID);
        }
    } catch (CMemoryException* e) {
        e->Delete();
        return;
    }
    const UINT* flyouts = flyout_ids.GetSize() ? flyout_ids.GetData() : nullptr;
    const int flyout_count = static_cast<int>(flyout_ids.GetSize());
    YToolBar* target = FindToolbar(dropRect);
    // Tried only within the same toolbar and without copy mode; if it fails, the drop goes on as a
    // move.
    if (target == this && !copy && AddSeparator(index, dropRect)) {
        if (!customizing) m_pBar = nullptr;
        return;
    }
    YToolBar* focus = nullptr;
    int focus_index = -1;
    if (target) {
        // The button is added at its new place before the old one is removed, so a failure here
        // loses nothing.
        focus_index = target->AddButton(id, dropRect, flyouts, flyout_count);
        if (focus_index < 0) return; // out of memory: the button stays where it was
        focus = target;
    } else if (copy) {
        focus = MakeDropToolbar(id, flyout_ids, dropRect);
        if (!focus) return;
        focus_index = 0;
    }
    const HWND focus_window = focus ? focus->m_hWnd : nullptr;
    if (!copy) {
        if (target == this) {
            // The new button takes the focus first, so that removing the old
            // one keeps its index in step.
            const int old = m_nIndex;
            m_nIndex = focus_index;
            RemoveButton(old);
            // If the focus did not survive the removal, -1 keeps the last line from setting it to
            // a wrong button.
            focus_index = m_pBar == this ? m_nIndex : -1;
        } else {
            const int old = m_nIndex;
            if (!target) describe(frame, 0);
            if (!RemoveButton(old)) {
                // Its last button: the focus goes before the toolbar can.
                ClearActiveFocus(this);
                // An emptied default toolbar stays, since the manager can reset it; a made one is
                // destroyed.
                if (m_bDefault) {
                    Invalidate();
                } else {
                    // The manager finds the item by the id of this window, so this has to come
                    // before DestroyWindow.
                    if (YToolbarDlg* manager = toolbar_manager(frame)) manager->RemoveToolbarFromList(this);
                    // Alone in a floating frame it takes the frame along.
                    DestroyWindow(); // may delete this
                    if (::IsWindow(frame_window)) frame->RecalcLayout();
                }
            }
        }
    }
    // There is no toolbar to focus when the button was dragged into free space without copying.
    if (!focus_window || !::IsWindow(focus_window)) return;
    if (CFrameWnd* site = focus->DockingFrame()) site->RecalcLayout();
    // The layout can destroy windows as well, so the handle is tested once more before the toolbar
    // is used.
    if (!::IsWindow(focus_window)) return;
    focus->Invalidate();
    if (customizing && focus_index >= 0) SetActiveFocus(focus, focus_index);
}
