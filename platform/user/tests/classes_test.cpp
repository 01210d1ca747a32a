// Window classes: look-up from the instance's own classes to the global
// ones to the system's, one class of a name per instance, and removal only
// by the registering instance and only without windows.
#include "test_util.h"

#include "sorrelin/win32/errors.h"

using sorrelin_ui::UiTest;

namespace {

// This and global_proc behave alike; the tests tell registrations apart by the address a look-up
// gives back.
LRESULT CALLBACK local_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}
LRESULT CALLBACK global_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}

// Made-up handles with no module loaded behind them: the tests only need three distinct instances
// other than null.
const auto kA = reinterpret_cast<HINSTANCE>(0xA000);
const auto kB = reinterpret_cast<HINSTANCE>(0xB000);
const auto kC = reinterpret_cast<HINSTANCE>(0xC000);

ATOM add(const char* name, HINSTANCE instance, WNDPROC proc, UINT style) {
    WNDCLASSA wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.lpszClassName = name;
    return RegisterClassA(&wc);
}

// Gives nullptr when there is no such class. That can't be mistaken for a class with a null
// procedure, since registering one is refused.
WNDPROC found(HINSTANCE instance, const char* name) {
    WNDCLASSA wc{};
    return GetClassInfoA(instance, name, &wc) ? wc.lpfnWndProc : nullptr;
}

struct Classes : UiTest {
    void TearDown() override {
        UiTest::TearDown();
        // A class can't go while it has windows, so this follows the base's TearDown. Results are
        // ignored because each test registers only some of these. The last call names kB, so it
        // removes kB's "#32770" and not the system's.
        UnregisterClassA("Probe", kA);
        UnregisterClassA("Probe", kB);
        UnregisterClassA("#32770", kB);
    }
};

TEST_F(Classes, LookUpGoesInstanceThenGlobalThenSystem) {
    ASSERT_NE(add("Probe", kB, global_proc, CS_GLOBALCLASS), 0);
    ASSERT_NE(add("Probe", kA, local_proc, 0), 0); // may shadow another module's global class
    const WNDPROC dialog = found(nullptr, "#32770");
    ASSERT_EQ(dialog, &DefDlgProcA);
    const struct {
        HINSTANCE from;
        const char* name;
        WNDPROC expected;
    } cases[] = {
        {kA, "Probe", local_proc},   {kA, "pROBE", local_proc}, {kC, "Probe", global_proc},
        {nullptr, "Probe", global_proc}, {kB, "Probe", global_proc}, {kC, "#32770", dialog},
        {kC, "Missing", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(found(c.from, c.name), c.expected) << c.name << " from " << c.from;
        // Creating a window must pick the same class as GetClassInfoA did, so the procedure is
        // read back from the window itself.
        const HWND w = CreateWindowExA(0, c.name, "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, c.from, nullptr);
        EXPECT_EQ(w ? reinterpret_cast<WNDPROC>(GetWindowLongPtrA(w, GWLP_WNDPROC)) : nullptr, c.expected);
        if (!w) {
            // With w null, the check above calls no window function, so the last error is still
            // CreateWindowExA's.
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
        }
        DestroyWindow(w);
    }
    // A global class of a system class's name comes before the system's.
    ASSERT_NE(add("#32770", kB, global_proc, CS_GLOBALCLASS), 0);
    EXPECT_EQ(found(kC, "#32770"), global_proc);
}

TEST_F(Classes, ASecondRegistrationFails) {
    ASSERT_NE(add("Probe", kA, local_proc, 0), 0);
    // Names compare without case, so "PROBE" clashes with "Probe" in the same instance even though
    // the procedure differs.
    EXPECT_EQ(add("PROBE", kA, global_proc, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    // kA's own "Probe" doesn't block a global one from kB: the two are kept apart, and kA still
    // finds its own below.
    ASSERT_NE(add("Probe", kB, global_proc, CS_GLOBALCLASS), 0);
    EXPECT_EQ(add("Probe", kC, local_proc, CS_GLOBALCLASS), 0); // one global class of a name
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    EXPECT_EQ(found(kA, "Probe"), local_proc);
    EXPECT_EQ(add("", kA, local_proc, 0), 0);
    EXPECT_EQ(add("NoProc", kA, nullptr, 0), 0);
}

TEST_F(Classes, OnlyTheRegisteringInstanceRemovesAClassWithoutWindows) {
    ASSERT_NE(add("Probe", kB, global_proc, CS_GLOBALCLASS), 0);
    const HWND w = CreateWindowExA(0, "Probe", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, kC, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(UnregisterClassA("Probe", kC)); // found from kC, but kB's
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
    // The window was created from kC, yet it still holds kB's class: windows count against the
    // class whichever instance made them. Once it is destroyed, the same call succeeds.
    EXPECT_FALSE(UnregisterClassA("Probe", kB));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    EXPECT_FALSE(UnregisterClassA("#32770", nullptr)); // the system's stay
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassA("Probe", kB));
    EXPECT_EQ(found(kC, "Probe"), nullptr);
}

} // namespace
