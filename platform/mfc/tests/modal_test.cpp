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

std::vector<std::string> trail;

HMODULE compile(const std::string& script) {
    // A folder a test: tests run in parallel processes.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string dir = std::string(MFC_SCRATCH) + "/" + info->test_suite_name() + "." + info->name();
    std::filesystem::create_directories(dir);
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
        AfxSetResourceHandle(previous);
        UiTest::TearDown();
        FreeLibrary(res);
    }
};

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
    pump();
    EXPECT_EQ(trail, (std::vector<std::string>{"init", "ok 12"}));
    EXPECT_EQ(f.m_hWnd, nullptr);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(GetActiveWindow(), owner.m_hWnd);

    trail.clear();
    key(VK_ESCAPE);
    EXPECT_EQ(f.DoModal(), IDCANCEL);
    pump();
    EXPECT_EQ(trail, (std::vector<std::string>{"init", "cancel"}));
    owner.DestroyWindow();

    // A missing template, and a loop that finds nothing: -1.
    Form missing;
    AfxSetResourceHandle(previous);
    EXPECT_EQ(missing.DoModal(), -1);
    AfxSetResourceHandle(res);
    expect_idle_quits(1);
    EXPECT_EQ(f.DoModal(), -1);
    MSG m;
    EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
}

class Walker : public CWnd {
  public:
    std::string name;
    bool take_f1 = false;
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN) trail.push_back(name + " " + std::to_string(msg->wParam));
        return take_f1 && msg->message == WM_KEYDOWN && msg->wParam == VK_F1;
    }
    afx_msg void OnKeyDown(UINT key, UINT, UINT) { trail.push_back(name + " got " + std::to_string(key)); }
    afx_msg void OnFive() { trail.push_back(name + " five"); }
    afx_msg void OnEdited() { trail.push_back(name + " edited"); }
    DECLARE_MESSAGE_MAP()
};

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
    then([] { PostQuitMessage(0); });
    AfxGetThread()->Run();
    const std::vector<std::string> expected{"inner 123", "top 123", "inner got 123", "inner 112", "top 112"};
    EXPECT_EQ(trail, expected);

    // Commands from the controls reach the map's entries.
    trail.clear();
    CButton button;
    ASSERT_TRUE(button.Create("Five", WS_VISIBLE | BS_PUSHBUTTON, RECT{0, 60, 40, 80}, &top, 5));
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
    EXPECT_EQ(edit.GetSel(), static_cast<DWORD>(MAKELONG(1, 2)));
    EXPECT_TRUE(edit.GetModify());
    edit.SetModify(FALSE);
    EXPECT_FALSE(edit.GetModify());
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
        ASSERT_TRUE(font.CreatePointFont(80, "MS Sans Serif"));
        edit.SetFont(&font);
        CFont* got = edit.GetFont();
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->m_hObject, font.m_hObject);
        EXPECT_EQ(edit.GetFont(), got); // the same temporary until idle
        CDC dc;
        dc.Attach(CreateCompatibleDC(nullptr));
        CFont* old = dc.SelectObject(&font);
        TEXTMETRICA tm{};
        dc.GetTextMetrics(&tm);
        EXPECT_EQ(tm.tmHeight, 13); // 8 points: 11 pixels and 2
        EXPECT_EQ(dc.GetTextExtent("abc", 3).cx, 18);
        dc.SelectObject(old);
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

} // namespace
