// Modal dialogs of the framework, the pump's walk up a message's windows,
// command routing through the map, the control classes, fonts and idle.
#include "sorrelin/mfc.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using sorrelin_ui::UiTest;

namespace {

// Shared by the dialogs and windows below, so events of different objects land in one list and a
// test can compare their exact order. SetUp empties it, and tests with several parts clear it
// between them.
std::vector<std::string> trail;

// Writes the script out, runs the resource compiler on it and loads the result; null when the
// compiler reports failure. The caller frees the module.
HMODULE compile(const std::string& script) {
    // A folder a test: tests run in parallel processes.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string dir = std::string(MFC_SCRATCH) + "/" + info->test_suite_name() + "." + info->name();
    std::filesystem::create_directories(dir);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the compiler reads it.
    std::ofstream(dir + "/form.rc") << script;
    if (std::system((std::string(MFC_RESCOMP) + " " + dir + "/form.rc " + dir + "/form.vlt").c_str()) != 0)
        return nullptr;
    return LoadLibraryExA((dir + "/form.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

class Form : public CDialog {
  public:
    Form() : CDialog(40u) {}
    BOOL OnInitDialog() override {
        trail.push_back("init");
        return CDialog::OnInitDialog();
    }
    void OnOK() override {
        // Read before the base call, while the dialog and its edit still exist and hold the typed
        // text.
        trail.push_back("ok " + text(10));
        CDialog::OnOK();
    }
    void OnCancel() override {
        trail.push_back("cancel");
        CDialog::OnCancel();
    }
    std::string text(int id) {
        CString s;
        GetDlgItem(id)->GetWindowText(s);
        return static_cast<LPCSTR>(s);
    }
};

// Gives each test the compiled template 40 as the current resource module. A dialog made by id is
// looked up there, so a test that switches the handle must switch it back before using Form again.
struct Modal : UiTest {
    HMODULE res = nullptr;
    HINSTANCE previous = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        trail.clear();
        res = compile("DIALOG 40 0 0 100 50 STYLE WS_POPUP | WS_CAPTION\nCAPTION \"Form\"\nFONT 8 \"MS Sans Serif\"\n"
                      "{ CONTROL 10 \"edit\" WS_VISIBLE | WS_TABSTOP 4 4 50 12 \"\"\n"
                      "  CONTROL 1 \"button\" WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON 60 4 30 14 \"OK\"\n"
                      "  CONTROL 2 \"button\" WS_VISIBLE | WS_TABSTOP 60 24 30 14 \"Cancel\" }\n");
        ASSERT_NE(res, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(res);
    }
    void TearDown() override {
        // The module is freed last: first the handle stops naming it, then the base class cleans
        // up.
        AfxSetResourceHandle(previous);
        UiTest::TearDown();
        FreeLibrary(res);
    }
};

// DoModal blocks, so all input is scripted beforehand and its loop consumes it in order: "12" goes
// to the edit, the lambda checks the running dialog, then Return presses the default button 1,
// which is IDOK.
TEST_F(Modal, ADialogRunsUntilOkOrCancel) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    owner.SetFocus();
    Form f;
    type("12");
    then([&] {
        EXPECT_FALSE(owner.IsWindowEnabled());
        EXPECT_EQ(CWnd::GetFocus(), f.GetDlgItem(10));
    });
    key(VK_RETURN);
    EXPECT_EQ(f.DoModal(), IDOK);
    // The key press already ended the dialog; this drains what is still queued, such as the key's
    // release, so that the next run starts clean.
    pump();
    EXPECT_EQ(trail, (std::vector<std::string>{"init", "ok 12"}));
    EXPECT_EQ(f.m_hWnd, nullptr);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(GetActiveWindow(), owner.m_hWnd);

    // The same object runs again: DoModal leaves m_hWnd null, and each run creates a new window
    // and calls OnInitDialog anew.
    trail.clear();
    key(VK_ESCAPE);
    EXPECT_EQ(f.DoModal(), IDCANCEL);
    pump();
    EXPECT_EQ(trail, (std::vector<std::string>{"init", "cancel"}));
    owner.DestroyWindow();

    // A missing template, and a loop that finds nothing: -1.
    Form missing;
    // The earlier module takes the place of the one holding template 40, so the lookup fails and
    // no window is made.
    AfxSetResourceHandle(previous);
    EXPECT_EQ(missing.DoModal(), -1);
    AfxSetResourceHandle(res);
    expect_idle_quits(1);
    EXPECT_EQ(f.DoModal(), -1);
    MSG m;
    // The quit that ended the modal loop must still be in the queue for an outer loop to see.
    // Removing it here also keeps it from ending a later loop.
    EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
}

// Logs a key twice: as "name key" when the pump offers it before dispatch, and as "name got key"
// when it arrives as a message. The difference shows which keys were held back.
class Walker : public CWnd {
  public:
    std::string name;
    bool take_f1 = false;
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN) trail.push_back(name + " " + std::to_string(msg->wParam));
        // TRUE tells the pump the message is used up, so it is neither offered further nor
        // dispatched. Other keys are only logged and go on.
        return take_f1 && msg->message == WM_KEYDOWN && msg->wParam == VK_F1;
    }
    afx_msg void OnKeyDown(UINT key, UINT, UINT) { trail.push_back(name + " got " + std::to_string(key)); }
    afx_msg void OnFive() { trail.push_back(name + " five"); }
    afx_msg void OnEdited() { trail.push_back(name + " edited"); }
    DECLARE_MESSAGE_MAP()
};

// The ids 5 and 6 must match those given to the button and the edit in the test below; a
// notification from another id finds no entry here.
BEGIN_MESSAGE_MAP(Walker, CWnd)
ON_WM_KEYDOWN()
ON_BN_CLICKED(5, OnFive)
ON_EN_CHANGE(6, OnEdited)
END_MESSAGE_MAP()

TEST_F(Modal, ThePumpOffersKeysUpTheParentsFirst) {
    Walker top, inner;
    top.name = "top";
    top.take_f1 = true;
    inner.name = "inner";
    ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    ASSERT_TRUE(inner.Create(nullptr, "", WS_VISIBLE, RECT{0, 0, 50, 50}, &top, 3));
    inner.SetFocus();
    key(VK_F12);
    key(VK_F1);
    // Queued behind both keys, so Run handles them before it returns.
    then([] { PostQuitMessage(0); });
    AfxGetThread()->Run();
    // F12 is 123 and F1 is 112. F12 is offered to inner, then top, and as neither takes it, inner
    // receives it. F1 is offered the same way but top takes it, so there is no "inner got 112".
    const std::vector<std::string> expected{"inner 123", "top 123", "inner got 123", "inner 112", "top 112"};
    EXPECT_EQ(trail, expected);

    // Commands from the controls reach the map's entries.
    trail.clear();
    CButton button;
    ASSERT_TRUE(button.Create("Five", WS_VISIBLE | BS_PUSHBUTTON, RECT{0, 60, 40, 80}, &top, 5));
    // Sent, not posted: the click notifies the parent and OnFive has run by the time this returns,
    // so no pumping is needed before the trail is checked.
    button.SendMessage(BM_CLICK);
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_AUTOHSCROLL, RECT{0, 0, 60, 15}, &top, 6));
    edit.ReplaceSel("abc");
    EXPECT_EQ(trail, (std::vector<std::string>{"top five", "top edited"}));
    edit.SetSel(1, 2);
    int from = 0, to = 0;
    edit.GetSel(from, to);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 2);
    // The packed form holds the start in the low word and the end in the high word: 1 and 2 give
    // 0x00020001.
    EXPECT_EQ(edit.GetSel(), static_cast<DWORD>(MAKELONG(1, 2)));
    EXPECT_TRUE(edit.GetModify());
    edit.SetModify(FALSE);
    EXPECT_FALSE(edit.GetModify());
    // The limit binds later typing only and leaves the three characters in place. Clear then
    // removes the selected "b", giving "ac"; had the text been cut to "ab", "a" would remain.
    edit.LimitText(2);
    EXPECT_EQ(edit.GetLimitText(), 2u);
    edit.Clear();
    CString s;
    edit.GetWindowText(s);
    EXPECT_STREQ(s, "ac");
    EXPECT_EQ(button.GetButtonStyle(), static_cast<UINT>(BS_PUSHBUTTON));
    button.SetButtonStyle(BS_DEFPUSHBUTTON);
    EXPECT_EQ(button.GetButtonStyle(), static_cast<UINT>(BS_DEFPUSHBUTTON));
    button.SetState(TRUE);
    EXPECT_EQ(button.GetState() & BST_PUSHED, static_cast<UINT>(BST_PUSHED));
    CStatic label;
    ASSERT_TRUE(label.Create("&Label", WS_VISIBLE, RECT{50, 60, 90, 75}, &top));
    pump();
}

class Idler : public CWinThread {
  public:
    int idles = 0;
    BOOL OnIdle(LONG count) override {
        ++idles;
        CWinThread::OnIdle(count);
        // FALSE asks for no further idle call until new messages come, whatever the base class
        // returned, so idles counts idle periods and not repeated calls.
        return FALSE;
    }
};

TEST_F(Modal, FontsGoToWindowsAndIdleFreesTemporaries) {
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, RECT{0, 0, 60, 15}, &top, 6));
    {
        CFont font;
        // The size is in tenths of a point: 80 is 8 points.
        ASSERT_TRUE(font.CreatePointFont(80, "MS Sans Serif"));
        edit.SetFont(&font);
        CFont* got = edit.GetFont();
        ASSERT_NE(got, nullptr);
        // Compared by handle, since the object returned need not be the CFont that was set.
        EXPECT_EQ(got->m_hObject, font.m_hObject);
        EXPECT_EQ(edit.GetFont(), got); // the same temporary until idle
        CDC dc;
        dc.Attach(CreateCompatibleDC(nullptr));
        CFont* old = dc.SelectObject(&font);
        TEXTMETRICA tm{};
        dc.GetTextMetrics(&tm);
        EXPECT_EQ(tm.tmHeight, 13); // 8 points: 11 pixels and 2
        // Three characters of 6 pixels each.
        EXPECT_EQ(dc.GetTextExtent("abc", 3).cx, 18);
        dc.SelectObject(old);
        // The edit must let go of the font before the block ends, because the CFont destructor
        // deletes the handle.
        edit.SetFont(nullptr);
    }
    // Nothing due: idle work, then the loop unwinds.
    pump();
    Idler thread;
    expect_idle_quits(1);
    thread.Run();
    EXPECT_EQ(thread.idles, 1);
    top.DestroyWindow();
}

// A modeless form exchanging the edit's text, centred over its owner and
// kept on the screen.
class Named : public CDialog {
  public:
    Named() : CDialog(40u) {}
    CString name = "first";
    // One line serves both directions: the base OnInitDialog writes name to the edit when the
    // dialog is created, and UpdateData(TRUE) reads the edit back into name.
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 10, name); }
};

TEST_F(Modal, TextIsExchangedAndADialogCentresOverItsOwner) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 100, 200, 400, 300, nullptr, nullptr));
    Named f;
    ASSERT_TRUE(f.Create(40u, &owner));
    char shown[32];
    ::GetDlgItemTextA(f.m_hWnd, 10, shown, sizeof shown);
    EXPECT_STREQ(shown, "first");
    ::SetDlgItemTextA(f.m_hWnd, 10, "second");
    EXPECT_TRUE(f.UpdateData(TRUE));
    EXPECT_STREQ(f.name, "second");
    CRect r;
    f.GetWindowRect(&r);
    const CSize size = r.Size();
    f.CenterWindow();
    f.GetWindowRect(&r);
    // The owner's centre is 100 + 400/2 = 300 across and 200 + 300/2 = 350 down; half the dialog's
    // measured size is taken off each.
    EXPECT_EQ(r.TopLeft(), CPoint(300 - size.cx / 2, 350 - size.cy / 2));
    // Past the screen's corner it stays on the screen.
    owner.MoveWindow(900, 700, 400, 300);
    // The owner's centre is now (1100, 850), outside the 1024 by 768 screen, so the dialog is
    // pushed back until its bottom right corner meets the screen's.
    f.CenterWindow();
    f.GetWindowRect(&r);
    EXPECT_EQ(r.BottomRight(), CPoint(1024, 768));
    f.DestroyWindow();
    owner.DestroyWindow();
}

// A form whose lists come from the template's initial data; it notes what
// they hold when its own initialisation starts, and exchanges one radio
// group and one combo box text.
class Lists : public CDialog {
  public:
    Lists() : CDialog(41u) {}
    std::vector<std::string> combo, list;
    // A zero-based position within the radio group, not a control id: 1 means the second button,
    // control 11.
    int choice = 1;
    CString text = "b";
    BOOL OnInitDialog() override {
        // Collected before the base call, so the lists can only hold what was put there before
        // OnInitDialog began.
        combo = items(1, CB_GETCOUNT, CB_GETLBTEXT);
        list = items(2, LB_GETCOUNT, LB_GETTEXT);
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* dx) override {
        // Names the group's first button. The group ends at the next control with WS_GROUP, here
        // the static control 12.
        DDX_Radio(dx, 10, choice);
        DDX_CBString(dx, 1, text);
    }
    // Works for combo and list boxes alike, as both offer a count message and a text-by-index
    // message. An error count of -1 gives an empty result. The text messages carry no buffer size,
    // so items must stay below 32 characters.
    std::vector<std::string> items(int id, UINT count, UINT get) {
        std::vector<std::string> out;
        const LRESULT n = SendDlgItemMessageA(m_hWnd, id, count, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char buf[32] = "";
            SendDlgItemMessageA(m_hWnd, id, get, i, reinterpret_cast<LPARAM>(buf));
            out.push_back(buf);
        }
        return out;
    }
};

TEST_F(Modal, TemplateListsFillBeforeInitialisationAndDataExchangeMovesChoices) {
    // The initial data mixes the two controls' items, so each must keep its own order, and names a
    // control 9 that the template lacks, which must not stop the dialog.
    HMODULE lists = compile("DIALOG 41 0 0 120 80 STYLE WS_POPUP\nFONT 8 \"MS Sans Serif\"\n"
                            "{ CONTROL 1 \"combobox\" WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN 2 2 60 40 \"\"\n"
                            "  CONTROL 2 \"listbox\" WS_VISIBLE 2 20 60 30 \"\"\n"
                            "  CONTROL 10 \"button\" WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON 70 2 40 10 \"x\"\n"
                            "  CONTROL 11 \"button\" WS_VISIBLE | BS_AUTORADIOBUTTON 70 14 40 10 \"y\"\n"
                            "  CONTROL 12 \"static\" WS_VISIBLE | WS_GROUP 70 26 40 10 \"after\" }\n"
                            "DLGINIT 41 { 1 \"a\" 2 \"first\" 1 \"b\" 2 \"second\" 9 \"no such control\" }\n");
    ASSERT_NE(lists, nullptr);
    AfxSetResourceHandle(lists);
    Lists f;
    then([&] {
        // Written: the second button alone, the list item of the text chosen.
        EXPECT_EQ(SendDlgItemMessageA(f.m_hWnd, 10, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_EQ(SendDlgItemMessageA(f.m_hWnd, 11, BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(SendDlgItemMessageA(f.m_hWnd, 1, CB_GETCURSEL, 0, 0), 1);
        // Read back: no button checked gives -1; the combo box's text as shown.
        SendDlgItemMessageA(f.m_hWnd, 11, BM_SETCHECK, BST_UNCHECKED, 0);
        SetDlgItemTextA(f.m_hWnd, 1, "typed");
        // Queued only after the checks and changes above. The template has no button 1, yet Return
        // still ends the dialog as OK, and that reads the controls back into choice and text.
        key(VK_RETURN);
    });
    EXPECT_EQ(f.DoModal(), IDOK);
    pump();
    EXPECT_EQ(f.combo, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(f.list, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(f.choice, -1);
    EXPECT_EQ(std::string(f.text), "typed");
    AfxSetResourceHandle(res);
    FreeLibrary(lists);

    // Data taken whole or not at all: a damaged copy fills nothing.
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    // For a child window the menu argument is its id; 1 is the control the data below addresses.
    const HWND combo = CreateWindowExA(0, "combobox", "", WS_CHILD | CBS_DROPDOWN, 0, 0, 60, 60, host.m_hWnd,
                                       reinterpret_cast<HMENU>(1), nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    const std::vector<uint8_t> good{1, 0, 0x43, 1, 2, 0, 0, 0, 'a', 0, 1, 0, 0x43, 1, 2, 0, 0, 0, 'b', 0, 0, 0};
    // Works on a copy, so each case differs from the good data in one byte and good stays intact
    // for the last check.
    auto with = [&](size_t at, uint8_t v) {
        auto d = good;
        d[at] = v;
        return d;
    };
    const std::vector<std::vector<uint8_t>> damaged{
        std::vector<uint8_t>(good.begin(), good.end() - 1), // no end mark
        std::vector<uint8_t>(good.begin(), good.begin() + 15), // cut inside a header
        with(12, 0x44),                                          // not an add message
        with(14, 0x30),                                          // longer than the data
        with(14, 0),                                             // empty, without its zero
        with(19, 'c'),                                           // text not ended
    };
    // Each damage lies after the complete first item "a". A loader that added items while still
    // checking would leave one behind, so a count of 0 shows that everything is checked before
    // anything is added.
    for (const auto& d : damaged) {
        EXPECT_FALSE(host.ExecuteDlgInit(d.data(), static_cast<DWORD>(d.size())));
        EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
    }
    EXPECT_TRUE(host.ExecuteDlgInit(good.data(), static_cast<DWORD>(good.size())));
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
    host.DestroyWindow();
}

} // namespace
