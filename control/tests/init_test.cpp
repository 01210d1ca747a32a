// InitCustomControls: a second call registers nothing and every class
// stays registered with the library's procedure; a name that another
// procedure holds is left to it.
#include "control.h"
#include "sorrelin/ui_testing.h"

namespace {

struct Init : sorrelin_ui::UiTest {};

// Looks the class up with a null instance, as the registration is application-global, and returns
// null when no such class exists. The optional out parameter receives the instance that registered
// it, which UnregisterClassA needs later.
WNDPROC spacer_procedure(HINSTANCE* instance = nullptr) {
    WNDCLASSA wc{};
    if (!GetClassInfoA(nullptr, "SPACER", &wc)) return nullptr;
    if (instance) *instance = wc.hInstance;
    return wc.lpfnWndProc;
}

// Only the address matters: it differs from the library's procedure, so the tests can tell who
// holds the name.
LRESULT CALLBACK other_procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}

TEST_F(Init, ASecondCallRegistersNothing) {
    InitCustomControls();
    WNDCLASSA wc{};
    ASSERT_TRUE(GetClassInfoA(nullptr, "SPACER", &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_GLOBALCLASS));
    EXPECT_EQ(wc.hbrBackground, nullptr);
    EXPECT_EQ(wc.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    const WNDPROC first = wc.lpfnWndProc;
    InitCustomControls();
    EXPECT_EQ(spacer_procedure(), first);
    // The class is already registered under the library's own procedure, which counts as success,
    // so the result is nonzero on repeated calls too.
    EXPECT_NE(YSpacer::RegisterControlClass(), 0);
    EXPECT_NE(YSpacer::RegisterControlClass(), 0);
    // Found from any instance: application-global.
    EXPECT_TRUE(GetClassInfoA(reinterpret_cast<HINSTANCE>(0x1234), "spacer", &wc));
}

TEST_F(Init, ANameHeldByAnotherProcedureStays) {
    InitCustomControls();
    HINSTANCE library = nullptr;
    const WNDPROC ours = spacer_procedure(&library);
    // The name has to be free first, or the RegisterClassA below would fail on the duplicate
    // global class.
    ASSERT_TRUE(UnregisterClassA("SPACER", library));
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = other_procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "SPACER";
    ASSERT_NE(RegisterClassA(&wc), 0);
    EXPECT_EQ(YSpacer::RegisterControlClass(), 0);
    InitCustomControls(); // reports nothing
    EXPECT_EQ(spacer_procedure(), &other_procedure);
    // Gives the name up again, so the library can register its class and the process is left as
    // other tests expect it.
    ASSERT_TRUE(UnregisterClassA("SPACER", GetModuleHandleA(nullptr)));
    EXPECT_NE(YSpacer::RegisterControlClass(), 0);
    EXPECT_EQ(spacer_procedure(), ours);
}

} // namespace
