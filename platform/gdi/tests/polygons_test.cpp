// Polygons and polylines: fills checked pixel by pixel against a point-in-
// polygon test of each pixel centre (crossings right of it for ALTERNATE,
// their directions for WINDING), the outline drawn on every point, and
// polylines that leave their last point out.
#include "sorrelin/gdi.h"
#include "sorrelin/gdi/testing.h"
#include "sorrelin/win32/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kBlack = RGB(0, 0, 0);

// A white 14 by 12 bitmap in a memory DC with a red brush.
struct Canvas {
    static constexpr int W = 14, H = 12;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(W, H, 1, 32, nullptr);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    HGDIOBJ old_brush = SelectObject(dc, red);
    Canvas() { PatBlt(dc, 0, 0, W, H, WHITENESS); }
    ~Canvas() {
        SelectObject(dc, old_brush);
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, old_bitmap);
        DeleteObject(red);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (int y = 0; y < H; ++y) {
            std::string s;
            for (int x = 0; x < W; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                s += c == kWhite ? '.' : c == kRed ? 'r' : c == kBlack ? 'k' : '?';
            }
            out.push_back(s);
        }
        return out;
    }
};

// Whether the centre of pixel x, y lies inside the polygon: crossings of a
// ray to the right, counted (alternate) or by direction (winding).
bool inside(const std::vector<POINT>& p, int x, int y, bool winding) {
    const double px = x + 0.5, py = y + 0.5;
    int count = 0, wind = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const POINT a = p[i], b = p[(i + 1) % p.size()];
        if ((a.y <= py) == (b.y <= py)) continue;
        const double xc = a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y);
        if (xc > px) {
            ++count;
            wind += b.y > a.y ? 1 : -1;
        }
    }
    return winding ? wind != 0 : (count & 1) != 0;
}

std::vector<std::string> expected(const std::vector<POINT>& p, bool winding) {
    std::vector<std::string> out;
    for (int y = 0; y < Canvas::H; ++y) {
        std::string s;
        for (int x = 0; x < Canvas::W; ++x)
            s += inside(p, x, y, winding) ? 'r' : '.';
        out.push_back(s);
    }
    return out;
}

// Without a pen the brush fills exactly the pixels whose centres lie
// inside, by either fill mode; shapes reaching off the bitmap are cut.
TEST(Polygons, FillsThePixelsWhoseCentresLieInside) {
    const int objects = SorrelinGdiObjectCount(0);
    const struct {
        const char* name;
        std::vector<POINT> points;
    } shapes[] = {
        {"box", {{1, 1}, {5, 1}, {5, 4}, {1, 4}}},
        {"triangle", {{0, 0}, {13, 3}, {4, 11}}},
        {"concave", {{1, 1}, {12, 1}, {12, 10}, {7, 4}, {1, 10}}},
        {"star", {{7, 0}, {11, 11}, {1, 4}, {13, 4}, {3, 11}}},
        {"loop twice", {{2, 2}, {9, 2}, {9, 9}, {2, 9}, {2, 2}, {9, 2}, {9, 9}, {2, 9}}},
        {"off the bitmap", {{-20, -5}, {30, 2}, {6, 40}}},
        {"a line", {{1, 1}, {10, 8}}},
    };
    for (const auto& s : shapes) {
        for (const bool winding : {false, true}) {
            Canvas c;
            SelectObject(c.dc, GetStockObject(NULL_PEN));
            EXPECT_EQ(SetPolyFillMode(c.dc, winding ? WINDING : ALTERNATE), ALTERNATE);
            EXPECT_EQ(GetPolyFillMode(c.dc), winding ? WINDING : ALTERNATE);
            ASSERT_TRUE(Polygon(c.dc, s.points.data(), static_cast<int>(s.points.size())));
            EXPECT_EQ(c.rows(), expected(s.points, winding)) << s.name << (winding ? " winding" : " alternate");
        }
    }
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
}

// The star's middle and a loop traced twice differ by mode; a fixture of
// the oracle's own, so that a wrong oracle cannot pass both modes alike.
TEST(Polygons, TheFillModeDecidesAreasCoveredTwice) {
    const std::vector<POINT> twice{{2, 2}, {9, 2}, {9, 9}, {2, 9}, {2, 2}, {9, 2}, {9, 9}, {2, 9}};
    Canvas alternate, winding;
    for (Canvas* c : {&alternate, &winding})
        SelectObject(c->dc, GetStockObject(NULL_PEN));
    SetPolyFillMode(winding.dc, WINDING);
    Polygon(alternate.dc, twice.data(), 8);
    Polygon(winding.dc, twice.data(), 8);
    EXPECT_EQ(alternate.rows()[5], "..............");
    EXPECT_EQ(winding.rows()[5], "..rrrrrrr.....");
}

// With a pen the outline goes through every point after the fill; the
// current position stays; a null brush leaves only the outline.
TEST(Polygons, TheOutlineTakesEveryPointAndThePositionStays) {
    Canvas c;
    const POINT box[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    MoveToEx(c.dc, 9, 9, nullptr);
    ASSERT_TRUE(Polygon(c.dc, box, 4));
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    const POINT tri[] = {{8, 1}, {12, 1}, {8, 5}};
    ASSERT_TRUE(Polygon(c.dc, tri, 3));
    POINT at{};
    MoveToEx(c.dc, 0, 0, &at);
    EXPECT_EQ(at.x, 9);
    EXPECT_EQ(at.y, 9);
    const auto rows = c.rows();
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 7),
              (std::vector<std::string>{"..............", ".kkkkk..kkkkk.", ".krrrk..k..k..", ".krrrk..k.k...",
                                        ".kkkkk..kk....", "........k.....", ".............."}));
}

// Polylines draw their segments in the pen, the last point left out, and
// keep the current position; bad arguments fail.
TEST(Polygons, PolylinesLeaveTheirLastPointOutAndBadCallsFail) {
    Canvas c;
    const POINT zig[] = {{1, 0}, {1, 2}, {0, 3}, {0, 5}, {1, 6}};
    MoveToEx(c.dc, 7, 7, nullptr);
    ASSERT_TRUE(Polyline(c.dc, zig, 5));
    POINT at{};
    MoveToEx(c.dc, 0, 0, &at);
    EXPECT_EQ(at.x, 7);
    const auto rows = c.rows();
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 7),
              (std::vector<std::string>{".k............", ".k............", ".k............", "k.............",
                                        "k.............", "k.............", ".............."}));
    const POINT one[] = {{0, 0}};
    for (auto call : {Polygon, Polyline}) {
        SetLastError(0);
        EXPECT_FALSE(call(c.dc, one, 1));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_FALSE(call(c.dc, nullptr, 3));
        EXPECT_FALSE(call(nullptr, zig, 5));
    }
    EXPECT_EQ(SetPolyFillMode(c.dc, 3), 0);
    EXPECT_EQ(GetPolyFillMode(c.dc), ALTERNATE);
    EXPECT_EQ(SetPolyFillMode(nullptr, WINDING), 0);
}

// Coordinates far off the surface neither overflow nor take time: only
// the surface's rows are scanned.
TEST(Polygons, HugeCoordinatesFillOnlyWhatShows) {
    Canvas c;
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    const POINT huge[] = {{-2147483647, -2147483647}, {2147483647, -2147483647}, {2147483647, 2147483647},
                          {-2147483647, 2147483647}};
    ASSERT_TRUE(Polygon(c.dc, huge, 4));
    for (const auto& row : c.rows())
        EXPECT_EQ(row, std::string(Canvas::W, 'r'));
}

} // namespace
