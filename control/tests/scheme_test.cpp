// The window-class scheme for superclasses, through a base class the test
// registers globally: the class copies the base's description with its own
// name, style, procedure and instance; the variant's entries come before
// the class's own; default processing reaches the base's procedure.
#include "control_class.h"

#include "sorrelin/ui_testing.h"

namespace {

// Log shared by the window procedure and the message handlers. Entries stand in the order the code
// ran, so the test clears it before each stretch it compares.
std::vector<std::string> calls;

// Answers WM_USER + 5 with 55, a value that shows a message got this far. WM_NCCREATE is only
// logged and still goes to DefWindowProcA, whose nonzero result lets the creation go on.
LRESULT CALLBACK base_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_NCCREATE) calls.push_back("base NCCREATE");
    if (m == WM_USER + 5) return 55;
    return DefWindowProcA(w, m, wp, lp);
}

// Behaves as DefWindowProcA does; what counts is its address, which differs from the superclass's
// procedure.
LRESULT CALLBACK stranger(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}

class TestBox : public CWnd {
    DECLARE_DYNAMIC(TestBox)
  public:
    static int RegisterControlClass();
    afx_msg LRESULT OnSix(WPARAM, LPARAM) {
        calls.push_back("class six");
        return 6;
    }
    afx_msg LRESULT OnSeven(WPARAM, LPARAM) {
        calls.push_back("class seven");
        return 7;
    }
    DECLARE_MESSAGE_MAP()
};

// Declared ahead because the traits must name the variant before it can be defined: it derives
// from YSelfDeleting<TestBox>.
class TestBoxAutoCreated;

} // namespace

template <> struct YControlTraits<TestBox> {
    static constexpr const char* name = "TestBox";
    // Differs from the base's style both ways (CS_DBLCLKS added, CS_HREDRAW absent), so a copied
    // or merged style would show.
    static constexpr UINT style = CS_GLOBALCLASS | CS_DBLCLKS;
    static constexpr const char* base = "TestBase";
    using Variant = TestBoxAutoCreated;
};

namespace {

class TestBoxAutoCreated : public YSelfDeleting<TestBox> {
  public:
    // Live variants: 1 while the window exists, 0 again once DestroyWindow has returned, which
    // shows that the object goes with its window.
    static inline int alive = 0;
    TestBoxAutoCreated() { ++alive; }
    ~TestBoxAutoCreated() override { --alive; }
    // Logs before calling Default(), hence the variant's entry ahead of the base's. The result
    // must be passed on, since FALSE here would cancel the window's creation.
    afx_msg BOOL OnNcCreate(LPCREATESTRUCTA) {
        calls.push_back("variant NCCREATE");
        return static_cast<BOOL>(Default());
    }
    // Does not call Default(), so the class's own handler for the same message stays silent and
    // the sender gets 70, not 7.
    afx_msg LRESULT OnSeven(WPARAM, LPARAM) {
        calls.push_back("variant seven");
        return 70;
    }
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNAMIC(TestBox, CWnd)
BEGIN_MESSAGE_MAP(TestBox, CWnd)
ON_MESSAGE(WM_USER + 6, OnSix)
ON_MESSAGE(WM_USER + 7, OnSeven)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(TestBoxAutoCreated, YSelfDeleting<TestBox>)
ON_WM_NCCREATE()
ON_MESSAGE(WM_USER + 7, OnSeven)
END_MESSAGE_MAP()

int TestBox::RegisterControlClass() {
    return YControlClass<TestBox>::Register();
}

struct Scheme : sorrelin_ui::UiTest {
    // TestBox is removed under both instances because the tests register it under either one: the
    // scheme with the module's, the stranger with the program's. A class left behind would still
    // hold its name in the next test.
    void TearDown() override {
        UiTest::TearDown();
        UnregisterClassA("TestBox", YGetModuleInstance());
        UnregisterClassA("TestBox", GetModuleHandleA(nullptr));
        UnregisterClassA("TestBase", GetModuleHandleA(nullptr));
    }
    void register_base() {
        WNDCLASSA wc{};
        wc.style = CS_GLOBALCLASS | CS_HREDRAW;
        wc.lpfnWndProc = base_proc;
        wc.cbWndExtra = 16;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "TestBase";
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
};

TEST_F(Scheme, ASuperclassCopiesItsBaseAndProcessesThroughIt) {
    EXPECT_EQ(TestBox::RegisterControlClass(), 0); // no base yet
    register_base();
    ASSERT_NE(TestBox::RegisterControlClass(), 0);
    EXPECT_NE(TestBox::RegisterControlClass(), 0); // again: registers nothing
    WNDCLASSA wc{};
    ASSERT_TRUE(GetClassInfoA(nullptr, "TestBox", &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_GLOBALCLASS | CS_DBLCLKS));
    EXPECT_EQ(wc.cbWndExtra, 16);
    EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    EXPECT_EQ(wc.hInstance, YGetModuleInstance());
    EXPECT_EQ(wc.lpfnWndProc, &YControlClass<TestBox>::AutoCreate);
    EXPECT_EQ(YControlClass<TestBox>::super, &base_proc);

    calls.clear();
    // No C++ object is supplied here; the class's procedure makes the variant while the window is
    // being created.
    const HWND h = CreateWindowExA(0, "TestBox", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    const std::vector<std::string> created{"variant NCCREATE", "base NCCREATE"};
    EXPECT_EQ(calls, created);
    EXPECT_EQ(TestBoxAutoCreated::alive, 1);
    CWnd* w = CWnd::FromHandlePermanent(h);
    ASSERT_NE(dynamic_cast<TestBoxAutoCreated*>(w), nullptr);
    // The variant declares no runtime class of its own, so it reports TestBox's.
    EXPECT_EQ(w->GetRuntimeClass(), RUNTIME_CLASS(TestBox));
    calls.clear();
    EXPECT_EQ(SendMessageA(h, WM_USER + 7, 0, 0), 70); // the variant's entry first
    EXPECT_EQ(SendMessageA(h, WM_USER + 6, 0, 0), 6);  // then the class's
    EXPECT_EQ(SendMessageA(h, WM_USER + 5, 0, 0), 55); // then the base's procedure
    // WM_USER + 5 leaves no entry, as base_proc answers it without logging.
    const std::vector<std::string> handled{"variant seven", "class six"};
    EXPECT_EQ(calls, handled);
    DestroyWindow(h);
    EXPECT_EQ(TestBoxAutoCreated::alive, 0);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

// The base is registered first, so the 0 from RegisterControlClass comes from the taken name and
// not from a missing base.
TEST_F(Scheme, ANameHeldByAnotherProcedureIsLeft) {
    register_base();
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = stranger;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TestBox";
    ASSERT_NE(RegisterClassA(&wc), 0);
    EXPECT_EQ(TestBox::RegisterControlClass(), 0);
    ASSERT_TRUE(GetClassInfoA(nullptr, "TestBox", &wc));
    EXPECT_EQ(wc.lpfnWndProc, &stranger);
}

} // namespace
