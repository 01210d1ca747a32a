// Running out of memory at every allocation of class registration, window
// creation, dialog creation and a combo box's making and filling: each
// fails whole or succeeds whole,
// leaving no window behind and leaking nothing (the sanitizer build checks
// the leaks at exit).
#include "failing_new.h"
#include "test_util.h"

#include "sorrelin/win32/codepage.h"
#include "sorrelin/win32/errors.h"

using namespace usertest;
using sorrelin_test::each_failing_allocation;

namespace {

// Repeats an operation under memory failures and checks after each attempt that it either took
// full effect or left nothing. Each test passes each_failing_allocation an attempt, which reports
// success, and a check, which gets that result and a number used in messages. The check compares
// window, menu or GDI object counts with those noted beforehand and undoes a success so the next
// attempt starts equal. The result must be above zero, or no failure was exercised. Attempts that
// need memory for preparation set fail_new_countdown to zero meanwhile and restore it afterwards.
struct Allocation : sorrelin_ui::UiTest {
    void SetUp() override {
        UiTest::SetUp();
        // The ANSI page's tables are built once per process: before the
        // failures, not by them.
        const WCHAR w[] = {'a'};
        char c[4];
        // Only the side effect matters; the converted character is not used.
        WideCharToMultiByte(CP_ACP, 0, w, 1, c, sizeof c, nullptr, nullptr);
    }
};

TEST_F(Allocation, RegistrationAndCreationFailWhole) {
    const HINSTANCE me = GetModuleHandleA(nullptr);
    const auto register_fragile = [&] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = me;
        wc.lpszClassName = "Fragile";
        return RegisterClassA(&wc) != 0;
    };
    const int failures = each_failing_allocation(
        register_fragile,
        [&](bool ok, int n) {
            WNDCLASSA wc;
            // A class that failed to register must not be found under its name, and one that
            // succeeded must be.
            EXPECT_EQ(GetClassInfoA(me, "Fragile", &wc), ok) << n;
            // Frees the name, since registering it a second time would fail for a reason other
            // than memory.
            if (ok) UnregisterClassA("Fragile", me);
        });
    EXPECT_GT(failures, 0);
    // The check above removed the class after the successful attempt, so it is registered again
    // for the window part.
    ASSERT_TRUE(register_fragile());
    // Counted before the parent exists, which is why the check below expects one window more.
    const int windows = SorrelinWindowCount();
    HWND parent = CreateWindowExA(0, "Fragile", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, me,
                                  nullptr);
    ASSERT_NE(parent, nullptr);
    HWND made = nullptr;
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      made = CreateWindowExA(0, "Fragile", "child text", WS_CHILD | WS_VISIBLE, 1, 1, 5, 5, parent,
                                             nullptr, me, nullptr);
                      return made != nullptr;
                  },
                  [&](bool ok, int n) {
                      if (ok) DestroyWindow(made);
                      EXPECT_EQ(SorrelinWindowCount(), windows + 1) << n;
                      // The count alone would miss a dead child still linked into its parent.
                      EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr) << n;
                  }),
              0);
    // Windows go first: a class cannot be unregistered while one of its windows exists.
    DestroyWindow(parent);
    pump();
    UnregisterClassA("Fragile", me);
}

TEST_F(Allocation, DialogCreationLeavesNothingHalfMade) {
    // The controls are dialogs themselves and the template names a font, so creation has nested
    // windows and a GDI object to give back when it stops halfway.
    HMODULE res = compile("DIALOG 1 0 0 60 40 STYLE WS_POPUP | WS_VISIBLE\nCAPTION \"dialog\"\nFONT 8 \"x\"\n"
                          "{ CONTROL 1 \"#32770\" WS_VISIBLE 2 2 10 10 \"one\"\n"
                          "  CONTROL 2 \"#32770\" WS_VISIBLE 20 2 10 10 \"two\" }\n");
    ASSERT_NE(res, nullptr);
    const int windows = SorrelinWindowCount();
    const int objects = SorrelinGdiObjectCount(0);
    HWND d = nullptr;
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      d = CreateDialogParamA(res, MAKEINTRESOURCE(1), nullptr, nullptr, 0);
                      return d != nullptr;
                  },
                  [&](bool ok, int n) {
                      if (ok) {
                          // Control 2 is the last in the template, so finding it shows that
                          // creation ran to the end.
                          EXPECT_NE(GetDlgItem(d, 2), nullptr);
                          DestroyWindow(d);
                      }
                      EXPECT_EQ(SorrelinWindowCount(), windows) << n;
                      // Messages still queued are handled before the GDI objects are counted.
                      pump();
                      EXPECT_EQ(SorrelinGdiObjectCount(0), objects) << n;
                  }),
              0);
    pump();
    FreeLibrary(res);
}

TEST_F(Allocation, AComboBoxIsMadeWholeAndAFailedItemIsReported) {
    LambdaClass cls{"ComboHolder"};
    std::vector<WPARAM> heard;
    LambdaClass::current() = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_COMMAND) heard.push_back(wp);
        return DefWindowProcA(w, m, wp, lp);
    };
    const HWND parent = CreateWindowExA(0, "ComboHolder", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    const int windows = SorrelinWindowCount();
    HWND c = nullptr;
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      c = CreateWindowExA(0, "combobox", "", WS_CHILD | CBS_DROPDOWN, 0, 0, 80, 100, parent,
                                          reinterpret_cast<HMENU>(3), nullptr, nullptr);
                      return c != nullptr;
                  },
                  [&](bool ok, int n) {
                      if (ok) {
                          EXPECT_NE(GetDlgItem(c, 1001), nullptr) << n; // with its edit
                          DestroyWindow(c);
                      }
                      EXPECT_EQ(SorrelinWindowCount(), windows) << n; // its edit and list too
                  }),
              0);
    // The successful attempt above was destroyed by its check, so the item part needs a box of its
    // own, made with memory available.
    c = CreateWindowExA(0, "combobox", "", WS_CHILD | CBS_DROPDOWN, 0, 0, 80, 100, parent, reinterpret_cast<HMENU>(3),
                        nullptr, nullptr);
    ASSERT_NE(c, nullptr);
    // The length forces a heap allocation for a copy held in a std::string.
    const char* item = "an item longer than a short string";
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      // Notifications of an earlier attempt must not count for this one.
                      heard.clear();
                      // Success returns the index of the item, here 0; errors are negative.
                      return SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item)) >= 0;
                  },
                  [&](bool ok, int n) {
                      EXPECT_EQ(SendMessageA(c, CB_GETCOUNT, 0, 0), ok ? 1 : 0) << n;
                      if (!ok) {
                          // Exactly one notification. CBN_ERRSPACE is -1, which as a WORD is
                          // 0xFFFF, so with control 3 the expected value is 0xFFFF0003.
                          EXPECT_EQ(heard, std::vector<WPARAM>{MAKEWPARAM(3, static_cast<WORD>(CBN_ERRSPACE))}) << n;
                      }
                      // Empties the box, so a success gives a count of 1 and a failure 0 in any
                      // round.
                      SendMessageA(c, CB_RESETCONTENT, 0, 0);
                  }),
              0);
    DestroyWindow(parent);
    // The handler refers to a local vector and must be gone before that is.
    LambdaClass::current() = nullptr;
}

// Unlike the other attempts, destruction has to succeed even when an allocation inside it fails.
// The tree is therefore built with failures off, and the countdown runs only during DestroyWindow.
TEST_F(Allocation, DestroyingAWindowWithOwnedWindowsNeverRunsOutOfMemory) {
    LambdaClass cls{"OwnerTree"};
    const HINSTANCE me = GetModuleHandleA(nullptr);
    const int windows = SorrelinWindowCount();
    auto make = [&](DWORD style, HWND parent) {
        return CreateWindowExA(0, "OwnerTree", "", style | WS_VISIBLE, 0, 0, 40, 40, parent, nullptr, me, nullptr);
    };
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      const int n = sorrelin_test::fail_new_countdown;
                      sorrelin_test::fail_new_countdown = 0;
                      const HWND owner = make(WS_POPUP, nullptr);
                      for (int i = 0; i < 3; ++i)
                          make(WS_CHILD, owner);
                      for (int i = 0; i < 2; ++i)
                          make(WS_CHILD, make(WS_POPUP, owner)); // owned, each with a child
                      // One owner, its three children, two owned pop-ups and a child in each: 1 +
                      // 3 + 2 + 2 = 8.
                      EXPECT_EQ(SorrelinWindowCount(), windows + 8);
                      sorrelin_test::fail_new_countdown = n;
                      BOOL done = FALSE;
                      // An exception is reported here and the attempt goes on, so the countdown
                      // and the window count are still dealt with.
                      try {
                          done = DestroyWindow(owner);
                      } catch (...) {
                          ADD_FAILURE() << "DestroyWindow threw at allocation " << n;
                      }
                      // Saves what DestroyWindow left of the countdown, so that the checks and the
                      // pumping neither fail nor use it up. It is put back before returning.
                      const int left = sorrelin_test::fail_new_countdown;
                      sorrelin_test::fail_new_countdown = 0;
                      EXPECT_TRUE(done) << n;
                      EXPECT_EQ(SorrelinWindowCount(), windows) << n;
                      pump();
                      sorrelin_test::fail_new_countdown = left;
                      return done == TRUE;
                  },
                  [](bool, int) {}),
              0);
}

// Ownership of the sub-menu passes to the bar only when the append succeeds. Until then each
// failing path has to destroy it, or the menu count would creep up.
TEST_F(Allocation, MenusBuildWholeOrLeaveTheSubMenuTheCallers) {
    HMENU bar = CreateMenu();
    ASSERT_NE(bar, nullptr);
    // Already includes the empty bar.
    const int menus = SorrelinMenuCount();
    HMENU sub = nullptr;
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      sub = CreatePopupMenu();
                      if (!sub) return false;
                      if (!AppendMenuA(sub, MF_STRING, 7, "a text too long for any small-string buffer")) {
                          DestroyMenu(sub);
                          return false;
                      }
                      if (AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Sub")) return true;
                      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
                      DestroyMenu(sub); // still the caller's
                      return false;
                  },
                  [&](bool ok, int n) {
                      EXPECT_EQ(GetMenuItemCount(bar), ok ? 1 : 0) << n;
                      EXPECT_EQ(SorrelinMenuCount(), menus + (ok ? 1 : 0)) << n;
                      if (!ok) return;
                      EXPECT_EQ(GetSubMenu(bar, 0), sub) << n;
                      // Destroying the bar takes the attached sub-menu along, so the count drops
                      // by two, from menus + 1 to menus - 1.
                      EXPECT_TRUE(DestroyMenu(bar)) << n;
                      EXPECT_EQ(SorrelinMenuCount(), menus - 1) << n;
                      // The next user of the bar, be it another attempt or the lines after the
                      // loop, needs a live one.
                      bar = CreateMenu();
                  }),
              0);
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_EQ(SorrelinMenuCount(), menus - 1);
}

TEST_F(Allocation, ABarMenuTrackedWithoutMemoryLeavesNoPopUpOrCapture) {
    LambdaClass cls{"BarFrame"};
    UINT picked = 0;
    LambdaClass::current() = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_COMMAND) picked = static_cast<UINT>(wp);
        return DefWindowProcA(w, m, wp, lp);
    };
    HWND frame = CreateWindowExA(0, "BarFrame", "", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 120, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    // Three menus nested in one another. SetMenu ties the bar to the frame, so destroying the
    // frame at the end frees all three.
    HMENU bar = CreateMenu(), file = CreatePopupMenu(), sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 31, "&Deep in the menus, past short strings\tCtrl+Shift+D");
    AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Recent");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    ASSERT_TRUE(SetMenu(frame, bar));
    pump();
    // Taken with the three menus alive; tracking may change neither number.
    const int windows = SorrelinWindowCount(), menus = SorrelinMenuCount();
    int picks = 0;
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      // Keys posted with memory to spare (the loop takes them
                      // whatever their window); the press on File runs short.
                      const int n = sorrelin_test::fail_new_countdown;
                      sorrelin_test::fail_new_countdown = 0;
                      picked = 0;
                      // Posted ahead because the press below does not return until the menu is
                      // closed. The first three keys go down to Recent, into its sub-menu and pick
                      // command 31. If a failure prevents the pick, the escapes close what is
                      // open.
                      for (const WPARAM k : {VK_DOWN, VK_RIGHT, VK_RETURN, VK_ESCAPE, VK_ESCAPE})
                          PostMessageA(frame, WM_KEYDOWN, k, 0);
                      sorrelin_test::fail_new_countdown = n;
                      // The frame is at 0,0 with a border of 3 and a caption of 18, so the point
                      // 21,30 lies 9 pixels down into the menu bar.
                      SendMessageA(frame, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(3 + 18, 3 + 18 + 9)); // File
                      const int left = sorrelin_test::fail_new_countdown;
                      sorrelin_test::fail_new_countdown = 0;
                      MSG msg;
                      // Keys the menu did not take are used up here, or they would steer the menu
                      // of the next attempt.
                      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                          DispatchMessageA(&msg);
                      sorrelin_test::fail_new_countdown = left;
                      return picked == 31;
                  },
                  [&](bool ok, int n) {
                      // An attempt without a pick is allowed as long as it cleans up. The count
                      // makes sure that the pick worked at least once.
                      picks += ok ? 1 : 0;
                      EXPECT_EQ(SorrelinWindowCount(), windows) << n;
                      EXPECT_EQ(SorrelinMenuCount(), menus) << n;
                      // Capture left behind would keep sending mouse input to a menu that no
                      // longer exists.
                      EXPECT_EQ(GetCapture(), nullptr) << n;
                  }),
              0);
    EXPECT_GT(picks, 0);
    DestroyWindow(frame);
    // The frame's bar, File and Recent menus are gone with it.
    EXPECT_EQ(SorrelinMenuCount(), menus - 3);
    LambdaClass::current() = nullptr;
}

} // namespace
