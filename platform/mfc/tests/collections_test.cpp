// The framework's arrays, window classes by attributes, and the handlers
// of click activation and timers reached through message maps.
#include "sorrelin/mfc.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/gdi.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

using sorrelin_ui::UiTest;

namespace {

// Copies the elements out so that one comparison checks size, order and values together.
std::vector<UINT> contents(const CUIntArray& a) {
    std::vector<UINT> out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        out.push_back(a[i]);
    return out;
}

TEST(Arrays, InsertRemoveAndGrowKeepOrderAndIgnoreBadIndices) {
    CUIntArray a;
    a.Add(1);
    a.Add(3);
    a.InsertAt(1, 2);
    // Index 3 equals the size here, so inserting the value 9 twice appends both.
    a.InsertAt(3, 9, 2);
    EXPECT_EQ(contents(a), (std::vector<UINT>{1, 2, 3, 9, 9}));
    a.RemoveAt(3, 10); // as far as they exist
    a.RemoveAt(-1);
    // An index outside the array is ignored by RemoveAt and SetAt alike; SetAt does not grow the
    // array.
    a.RemoveAt(7);
    a.SetAt(5, 42);
    EXPECT_EQ(contents(a), (std::vector<UINT>{1, 2, 3}));
    // Reading outside the array gives an empty element instead of failing.
    EXPECT_EQ(a.GetAt(3), 0u);
    EXPECT_EQ(a.GetAt(-1), 0u);
    a.InsertAt(5, 7); // past the end: grows with empty elements
    EXPECT_EQ(contents(a), (std::vector<UINT>{1, 2, 3, 0, 0, 7}));
    a.SetSize(2);
    // After the cut to {1, 2}, storing at index 3 grows the array to four elements and fills the
    // gap at index 2 with 0.
    a.SetAtGrow(3, 4);
    EXPECT_EQ(contents(a), (std::vector<UINT>{1, 2, 0, 4}));
    CUIntArray b;
    b.Copy(a);
    // Append returns the index of the first element it added, which is the old size, 4. Eight
    // elements then make 7 the upper bound.
    EXPECT_EQ(b.Append(a), 4);
    EXPECT_EQ(b.GetSize(), 8);
    EXPECT_EQ(b.GetUpperBound(), 7);
    b.RemoveAll();
    EXPECT_TRUE(b.IsEmpty());
    // Removing everything also gives up the storage, so no buffer pointer remains.
    EXPECT_EQ(b.GetData(), nullptr);

    CPtrArray p;
    int x = 0;
    p.Add(&x);
    // A null pointer is an ordinary element: it takes index 0 and moves the earlier one to index
    // 1.
    p.InsertAt(0, nullptr);
    EXPECT_EQ(p[1], &x);
    EXPECT_EQ(p[0], nullptr);
    CStringArray s;
    s.Add("one");
    s.Add(CString("two"));
    s.InsertAt(0, "zero");
    ASSERT_EQ(s.GetSize(), 3);
    EXPECT_STREQ(s[2], "two");
    EXPECT_STREQ(s.GetAt(9), "");
}

struct Handlers : UiTest {};

TEST_F(Handlers, WindowClassesByAttributesAreRegisteredOnce) {
    // Equal attributes must return the very same name pointer, which the first comparison checks;
    // the second compares the text of two different classes.
    const LPCSTR a = AfxRegisterWndClass(CS_DBLCLKS);
    const LPCSTR b = AfxRegisterWndClass(CS_DBLCLKS);
    // A system colour number plus one stands for a brush in a class's background, so that colour 0
    // is not taken for no brush.
    const LPCSTR c = AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    EXPECT_EQ(a, b);
    EXPECT_STRNE(a, c);
    EXPECT_EQ(std::strncmp(a, "Afx:", 4), 0);
    WNDCLASSA wc{};
    ASSERT_TRUE(GetClassInfoA(AfxGetInstanceHandle(), a, &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_DBLCLKS));
    // The class itself names the system's default procedure, not AfxWndProc.
    EXPECT_EQ(wc.lpfnWndProc, DefWindowProcA);
    ASSERT_TRUE(GetClassInfoA(AfxGetInstanceHandle(), c, &wc));
    EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
}

// Records what its map entries deliver, so the test can check how the dispatcher unpacked each
// message's parameters.
class Picker : public CWnd {
  public:
    std::vector<UINT_PTR> timers;
    afx_msg int OnMouseActivate(CWnd* top, UINT hit, UINT message) {
        seen_top = top ? top->m_hWnd : nullptr;
        seen_hit = hit;
        seen_message = message;
        // Refuses the activation but still lets the click through.
        return MA_NOACTIVATE;
    }
    afx_msg void OnTimer(UINT_PTR id) {
        timers.push_back(id);
        // Stopping the timer on its first tick is what makes a single entry in timers the expected
        // result.
        KillTimer(id);
    }
    HWND seen_top = nullptr;
    UINT seen_hit = 0, seen_message = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Picker, CWnd)
ON_WM_MOUSEACTIVATE()
ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(Handlers, MouseActivationAndTimersReachTheirHandlers) {
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    Picker picker;
    // The frame's handle makes it the owner of this popup. At x 200 the picker lies clear of the
    // frame, which is 100 wide, so each click hits the intended window.
    ASSERT_TRUE(
        picker.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 200, 0, 50, 50, frame.m_hWnd, nullptr));
    // Creating the visible picker may have changed the active window. Activating the frame first
    // means the later check shows the effect of the click alone.
    SetActiveWindow(frame.m_hWnd);
    pump();
    click(picker.m_hWnd, 5, 5);
    pump();
    EXPECT_EQ(GetActiveWindow(), frame.m_hWnd);
    EXPECT_EQ(picker.seen_top, picker.m_hWnd);
    EXPECT_EQ(picker.seen_hit, static_cast<UINT>(HTCLIENT));
    EXPECT_EQ(picker.seen_message, static_cast<UINT>(WM_LBUTTONDOWN));
    // Without the handler the default activates.
    click(frame.m_hWnd, 5, 5);
    pump();
    EXPECT_EQ(GetActiveWindow(), frame.m_hWnd);
    // The two waits span two periods of 400 milliseconds, so a timer that had not been stopped
    // could tick again and add a second entry.
    picker.SetTimer(2, 400);
    wait(400);
    pump();
    wait(400);
    pump();
    EXPECT_EQ(picker.timers, (std::vector<UINT_PTR>{2}));
    POINT p{0, 0};
    picker.MapWindowPoints(&frame, &p, 1);
    // The picker's client origin is at screen x 200 and the frame's at 0, as neither popup has a
    // border, so x 0 maps to 200.
    EXPECT_EQ(p.x, 200);
}

} // namespace

namespace {

TEST_F(Handlers, MessageBoxesTakeTheApplicationsNameAndItsStrings) {
    std::vector<std::string> shown;
    const std::string log = std::string(MFC_SCRATCH) + "/boxes.log";
    std::filesystem::create_directories(MFC_SCRATCH);
    // A log left from an earlier run would otherwise supply lines that this test did not cause.
    std::filesystem::remove(log);
    setenv("SORRELIN_MESSAGEBOX_LOG", log.c_str(), 1);
    EXPECT_EQ(AfxMessageBox("Must have two", MB_OK), IDOK);
    EXPECT_EQ(AfxMessageBox(65000u), 0); // no such string: no box
    unsetenv("SORRELIN_MESSAGEBOX_LOG");
    std::ifstream in(log);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // The text before the first tab is the box's caption. A null application name is compared as
    // an empty string, because building a std::string from null is undefined.
    EXPECT_EQ(line.substr(0, line.find('\t')), std::string(AfxGetModuleState()->m_lpszCurrentAppName
                                                               ? AfxGetModuleState()->m_lpszCurrentAppName
                                                               : ""));
    EXPECT_NE(line.find("Must have two"), std::string::npos);
    // The log holds one line only, which shows that the call with the unknown string ID put up no
    // box.
    EXPECT_FALSE(std::getline(in, line));
}

} // namespace
