// The flyout mark of a flyout button on each side of its frame and
// floating, normal and pressed, and an open flyout with and without its
// highlight, against hand-made pictures in pix/ (f frame, g face, d shadow,
// w highlight, k the mark's black; '?' over the glyphs, which the toolbar's
// own pictures check).
#include "toolbar_fixture.h"

#include <sstream>

using namespace toolbar_test;
using sorrelin_ui::capture;
using sorrelin_ui::Image;
using sorrelin_ui::matches;

namespace {

std::string picture(const std::string& name) {
    std::ifstream in(std::string(CONTROL_PIX_DIR) + "/" + name + ".pix");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct FlyoutPictures : Toolbars {};

TEST_F(FlyoutPictures, TheMarkPointsAwayFromTheDockSide) {
    const struct {
        DWORD style;
        const char* picture; // for the side the mark points from
    } cases[] = {
        {CBRS_TOP, "top"},
        {CBRS_BOTTOM, "bottom"},
        {CBRS_LEFT, "left"},
        {CBRS_RIGHT, "right"},
        {CBRS_RIGHT | CBRS_FLOATING, "top"}, // a floating bar's mark is the top side's
    };
    const UINT fly[] = {kBox, kDisc};
    for (const auto& c : cases) {
        for (const bool pressed : {false, true}) {
            const std::string name = std::string(c.picture) + (pressed ? "_pressed" : "_normal");
            SCOPED_TRACE(name + ((c.style & CBRS_FLOATING) ? " floating" : ""));
            YToolBar bar;
            make(bar, {kLine, kArc});
            bar.SetBarStyle((bar.GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY)) | c.style);
            frame.RecalcLayout();
            ASSERT_TRUE(bar.AddFlyout(0, fly, 2));
            UINT id, style;
            int image;
            bar.GetButtonInfo(0, id, style, image);
            bar.SetButtonInfo(0, id, pressed ? TBBS_PRESSED : TBBS_BUTTON, image);
            bar.Invalidate();
            pump();
            CRect r;
            bar.GetItemRect(0, &r);
            const Image shot = capture(bar.m_hWnd, r);
            sorrelin_ui::write_png(shot, name + ((c.style & CBRS_FLOATING) ? "_floating" : ""));
            EXPECT_TRUE(matches(shot, picture("flyout_mark_" + name)));
        }
    }
}

TEST_F(FlyoutPictures, AnOpenFlyoutShowsItsHighlightSunken) {
    YToolBar bar;
    make(bar, {kLine, kArc});
    const UINT fly[] = {kBox, kDisc};
    ASSERT_TRUE(bar.AddFlyout(0, fly, 2));
    CRect r;
    bar.GetItemRect(0, &r);
    auto* flyout = static_cast<YFlyout*>(bar.m_arrFlyouts[0]);
    HWND holder = flyout->m_pFlyoutParent->m_hWnd;
    press(bar.m_hWnd, r.left + 5, r.top + 5);
    pause(450);
    release(bar.m_hWnd, r.left + 5, r.top + 5);
    then([&] {
        flyout->UpdateWindow(); // scripted steps come before painting
        const Image shot = capture(holder);
        sorrelin_ui::write_png(shot, "plain");
        EXPECT_TRUE(matches(shot, picture("flyout_plain")));
    });
    key(VK_DOWN);
    then([&] {
        flyout->UpdateWindow(); // scripted steps come before painting
        const Image shot = capture(holder);
        sorrelin_ui::write_png(shot, "highlight");
        EXPECT_TRUE(matches(shot, picture("flyout_highlight")));
    });
    key(VK_ESCAPE);
    pump();
    EXPECT_FALSE(::IsWindowVisible(holder));
}

} // namespace
