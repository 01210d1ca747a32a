// Windows: the messages of creation and destruction in order, handles that
// die with their window and are never given again, destruction from inside
// a window's own handler, window data.
#include "test_util.h"

#include "sorrelin/win32/errors.h"

#include <set>
#include <tuple>

using namespace usertest;
using sorrelin_ui::UiTest;

namespace {

// Fixture for windows of a class named Logged whose procedure is plain DefWindowProcA, so what the
// tests compare is the message stream under default handling. Tests create windows with make, call
// clear_log to leave setup messages out, act, then read the log through names_of for one window or
// trace for several.
struct Windows : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "Logged";
        // The template's controls are looked up with the resource module as instance, while the
        // class is registered under the executable's; without the global style the control would
        // not be found and the dialog creation would fail.
        wc.style = CS_GLOBALCLASS; // also for the controls of a template
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
    // UnregisterClassA fails while a window of the class still exists, so it comes last. The name
    // has to be free again, because the next SetUp registers it anew and asserts that this worked.
    void TearDown() override {
        UiTest::TearDown();
        UnregisterClassA("Logged", GetModuleHandleA(nullptr));
    }
    // Passes a null menu, so a child made here has control id 0; tests that need another id set it
    // afterwards or call CreateWindowExA themselves.
    HWND make(DWORD style, HWND parent, int x = 0, int y = 0, int w = 50, int h = 30) {
        return CreateWindowExA(0, "Logged", "", style, x, y, w, h, parent, nullptr, GetModuleHandleA(nullptr),
                               nullptr);
    }
    // (window, message) in order for the windows of interest.
    std::vector<std::pair<HWND, std::string>> trace(const std::set<HWND>& of) const {
        std::vector<std::pair<HWND, std::string>> out;
        // The log is one sequence for all windows, so filtering it by a set keeps how the messages
        // of several windows interleave, which separate lists a window would lose.
        for (const auto& d : log())
            if (of.count(d.window)) out.emplace_back(d.window, sorrelin_ui::message_name(d.message));
        return out;
    }
};

using Names = std::vector<std::string>;

TEST_F(Windows, CreationSendsItsMessagesInOrder) {
    const HWND top = make(WS_POPUP | WS_VISIBLE, nullptr, 10, 10, 200, 100);
    ASSERT_NE(top, nullptr);
    // Only the top-level window is asked for WM_GETMINMAXINFO; the child's list below is otherwise
    // the same. Neither has a WM_SHOWWINDOW, although both windows are made with WS_VISIBLE.
    const Names popup{"WM_GETMINMAXINFO", "WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_SIZE", "WM_MOVE"};
    EXPECT_EQ(names_of(top), popup);
    clear_log();
    const HWND child = make(WS_CHILD | WS_VISIBLE, top);
    const Names child_messages{"WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_SIZE", "WM_MOVE"};
    EXPECT_EQ(names_of(child), child_messages);

    // A window from a template: the dialog, then its control, then the
    // dialog's WM_INITDIALOG and its showing.
    HMODULE res = compile("DIALOG 7 0 0 80 40 STYLE WS_POPUP | WS_VISIBLE\n"
                          "{ CONTROL 100 \"Logged\" WS_VISIBLE 4 4 20 10 \"\" }\n");
    ASSERT_NE(res, nullptr);
    clear_log();
    const HWND dialog = CreateDialogParamA(res, MAKEINTRESOURCE(7), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    const HWND control = GetDlgItem(dialog, 100);
    ASSERT_NE(control, nullptr);
    // The first six are the same as for the popup above. The template's WS_VISIBLE takes effect
    // only after WM_INITDIALOG, hence WM_SHOWWINDOW and the position messages at the end.
    const Names dialog_messages{"WM_GETMINMAXINFO", "WM_NCCREATE",       "WM_NCCALCSIZE",       "WM_CREATE",
                                "WM_SIZE",          "WM_MOVE",           "WM_INITDIALOG",       "WM_SHOWWINDOW",
                                "WM_WINDOWPOSCHANGING", "WM_WINDOWPOSCHANGED"};
    EXPECT_EQ(names_of(dialog), dialog_messages);
    EXPECT_EQ(names_of(control), child_messages);
    auto t = trace({dialog, control});
    ASSERT_GE(t.size(), 7u);
    // The dialog's six creation messages fill t[0] to t[5], so t[6] is the first one after them;
    // the size assertion above keeps this index in range.
    EXPECT_EQ(t[6], std::make_pair(control, std::string("WM_NCCREATE"))); // after the dialog's WM_MOVE
    DestroyWindow(dialog);
    FreeLibrary(res);
}

TEST_F(Windows, DestructionGoesParentFirstThenChildrenFirst) {
    const HWND parent = make(WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 100, 100);
    const HWND a = make(WS_CHILD | WS_VISIBLE, parent);
    const HWND b = make(WS_CHILD | WS_VISIBLE, parent, 50, 50);
    clear_log();
    ASSERT_TRUE(DestroyWindow(parent));
    // WM_DESTROY goes down while the children still exist, WM_NCDESTROY comes back up with the
    // parent last. The siblings follow in the order they were made, both times.
    const std::vector<std::pair<HWND, std::string>> expected{
        {parent, "WM_DESTROY"}, {a, "WM_DESTROY"},   {b, "WM_DESTROY"},
        {a, "WM_NCDESTROY"},    {b, "WM_NCDESTROY"}, {parent, "WM_NCDESTROY"}};
    EXPECT_EQ(trace({parent, a, b}), expected);
    for (HWND h : {parent, a, b})
        EXPECT_FALSE(IsWindow(h));
    // The child died with its parent, so destroying it by its old handle has to fail rather than
    // act twice.
    EXPECT_FALSE(DestroyWindow(a));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Windows, RefusedCreationUndoesTheWindow) {
    LambdaClass cls("Refusing");
    for (UINT refuse : {UINT(WM_NCCREATE), UINT(WM_CREATE)}) {
        LambdaClass::current() = [refuse](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            // The two messages refuse in different ways: WM_NCCREATE by returning FALSE, WM_CREATE
            // by returning -1. A 0 from WM_CREATE would let the creation go on.
            if (m == refuse) return m == WM_CREATE ? -1 : FALSE;
            return DefWindowProcA(w, m, wp, lp);
        };
        clear_log();
        // Compared with the count afterwards, so that a refused window left half alive shows up
        // whatever other windows exist.
        const int before = SorrelinWindowCount();
        EXPECT_EQ(CreateWindowExA(0, "Refusing", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr),
                  nullptr);
        EXPECT_EQ(SorrelinWindowCount(), before);
        ASSERT_FALSE(log().empty());
        EXPECT_EQ(log().back().message, static_cast<UINT>(WM_NCDESTROY)) << sorrelin_ui::message_name(refuse);
        const bool destroyed = std::any_of(log().begin(), log().end(),
                                           [](const auto& d) { return d.message == WM_DESTROY; });
        EXPECT_EQ(destroyed, refuse == WM_CREATE); // WM_DESTROY only for a window that was created
    }
    LambdaClass::current() = nullptr;
}

TEST_F(Windows, AWindowDestroyedInsideItsHandlerStaysDead) {
    LambdaClass cls("SelfDestroying");
    HWND seen = nullptr;
    LRESULT after = 0;
    LambdaClass::current() = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        // Destroys the window in the middle of its own call and still returns 7, which must reach
        // the sender although the window is gone by then.
        if (m == WM_USER) {
            seen = w;
            DestroyWindow(w);
            // Still inside the call: the handle is dead, the calls fail.
            after = SendMessageA(w, WM_USER + 1, 0, 0) + IsWindow(w) + SetWindowTextA(w, "x");
            return 7;
        }
        // WM_CLOSE comes back into this same lambda and falls through to DefWindowProcA, which
        // destroys the window. The read of its user data then fails with 0, so the result is 0 + 5
        // = 5.
        if (m == WM_USER + 2) {
            // Destroyed during a message sent to it from its own handler.
            SendMessageA(w, WM_CLOSE, 0, 0);
            return GetWindowLongPtrA(w, GWLP_USERDATA) + 5;
        }
        return DefWindowProcA(w, m, wp, lp);
    };
    std::set<HWND> handles;
    for (UINT m : {UINT(WM_USER), UINT(WM_USER + 2)}) {
        const HWND w = CreateWindowExA(0, "SelfDestroying", "", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr,
                                       nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(w, nullptr);
        handles.insert(w);
        PostMessageA(w, WM_USER + 3, 0, 0); // dropped with the window
        EXPECT_EQ(SendMessageA(w, m, 0, 0), m == WM_USER ? 7 : 5);
        EXPECT_FALSE(IsWindow(w));
        // A live window would answer 7 here, so 0 shows that the handler is not reached through a
        // dead handle.
        EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 0);
        pump();
    }
    EXPECT_EQ(after, 0);
    // The set is ordered and holds two handles here, so this also expects the first window to have
    // got the lower one.
    EXPECT_EQ(seen, *handles.begin());
    // Handles are never given again.
    for (int i = 0; i < 50; ++i) {
        const HWND w = CreateWindowExA(0, "SelfDestroying", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr,
                                       GetModuleHandleA(nullptr), nullptr);
        // The insertion fails if the handle was seen before. Each window is destroyed before the
        // next is made, which gives a freed handle every chance to come back; 2 + 50 handles must
        // all differ.
        EXPECT_TRUE(handles.insert(w).second);
        DestroyWindow(w);
    }
    // The procedure lives in a static and would outlast seen and after, which it captures by
    // reference.
    LambdaClass::current() = nullptr;
}

TEST_F(Windows, DataTextAndGeometry) {
    const HWND top = make(WS_POPUP | WS_BORDER, nullptr, 100, 50, 60, 40);
    const HWND child = make(WS_CHILD | WS_VISIBLE, top, 5, 6, 10, 10);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetWindow(top, GW_CHILD), child);
    EXPECT_EQ(GetWindowLongA(top, GWL_STYLE), static_cast<LONG>(WS_POPUP | WS_BORDER));
    // The return value is the previous one, here 0. The failing call below returns 0 too, so only
    // the last error tells the two apart.
    EXPECT_EQ(SetWindowLongPtrA(top, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrA(top, GWLP_USERDATA), 1234);
    EXPECT_EQ(SetWindowLongPtrA(top, 0, 1), 0); // no extra bytes
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    // A procedure does not fit the 32-bit call.
    EXPECT_EQ(SetWindowLongA(top, GWLP_WNDPROC, 1), 0);
    EXPECT_EQ(GetWindowLongPtrA(top, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&DefWindowProcA));
    ASSERT_TRUE(SetWindowTextA(top, "caption text"));
    char buf[8];
    // Eight bytes hold seven characters and the terminator, so the text is cut after "caption".
    // The count leaves out the terminator, and the length call still gives the full 12.
    EXPECT_EQ(GetWindowTextA(top, buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "caption");
    EXPECT_EQ(GetWindowTextLengthA(top), 12);
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_TRUE(r.left == 100 && r.top == 50 && r.right == 160 && r.bottom == 90);
    GetClientRect(top, &r); // inside the 1-pixel border
    EXPECT_TRUE(r.right == 58 && r.bottom == 38);
    GetWindowRect(child, &r);
    // The child's position counts from the parent's client area, inside the border: 100 + 1 + 5 =
    // 106 and 50 + 1 + 6 = 57. It has no border itself, so its client origin below is the same
    // point.
    EXPECT_TRUE(r.left == 106 && r.top == 57);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_TRUE(p.x == 106 && p.y == 57);
    EXPECT_FALSE(IsWindowVisible(child)); // its parent is hidden
    clear_log();
    // Changes the position and the width, from 60 to 80, so that both WM_SIZE and WM_MOVE are due.
    ASSERT_TRUE(MoveWindow(top, 0, 0, 80, 40, TRUE));
    const Names moved{"WM_WINDOWPOSCHANGING", "WM_NCCALCSIZE", "WM_WINDOWPOSCHANGED", "WM_SIZE", "WM_MOVE"};
    EXPECT_EQ(names_of(top), moved);
}

} // namespace

namespace {

TEST_F(Windows, TheQueueGivesPostedThenPaintThenQuitsWhenNothingCanCome) {
    const HWND w = make(WS_POPUP | WS_VISIBLE, nullptr);
    PostMessageA(w, WM_USER + 1, 1, 0);
    PostMessageA(nullptr, WM_USER + 2, 2, 0); // for the thread
    MSG m;
    // The filter passes over WM_USER + 1 at the head of the queue, and PM_NOREMOVE leaves the
    // match in place, so the loop below still gets both in posting order.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 2, WM_USER + 2, PM_NOREMOVE)); // filtered
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));
    std::vector<UINT> got;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
        got.push_back(m.message);
        DispatchMessageA(&m); // WM_PAINT painted: not given again
    }
    // The visible window needed painting before anything was posted, yet WM_PAINT comes last,
    // since it is given only when no posted message is left.
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_PAINT}));
    // Peeking at an empty queue just fails; it is GetMessageA, which would otherwise wait, that
    // gets the WM_QUIT.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    // Nothing due and no script: WM_QUIT, counted, so a waiting loop ends.
    expect_idle_quits(1);
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(SorrelinIdleQuitCount(), 1);
    // A quit posted comes after the posted messages and is not counted.
    PostQuitMessage(3);
    PostMessageA(w, WM_USER + 4, 0, 0);
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 4));
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_EQ(SorrelinIdleQuitCount(), 1);
    // The error result is -1, not FALSE, so a loop that only tests for nonzero would take it for a
    // message.
    EXPECT_EQ(GetMessageA(&m, reinterpret_cast<HWND>(0x5), 0, 0), -1); // not a window
}

// A child tells its ancestors of its creation and of its destruction by
// DestroyWindow (not when it goes with its parent), up to an ancestor
// made with WS_EX_NOPARENTNOTIFY or the top.
TEST_F(Windows, ChildrenTellTheirParentsOfCreationAndDestruction) {
    const HWND top = make(WS_POPUP, nullptr, 0, 0, 200, 100);
    const HWND middle = make(WS_CHILD, top);
    const HWND quiet = CreateWindowExA(WS_EX_NOPARENTNOTIFY, "Logged", "", WS_CHILD, 0, 0, 5, 5, middle,
                                       reinterpret_cast<HMENU>(8), GetModuleHandleA(nullptr), nullptr);
    // Replaces the id 0 from make, so that the notice of middle's own destruction can be
    // recognised by its 5.
    SetWindowLongPtrA(middle, GWLP_ID, 5);
    clear_log();
    const HWND leaf = CreateWindowExA(0, "Logged", "", WS_CHILD, 0, 0, 5, 5, middle, reinterpret_cast<HMENU>(9),
                                      GetModuleHandleA(nullptr), nullptr);
    const HWND under_quiet = make(WS_CHILD, quiet);
    // The window that was told, then the event in the low word with the child's id in the high
    // word, then the child's handle.
    std::vector<std::tuple<HWND, WPARAM, LPARAM>> heard;
    for (const auto& d : log())
        if (d.message == WM_PARENTNOTIFY) heard.emplace_back(d.window, d.wParam, d.lParam);
    using Heard = std::vector<std::tuple<HWND, WPARAM, LPARAM>>;
    const auto created = [](WORD id) { return static_cast<WPARAM>(MAKEWPARAM(WM_CREATE, id)); };
    const LPARAM l = reinterpret_cast<LPARAM>(leaf), u = reinterpret_cast<LPARAM>(under_quiet);
    // The news of leaf climbs from middle to top with the same id and handle. That of under_quiet
    // stops at quiet, whose style keeps it from going further, so middle and top hear nothing of
    // it.
    EXPECT_EQ(heard, (Heard{{middle, created(9), l}, {top, created(9), l}, {quiet, created(0), u}}));
    clear_log();
    DestroyWindow(leaf);
    DestroyWindow(middle); // quiet and its child go without a word
    heard.clear();
    for (const auto& d : log())
        if (d.message == WM_PARENTNOTIFY) heard.emplace_back(d.window, d.wParam, d.lParam);
    const auto destroyed = [](WORD id) { return static_cast<WPARAM>(MAKEWPARAM(WM_DESTROY, id)); };
    // Destroying leaf is told to middle and top; destroying middle afterwards is told to top
    // alone, its only ancestor.
    EXPECT_EQ(heard, (Heard{{middle, destroyed(9), l}, {top, destroyed(9), l},
                            {top, destroyed(5), reinterpret_cast<LPARAM>(middle)}}));
    DestroyWindow(top);
}

} // namespace
