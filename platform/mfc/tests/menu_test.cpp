// CMenu over nested menus and a frame's menu bar: sub-menus owned by the
// menu they were added to, temporary objects, the frame's shared default
// menu outliving the frame, and bar commands reaching the frame's map.
#include "sorrelin/mfc.h"
#include "sorrelin/ui_testing.h"

using sorrelin_ui::UiTest;

namespace {

class MenuFrame : public CFrameWnd {
  public:
    std::vector<UINT> commands;
    afx_msg void OnOpen() { commands.push_back(21); }
    afx_msg void OnDeep() { commands.push_back(31); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MenuFrame, CFrameWnd)
ON_COMMAND(21, OnOpen)
ON_COMMAND(31, OnDeep)
END_MESSAGE_MAP()

struct FrameMenus : UiTest {
    MenuFrame frame;
    void TearDown() override {
        if (frame.m_hWnd) frame.DestroyWindow();
        AfxDeleteTempMaps();
        UiTest::TearDown();
        EXPECT_EQ(SorrelinMenuCount(), 0);
    }
    void make() {
        ASSERT_TRUE(
            frame.Create(nullptr, "frame", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, RECT{0, 0, 300, 200}));
        pump();
    }
    // File (Open, Recent (Deep)), built through CMenu and handed over.
    static HMENU build() {
        CMenu bar, file, recent;
        bar.CreateMenu();
        file.CreatePopupMenu();
        recent.CreatePopupMenu();
        recent.AppendMenu(MF_STRING, 31, "&Deep");
        file.AppendMenu(MF_STRING, 21, "&Open");
        if (file.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(recent.GetSafeHmenu()), "&Recent"))
            recent.Detach();
        if (bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file.GetSafeHmenu()), "&File")) file.Detach();
        return bar.Detach();
    }
};

TEST_F(FrameMenus, SubMenusComeBackAsTemporaryObjects) {
    CMenu bar;
    bar.Attach(build());
    EXPECT_EQ(SorrelinMenuCount(), 3);
    CMenu* file = bar.GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file, CMenu::FromHandle(::GetSubMenu(bar, 0))) << "one object a handle until idle";
    EXPECT_EQ(file->GetMenuItemCount(), 2u);
    CMenu* recent = file->GetSubMenu(1);
    ASSERT_NE(recent, nullptr);
    CString text;
    EXPECT_EQ(recent->GetMenuString(0, text, MF_BYPOSITION), 5);
    EXPECT_STREQ(text, "&Deep");
    EXPECT_EQ(file->GetSubMenu(0), nullptr);
    EXPECT_EQ(CMenu::FromHandle(nullptr), nullptr);
    AfxDeleteTempMaps();
    EXPECT_EQ(SorrelinMenuCount(), 3) << "temporary objects own nothing";
    EXPECT_TRUE(bar.InsertMenu(0, MF_BYPOSITION | MF_STRING, 40, "&Help"));
    EXPECT_EQ(bar.GetMenuItemID(0), 40u);
}

TEST_F(FrameMenus, TheDefaultMenuOutlivesTheFrameAndAnyOtherGoesWithIt) {
    for (const bool as_default : {true, false}) {
        make();
        HMENU m = build();
        if (as_default) frame.m_hMenuDefault = m;
        EXPECT_TRUE(frame.SetMenu(CMenu::FromHandle(m)));
        EXPECT_EQ(frame.GetMenu()->GetSafeHmenu(), m);
        frame.DestroyWindow();
        EXPECT_EQ(IsMenu(m), as_default) << as_default;
        if (as_default) DestroyMenu(m);
        frame.m_hMenuDefault = nullptr;
        AfxDeleteTempMaps();
    }
}

TEST_F(FrameMenus, BarCommandsOfNestedPopUpsReachTheFramesMap) {
    make();
    ::SetActiveWindow(frame.m_hWnd);
    CMenu bar;
    bar.Attach(build());
    ASSERT_TRUE(frame.SetMenu(&bar));
    bar.Detach(); // the frame's now
    pump();
    // File is the first bar item (36 wide) in the row above the client
    // area; its pop-up opens under it with Open and Recent 18 high.
    POINT client{0, 0};
    ::ClientToScreen(frame.m_hWnd, &client);
    const POINT file{client.x + 18, client.y - 10}, recent{client.x + 20, client.y + 1 + 18 + 9};
    click(nullptr, file.x, file.y);
    move(nullptr, recent.x, recent.y);
    then([&] {
        RECT r;
        ::GetWindowRect(::WindowFromPoint(recent), &r);
        click(nullptr, r.right + 20, client.y + 18 + 9); // Deep, level with Recent
    });
    pump();
    click(nullptr, file.x, file.y);
    key(VK_DOWN);
    key(VK_RETURN);
    pump();
    EXPECT_EQ(frame.commands, (std::vector<UINT>{31, 21}));
}

} // namespace
