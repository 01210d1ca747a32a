// The toolbar tests' fixture: a test module with two categories' strips
// (16 x 15 and 24 x 23 images, mono and colour) and command strings, a
// CCustomFrame with a status bar, and helpers to make toolbars and read
// their strips.
#pragma once

#include "control.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/comctl/tooltips.h"
#include "sorrelin/win32/resources.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

namespace toolbar_test {

using Names = std::vector<std::string>;

// Commands of the categories: "Lines" 101, 102, separator, 103; "Shapes"
// 104, 105 and 101 again.
constexpr UINT kLine = 101, kArc = 102, kCurve = 103, kBox = 104, kDisc = 105, kUnknown = 999;

// A strip of count images of width by height: face ground, image k a bar
// of mark columns k * 3 + 1 to k * 3 + 3 from row 2 to the third row from
// the bottom.
inline std::string strip(int width, int height, int count, const char* mark) {
    std::string s = "pix " + std::to_string(width * count) + " " + std::to_string(height) + "\ng C0C0C0\nm " +
                    mark + "\n";
    for (int y = 0; y < height; ++y) {
        for (int k = 0; k < count; ++k)
            for (int x = 0; x < width; ++x)
                s += (x >= k * 3 + 1 && x <= k * 3 + 3 && y >= 2 && y <= height - 3) ? 'm' : 'g';
        s += '\n';
    }
    return s;
}

// The frame: logs the commands its OnCommand sees, with the status text
// shown at that moment.
class Frame : public CCustomFrame {
  public:
    using CCustomFrame::WriteToolbarsToFile;
    std::vector<std::string> commands;
    std::function<void(UINT)> on_command;
    // The flyouts prepared, in order, and whether each was on the screen
    // by then.
    std::vector<std::pair<YToolBar*, bool>> activated;
    void ActivateFlyoutCommands(YToolBar* flyout) override {
        activated.emplace_back(flyout, flyout->GetParent() && flyout->GetParent()->IsWindowVisible());
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        const UINT id = LOWORD(wParam);
        if (id < 100 || id > 200) return CCustomFrame::OnCommand(wParam, lParam);
        commands.push_back(std::to_string(id) + " " + status());
        if (on_command) on_command(id);
        return TRUE;
    }
    std::string status() {
        CString s;
        if (CWnd* bar = GetMessageBar()) bar->GetWindowText(s);
        return static_cast<LPCSTR>(s);
    }
};

struct Toolbars : sorrelin_ui::UiTest {
    HMODULE module = nullptr;
    Frame frame;
    CStatusBar status;
    std::filesystem::path dir;

    void SetUp() override {
        { YToolBar first; } // the shared drawing state, before the leak count starts
        UiTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(CONTROL_SCRATCH) / (std::string("toolbar.") + info->name());
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "sm.pix") << strip(16, 15, 4, "000000");
        std::ofstream(dir / "sc.pix") << strip(16, 15, 4, "FF0000");
        std::ofstream(dir / "lm.pix") << strip(24, 23, 4, "000000");
        std::ofstream(dir / "lc.pix") << strip(24, 23, 4, "0000FF");
        std::ofstream(dir / "short.pix") << strip(16, 15, 1, "00FF00");
        std::ofstream(dir / "m.rc") << "BITMAP 201 \"sm.pix\"\nBITMAP 202 \"sc.pix\"\nBITMAP 203 \"lm.pix\"\n"
                                       "BITMAP 204 \"lc.pix\"\nBITMAP 205 \"short.pix\"\n"
                                       "STRING 101 \"Draws a line\\nLine\"\n"
                                       "STRING 102 \"Draws an arc\\nArc\\nmore\"\n"
                                       "STRING 104 \"Draws a box\"\n";
        const std::string cmd =
            std::string(CONTROL_RESCOMP) + " " + (dir / "m.rc").string() + " " + (dir / "m.vlt").string();
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        module = LoadLibraryExA((dir / "m.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        const UINT lines[] = {kLine, kArc, 0, kCurve};
        const UINT shapes[] = {kBox, kDisc, kLine};
        frame.AddCategory("Lines", 201, 202, 203, 204, lines, 4, module, nullptr);
        frame.AddCategory("Shapes", 201, 202, 203, 204, shapes, 3, module, nullptr);
        ASSERT_TRUE(frame.Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 200}));
        ASSERT_TRUE(status.Create(&frame));
        frame.RecalcLayout();
    }
    void TearDown() override {
        if (frame.m_hWnd) frame.DestroyWindow();
        UiTest::TearDown();
        if (module) FreeLibrary(module);
    }
    // A toolbar of the frame along the top with ids (in).
    void make(YToolBar& bar, std::vector<UINT> ids, DWORD style = 0) {
        ASSERT_TRUE(bar.Create(&frame, "bar", ids.data(), static_cast<int>(ids.size()), -1,
                               static_cast<DWORD>(-1), WS_CHILD | WS_VISIBLE | CBRS_TOP | style));
        frame.RecalcLayout();
        pump();
    }
    // The colour at x, y of bitmap (in).
    static COLORREF pixel(HBITMAP b, int x, int y) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, b);
        const COLORREF c = GetPixel(dc, x, y);
        SelectObject(dc, old);
        DeleteDC(dc);
        return c;
    }
    // Which image of the test strips slot (in) of bar's strip shows: the
    // bar's column (0 to 3), -1 for a blank slot; mark (out) its colour.
    static int slot_image(const YToolBar& bar, int slot, COLORREF* mark = nullptr) {
        const int iw = bar.m_sizeImage.cx;
        for (int k = 0; k < 4; ++k) {
            const COLORREF c = pixel(bar.m_hbmImages, slot * iw + k * 3 + 2, 5);
            if (c != RGB(192, 192, 192)) {
                if (mark) *mark = c;
                return k;
            }
        }
        return -1;
    }
    static std::vector<int> slots(const YToolBar& bar) {
        std::vector<int> out;
        for (int i = 0; i < bar.GetNumberImages(); ++i)
            out.push_back(slot_image(bar, i));
        return out;
    }
    static std::vector<UINT> ids(YToolBar& bar) {
        CUIntArray a;
        bar.GetButtonIDs(a);
        return std::vector<UINT>(a.GetData(), a.GetData() + a.GetSize());
    }
};

} // namespace toolbar_test
