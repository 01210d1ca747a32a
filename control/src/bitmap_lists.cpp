// The owner-drawn bitmap lists. Item bitmaps are loaded from the resource
// library for each drawing, recoloured to the system colours and freed.
#include "ybitmaplistbox.h"

#include "ctransbitmap.h"
#include "lettering.h"
#include "module.h"

namespace {

constexpr int kItemHeight = 17;
constexpr UINT kFirstName = 169, kFaceName = 179, kTextItem = 57607;
constexpr int kTextInset = 4;

// Puts the framework's resource handle back however the scope ends.
class ResourceSwap {
  public:
    ResourceSwap() : previous_(YSwapResourceHandle()) {}
    ~ResourceSwap() { AfxSetResourceHandle(previous_); }
    ResourceSwap(const ResourceSwap&) = delete;
    ResourceSwap& operator=(const ResourceSwap&) = delete;

  private:
    HINSTANCE previous_;
};

// Bitmap id (in) of the resource library into bitmap (out); false when it
// does not load.
bool load_item_bitmap(UINT id, CTransBitmap& bitmap) {
    const ResourceSwap swap;
    const HINSTANCE where = AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_BITMAP);
    const HBITMAP loaded = where ? ::LoadBitmapA(where, MAKEINTRESOURCE(id)) : nullptr;
    if (!loaded) return false;
    try {
        if (bitmap.Attach(loaded)) return true;
    } catch (...) {
        ::DeleteObject(loaded);
        throw;
    }
    ::DeleteObject(loaded);
    return false;
}

// White becomes background and black becomes text (in), both judged on the
// pixels as loaded, so neither replacement can take the other's result.
void recolour(CTransBitmap& bitmap, COLORREF background, COLORREF text) {
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    HDC dc = ::CreateCompatibleDC(nullptr);
    if (!dc) return;
    HGDIOBJ old = ::SelectObject(dc, static_cast<HBITMAP>(bitmap));
    if (old) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const COLORREF c = ::GetPixel(dc, x, y);
                if (c == RGB(255, 255, 255))
                    ::SetPixel(dc, x, y, background);
                else if (c == RGB(0, 0, 0))
                    ::SetPixel(dc, x, y, text);
            }
        ::SelectObject(dc, old);
    }
    ::DeleteDC(dc);
}

bool is_text_item(const DRAWITEMSTRUCT& d) {
    return static_cast<LONG_PTR>(d.itemData) == -1;
}

bool selected_now(const DRAWITEMSTRUCT& d) {
    return (d.itemState & ODS_SELECTED) && (d.itemAction & (ODA_DRAWENTIRE | ODA_SELECT));
}

bool normal_now(const DRAWITEMSTRUCT& d) {
    return (d.itemAction & ODA_DRAWENTIRE) && !(d.itemState & ODS_SELECTED);
}

bool deselected_now(const DRAWITEMSTRUCT& d) {
    return (d.itemAction & ODA_SELECT) && !(d.itemState & ODS_SELECTED);
}

void draw_text(CDC& dc, const char* text, CRect rect, UINT format, COLORREF colour) {
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(colour);
    dc.DrawText(text, -1, &rect, format);
}

// The text item: string 57607 centred; fill (in) false leaves the ground
// of a normal drawing as it is.
void draw_text_item(CDC& dc, const DRAWITEMSTRUCT& d, bool fillNormal) {
    const bool selected = selected_now(d);
    if (!selected && !normal_now(d) && !deselected_now(d)) return;
    if (selected)
        dc.FillSolidRect(&d.rcItem, ::GetSysColor(COLOR_HIGHLIGHT));
    else if (fillNormal || deselected_now(d))
        dc.FillSolidRect(&d.rcItem, ::GetSysColor(COLOR_WINDOW));
    GUserText text;
    if (!text.LoadStringResource(YGetResourceHandle(), kTextItem)) return;
    draw_text(dc, text, d.rcItem, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
              ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
}

// A bitmap item: the bitmap at (x, y) from place (in: its size to a
// position in the item), label (in, may be null) beside it.
template <typename Place>
void draw_bitmap_item(CDC& dc, const DRAWITEMSTRUCT& d, Place place, const char* label, bool fillWhole) {
    const bool selected = selected_now(d);
    if (!selected && !normal_now(d) && !deselected_now(d)) return;
    CTransBitmap bitmap;
    if (!load_item_bitmap(static_cast<UINT>(d.itemData), bitmap)) return;
    const CRect item(d.rcItem);
    const CPoint at = place(item, bitmap.GetWidth(), bitmap.GetHeight());
    CRect text(item);
    text.left += bitmap.GetWidth();
    if (selected) {
        const COLORREF ground = ::GetSysColor(COLOR_HIGHLIGHT);
        if (fillWhole) dc.FillSolidRect(&item, ground);
        recolour(bitmap, ground, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
        bitmap.Draw(&dc, at.x, at.y, FALSE);
        if (label) {
            dc.FillSolidRect(&text, ground);
            text.left += kTextInset;
            draw_text(dc, label, text, DT_SINGLELINE | DT_VCENTER, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        return;
    }
    // The ground colour is the transparent one: with a light text colour
    // the recoloured lines would otherwise be taken for the ground.
    const COLORREF ground = ::GetSysColor(COLOR_WINDOW);
    dc.FillSolidRect(&item, ground);
    recolour(bitmap, ground, ::GetSysColor(COLOR_WINDOWTEXT));
    bitmap.SetTransparencyColor(ground);
    bitmap.Draw(&dc, at.x, at.y, TRUE);
    if (label) {
        text.left += kTextInset;
        draw_text(dc, label, text, DT_SINGLELINE | DT_VCENTER, ::GetSysColor(COLOR_WINDOWTEXT));
    }
}

CPoint top_left(const CRect& r, int, int) {
    return CPoint(r.left, r.top);
}

CPoint centred(const CRect& r, int w, int h) {
    return CPoint((r.left + r.right) / 2 - w / 2, (r.top + r.bottom) / 2 - h / 2);
}

int add_bitmap(CListBox& list, int id) {
    return static_cast<int>(::SendMessageA(list.m_hWnd, LB_ADDSTRING, 0, static_cast<LPARAM>(id)));
}

// The small bold face of the weight and pattern lists, null when it cannot
// be had.
HFONT make_list_font() {
    if (::GetSystemMetrics(SM_DBCSENABLED)) return nullptr;
    GUserText face;
    if (!face.LoadStringResource(YGetResourceHandle(), kFaceName)) return nullptr;
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    const int height = -((6 * dpi + 36) / 72); // 6 points, rounded
    return ::CreateFontA(height, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0x22, face);
}

void give_font(CListBox& list, HFONT& font) {
    font = make_list_font();
    if (font) list.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

} // namespace

YBitmapListBox::YBitmapListBox() : m_nItemHeight(kItemHeight) {}
YBitmapListBox::~YBitmapListBox() = default;

int YBitmapListBox::AddBitmap(int bitmapId) {
    return add_bitmap(*this, bitmapId);
}

void YBitmapListBox::MeasureItem(LPMEASUREITEMSTRUCT item) {
    item->itemHeight = static_cast<UINT>(m_nItemHeight);
}

void YBitmapListBox::DrawItem(LPDRAWITEMSTRUCT item) {
    if (item->itemID == static_cast<UINT>(-1)) return;
    CDC* dc = CDC::FromHandle(item->hDC);
    if (is_text_item(*item))
        draw_text_item(*dc, *item, false);
    else
        draw_bitmap_item(*dc, *item, centred, nullptr, true);
}

BEGIN_MESSAGE_MAP(YWeightListBox, CListBox)
ON_WM_CREATE()
END_MESSAGE_MAP()

YWeightListBox::YWeightListBox() : m_hFont(nullptr) {}

YWeightListBox::~YWeightListBox() {
    if (m_hFont) ::DeleteObject(m_hFont);
}

int YWeightListBox::AddBitmap(int bitmapId) {
    return add_bitmap(*this, bitmapId);
}

void YWeightListBox::MeasureItem(LPMEASUREITEMSTRUCT item) {
    item->itemHeight = kItemHeight;
}

int YWeightListBox::OnCreate(LPCREATESTRUCTA cs) {
    if (CListBox::OnCreate(cs) == -1) return -1;
    give_font(*this, m_hFont);
    return 0;
}

void YWeightListBox::DrawItem(LPDRAWITEMSTRUCT item) {
    if (item->itemID == static_cast<UINT>(-1) || is_text_item(*item)) return;
    char name[256] = "";
    ::LoadStringA(YGetResourceHandle(), kFirstName + item->itemID, name, sizeof name);
    draw_bitmap_item(*CDC::FromHandle(item->hDC), *item, top_left, name, false);
}

BEGIN_MESSAGE_MAP(YPatternListBox, CListBox)
ON_WM_CREATE()
END_MESSAGE_MAP()

YPatternListBox::YPatternListBox() : m_hFont(nullptr) {}

YPatternListBox::~YPatternListBox() {
    if (m_hFont) ::DeleteObject(m_hFont);
}

int YPatternListBox::AddBitmap(int bitmapId) {
    return add_bitmap(*this, bitmapId);
}

void YPatternListBox::MeasureItem(LPMEASUREITEMSTRUCT item) {
    item->itemHeight = kItemHeight;
}

int YPatternListBox::OnCreate(LPCREATESTRUCTA cs) {
    if (CListBox::OnCreate(cs) == -1) return -1;
    give_font(*this, m_hFont);
    return 0;
}

void YPatternListBox::DrawItem(LPDRAWITEMSTRUCT item) {
    if (item->itemID == static_cast<UINT>(-1)) return;
    CDC* dc = CDC::FromHandle(item->hDC);
    if (is_text_item(*item)) {
        draw_text_item(*dc, *item, true);
        return;
    }
    GUserText label;
    label.LoadStringResource(YGetResourceHandle(), kFirstName + item->itemID);
    draw_bitmap_item(*dc, *item, top_left, label, false);
}
