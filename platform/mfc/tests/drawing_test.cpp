// GDI objects of the framework: owned handles, temporary objects freed at
// idle, memory DCs and their drawing; the mouse and state handlers reached
// through message maps, owners, and WM_SYSCOLORCHANGE passed down from a
// top-level window.
#include "sorrelin/mfc.h"
#include "sorrelin/ui_testing.h"

using sorrelin_ui::UiTest;

namespace {

using Names = std::vector<std::string>;

struct Drawing : UiTest {};

TEST_F(Drawing, ObjectsOwnTheirHandlesTemporariesDoNot) {
    const int before = SorrelinGdiObjectCount(0);
    HBITMAP kept = nullptr;
    {
        CBitmap b;
        ASSERT_TRUE(b.CreateBitmap(3, 2, 1, 32, nullptr));
        EXPECT_FALSE(b.CreateBitmap(1, 1, 1, 1, nullptr)); // holds one
        BITMAP bm{};
        EXPECT_EQ(b.GetBitmap(&bm), static_cast<int>(sizeof bm));
        EXPECT_EQ(bm.bmWidth, 3);
        CBrush pattern;
        EXPECT_TRUE(pattern.CreatePatternBrush(&b));
        CBrush solid(RGB(1, 2, 3));
        EXPECT_EQ(solid.GetObjectType(), static_cast<UINT>(OBJ_BRUSH));
        EXPECT_EQ(SorrelinGdiObjectCount(0), before + 3);
        // Temporaries: one a handle and class, never the handle's owner.
        CBitmap* t = CBitmap::FromHandle(b);
        EXPECT_NE(t, &b);
        EXPECT_EQ(CBitmap::FromHandle(b), t);
        CGdiObject* g = CGdiObject::FromHandle(b);
        EXPECT_NE(static_cast<CGdiObject*>(t), g);
        EXPECT_EQ(CBitmap::FromHandle(nullptr), nullptr);
        AfxGetApp()->OnIdle(0);
        EXPECT_EQ(SorrelinGdiObjectCount(0), before + 3);
        kept = static_cast<HBITMAP>(b.Detach());
    }
    EXPECT_EQ(SorrelinGdiObjectCount(0), before + 1); // the detached bitmap
    CGdiObject o;
    EXPECT_TRUE(o.Attach(kept));
    EXPECT_TRUE(o.DeleteObject());
    EXPECT_FALSE(o.DeleteObject());
    EXPECT_EQ(SorrelinGdiObjectCount(0), before);
    // A DC that cannot be had: the framework's resource exception.
    CWnd dead;
    dead.m_hWnd = reinterpret_cast<HWND>(0x2);
    CResourceException* caught = nullptr;
    try {
        CClientDC dc(&dead);
    } catch (CResourceException* e) {
        caught = e;
        e->Delete(); // static: stays
    }
    dead.m_hWnd = nullptr;
    ASSERT_NE(caught, nullptr);
    EXPECT_TRUE(caught->IsKindOf(RUNTIME_CLASS(CException)));
}

TEST_F(Drawing, MemoryDCsSelectCopyAndFrame) {
    const int before = SorrelinGdiObjectCount(0);
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    CBitmap b;
    ASSERT_TRUE(b.CreateBitmap(4, 3, 1, 32, nullptr));
    CBitmap* old = mem.SelectObject(&b);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetObjectType(), static_cast<UINT>(OBJ_BITMAP)); // the stock 1 by 1
    mem.FillSolidRect(0, 0, 4, 3, RGB(9, 9, 9));
    mem.Draw3dRect(0, 0, 4, 3, RGB(255, 255, 255), RGB(128, 128, 128));
    const char* expected[] = {"hhhs", "h..s", "ssss"};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const char c = expected[y][x];
            EXPECT_EQ(mem.GetPixel(x, y), c == 'h' ? RGB(255, 255, 255) : c == 's' ? RGB(128, 128, 128) : RGB(9, 9, 9))
                << x << "," << y;
        }
    // A copy through a monochrome DC: the source's background colour is 1.
    CDC mono;
    ASSERT_TRUE(mono.CreateCompatibleDC(&mem));
    CBitmap m;
    ASSERT_TRUE(m.CreateCompatibleBitmap(&mono, 4, 3)); // like its default bitmap: monochrome
    mono.SelectObject(&m);
    mem.SetBkColor(RGB(9, 9, 9));
    ASSERT_TRUE(mono.BitBlt(0, 0, 4, 3, &mem, 0, 0, SRCCOPY));
    EXPECT_EQ(mono.GetPixel(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(mono.GetPixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(mem.SetBrushOrg(2, 1), CPoint(0, 0));
    EXPECT_EQ(mem.SetBrushOrg(0, 0), CPoint(2, 1));
    mono.SelectStockObject(WHITE_BRUSH);
    CDC* temp = CDC::FromHandle(mem);
    EXPECT_EQ(CDC::FromHandle(mem), temp);
    mem.SelectObject(old);
    AfxGetApp()->OnIdle(0); // the temporary DC goes, its DC stays
    EXPECT_EQ(mem.GetPixel(0, 0), RGB(0, 0, 0));
    EXPECT_TRUE(mono.DeleteDC());
    EXPECT_FALSE(mono.DeleteDC());
    EXPECT_TRUE(mem.DeleteDC());
    b.DeleteObject();
    m.DeleteObject();
    EXPECT_EQ(SorrelinGdiObjectCount(0), before);
}

std::vector<std::string> heard;

class Listener : public CWnd {
  public:
    std::string name;
    afx_msg void OnLButtonDown(UINT flags, CPoint p) { note("down", flags, p); }
    afx_msg void OnLButtonUp(UINT flags, CPoint p) { note("up", flags, p); }
    afx_msg void OnLButtonDblClk(UINT flags, CPoint p) { note("double", flags, p); }
    afx_msg void OnMouseMove(UINT flags, CPoint p) { note("move", flags, p); }
    afx_msg void OnEnable(BOOL enable) { heard.push_back(name + (enable ? " enabled" : " disabled")); }
    afx_msg UINT OnGetDlgCode() { return 0x2000 | CWnd::OnGetDlgCode(); }
    afx_msg void OnCancelMode() {
        heard.push_back(name + " cancel");
        CWnd::OnCancelMode();
    }
    afx_msg void OnSysColorChange() { heard.push_back(name + " colours"); }
    void note(const char* what, UINT flags, CPoint p) {
        heard.push_back(name + " " + what + " " + std::to_string(flags) + " " + std::to_string(p.x) + "," +
                        std::to_string(p.y));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Listener, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_ENABLE()
ON_WM_GETDLGCODE()
ON_WM_CANCELMODE()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

TEST_F(Drawing, HandlersOwnersAndColoursPassedDown) {
    heard.clear();
    Listener top, child, grandchild;
    top.name = "top", child.name = "child", grandchild.name = "grandchild";
    ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 10, 10, 60, 40, nullptr, nullptr));
    ASSERT_TRUE(child.Create(nullptr, "", WS_VISIBLE, CRect(5, 5, 45, 35), &top, 7));
    ASSERT_TRUE(grandchild.Create(nullptr, "", WS_VISIBLE, CRect(20, 20, 30, 30), &child, 8));
    // A window without an object under the child hears nothing.
    const HWND plain = CreateWindowExA(0, "#32770", "", WS_CHILD | WS_VISIBLE, 0, 0, 2, 2, child.m_hWnd, nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    double_click(child.m_hWnd, 3, 4); // the default class has double clicks
    pump();
    EXPECT_EQ(heard, (Names{"child down 1 3,4", "child up 0 3,4", "child double 1 3,4", "child up 0 3,4"}));
    heard.clear();
    child.SetCapture();
    EXPECT_EQ(CWnd::GetCapture(), &child);
    move(top.m_hWnd, 1, 1); // outside the child: the capture has it
    pump();
    EXPECT_EQ(heard, (Names{"child move 0 -4,-4"}));
    heard.clear();
    EXPECT_FALSE(child.EnableWindow(FALSE));
    EXPECT_EQ(heard, (Names{"child cancel", "child disabled"}));
    EXPECT_EQ(CWnd::GetCapture(), nullptr); // default processing released it
    EXPECT_EQ(child.SendMessage(WM_GETDLGCODE), 0x2000);
    // The owner is the parent until one is set.
    EXPECT_EQ(grandchild.GetOwner(), &child);
    grandchild.SetOwner(&top);
    EXPECT_EQ(grandchild.GetOwner(), &top);
    // WM_SYSCOLORCHANGE reaches every descendant with an object, before the
    // top-level window's own handler.
    heard.clear();
    const INT index[] = {COLOR_BTNFACE};
    const COLORREF colour[] = {RGB(200, 200, 200)};
    SetSysColors(1, index, colour);
    EXPECT_EQ(heard, (Names{"child colours", "grandchild colours", "top colours"}));
    EXPECT_EQ(WM_SETMESSAGESTRING, 0x0362);
    EXPECT_EQ(AFX_IDS_IDLEMESSAGE, 0xE001);
    top.DestroyWindow();
}

} // namespace
