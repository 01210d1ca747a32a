// The menu page in the customise sheet of a frame, by scripted clicks,
// keys and drags: the tree read back item by item after each step, the
// menu the sheet's OK hands to the frame, drags ended by a lost capture or
// a closed sheet, long and foreign labels, deep menus and many openings.
#include "control.h"
#include "pictures.h"
#include "sorrelin/comctl/testing.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/user/testing.h"
#include "sorrelin/win32/testing.h"

#include <memory>
#include <string>
#include <vector>

using sorrelin_ui::UiTest;

namespace {

constexpr int kCommands = 999, kNewMenu = 1024, kAdd = 1035, kDelete = 1025, kInsertInto = 1037,
              kDescription = 1017;
constexpr UINT kOpen = 101, kSave = 102, kExit = 103, kCut = 201, kPaste = 202;
constexpr DWORD kSheetStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// A menu described as a tree: a pop-up with its entries, a command with
// its id, or a separator.
struct Entry {
    int type;
    std::string name;
    int id = 0;
    std::vector<Entry> children = {};
};
Entry popup(std::string name, std::vector<Entry> children) {
    return {YMenuNode::kPopup, std::move(name), 0, std::move(children)};
}
Entry command(std::string name, int id) {
    return {YMenuNode::kCommand, std::move(name), id};
}
Entry separator() {
    return {YMenuNode::kSeparator, "-"};
}

void fill(YMenuNode& node, const std::vector<Entry>& entries) {
    node.nChildren = static_cast<int>(entries.size());
    node.pChildren = entries.empty() ? nullptr : new YMenuNode[entries.size()];
    for (size_t i = 0; i < entries.size(); ++i) {
        YMenuNode& n = node.pChildren[i];
        n.pName = new GUserText(entries[i].name.c_str());
        n.nType = entries[i].type;
        n.nID = entries[i].id;
        fill(n, entries[i].children);
    }
}

// The frame's menu: File(Open, Save, -, Exit), Edit(Cut, Paste).
std::vector<Entry> standard_menu() {
    return {popup("File", {command("Open", kOpen), command("Save", kSave), separator(), command("Exit", kExit)}),
            popup("Edit", {command("Cut", kCut), command("Paste", kPaste)})};
}

// The frame; notes the commands it gets.
class MenuFrame : public CCustomFrame {
  public:
    std::vector<UINT> commands;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        const UINT id = LOWORD(wParam);
        if (id >= 100 && id < 300) {
            commands.push_back(id);
            return TRUE;
        }
        return CCustomFrame::OnCommand(wParam, lParam);
    }
};

struct MenuPage : UiTest {
    MenuFrame frame;
    YCustomizeDlg* sheet = nullptr;
    std::unique_ptr<CMenuPage> page;
    HMENU original = nullptr;

    void SetUp() override {
        CDC::GetHalftoneBrush();
        UiTest::SetUp();
        InitCustomControls();
        SorrelinSetMessageBoxAnswers(nullptr, 0);
        CStringArray file, edit;
        for (const char* n : {"Open", "Save", "", "Exit"})
            file.Add(n);
        for (const char* n : {"Cut", "Paste"})
            edit.Add(n);
        const UINT fileIds[] = {kOpen, kSave, 0, kExit}, editIds[] = {kCut, kPaste};
        frame.AddCategory("File", 0, 0, 0, 0, fileIds, 4, nullptr, &file);
        frame.AddCategory("Edit", 0, 0, 0, 0, editIds, 2, nullptr, &edit);
        ASSERT_TRUE(frame.Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480)));
        // A menu of the frame's own, which an OK that sends nothing leaves.
        original = CreateMenu();
        AppendMenuA(original, MF_STRING, kOpen, "Original");
        ::SetMenu(frame.m_hWnd, original);
        SetActiveWindow(frame.m_hWnd);
        pump();
    }
    void TearDown() override {
        if (frame.m_hWnd) {
            HMENU last = GetMenu(frame.m_hWnd);
            ::SetMenu(frame.m_hWnd, nullptr);
            if (last && last != original) DestroyMenu(last);
            frame.DestroyWindow();
        }
        page.reset();
        if (IsMenu(original)) DestroyMenu(original);
        SorrelinSetMessageBoxAnswers(nullptr, 0);
        CMenuPage::m_nFailSubclass = CMenuPage::m_nFailBitmaps = 0;
        UiTest::TearDown();
    }

    // The sheet on the frame with the menu page (holding entries (in) when
    // hasMenu (in)) as its shown page.
    void open(const std::vector<Entry>& entries, BOOL hasMenu = TRUE) {
        page.reset(static_cast<CMenuPage*>(RUNTIME_CLASS(CMenuPage)->CreateObject()));
        ASSERT_NE(page, nullptr);
        fill(page->m_root, entries);
        page->m_bHasMenu = hasMenu;
        page->m_pCategories = &frame.m_categories;
        sheet = new YCustomizeDlg(&frame, 1);
        page->m_pAccelerators = &sheet->m_accelerators;
        sheet->AddPage(page.get());
        ASSERT_TRUE(sheet->Create(&frame, kSheetStyle, WS_EX_DLGMODALFRAME));
        pump();
        ASSERT_NE(page->m_hWnd, nullptr);
    }
    void close_ok() {
        sheet->SendMessage(WM_COMMAND, IDOK);
        pump();
    }

    YTreeView& tree() { return page->m_wndTree; }
    std::string type_of(HTREEITEM item) {
        TV_ITEM info{};
        info.mask = TVIF_IMAGE;
        info.hItem = item;
        tree().GetItem(&info);
        return info.iImage == page->m_nPopupImage     ? "popup"
               : info.iImage == page->m_nCommandImage ? "command"
                                                      : "separator";
    }
    // The tree as text: pop-ups as Name(...), commands as Name:id,
    // separators as "-".
    std::string shown(HTREEITEM first = nullptr, bool top = true) {
        if (top) first = tree().GetRoot();
        std::string out;
        for (HTREEITEM i = first; i; i = tree().GetNextItem(i, TVGN_NEXT)) {
            if (!out.empty()) out += ",";
            CString text;
            tree().GetText(i, text);
            const std::string t = type_of(i);
            if (t == "separator") out += "-";
            else if (t == "popup") out += std::string(text) + "(" + shown(tree().GetChild(i), false) + ")";
            else out += std::string(text) + ":" + std::to_string(tree().GetLPARAM(i));
        }
        return out;
    }
    // A menu as text, the same way (tabs as "|").
    static std::string shown(HMENU menu) {
        std::string out;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            if (!out.empty()) out += ",";
            char text[512] = "";
            GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            std::string t = text;
            for (char& c : t)
                if (c == '\t') c = '|';
            if (HMENU sub = GetSubMenu(menu, i)) out += t + "(" + shown(sub) + ")";
            else if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) out += "-";
            else out += t + ":" + std::to_string(GetMenuItemID(menu, i));
        }
        return out;
    }
    // The item at path (in): indexes from the top level down.
    HTREEITEM item(std::vector<int> path) {
        HTREEITEM i = nullptr;
        for (size_t level = 0; level < path.size(); ++level) {
            i = level == 0 ? tree().GetRoot() : tree().GetChild(i);
            for (int k = 0; i && k < path[level]; ++k)
                i = tree().GetNextItem(i, TVGN_NEXT);
        }
        return i;
    }
    POINT centre(HTREEITEM i) {
        RECT r{};
        tree().GetItemRect(i, &r, TRUE);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void click_item(HTREEITEM i) {
        const POINT p = centre(i);
        click(tree().m_hWnd, p.x, p.y);
    }
    void press_button(int id) {
        RECT r;
        HWND b = GetDlgItem(page->m_hWnd, id);
        GetClientRect(b, &r);
        click(b, r.right / 2, r.bottom / 2);
    }
    void pick_command(int index) {
        RECT r{};
        HWND list = GetDlgItem(page->m_hWnd, kCommands);
        SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        click(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Presses on from (in) and moves far enough to start the drag.
    void start_drag(HTREEITEM from) {
        const POINT p = centre(from);
        press(tree().m_hWnd, p.x, p.y);
        move(tree().m_hWnd, p.x + 6, p.y);
    }
    void drag(HTREEITEM from, HTREEITEM to) {
        const POINT q = centre(to);
        start_drag(from);
        move(tree().m_hWnd, q.x, q.y);
        release(tree().m_hWnd, q.x, q.y);
    }
    // Runs the application's loop (pre-translation included) until the
    // script is taken.
    void run() {
        while (SorrelinScriptedEvents() > 0 || PeekMessageA(&AfxGetThread()->m_msgCur, nullptr, 0, 0, PM_NOREMOVE))
            AfxPumpMessage();
    }
    bool enabled(int id) { return IsWindowEnabled(GetDlgItem(page->m_hWnd, id)); }
    std::vector<std::string> commands_listed() {
        std::vector<std::string> out;
        for (int i = 0; i < page->m_wndCommands.GetCount(); ++i) {
            CString t;
            page->m_wndCommands.GetText(i, t);
            out.push_back(std::string(t) + ":" + std::to_string(page->m_wndCommands.GetItemData(i)));
        }
        return out;
    }
    static int cursor_count() {
        const int c = ShowCursor(TRUE);
        ShowCursor(FALSE);
        return c - 1;
    }
};

TEST_F(MenuPage, OpensWithTheMenuTheCategoriesAndItsButtonsDisabled) {
    open(standard_menu());
    EXPECT_EQ(shown(), "File(Open:101,Save:102,-,Exit:103),Edit(Cut:201,Paste:202)");
    EXPECT_EQ(page->m_wndCategories.GetCount(), 2);
    EXPECT_EQ(page->m_wndCategories.GetCurSel(), 0);
    // The separator entry first, then the named commands of the category.
    EXPECT_EQ(commands_listed(), (std::vector<std::string>{"--- Separator ---:0", "Open:101", "Save:102", "Exit:103"}));
    for (int id : {kNewMenu, kAdd, kDelete})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_FALSE(frame.IsWindowEnabled()); // while the page is shown
    EXPECT_EQ(ImageList_GetImageCount(tree().GetImageList(TVSIL_NORMAL)), 3);

    // The description: a text given, else nothing for a command without
    // a prompt.
    page->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>("Opens a file"));
    char description[64] = "";
    GetDlgItemTextA(page->m_hWnd, kDescription, description, sizeof description);
    EXPECT_STREQ(description, "Opens a file");
    page->SendMessage(WM_SETMESSAGESTRING, kOpen, 0);
    EXPECT_EQ(GetDlgItemTextA(page->m_hWnd, kDescription, description, sizeof description), 0);

    page->m_wndCategories.SetCurSel(1);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(1013, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(page->m_wndCategories.m_hWnd));
    EXPECT_EQ(commands_listed(), (std::vector<std::string>{"--- Separator ---:0", "Cut:201", "Paste:202"}));
    close_ok();
    EXPECT_TRUE(frame.IsWindowEnabled());
}

TEST_F(MenuPage, TheTreeShowsTheMenuWithItsImages) {
    open(standard_menu());
    tree().Expand(item({0}), TVE_EXPAND);
    pump();
    const sorrelin_ui::Image shot = sorrelin_ui::capture(tree().m_hWnd);
    EXPECT_TRUE(sorrelin_ui::matches(shot, control_pictures::picture("menu_tree.pix")));
    sorrelin_ui::write_png(sorrelin_ui::capture(sheet->m_hWnd), "page");
}

TEST_F(MenuPage, ThePageOpensWithEveryControlDrawn) {
    open(standard_menu());
    tree().Expand(item({0}), TVE_EXPAND);
    pump();
    const sorrelin_ui::Image shot = sorrelin_ui::capture(page->m_hWnd);
    EXPECT_TRUE(sorrelin_ui::matches(shot, control_pictures::picture("menu_page.pix")));
}

TEST_F(MenuPage, NewMenuAddAndDeleteByScriptedInput) {
    open({}, FALSE);
    // New menu in an empty tree: a pop-up at the top whose name is typed.
    press_button(kNewMenu);
    run();
    ASSERT_NE(tree().GetEditControl(), nullptr);
    type("Tools");
    key(VK_RETURN);
    run();
    EXPECT_EQ(shown(), "Tools()");
    sorrelin_ui::write_png(sorrelin_ui::capture(sheet->m_hWnd), "new-menu");

    // Add with nothing selected in a tree that is not empty: nothing.
    pick_command(1);
    run();
    press_button(kAdd);
    run();
    EXPECT_EQ(shown(), "Tools()");

    // Selected, the pop-up takes New menu and Add after it; with the switch
    // on, inside it as its first entry.
    click_item(item({0}));
    run();
    EXPECT_TRUE(enabled(kNewMenu));
    EXPECT_TRUE(enabled(kDelete));
    EXPECT_TRUE(enabled(kAdd));
    press_button(kAdd);
    run();
    EXPECT_EQ(shown(), "Tools(),Open:101");
    press_button(kInsertInto);
    run();
    EXPECT_TRUE(page->m_bInsertInto);
    press_button(kAdd);
    pick_command(2);
    press_button(kAdd);
    run();
    EXPECT_EQ(shown(), "Tools(Save:102,Open:101),Open:101");
    // A separator: never at the top level, but into the pop-up.
    pick_command(0);
    press_button(kInsertInto);
    press_button(kAdd);
    run();
    EXPECT_FALSE(page->m_bInsertInto);
    EXPECT_EQ(shown(), "Tools(Save:102,Open:101),Open:101");
    click_item(item({0, 0}));
    press_button(kAdd);
    run();
    EXPECT_EQ(shown(), "Tools(Save:102,-,Open:101),Open:101");
    sorrelin_ui::write_png(sorrelin_ui::capture(sheet->m_hWnd), "added");
    // The separator's label cannot be edited; a command's can.
    EXPECT_EQ(tree().EditLabel(item({0, 1})), nullptr);
    ASSERT_NE(tree().EditLabel(item({0, 0})), nullptr);
    type("Keep");
    key(VK_RETURN);
    run();
    EXPECT_EQ(shown(), "Tools(Keep:102,-,Open:101),Open:101");
    // New menu after a nested item, then named.
    click_item(item({0, 2}));
    press_button(kNewMenu);
    run();
    type("More");
    key(VK_RETURN);
    run();
    EXPECT_EQ(shown(), "Tools(Keep:102,-,Open:101,More()),Open:101");
    sorrelin_ui::write_png(sorrelin_ui::capture(sheet->m_hWnd), "renamed");

    // Delete asks; Cancel keeps the pop-up, OK removes it with its entries.
    const int answers[] = {IDCANCEL, IDOK, IDOK};
    SorrelinSetMessageBoxAnswers(answers, 3);
    click_item(item({0}));
    press_button(kDelete);
    run();
    EXPECT_EQ(shown(), "Tools(Keep:102,-,Open:101,More()),Open:101");
    press_button(kDelete);
    run();
    EXPECT_EQ(shown(), "Open:101");
    click_item(item({0}));
    press_button(kDelete);
    run();
    EXPECT_EQ(shown(), "");
    ASSERT_EQ(SorrelinMessageBoxCount(), 3);
    const struct {
        const char* text;
    } kAsked[] = {{"Delete this menu and every command in it?"},
                  {"Delete this menu and every command in it?"},
                  {"Delete this entry?"}};
    for (int i = 0; i < 3; ++i) {
        const char *caption = nullptr, *text = nullptr;
        UINT style = 0;
        ASSERT_TRUE(SorrelinGetMessageBox(i, &caption, &text, &style, nullptr));
        EXPECT_STREQ(text, kAsked[i].text);
        EXPECT_STREQ(caption, "Delete Menu Entry");
        EXPECT_EQ(style, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
    }
    EXPECT_EQ(GetDlgItemTextA(page->m_hWnd, kDescription, nullptr, 0), 0);
}

TEST_F(MenuPage, DragsByTable) {
    const struct Case {
        const char* name;
        std::vector<int> from, to;
        bool into;
        const char* after;
    } kCases[] = {
        {"onto its own sub-item: no target", {0}, {0, 1}, false, "File(Open:101,Save:102,-,Exit:103),Edit(Cut:201,Paste:202)"},
        {"onto itself: no target", {1}, {1}, true, "File(Open:101,Save:102,-,Exit:103),Edit(Cut:201,Paste:202)"},
        {"a pop-up after a pop-up", {1}, {0}, false, "File(Open:101,Save:102,-,Exit:103),Edit(Cut:201,Paste:202)"},
        {"a pop-up into a pop-up", {1}, {0}, true, "File(Edit(Cut:201,Paste:202),Open:101,Save:102,-,Exit:103)"},
        {"a pop-up with its children after a command", {0}, {1, 0}, false,
         "Edit(Cut:201,File(Open:101,Save:102,-,Exit:103),Paste:202)"},
        {"a command after a command", {0, 0}, {1, 1}, false, "File(Save:102,-,Exit:103),Edit(Cut:201,Paste:202,Open:101)"},
        {"a command into a pop-up", {0, 3}, {1}, true, "File(Open:101,Save:102,-),Edit(Exit:103,Cut:201,Paste:202)"},
        {"a separator onto a top-level pop-up", {0, 2}, {1}, false, "File(Open:101,Save:102,-,Exit:103),Edit(Cut:201,Paste:202)"},
        {"a separator into a top-level pop-up", {0, 2}, {1}, true, "File(Open:101,Save:102,Exit:103),Edit(-,Cut:201,Paste:202)"},
        {"a separator after a nested command", {0, 2}, {1, 0}, false, "File(Open:101,Save:102,Exit:103),Edit(Cut:201,-,Paste:202)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        open(standard_menu());
        tree().Expand(item({0}), TVE_EXPAND);
        tree().Expand(item({1}), TVE_EXPAND);
        pump();
        page->m_bInsertInto = c.into;
        const int lists = SorrelinImageListCount(), cursors = cursor_count();
        drag(item(c.from), item(c.to));
        run();
        EXPECT_EQ(shown(), c.after);
        EXPECT_FALSE(page->m_bDragging);
        EXPECT_EQ(tree().GetDropHilight(), nullptr);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(cursor_count(), cursors);
        EXPECT_EQ(SorrelinImageListCount(), lists);
        sheet->DestroyWindow();
        pump();
    }
}

// The drag image follows the cursor and leaves the screen as it was; the
// cursor is hidden meanwhile.
TEST_F(MenuPage, TheDragImageFollowsTheCursorAndTheScreenComesBack) {
    open(standard_menu());
    SetActiveWindow(sheet->m_hWnd);
    tree().SetFocus();
    pump();
    const sorrelin_ui::Image before = sorrelin_ui::capture(sheet->m_hWnd);
    const HTREEITEM file = item({0});
    const POINT p = centre(file);
    const int cursors = cursor_count();
    start_drag(file);
    // Over empty tree space, below the items: no target.
    RECT client{};
    tree().GetClientRect(&client);
    const POINT to{client.right / 2, client.bottom - 8};
    move(tree().m_hWnd, to.x, to.y);
    then([&] {
        EXPECT_TRUE(page->m_bDragging);
        EXPECT_EQ(GetCapture(), page->m_hWnd);
        EXPECT_EQ(cursor_count(), cursors - 1);
        // The image, drawn from the item's own look, sits under the
        // cursor with the hot spot where the item was pressed.
        RECT r{};
        tree().GetItemRect(file, &r, TRUE);
        RECT w{};
        tree().GetWindowRect(&w);
        // Its top left: the cursor less the hot spot (the press in the
        // text box widened by 12), relative to the tree's window.
        const POINT at{w.left + to.x - (p.x - (r.left - 12)), w.top + to.y - (p.y - r.top)};
        const sorrelin_ui::Image shot = sorrelin_ui::capture_screen();
        // Pixel for pixel the tree's own drag image of the item.
        HIMAGELIST expected = tree().CreateDragImage(file);
        int cx = 0, cy = 0;
        ASSERT_TRUE(ImageList_GetIconSize(expected, &cx, &cy));
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateBitmap(cx, cy, 1, 32, nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        ImageList_Draw(expected, 0, dc, 0, 0, ILD_NORMAL);
        int wrong = 0;
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < cx; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                const uint32_t want = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
                if (shot.at(at.x + x, at.y + y) != want) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ImageList_Destroy(expected);
        sorrelin_ui::write_png(shot, "dragging");
    });
    release(tree().m_hWnd, to.x, to.y);
    run();
    EXPECT_EQ(cursor_count(), cursors);
    EXPECT_EQ(shown(), "File(Open:101,Save:102,-,Exit:103),Edit(Cut:201,Paste:202)");
    const sorrelin_ui::Image after = sorrelin_ui::capture(sheet->m_hWnd);
    EXPECT_EQ(after.pixels, before.pixels);
}

HWND sheet_to_close = nullptr;
void close_sheet(HWND window, UINT, UINT_PTR id, DWORD) {
    KillTimer(window, id);
    if (IsWindow(sheet_to_close)) SendMessageA(sheet_to_close, WM_CLOSE, 0, 0);
}

// A drag ends without a drop when the capture goes: cancelled, taken by
// another window, the application deactivated, or the sheet closed.
TEST_F(MenuPage, ALostCaptureEndsTheDragWithoutADrop) {
    const struct {
        const char* name;
        bool scripted; // part of the script, else run as its step
        std::function<void()> lose;
    } kLosses[] = {
        {"cancel mode", false, [this] { page->SendMessage(WM_CANCELMODE); }},
        {"capture taken", false,
         [this] {
             SetCapture(frame.m_hWnd);
             ReleaseCapture();
         }},
        {"application deactivated", true,
         [this] {
             deactivate_app();
             activate_app(sheet->m_hWnd);
         }},
        {"sheet closed by a timer", true,
         [this] {
             then([this] {
                 sheet_to_close = sheet->m_hWnd;
                 SetTimer(frame.m_hWnd, 77, 50, close_sheet);
             });
             pause(60);
         }},
    };
    const int lists = SorrelinImageListCount();
    for (const auto& loss : kLosses) {
        SCOPED_TRACE(loss.name);
        open(standard_menu());
        SetActiveWindow(sheet->m_hWnd);
        tree().SetFocus();
        pump();
        const sorrelin_ui::Image before = sorrelin_ui::capture_screen();
        const int cursors = cursor_count();
        // File over Edit: a drop would move it after Edit.
        const POINT p = centre(item({1}));
        start_drag(item({0}));
        move(tree().m_hWnd, p.x, p.y);
        then([&] {
            EXPECT_TRUE(page->m_bDragging);
            EXPECT_EQ(tree().GetDropHilight(), item({1}));
        });
        if (loss.scripted) loss.lose();
        else then(loss.lose);
        then([this] { EXPECT_FALSE(page->m_bDragging); });
        release(frame.m_hWnd, 5, 5);
        run();
        pump();
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(cursor_count(), cursors);
        EXPECT_EQ(SorrelinImageListCount() - (page->m_hWnd ? 1 : 0), lists);
        if (page->m_hWnd) {
            EXPECT_FALSE(page->m_bDragging);
            EXPECT_EQ(shown(), "File(Open:101,Save:102,-,Exit:103),Edit(Cut:201,Paste:202)");
            EXPECT_EQ(tree().GetDropHilight(), nullptr);
            pump();
            EXPECT_EQ(sorrelin_ui::capture_screen().pixels, before.pixels);
            sheet->DestroyWindow();
            pump();
        }
    }
}

TEST_F(MenuPage, OkGivesTheFrameTheTreesMenuWithTheFirstKeys) {
    open(standard_menu());
    for (const ACCEL& a : {ACCEL{FVIRTKEY | FCONTROL, 'O', kOpen}, ACCEL{FVIRTKEY | FCONTROL | FSHIFT, 'O', kOpen},
                           ACCEL{FVIRTKEY, VK_DELETE, kCut}})
        ASSERT_EQ(sheet->m_accelerators.Add(&a), 1);
    close_ok();
    HMENU menu = GetMenu(frame.m_hWnd);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu, original);
    EXPECT_EQ(shown(menu), "File(Open|Ctrl+O:101,Save:102,-,Exit:103),Edit(Cut|Delete:201,Paste:202)");
    EXPECT_TRUE(frame.IsWindowEnabled());
    // Its commands reach the frame: File on the bar, its second item.
    SetActiveWindow(frame.m_hWnd);
    POINT client{0, 0};
    frame.ClientToScreen(&client);
    click(nullptr, client.x + 18, client.y - GetSystemMetrics(SM_CYMENU) + 9);
    key(VK_DOWN);
    key(VK_DOWN);
    key(VK_RETURN);
    run();
    EXPECT_EQ(frame.commands, std::vector<UINT>{kSave});
}

// OK leaves the frame's menu alone when the page has nothing to show.
TEST_F(MenuPage, OkSendsNothingWithoutATreeOrAMenu) {
    const struct {
        const char* name;
        int failSubclass, failBitmaps;
        BOOL hasMenu;
        bool sent;
    } kCases[] = {
        {"no tree", 1, 0, TRUE, false},
        {"a bitmap missing", 0, 1, TRUE, false},
        {"never had a menu, nothing added", 0, 0, FALSE, false},
        {"a menu emptied", 0, 0, TRUE, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        CMenuPage::m_nFailSubclass = c.failSubclass;
        CMenuPage::m_nFailBitmaps = c.failBitmaps;
        open(c.hasMenu ? standard_menu() : std::vector<Entry>{}, c.hasMenu);
        if (c.failSubclass) {
            EXPECT_EQ(page->m_wndTree.m_hWnd, nullptr);
        } else if (c.failBitmaps) {
            EXPECT_EQ(tree().GetCount(), 0);
        }
        if (c.sent) {
            const int answer = IDOK;
            SorrelinSetMessageBoxAnswers(&answer, 1);
            for (int i = 0; i < 2; ++i) {
                tree().SetCurSel(item({0}));
                page->SendMessage(WM_COMMAND, kDelete);
            }
            EXPECT_EQ(tree().GetCount(), 0);
        }
        if (c.failSubclass || c.failBitmaps) {
            // The buttons do nothing without a usable tree.
            page->m_wndCommands.SetCurSel(1);
            page->SendMessage(WM_COMMAND, kNewMenu);
            page->SendMessage(WM_COMMAND, kAdd);
        }
        close_ok();
        EXPECT_TRUE(frame.IsWindowEnabled()); // the page gone, whatever was sent
        HMENU menu = GetMenu(frame.m_hWnd);
        if (c.sent) {
            EXPECT_NE(menu, original);
            EXPECT_EQ(GetMenuItemCount(menu), 0);
        } else {
            EXPECT_EQ(menu, original);
        }
    }
}

// Labels typed in come back as the text class converts them: cut to fit
// 256 bytes, characters of the code page kept.
TEST_F(MenuPage, LabelsComeBackAsTheTextClassConvertsThem) {
    const std::string kLong(300, 'x'), kForeign = "Caf\xE9 \x80 \x81\x8D \xFF";
    for (const std::string& label : {kLong, kForeign}) {
        open(standard_menu());
        ASSERT_NE(tree().EditLabel(item({0})), nullptr);
        SetWindowTextA(tree().GetEditControl(), label.c_str());
        key(VK_RETURN);
        run();
        GUserText expected(label.c_str());
        expected.TruncateToCodePageSize(256, 0);
        CString text;
        tree().GetText(item({0}), text);
        EXPECT_EQ(std::string(text), std::string(static_cast<const char*>(expected)));
        EXPECT_LE(text.GetLength(), 255);
        close_ok();
        EXPECT_EQ(shown(GetMenu(frame.m_hWnd)).substr(0, static_cast<size_t>(text.GetLength())),
                  std::string(text));
    }
}

TEST_F(MenuPage, DeepMenusBuildAndFree) {
    Entry deepest = command("Bottom", kOpen);
    for (int level = 0; level < 100; ++level)
        deepest = popup("Level" + std::to_string(level), {deepest});
    const int menus = SorrelinMenuCount();
    open({deepest});
    close_ok();
    HMENU m = GetMenu(frame.m_hWnd);
    int depth = 0;
    for (HMENU sub; (sub = GetSubMenu(m, 0)) != nullptr; m = sub)
        ++depth;
    EXPECT_EQ(depth, 100);
    EXPECT_EQ(GetMenuItemID(m, 0), kOpen);
    HMENU bar = GetMenu(frame.m_hWnd);
    ::SetMenu(frame.m_hWnd, nullptr);
    DestroyMenu(bar);
    // The frame's own menu went when the built one replaced it.
    EXPECT_FALSE(IsMenu(original));
    EXPECT_EQ(SorrelinMenuCount(), menus - 1);
}

// Many openings with edits, drags and OK leave no menu, image list, font
// or window behind.
TEST_F(MenuPage, ManyOpeningsLeakNothing) {
    const int answer = IDOK;
    SorrelinSetMessageBoxAnswers(&answer, 1);
    auto counts = [] {
        return std::vector<int>{SorrelinImageListCount(), SorrelinGdiObjectCount(OBJ_FONT), SorrelinWindowCount(),
                                SorrelinMenuCount()};
    };
    std::vector<int> start;
    for (int round = 0; round < 100; ++round) {
        open(standard_menu());
        tree().Expand(item({0}), TVE_EXPAND);
        pump();
        drag(item({1}), item({0, 1}));
        run();
        tree().SetCurSel(item({0}));
        page->SendMessage(WM_COMMAND, kNewMenu);
        SetWindowTextA(tree().GetEditControl(), "New");
        SendMessageA(tree().GetEditControl(), WM_KEYDOWN, VK_RETURN, 0);
        page->m_wndCommands.SetCurSel(1);
        page->SendMessage(WM_COMMAND, kAdd);
        tree().SetCurSel(item({0, 0}));
        page->SendMessage(WM_COMMAND, kDelete);
        close_ok();
        page.reset();
        // The frame's menu from the first round on: the one each OK replaces.
        if (round == 0) start = counts();
    }
    EXPECT_EQ(shown(GetMenu(frame.m_hWnd)), "File(Save:102,Edit(Cut:201,Paste:202),-,Exit:103),Open:101,New()");
    EXPECT_EQ(counts(), start);
}

} // namespace
