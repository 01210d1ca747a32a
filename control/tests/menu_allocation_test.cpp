// The menu page while the text library runs out of memory, with its
// strings and images from widgetres.vlt: the sheet's OK sends a whole menu
// or none, a label edit keeps the old label or takes the new one, and
// nothing stays behind.
#include "cmenupage.h"
#include "detail.h"
#include "module.h"

#include "sorrelin/ui_testing.h"
#include "sorrelin/user/testing.h"

#include <string>
#include <vector>

namespace {

// A sheet that keeps the menus its page sends (and frees them).
struct Sheet : CPropertySheet {
    Sheet() : CPropertySheet("Customize") {}
    std::vector<HMENU> menus;
    // The handles are only stored here. The test destroys each one after comparing it, which its
    // final menu count depends on.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_MENUCHANGED) {
            menus.push_back(reinterpret_cast<HMENU>(lParam));
            return TRUE;
        }
        return CPropertySheet::WindowProc(message, wParam, lParam);
    }
};

// Writes each entry followed by a comma, with a pop-up's entries in parentheses after its name, by
// recursion. A File pop-up holding Open and Close gives "File(Open,Close,),".
std::string text_of(HMENU menu) {
    std::string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char t[128] = "";
        GetMenuStringA(menu, static_cast<UINT>(i), t, sizeof t, MF_BYPOSITION);
        out += std::string(t) + (GetSubMenu(menu, i) ? "(" + text_of(GetSubMenu(menu, i)) + ")" : "") + ",";
    }
    return out;
}

// Returns a new array of command nodes that the caller hangs into the tree. It carries no length,
// so the caller must set nChildren to the same number of entries.
YMenuNode* nodes(std::initializer_list<std::pair<const char*, int>> entries) {
    auto* n = new YMenuNode[entries.size()];
    int i = 0;
    for (const auto& [name, id] : entries) {
        n[i].pName = new GUserText(name);
        n[i].nType = YMenuNode::kCommand;
        n[i].nID = id;
        ++i;
    }
    return n;
}

struct MenuAllocation : sorrelin_ui::UiTest {
    CFrameWnd frame;
    YCategoryList categories;
    YAcceleratorList keys;
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_NE(YGetResourceHandle(), nullptr) << "widgetres.vlt is built beside this program";
        ASSERT_TRUE(frame.Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400)));
        // Gives Open (101) a key and Close (102) none, so the expected menu has a tab and key text
        // after Open only.
        const ACCEL open{FVIRTKEY | FCONTROL, 'O', 101};
        ASSERT_EQ(keys.Add(&open), 1);
    }
    void TearDown() override {
        // Turned off first, so that no failure is still armed while the windows are torn down.
        lettering_detail::fail_allocation(0);
        if (frame.m_hWnd) frame.DestroyWindow();
        UiTest::TearDown();
    }
};

TEST_F(MenuAllocation, OkSendsAWholeMenuOrNoneAndLabelsStayWhole) {
    // Taken before the page exists. The count must be back here after the first loop, so a refused
    // round may not leave a half-built menu behind.
    const int menus = SorrelinMenuCount();
    auto* page = static_cast<CMenuPage*>(RUNTIME_CLASS(CMenuPage)->CreateObject());
    page->m_root.nChildren = 1;
    page->m_root.pChildren = new YMenuNode[1];
    YMenuNode& file = page->m_root.pChildren[0];
    file.pName = new GUserText("File");
    file.nType = YMenuNode::kPopup;
    file.nChildren = 2;
    file.pChildren = nodes({{"Open", 101}, {"Close", 102}});
    page->m_bHasMenu = TRUE;
    page->m_pCategories = &categories;
    page->m_pAccelerators = &keys;
    {
        // The inner block ends the sheet before the page is deleted, since the sheet keeps a
        // pointer to the page added to it.
        Sheet sheet;
        sheet.AddPage(page);
        ASSERT_TRUE(sheet.Create(&frame));
        pump();
        const std::string whole = "File(Open\tCtrl+O,Close,),";
        int refused = 0;
        for (long n = 1; n <= 40; ++n) {
            lettering_detail::fail_allocation(n);
            // Called directly rather than through the sheet's OK button, so the sheet stays open
            // and the same tree can be sent again in the next round.
            page->OnOK();
            lettering_detail::fail_allocation(0);
            if (sheet.menus.empty()) {
                ++refused;
                continue;
            }
            ASSERT_EQ(sheet.menus.size(), 1u) << n;
            EXPECT_EQ(text_of(sheet.menus[0]), whole) << n;
            DestroyMenu(sheet.menus[0]);
            sheet.menus.clear();
        }
        // At least one round must have been refused, or the loop would pass without a failure ever
        // having reached OnOK.
        EXPECT_GT(refused, 0);
        EXPECT_EQ(SorrelinMenuCount(), menus);

        // A label edit: the new label or the old one, nothing between.
        const HTREEITEM item = page->m_wndTree.GetRoot();
        int kept = 0;
        for (long n = 1; n <= 12; ++n) {
            ASSERT_NE(page->m_wndTree.EditLabel(item), nullptr);
            SetWindowTextA(page->m_wndTree.GetEditControl(), "Files");
            // Armed only once the new text is in the edit control, so the failure falls in the
            // commit. Return is sent straight to the control, which keeps the message loop out of
            // the armed stretch.
            lettering_detail::fail_allocation(n);
            SendMessageA(page->m_wndTree.GetEditControl(), WM_KEYDOWN, VK_RETURN, 0);
            lettering_detail::fail_allocation(0);
            CString text;
            page->m_wndTree.GetText(item, text);
            if (text == "File") {
                ++kept;
            } else {
                EXPECT_EQ(std::string(text), "Files") << n;
                // Puts "File" back after a successful edit. Otherwise a later round that kept its
                // label would read "Files" and be taken for a change.
                TV_ITEM back{};
                back.mask = TVIF_TEXT;
                back.hItem = item;
                back.pszText = const_cast<char*>("File");
                page->m_wndTree.SetItem(&back);
            }
        }
        EXPECT_GT(kept, 0);
        sheet.DestroyWindow();
    }
    delete page;
}

} // namespace
