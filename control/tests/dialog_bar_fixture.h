// The dialog bar tests' fixture: two client modules (m1: the bar's
// templates, section A and bitmaps; m2: section B and bitmaps of the same
// names in other colours), a CCustomFrame with docking, and a bar docked
// at its top holding its own controls, section A and section B.
//
// Templates have no font, so a dialog unit is 2 pixels each way.
//   bar 100: edit 204 (x 200, 40 x 10), YButton 201 "zoom" (x 0),
//            drop-down YButton 202 "pan" (x 20), push button 203 "Go"
//            (x 100, 30 x 10), static 0xFFFF (x 200 like the edit, 20 x 10)
//   bar 101: no controls
//   A 110:   YButtons 301 "zoom", 302 "pan", 303 "zoom", edit 304 (x 80)
//   B 111:   edit 401, keeper 403 (asks for Tab), combo box 402, YButton
//            404 "zoom"; from m2
#pragma once

#include "control.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/resources.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dialog_bar_test {

constexpr UINT kBar = 100, kEmptyBar = 101, kPixBar = 102, kSectionA = 110, kSectionB = 111, kPixA = 112,
               kPixB = 113, kBroken = 120;
constexpr UINT kBarId = 0xE830;

// Bitmap colours by module and suffix.
constexpr COLORREF kM1[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 0, 255)}; // SC SM LC LM
constexpr COLORREF kM2[] = {RGB(255, 255, 0), RGB(0, 255, 255), RGB(128, 0, 0), RGB(0, 128, 0)};

inline const char* kSuffixes[] = {"SC", "SM", "LC", "LM"};

inline std::string solid(COLORREF c) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    std::string s = std::string("pix 16 15\nc ") + hex + "\n";
    for (int y = 0; y < 15; ++y)
        s += std::string(16, 'c') + "\n";
    return s;
}

// A field that keeps Tab for itself.
inline LRESULT CALLBACK keeper_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_GETDLGCODE) return DLGC_WANTTAB | DLGC_WANTCHARS;
    return DefWindowProcA(h, m, w, l);
}

// A section that counts its Enter and Escape and may run a step then.
class Section : public YSectionDlg {
  public:
    explicit Section(UINT id) : YSectionDlg(id) {}
    int ok_cancel = 0;
    std::function<void()> on_ok_cancel;
    void OnOKCancel() override {
        ++ok_cancel;
        if (on_ok_cancel) on_ok_cancel();
    }
};

// The protected parts the tests look at.
class Bar : public YDialogBar {
  public:
    using YDialogBar::CalcFixedSize;
    using YDialogBar::GetNumberColumns;
    using YDialogBar::RecalcLayout;
};

// The frame: command 302 disabled and checked by its update handler.
class Frame : public CCustomFrame {
  public:
    int zoom_updates = 0;
    afx_msg void OnUpdateZoom(CCmdUI* ui) {
        ++zoom_updates;
        ui->Enable(FALSE);
        ui->SetCheck(1);
    }
    afx_msg void OnGo() {}
    DECLARE_MESSAGE_MAP()
};

struct DialogBars : sorrelin_ui::UiTest {
    HMODULE m1 = nullptr, m2 = nullptr;
    HINSTANCE old_res = nullptr;
    Frame frame;
    std::unique_ptr<Bar> owned = std::make_unique<Bar>();
    Bar& bar = *owned;
    Section* a = nullptr;
    Section* b = nullptr;
    std::filesystem::path dir;

    static HMODULE compile(const std::filesystem::path& dir, const std::string& name, const std::string& script) {
        std::ofstream(dir / (name + ".rc")) << script;
        const std::string cmd = std::string(CONTROL_RESCOMP) + " " + (dir / (name + ".rc")).string() + " " +
                                (dir / (name + ".vlt")).string();
        if (std::system(cmd.c_str()) != 0) return nullptr;
        return LoadLibraryExA((dir / (name + ".vlt")).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }

    static std::string bitmaps(const std::filesystem::path& dir, const std::string& module, const COLORREF* colours) {
        std::string s;
        for (int i = 0; i < 4; ++i) {
            const std::string file = module + "_" + kSuffixes[i] + ".pix";
            std::ofstream(dir / file) << solid(colours[i]);
            s += std::string("BITMAP ZOOM_") + kSuffixes[i] + " \"" + file + "\"\n";
            s += std::string("BITMAP PAN_") + kSuffixes[i] + " \"" + file + "\"\n";
        }
        return s;
    }

    void SetUp() override {
        { YButton first; } // the shared drawing state, before the leak count starts
        CDC::GetHalftoneBrush();
        UiTest::SetUp();
        InitCustomControls();
        static bool registered = false;
        if (!registered) {
            WNDCLASSA wc{};
            wc.lpfnWndProc = keeper_proc;
            wc.lpszClassName = "tabkeeper";
            wc.style = CS_GLOBALCLASS;
            registered = RegisterClassA(&wc) != 0;
        }
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(CONTROL_SCRATCH) / (std::string("dialogbar.") + info->name());
        std::filesystem::create_directories(dir);
        m1 = compile(dir, "m1",
                     bitmaps(dir, "m1", kM1) +
                         "DIALOG 100 0 0 200 15 STYLE WS_CHILD\n{\n"
                         "  CONTROL 204 \"edit\" WS_VISIBLE | WS_TABSTOP | WS_BORDER 100 0 20 5 \"\"\n"
                         "  CONTROL 201 \"ybutton\" WS_VISIBLE 0 0 10 10 \"zoom\"\n"
                         "  CONTROL 202 \"ybutton\" WS_VISIBLE | 0x0001 10 0 10 10 \"pan\"\n"
                         "  CONTROL 203 \"button\" WS_VISIBLE | WS_TABSTOP 50 0 15 5 \"Go\"\n"
                         "  CONTROL 65535 \"static\" WS_VISIBLE 100 0 10 5 \"\"\n}\n"
                         "DIALOG 101 0 0 10 10 STYLE WS_CHILD\n{ }\n"
                         "DIALOG 103 0 0 10 10 STYLE WS_POPUP\n{ }\n"
                         "STRING 302 \"Pans the view\\nPan\"\n"
                         "STRING 204 \"Scale of the view\\nScale\"\n"
                         "DIALOG 102 0 0 10 10 STYLE WS_CHILD\n{ CONTROL 201 \"ybutton\" WS_VISIBLE 0 0 12 11 \"zoom\" }\n"
                         "DIALOG 110 0 0 60 15 STYLE WS_CHILD | DS_CONTROL\n{\n"
                         "  CONTROL 301 \"ybutton\" WS_VISIBLE 0 0 12 11 \"zoom\"\n"
                         "  CONTROL 302 \"ybutton\" WS_VISIBLE 12 0 12 11 \"pan\"\n"
                         "  CONTROL 303 \"ybutton\" WS_VISIBLE 24 0 12 11 \"zoom\"\n"
                         "  CONTROL 304 \"edit\" WS_VISIBLE | WS_TABSTOP | WS_BORDER 40 0 20 5 \"\"\n}\n"
                         "DIALOG 112 0 0 30 15 STYLE WS_CHILD | DS_CONTROL\n{\n"
                         "  CONTROL 301 \"ybutton\" WS_VISIBLE 0 0 12 11 \"zoom\"\n"
                         "  CONTROL 302 \"ybutton\" WS_VISIBLE 12 0 12 11 \"pan\"\n}\n"
                         "DIALOG 120 0 0 30 15 STYLE WS_CHILD | DS_CONTROL CAPTION \"BROKEN\"\n{\n"
                         "  CONTROL 1 \"edit\" WS_VISIBLE 0 0 12 11 \"\"\n}\n");
        ASSERT_NE(m1, nullptr);
        m2 = compile(dir, "m2",
                     bitmaps(dir, "m2", kM2) +
                         "DIALOG 111 0 0 60 15 STYLE WS_CHILD | DS_CONTROL\n{\n"
                         "  CONTROL 401 \"edit\" WS_VISIBLE | WS_TABSTOP | WS_BORDER 0 0 20 5 \"\"\n"
                         "  CONTROL 403 \"tabkeeper\" WS_VISIBLE | WS_TABSTOP 50 0 10 5 \"\"\n"
                         "  CONTROL 402 \"combobox\" WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN 20 0 30 40 \"\"\n"
                         "  CONTROL 404 \"ybutton\" WS_VISIBLE 60 0 12 11 \"zoom\"\n}\n"
                         "DIALOG 113 0 0 30 15 STYLE WS_CHILD | DS_CONTROL\n{\n"
                         "  CONTROL 401 \"ybutton\" WS_VISIBLE 0 0 12 11 \"ghost\"\n}\n");
        ASSERT_NE(m2, nullptr);
        old_res = AfxGetResourceHandle();
        AfxSetResourceHandle(m1);
        ASSERT_TRUE(frame.Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 600, 300}));
        frame.EnableDocking(CBRS_ALIGN_ANY);
    }
    void TearDown() override {
        owned.reset();
        if (frame.m_hWnd) frame.DestroyWindow();
        UiTest::TearDown();
        AfxSetResourceHandle(old_res);
        if (m1) FreeLibrary(m1);
        if (m2) FreeLibrary(m2);
    }

    // A section of template id (in) of module (in), created in bar (in).
    Section* section(Bar& in, UINT id, HMODULE module) {
        auto* s = new Section(id);
        AfxSetResourceHandle(module);
        const BOOL made = s->Create(id, &in);
        AfxSetResourceHandle(m1);
        if (!made) {
            delete s;
            return nullptr;
        }
        return s;
    }
    // The bar from template (in) with sections A and B, docked at the top.
    void make(UINT bar_template = kBar, UINT a_template = kSectionA, UINT b_template = kSectionB,
              DWORD style = CBRS_ALIGN_TOP) {
        ASSERT_TRUE(bar.Create(&frame, bar_template, WS_CHILD | WS_VISIBLE | style, kBarId));
        bar.EnableDocking(CBRS_ALIGN_ANY);
        a = section(bar, a_template, m1);
        b = section(bar, b_template, m2);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(bar.InsertDialog(a, m1, -1, TRUE), 0);
        EXPECT_EQ(bar.InsertDialog(b, m2, -1, TRUE), 1);
        frame.DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
        pump();
    }
    // Runs what is due through the framework's pump (its walk of
    // PreTranslateMessage), as an application's loop does.
    void run() {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message != WM_QUIT)
            AfxPumpMessage();
    }
    // Child rectangle of h (in) in parent's (in) client coordinates.
    static CRect in(HWND h, HWND parent) {
        CRect r;
        ::GetWindowRect(h, &r);
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&r), 2);
        return r;
    }
    CRect in_bar(HWND h) const { return in(h, bar.m_hWnd); }
    static HWND item(CWnd* w, int id) { return ::GetDlgItem(w->m_hWnd, id); }
    static CRect screen(HWND h) {
        CRect r;
        ::GetWindowRect(h, &r);
        return r;
    }
    // The colour painted at the centre of window h (in).
    static COLORREF centre(HWND h) {
        CRect r;
        ::GetClientRect(h, &r);
        HDC dc = ::GetDC(h);
        const COLORREF c = ::GetPixel(dc, r.Width() / 2, r.Height() / 2);
        ::ReleaseDC(h, dc);
        return c;
    }
};

} // namespace dialog_bar_test

// Rectangles and sizes in failure messages.
inline void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
inline void PrintTo(const CSize& s, std::ostream* os) {
    *os << s.cx << "x" << s.cy;
}
