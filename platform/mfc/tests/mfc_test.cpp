// The class library: one permanent object a window, temporary ones made
// by FromHandle, the framework's creation and subclassing with their super
// procedures, message maps searched from the object's class up, objects
// that delete themselves, modeless dialogs from the resource handle, and
// controls' notifications reflected to their own objects.
#include "sorrelin/mfc.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/files.h"
#include "sorrelin/win32/resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <vector>

using sorrelin_ui::UiTest;

namespace {

// Drives real windows through the class library and checks what comes back: log entries, message
// results, handle lookups and counters. Small CWnd, CDialog and CButton subclasses record which
// handler ran, and the tests send messages by hand or through window creation and compare the
// records. The Base and Derived handlers share one global log, which the fixture clears before
// each test. This application object is the one AfxGetApp returns.
CWinApp theApp("mfc tests");

std::vector<std::string> calls;

class Base : public CWnd {
  public:
    // Logs first, then returns the base class's answer, since a result of -1 from WM_CREATE would
    // make the creation fail.
    afx_msg int OnCreate(LPCREATESTRUCTA cs) {
        calls.push_back("Base::OnCreate");
        return CWnd::OnCreate(cs);
    }
    afx_msg void OnSize(UINT, int w, int h) { calls.push_back("Base::OnSize " + std::to_string(w) + "x" + std::to_string(h)); }
    // The sum shows that both parameters arrived: 2 and 3 give 5.
    afx_msg LRESULT OnPing(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w + l); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Base, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_MESSAGE(WM_USER + 1, OnPing)
END_MESSAGE_MAP()

class Derived : public Base {
  public:
    // Points to a flag outside the object, so a test can still read it once the object has deleted
    // itself.
    bool* deleted = nullptr;
    ~Derived() override {
        if (deleted) *deleted = true;
    }
    // Does not call Base::OnSize, so a size message leaves one log entry and not two.
    afx_msg void OnSize(UINT, int, int) { calls.push_back("Derived::OnSize"); }

  protected:
    // Deletes the object when its window is gone, so a Derived with a window has to come from new
    // and must not be touched after the window's destruction.
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Derived, Base)
ON_WM_SIZE()
END_MESSAGE_MAP()

struct Framework : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        calls.clear();
    }
};

TEST_F(Framework, AWindowHasOnePermanentObjectAndTemporaryOnesBeside) {
    // Made by the plain API from the system's dialog class, so the library has no object for it
    // yet.
    const HWND h = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    CWnd* temp = CWnd::FromHandle(h);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, h);
    EXPECT_EQ(CWnd::FromHandle(h), temp);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    CWnd first, second;
    ASSERT_TRUE(first.Attach(h));
    EXPECT_EQ(CWnd::FromHandle(h), &first); // the permanent one wins
    EXPECT_FALSE(second.Attach(h));         // changing neither
    EXPECT_EQ(second.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), &first);
    // A second live window, so that the refusal below comes from first holding a handle already
    // and not from a bad one.
    const HWND other = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(first.Attach(other)); // already attached
    // Detaching hands the handle back and leaves the window alive; that is why both windows are
    // destroyed by hand at the end.
    EXPECT_EQ(first.Detach(), h);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    AfxGetApp()->OnIdle(0); // frees the temporary objects
    EXPECT_EQ(AfxGetApp(), &theApp);
    DestroyWindow(h);
    DestroyWindow(other);
}

TEST_F(Framework, CreationAttachesFromTheFirstMessageAndMapsGoFromTheClassUp) {
    auto* w = new Derived;
    bool deleted = false;
    w->deleted = &deleted;
    ASSERT_TRUE(w->CreateEx(0, nullptr, "framework", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr));
    // Kept apart from the object, which no longer exists when the last lookup needs the handle.
    const HWND h = w->m_hWnd;
    EXPECT_EQ(CWnd::FromHandlePermanent(h), w);
    EXPECT_EQ(GetWindowLongPtrA(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(AfxGetAfxWndProc()));
    WNDCLASSA wc;
    ASSERT_TRUE(GetClassInfoA(AfxGetInstanceHandle(), "AfxWnd", &wc)); // the default class
    EXPECT_EQ(wc.style & CS_DBLCLKS, static_cast<UINT>(CS_DBLCLKS));
    // Derived's map has no WM_CREATE entry, so the search goes on to Base's. WM_SIZE is found in
    // Derived first, so "Base::OnSize 40x30" must not appear.
    const std::vector<std::string> expected{"Base::OnCreate", "Derived::OnSize"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(w->SendMessage(WM_USER + 1, 2, 3), 5);
    CString text; // default processing reached DefWindowProcA at WM_NCCREATE
    w->GetWindowText(text);
    EXPECT_STREQ(text, "framework");
    EXPECT_TRUE(w->IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_FALSE(w->IsKindOf(RUNTIME_CLASS(CDialog)));
    pump();
    DestroyWindow(h);
    EXPECT_TRUE(deleted); // after WM_NCDESTROY, detached
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

LRESULT CALLBACK own_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // An answer DefWindowProcA would not give, so 99 proves that this procedure ran.
    if (m == WM_USER + 2) return 99;
    return DefWindowProcA(w, m, wp, lp);
}

TEST_F(Framework, SubclassingKeepsThePreviousProcedureForDefaultProcessing) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = own_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "Own";
    ASSERT_NE(RegisterClassA(&wc), 0);
    const HWND h = CreateWindowExA(0, "Own", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr),
                                   nullptr);
    Base b;
    ASSERT_TRUE(b.SubclassWindow(h));
    // Base's map answers 1 + 1 = 2, although the window was made by another class's procedure.
    EXPECT_EQ(SendMessageA(h, WM_USER + 1, 1, 1), 2);   // the map
    EXPECT_EQ(SendMessageA(h, WM_USER + 2, 0, 0), 99);  // no entry: the old procedure
    EXPECT_EQ(b.UnsubclassWindow(), h);
    EXPECT_EQ(GetWindowLongPtrA(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&own_proc));
    // With the map out of the way, the same message falls through own_proc to DefWindowProcA,
    // which answers 0.
    EXPECT_EQ(SendMessageA(h, WM_USER + 1, 1, 1), 0);
    // The window goes before its class, because UnregisterClassA fails while a window of the class
    // exists.
    DestroyWindow(h);
    UnregisterClassA("Own", GetModuleHandleA(nullptr));
}

class Failing : public CWnd {
  public:
    // Throws in the middle of CreateEx, while the window is half made. The exception must not
    // reach the caller, who sees only a failed creation.
    afx_msg int OnCreate(LPCREATESTRUCTA) { AfxThrowMemoryException(); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Failing, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(Framework, AnExceptionInAHandlerEndsThere) {
    Failing f;
    // Compared after the failure, to show that the half-made window was destroyed too.
    const int windows = SorrelinWindowCount();
    EXPECT_FALSE(f.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr));
    EXPECT_EQ(f.m_hWnd, nullptr);
    EXPECT_EQ(SorrelinWindowCount(), windows);
}

class Panel : public CDialog {
  public:
    int inits = 0;
    // TRUE leaves it to the dialog to set the initial focus.
    BOOL OnInitDialog() override {
        ++inits;
        return TRUE;
    }
};

TEST_F(Framework, ModelessDialogsComeFromTheResourceHandle) {
    const std::string dir = std::string(MFC_SCRATCH);
    std::filesystem::create_directories(dir);
    // Dialog 30 and string 5 share one script, so the same resource handle is tested for templates
    // and for strings.
    std::ofstream(dir + "/panel.rc") << "DIALOG 30 0 0 40 20 STYLE WS_POPUP | WS_VISIBLE\n{ }\nSTRING 5 \"five\"\n";
    // The resource compiler runs as a separate program; a nonzero exit ends the test before
    // anything is loaded.
    ASSERT_EQ(std::system((std::string(MFC_RESCOMP) + " " + dir + "/panel.rc " + dir + "/panel.vlt").c_str()), 0);
    HMODULE res = LoadLibraryExA((dir + "/panel.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(res, nullptr);
    Panel p;
    EXPECT_FALSE(p.Create(30u)); // the program's resources have no such template
    const HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(res);
    ASSERT_TRUE(p.Create(30u));
    CString five;
    EXPECT_TRUE(five.LoadString(5));
    // The handle is global state. Both loads are done by now, so the program's own resources are
    // put back before the checks.
    AfxSetResourceHandle(previous);
    EXPECT_STREQ(five, "five");
    EXPECT_EQ(p.inits, 1);
    EXPECT_EQ(CWnd::FromHandle(p.m_hWnd), &p);
    EXPECT_TRUE(IsWindowVisible(p.m_hWnd));
    EXPECT_TRUE(p.DestroyWindow());
    EXPECT_EQ(p.m_hWnd, nullptr);
    // Freed last, after the dialog made from its template is destroyed.
    FreeLibrary(res);
}

TEST_F(Framework, CreatableClassesAreFoundByName) {
    CRuntimeClass* c = CRuntimeClass::FromName("CWnd");
    ASSERT_EQ(c, RUNTIME_CLASS(CWnd));
    // The caller owns the new object, hence the delete below.
    CObject* o = c->CreateObject();
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    delete o;
    EXPECT_EQ(RUNTIME_CLASS(CDialog)->CreateObject(), nullptr); // dynamic, not creatable
    EXPECT_EQ(CRuntimeClass::FromName("CDialog"), nullptr);
}

} // namespace

namespace {

// A control object that takes the notifications whose code (or, for the
// other messages, whose message) is in its list, answering 42.
class Reflecting : public CButton {
  public:
    // seen lists each key offered, in order, also the declined ones; taken holds the keys to
    // accept.
    std::vector<UINT> taken, seen;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT* result) override {
        // WM_COMMAND carries the notification code in the high word, so MAKEWPARAM(5, 7) gives key
        // 7. For other messages the message itself is the key, so a WM_NOTIFY code plays no part.
        const UINT key = message == WM_COMMAND ? HIWORD(wParam) : message;
        seen.push_back(key);
        // FALSE declines, which leaves the notification to the parent's own map.
        if (std::find(taken.begin(), taken.end(), key) == taken.end()) return FALSE;
        *result = 42;
        return TRUE;
    }
};

class Commanded : public CWnd {
  public:
    int clicks = 0;
    afx_msg void OnClicked() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

// Codes 7 and 8 of control 5 run the same handler, so a click count that stays put shows that the
// child took the notification first.
BEGIN_MESSAGE_MAP(Commanded, CWnd)
ON_CONTROL(7, 5, OnClicked)
ON_CONTROL(8, 5, OnClicked)
END_MESSAGE_MAP()

TEST_F(Framework, AControlsNotificationsGoToItsObjectFirst) {
    Commanded parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    Reflecting child;
    ASSERT_TRUE(child.Create("b", WS_VISIBLE, RECT{0, 0, 20, 20}, &parent, 5));
    // 8 is left out on purpose: it is the declined case.
    child.taken = {7, WM_NOTIFY, WM_CTLCOLORBTN, WM_DRAWITEM, WM_MEASUREITEM};
    const auto command = [&](WORD code) {
        return parent.SendMessage(WM_COMMAND, MAKEWPARAM(5, code), reinterpret_cast<LPARAM>(child.m_hWnd));
    };
    command(7); // taken: the parent's entry does not run
    EXPECT_EQ(parent.clicks, 0);
    command(8); // declined: it does
    EXPECT_EQ(parent.clicks, 1);
    NMHDR n{child.m_hWnd, 5, 1};
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&n)), 42);
    HDC dc = GetDC(parent.m_hWnd);
    EXPECT_EQ(parent.SendMessage(WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(child.m_hWnd)),
              42);
    ReleaseDC(parent.m_hWnd, dc);
    DRAWITEMSTRUCT draw{};
    draw.hwndItem = child.m_hWnd;
    EXPECT_EQ(parent.SendMessage(WM_DRAWITEM, 5, reinterpret_cast<LPARAM>(&draw)), 42);
    // This structure has no window field, so the id 5 is all that names the control.
    MEASUREITEMSTRUCT measure{};
    measure.CtlID = 5;
    EXPECT_EQ(parent.SendMessage(WM_MEASUREITEM, 5, reinterpret_cast<LPARAM>(&measure)), 42);
    // 8 is listed although it was declined, since the key is noted before the decision.
    EXPECT_EQ(child.seen, (std::vector<UINT>{7, 8, WM_NOTIFY, WM_CTLCOLORBTN, WM_DRAWITEM, WM_MEASUREITEM}));
    // A control without an object: nothing reflected, the parent's default.
    const HWND plain = CreateWindowExA(0, "button", "", WS_CHILD, 0, 30, 10, 10, parent.m_hWnd,
                                       reinterpret_cast<HMENU>(6), nullptr, nullptr);
    NMHDR p{plain, 6, 1};
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 6, reinterpret_cast<LPARAM>(&p)), 0);
    EXPECT_EQ(child.seen.size(), 6u);
    // The child is destroyed through its own object before the parent would take its window along.
    child.DestroyWindow();
    parent.DestroyWindow();
}

} // namespace

namespace {

// A parent with WM_NOTIFY entries for one id and a range, and a
// non-client handler.
class Notified : public CWnd {
  public:
    std::vector<std::pair<UINT, UINT_PTR>> heard;
    int frames = 0;
    // Sets an answer of 5, which the sender gets back from SendMessage.
    void OnOne(NMHDR* h, LRESULT* result) {
        heard.emplace_back(h->code, h->idFrom);
        *result = 5;
    }
    // Adds 100 to the code so the log tells which entry ran: code 7 from id 25 is noted as 107.
    // The result is left alone, so the sender gets 0.
    void OnRange(NMHDR* h, LRESULT*) { heard.emplace_back(h->code + 100, h->idFrom); }
    void OnNcPaint() {
        // Counts, then lets the base class do the default non-client painting.
        ++frames;
        CWnd::OnNcPaint();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Notified, CWnd)
ON_NOTIFY(7, 10, OnOne)
ON_NOTIFY_RANGE(7, 20, 29, OnRange)
ON_WM_NCPAINT()
END_MESSAGE_MAP()

} // namespace

TEST_F(Framework, NotificationsReachTheirEntriesByCodeAndId) {
    Notified w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "n", WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, 50, 50, nullptr, nullptr));
    pump();
    EXPECT_EQ(w.frames, 1);
    // An exact match, an id inside 20 to 29, a wrong code for a known id, and id 30, just past the
    // range. The last two reach no handler and answer 0.
    const struct {
        UINT code;
        UINT_PTR id;
        LRESULT answer;
    } cases[] = {{7, 10, 5}, {7, 25, 0}, {8, 10, 0}, {7, 30, 0}};
    for (const auto& c : cases) {
        NMHDR h{nullptr, c.id, c.code};
        EXPECT_EQ(w.SendMessage(WM_NOTIFY, c.id, reinterpret_cast<LPARAM>(&h)), c.answer);
    }
    EXPECT_EQ(w.heard, (std::vector<std::pair<UINT, UINT_PTR>>{{7, 10}, {107, 25}}));
    // The base CalcWindowRect grows by the styles' frame, and outside it
    // by the scroll bars the styles ask for.
    CRect r(10, 10, 20, 20);
    // WS_BORDER adds one pixel on each side: 10 to 20 becomes 9 to 21.
    w.CalcWindowRect(&r);
    EXPECT_EQ(r, CRect(9, 9, 21, 21));
    // A vertical bar adds 16 to the right edge (21 + 16 = 37), a horizontal one 16 to the bottom.
    // With adjustBorder the bars are not counted.
    const struct {
        DWORD bars;
        UINT adjust;
        CRect grown;
    } bars[] = {
        {WS_VSCROLL, CWnd::adjustOutside, CRect(9, 9, 37, 21)},
        {WS_HSCROLL, CWnd::adjustOutside, CRect(9, 9, 21, 37)},
        {WS_VSCROLL | WS_HSCROLL, CWnd::adjustOutside, CRect(9, 9, 37, 37)},
        {WS_VSCROLL | WS_HSCROLL, CWnd::adjustBorder, CRect(9, 9, 21, 21)},
    };
    for (const auto& c : bars) {
        ::SetWindowLongA(w.m_hWnd, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_BORDER | c.bars));
        // A fresh rectangle for each case, because CalcWindowRect changes it in place.
        CRect g(10, 10, 20, 20);
        w.CalcWindowRect(&g, c.adjust);
        EXPECT_EQ(g, c.grown) << c.bars << " " << c.adjust;
    }
    EXPECT_EQ(w.SendMessage(WM_QUERY3DCONTROLS), 0); // no entry: default processing
    w.DestroyWindow();
}

TEST_F(Framework, RegisteredWindowClassesAndTheTestingClock) {
    // a and b are registered with equal arguments and c with another style, so the first two must
    // share a name and c must differ.
    const LPCSTR a = AfxRegisterWndClass(CS_DBLCLKS, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    const LPCSTR b = AfxRegisterWndClass(CS_DBLCLKS, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    const LPCSTR c = AfxRegisterWndClass(0);
    ASSERT_TRUE(a && c);
    EXPECT_EQ(a, b); // the same class once
    EXPECT_STRNE(a, c);
    WNDCLASSA wc{};
    ASSERT_TRUE(GetClassInfoA(AfxGetInstanceHandle(), a, &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_DBLCLKS));
    EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));

    // Pins the clock to a leap day two seconds before midnight. GetDayOfWeek counts from Sunday as
    // 1, so Tuesday is 3.
    ASSERT_TRUE(SorrelinSetCurrentTime(2000, 2, 29, 23, 59, 58));
    const CTime t = CTime::GetCurrentTime();
    EXPECT_EQ(std::make_tuple(t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond(),
                              t.GetDayOfWeek()),
              std::make_tuple(2000, 2, 29, 23, 59, 58, 3)); // a Tuesday
    // Returns to the real clock, which the year check below confirms, so later tests do not run at
    // the pinned time.
    SorrelinClearCurrentTime();
    EXPECT_GT(CTime::GetCurrentTime().GetYear(), 2000);
}
