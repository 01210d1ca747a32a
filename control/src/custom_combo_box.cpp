// The custom combo box: a top group in insertion order, a separator, and a
// sorted group, each item with an optional client bitmap drawn through a
// copy so that the client's bitmap is never touched.
#include "ycombobox.h"

#include "sorrelin/comctl/imagelist.h"
#include "sorrelin/win32/memory.h"

#include <algorithm>
#include <new>
#include <string>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

std::string item_text(HWND combo, int index) {
    const LRESULT n = ::SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (n <= 0) return {};
    std::string s(static_cast<size_t>(n) + 1, '\0');
    const LRESULT got = ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
    s.resize(got > 0 && got <= n ? static_cast<size_t>(got) : 0);
    return s;
}

// Owns what one drawing of a bitmap needs.
struct BitmapCopy {
    HGLOBAL memory = nullptr;
    HBITMAP copy = nullptr;
    HIMAGELIST list = nullptr;
    ~BitmapCopy() {
        if (list) ImageList_Destroy(list);
        if (copy) DeleteObject(copy);
        if (memory) GlobalFree(memory);
    }
};

// Draws a copy of bitmap (in, described by bm) at x, y of dc through a
// one-image masked list: white shows the background, or, selected (in),
// the copy turns white to the highlight and black to the highlighted
// text's colour and the highlight shows the background. False when the
// bitmap could not be copied or drawn (nothing drawn then).
bool draw_copy(HDC dc, HBITMAP bitmap, const BITMAP& bm, int x, int y, bool selected) {
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0 || bm.bmWidthBytes <= 0) return false;
    BitmapCopy c;
    const LONG size = bm.bmHeight * bm.bmWidthBytes;
    c.memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(size));
    if (!c.memory) return false;
    void* bits = GlobalLock(c.memory);
    if (!bits) return false;
    const bool read = GetBitmapBits(bitmap, size, bits) == size;
    BITMAP described = bm;
    described.bmBits = nullptr;
    if (read) c.copy = CreateBitmapIndirect(&described);
    BITMAP made{};
    // Rows laid out otherwise (a monochrome DIB section) would not copy.
    const bool same = c.copy && GetObjectA(c.copy, sizeof made, &made) && made.bmWidthBytes == bm.bmWidthBytes;
    const COLORREF key = selected ? GetSysColor(COLOR_HIGHLIGHT) : kWhite;
    // Recoloured in the buffer, where it cannot half fail as a drawing
    // could; a monochrome copy keeps its two colours.
    if (same && selected && bm.bmBitsPixel == 32) {
        auto* p = static_cast<unsigned char*>(bits);
        const COLORREF text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        for (LONG i = 0; i + 3 < size; i += 4) {
            const COLORREF c = RGB(p[i + 2], p[i + 1], p[i]);
            const COLORREF to = c == kWhite ? key : c == kBlack ? text : c;
            p[i] = GetBValue(to);
            p[i + 1] = GetGValue(to);
            p[i + 2] = GetRValue(to);
        }
    }
    const bool copied = same && SetBitmapBits(c.copy, static_cast<DWORD>(size), bits) == size;
    GlobalUnlock(c.memory);
    if (!copied) return false;
    c.list = ImageList_Create(bm.bmWidth, bm.bmHeight, ILC_MASK | ILC_COLOR32, 1, 1);
    if (!c.list || ImageList_AddMasked(c.list, c.copy, key) < 0) return false;
    return ImageList_Draw(c.list, 0, dc, x, y, ILD_NORMAL) != FALSE;
}

void line(HDC dc, LONG left, LONG right, LONG y) {
    RECT row{left, y, right, y + 1};
    FillRect(dc, &row, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

} // namespace

BEGIN_MESSAGE_MAP(YCustomComboBox, CComboBox)
ON_MESSAGE(CB_ADDSTRING, OnAddString)
ON_MESSAGE(CB_INSERTSTRING, OnAddString)
ON_MESSAGE(CB_DELETESTRING, OnDeleteString)
ON_MESSAGE(CB_RESETCONTENT, OnResetContent)
END_MESSAGE_MAP()

YCustomComboBox::YCustomComboBox(int) : m_bShowSeparator(1), m_nSeparatorIndex(-1) {}
YCustomComboBox::~YCustomComboBox() = default;

WNDPROC YCustomComboBox::SuperProcedure() {
    WNDPROC procedure = m_pfnSuper;
    if (!procedure) {
        WNDPROC* slot = GetSuperWndProcAddr();
        procedure = slot ? *slot : nullptr;
    }
    return procedure == DefWindowProcA ? nullptr : procedure;
}

int YCustomComboBox::AddItem(const char* text, int sorted, HBITMAP bitmap) {
    if (!m_hWnd) return -1;
    const char* t = text ? text : "";
    const int count = GetCount();
    // An empty text begins every text: it is a duplicate only of an empty
    // item.
    if (*t) {
        if (FindString(-1, t) >= 0) return -1;
    } else {
        for (int i = 0; i < count; ++i)
            if (GetLBTextLen(i) == 0) return -1;
    }
    const WNDPROC super = SuperProcedure();
    if (!super) return -1;
    int index = std::clamp(m_nSeparatorIndex + 1, 0, std::max(count, 0));
    if (sorted)
        while (index < count && lstrcmpiA(item_text(m_hWnd, index).c_str(), t) <= 0) ++index;
    const LRESULT at = CallWindowProcA(super, m_hWnd, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(t));
    if (at < 0) return -1;
    if (!sorted) m_nSeparatorIndex = static_cast<int>(at);
    SetItemData(static_cast<int>(at), reinterpret_cast<DWORD_PTR>(bitmap));
    return static_cast<int>(at);
}

void YCustomComboBox::ShowSeparator(int show) {
    m_bShowSeparator = show;
}

LRESULT YCustomComboBox::OnAddString(WPARAM, LPARAM lParam) {
    return AddItem(reinterpret_cast<const char*>(lParam), 1, nullptr);
}

LRESULT YCustomComboBox::OnDeleteString(WPARAM wParam, LPARAM) {
    const LRESULT r = Default();
    if (r >= 0 && static_cast<int>(wParam) <= m_nSeparatorIndex) --m_nSeparatorIndex;
    return r;
}

LRESULT YCustomComboBox::OnResetContent(WPARAM, LPARAM) {
    const LRESULT r = Default();
    m_nSeparatorIndex = -1;
    return r;
}

void YCustomComboBox::DrawItem(LPDRAWITEMSTRUCT item) {
    if (!item || item->itemID == static_cast<UINT>(-1)) return;
    // Without memory the item stays as far as it was drawn.
    try {
        Draw(*item);
    } catch (const std::bad_alloc&) {
    }
}

void YCustomComboBox::Draw(const DRAWITEMSTRUCT& d) {
    const DRAWITEMSTRUCT* item = &d;
    if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
    HDC dc = item->hDC;
    const RECT r = item->rcItem;
    const int index = static_cast<int>(item->itemID);
    const std::string text = item_text(m_hWnd, index);
    const bool selected = item->itemState & ODS_SELECTED;
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));

    // A handle that is not a bitmap leaves the text alone.
    const auto bitmap = reinterpret_cast<HBITMAP>(item->itemData);
    BITMAP bm{};
    const bool isBitmap = bitmap && GetObjectType(bitmap) == OBJ_BITMAP &&
                          GetObjectA(bitmap, sizeof bm, &bm) >= static_cast<int>(sizeof bm);
    LONG x = r.left + 2, textX = x + 5;
    if (isBitmap) {
        if (text.empty()) x = std::max(r.left, r.left + (r.right - r.left - bm.bmWidth) / 2);
        const LONG y = std::max(r.top, r.top + (r.bottom - r.top - bm.bmHeight) / 2);
        if (draw_copy(dc, bitmap, bm, x, y, selected)) textX = x + bm.bmWidth + 5;
    }
    if (!text.empty()) {
        RECT tr{textX, r.top, r.right, r.bottom};
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawTextA(dc, text.c_str(), -1, &tr, DT_VCENTER | DT_SINGLELINE);
    }
    // The separator belongs to the list, not to the selection field.
    if (!m_bShowSeparator || m_nSeparatorIndex < 0 || (item->itemState & ODS_COMBOBOXEDIT)) return;
    if (index == m_nSeparatorIndex) line(dc, r.left, r.right, r.bottom - 2);
    else if (index == m_nSeparatorIndex + 1) line(dc, r.left, r.right, r.top);
}
