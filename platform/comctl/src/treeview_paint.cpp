// The tree view's layout, hit testing and drawing, and its scroll bar.
#include "treeview_detail.h"
#include "drawing.h"

#include <algorithm>

namespace sorrelin_comctl {

namespace {

constexpr int kTextPad = 2; // between the text and its box, each side

// Owns a memory DC with the tree's font selected, for measuring text. get() is null when no DC
// could be made, so callers check it.
class MeasureDC {
  public:
    explicit MeasureDC(Tree& t) : dc_(CreateCompatibleDC(nullptr)) {
        if (dc_) old_ = SelectObject(dc_, font_of(t));
    }
    ~MeasureDC() {
        if (!dc_) return;
        // The font is taken out before the DC goes, since the DC does not own it.
        if (old_) SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    MeasureDC(const MeasureDC&) = delete;
    MeasureDC& operator=(const MeasureDC&) = delete;
    HDC get() const { return dc_; }

  private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

// Without a DC or metrics this gives 13, from which item_height still makes a 16 pixel row unless
// the images are taller.
int text_height(Tree& t) {
    MeasureDC dc(t);
    TEXTMETRICA tm{};
    if (!dc.get() || !GetTextMetricsA(dc.get(), &tm)) return 13;
    return tm.tmHeight;
}

int text_width(Tree& t, const std::string& s) {
    MeasureDC dc(t);
    SIZE size{};
    if (!dc.get() || !GetTextExtentPoint32A(dc.get(), s.data(), static_cast<int>(s.size()), &size)) return 0;
    return size.cx;
}

// True when top-level items get an indent column of their own. TVS_LINESATROOT alone is not
// enough: there must be lines or buttons to put in it.
bool lines_at_root(Tree& t) {
    const LONG style = GetWindowLongA(t.window, GWL_STYLE);
    return (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
}

int image_width(Tree& t) {
    int cx = 0, cy = 0;
    return t.normal && ImageList_GetIconSize(t.normal, &cx, &cy) ? cx : 0;
}

// The items shown under root (in), in order: a loop, not recursion,
// however deep the tree.
void add_rows(const Item* root, std::vector<Item*>& out) {
    const Item* i = root->first;
    while (i) {
        out.push_back(const_cast<Item*>(i));
        // An expanded flag on an item without children must not lead down: i would become null and
        // end the walk early.
        if ((i->state & TVIS_EXPANDED) && i->first) {
            i = i->first;
            continue;
        }
        // Climbs from a last child until an ancestor has a next sibling, or to root, which ends
        // the walk. With A (expanded, child A1) and B the order is A, A1, B.
        while (i != root && !i->next)
            i = i->parent;
        i = i == root ? nullptr : i->next;
    }
}

// Draws one row at client y top. Later steps paint over earlier ones: the button covers the lines,
// and the text goes on the selection box.
void draw_row(Tree& t, HDC dc, Item* item, int top, LONG style) {
    const int h = item_height(t);
    const int mid = top + h / 2;
    const int x = item_x(t, item);
    const int level = depth(item) + (lines_at_root(t) ? 1 : 0);
    const COLORREF line = GetSysColor(COLOR_GRAYTEXT);
    if (style & TVS_HASLINES) {
        if (level > 0) {
            // The middle of the column just left of the item: with indent 19 and x 38 it is 38 - 9
            // = 29.
            const int col = x - t.indent / 2;
            // The first top-level item has nothing above it, so its line starts at mid; a last
            // sibling's line ends there.
            const bool from_top = item->prev || item->parent != &t.root;
            dotted(dc, col, from_top ? top : mid, col + 1, item->next ? top + h : mid + 1, line);
            dotted(dc, col + 1, mid, x, mid + 1, line);
        }
        // An ancestor with a later sibling has a line running through this row down to that
        // sibling.
        for (const Item* a = item->parent; a != &t.root; a = a->parent)
            if (a->next && depth(a) + (lines_at_root(t) ? 1 : 0) > 0) {
                const int col = item_x(t, a) - t.indent / 2;
                dotted(dc, col, top, col + 1, top + h, line);
            }
    }
    if ((style & TVS_HASBUTTONS) && level > 0 && has_children(item)) {
        const int col = x - t.indent / 2;
        // A 9 by 9 frame, a 7 by 7 inside and a 5 pixel bar for minus; a crossing bar makes it a
        // plus while collapsed.
        fill(dc, col - 4, mid - 4, col + 5, mid + 5, line);
        fill(dc, col - 3, mid - 3, col + 4, mid + 4, GetSysColor(COLOR_WINDOW));
        const COLORREF sign = GetSysColor(COLOR_WINDOWTEXT);
        fill(dc, col - 2, mid, col + 3, mid + 1, sign);
        if (!(item->state & TVIS_EXPANDED)) fill(dc, col, mid - 2, col + 1, mid + 3, sign);
    }
    int cx = 0, cy = 0;
    const bool selected = item->id == t.caret;
    if (t.normal && ImageList_GetIconSize(t.normal, &cx, &cy))
        ImageList_Draw(t.normal, selected ? item->selected_image : item->image, dc, x, top + (h - cy) / 2,
                       ILD_TRANSPARENT);
    // paint passes multiples of h, so top / h is the row on screen; just the box's left and right
    // are used below.
    const RECT box = text_box(t, item, (top / h));
    const RECT drawn{box.left, top, box.right, top + h};
    COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    const bool dropped = item->id == t.drop;
    if (dropped || (selected && t.focused)) {
        fill(dc, drawn.left, drawn.top, drawn.right, drawn.bottom, GetSysColor(COLOR_HIGHLIGHT));
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else if (selected && (style & TVS_SHOWSELALWAYS)) {
        fill(dc, drawn.left, drawn.top, drawn.right, drawn.bottom, GetSysColor(COLOR_BTNFACE));
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text);
    const int th = text_height(t);
    TextOutA(dc, box.left + kTextPad, top + (h - th) / 2, item->text.data(),
             static_cast<int>(item->text.size()));
    if (selected && t.focused) focus_frame(dc, drawn);
}

} // namespace

// Pixels of a dotted line: those whose x + y is even.
void dotted(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
    // x1 and y1 are excluded. Parity comes from the coordinates, not the start of the line, so
    // pieces drawn separately keep one pattern.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (((x + y) & 1) == 0) SetPixel(dc, x, y, colour);
}

void fill(HDC dc, int l, int t, int r, int b, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return;
    const RECT box{l, t, r, b};
    FillRect(dc, &box, brush);
    DeleteObject(brush);
}

// The dotted focus frame, inverting what lies under it.
void focus_frame(HDC dc, const RECT& r) {
    for (int x = r.left; x < r.right; ++x)
        for (int y : {static_cast<int>(r.top), static_cast<int>(r.bottom) - 1})
            if (((x + y) & 1) == 0) SetPixel(dc, x, y, GetPixel(dc, x, y) ^ 0xFFFFFF);
    // The sides skip the top and bottom rows: their corner pixels are inverted already and would
    // flip back.
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
        for (int x : {static_cast<int>(r.left), static_cast<int>(r.right) - 1})
            if (((x + y) & 1) == 0) SetPixel(dc, x, y, GetPixel(dc, x, y) ^ 0xFFFFFF);
}


HFONT font_of(Tree& t) {
    return t.font ? t.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int item_height(Tree& t) {
    int cx = 0, cy = 0;
    if (!t.normal || !ImageList_GetIconSize(t.normal, &cx, &cy)) cy = 0;
    // Text 13 high needs 15; with no image that is rounded up to 16, and a 16 pixel image gives 16
    // as well.
    int h = std::max(text_height(t) + 2, cy);
    return h + (h & 1); // even, so that dotted lines meet from row to row
}

// A row cut off at the bottom is not counted, though paint draws it: 40 pixels with 16 pixel rows
// give 2.
int visible_count(Tree& t) {
    RECT c{};
    GetClientRect(t.window, &c);
    return std::max(0, static_cast<int>(c.bottom) / item_height(t));
}

// Built anew from the links at each call, so the order is out of date once items are added,
// deleted, expanded or collapsed. May throw std::bad_alloc.
std::vector<Item*> rows(Tree& t) {
    std::vector<Item*> out;
    add_rows(&t.root, out);
    return out;
}

// Starts at -1 because the hidden root is counted as a parent: a top-level item gives 0, its child
// 1.
int depth(const Item* item) {
    int d = -1;
    for (const Item* p = item->parent; p; p = p->parent)
        ++d;
    return d;
}

int item_x(Tree& t, const Item* item) {
    return (depth(item) + (lines_at_root(t) ? 1 : 0)) * t.indent;
}

// row counts from the top of the client area, not of the tree. With x 38, a 16 pixel image and
// text 30 wide, left is 38 + 17 = 55 and right 55 + 30 + 4 = 89.
RECT text_box(Tree& t, const Item* item, int row) {
    const int h = item_height(t);
    const int w = image_width(t);
    const int left = item_x(t, item) + (w ? w + 1 : 0);
    return RECT{left, row * h, left + text_width(t, item->text) + 2 * kTextPad, (row + 1) * h};
}

int row_of(Tree& t, const Item* item) {
    const auto all = rows(t);
    const auto at = std::find(all.begin(), all.end(), item);
    return at == all.end() ? -1 : static_cast<int>(at - all.begin());
}

HTREEITEM hit_test(Tree& t, TV_HITTESTINFO* info) {
    if (!info) return nullptr;
    RECT c{};
    GetClientRect(t.window, &c);
    const POINT p = info->pt;
    info->hItem = nullptr;
    info->flags = 0;
    if (p.x < 0) info->flags |= TVHT_TOLEFT;
    if (p.x >= c.right) info->flags |= TVHT_TORIGHT;
    if (p.y < 0) info->flags |= TVHT_ABOVE;
    if (p.y >= c.bottom) info->flags |= TVHT_BELOW;
    // Outside the client area the direction flags are the whole answer; past this point p.y is not
    // negative, as the row division needs.
    if (info->flags) return nullptr;
    const auto all = rows(t);
    const int h = item_height(t);
    const int row = static_cast<int>(p.y) / h + t.top;
    if (row >= static_cast<int>(all.size())) {
        info->flags = TVHT_NOWHERE;
        return nullptr;
    }
    Item* item = all[row];
    const int x = item_x(t, item);
    const int w = image_width(t);
    const RECT box = text_box(t, item, row - t.top);
    const LONG style = GetWindowLongA(t.window, GWL_STYLE);
    const bool button =
        (style & TVS_HASBUTTONS) && has_children(item) && depth(item) + (lines_at_root(t) ? 1 : 0) > 0;
    // The whole indent column beside the item counts as its button, not just the drawn frame: with
    // x 38 and indent 19, pixels 19 to 37.
    if (p.x < x)
        info->flags = button && p.x >= x - t.indent ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    else if (w && p.x < x + w)
        info->flags = TVHT_ONITEMICON;
    else if (p.x >= box.left && p.x < box.right)
        info->flags = TVHT_ONITEMLABEL;
    else if (p.x >= box.right)
        info->flags = TVHT_ONITEMRIGHT;
    else
        info->flags = TVHT_ONITEMINDENT; // the gap after the image
    info->hItem = handle_of(item);
    return info->hItem;
}

void paint(Tree& t) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(t.window, &ps);
    if (!dc) return;
    std::vector<Item*> all;
    // Listing the rows may run out of memory, and BeginPaint must still be matched by EndPaint.
    try {
        all = rows(t);
    } catch (const std::bad_alloc&) {
        EndPaint(t.window, &ps); // painted again at the next change
        return;
    }
    RECT c{};
    GetClientRect(t.window, &c);
    fill(dc, 0, 0, c.right, c.bottom, GetSysColor(COLOR_WINDOW));
    HGDIOBJ old = SelectObject(dc, font_of(t));
    const LONG style = GetWindowLongA(t.window, GWL_STYLE);
    const int h = item_height(t);
    for (int r = t.top, y = 0; r < static_cast<int>(all.size()) && y < c.bottom; ++r, y += h)
        draw_row(t, dc, all[r], y, style);
    if (old) SelectObject(dc, old);
    EndPaint(t.window, &ps);
}

void paint_scroll_bar(Tree& t) {
    if (!t.scroll_bar) return;
    SorrelinPaintVScrollBar(t.window, static_cast<int>(rows(t).size()), visible_count(t), t.top);
}

void update_scroll(Tree& t) {
    const int total = static_cast<int>(rows(t).size()), shown = visible_count(t);
    // With 13 rows and 5 shown, top is at most 8; when all rows fit it is 0.
    t.top = std::clamp(t.top, 0, std::max(0, total - shown));
    const bool need = total > shown;
    if (need != t.scroll_bar) {
        // Set before the frame changes, so that a nested call during SetWindowPos finds nothing
        // left to switch.
        t.scroll_bar = need;
        const LONG style = GetWindowLongA(t.window, GWL_STYLE);
        SetWindowLongA(t.window, GWL_STYLE, need ? style | WS_VSCROLL : style & ~WS_VSCROLL);
        SetWindowPos(t.window, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (need) {
        paint_scroll_bar(t);
    }
}

// Scrolls no further than needed: with 5 rows shown from row 0, row 7 makes top 3. A hidden item
// changes nothing, as its parents are not expanded here.
void ensure_visible(Tree& t, const Item* item) {
    const int row = row_of(t, item);
    if (row < 0) return;
    // A client area lower than one row counts as one; with 0 the second branch would put top just
    // past the item.
    const int shown = std::max(1, visible_count(t));
    if (row < t.top)
        t.top = row;
    else if (row >= t.top + shown)
        t.top = row - shown + 1;
    update_scroll(t);
}

// Draws the item's image and text, without selection colours, into a list of one image that the
// caller must destroy. Null on failure.
HIMAGELIST create_drag_image(Tree& t, Item* item) {
    const int h = item_height(t);
    const int iw = image_width(t);
    const RECT box = text_box(t, item, 0);
    const int w = (iw ? iw + 1 : 0) + (box.right - box.left);
    HIMAGELIST list = ImageList_Create(w, h, ILC_COLOR32, 1, 1);
    if (!list) return nullptr;
    HBITMAP bitmap = CreateBitmap(w, h, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    bool ok = bitmap && dc;
    if (ok) {
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        HGDIOBJ oldFont = SelectObject(dc, font_of(t));
        fill(dc, 0, 0, w, h, GetSysColor(COLOR_WINDOW));
        int cx = 0, cy = 0;
        if (iw && ImageList_GetIconSize(t.normal, &cx, &cy))
            ImageList_Draw(t.normal, item->image, dc, 0, (h - cy) / 2, ILD_TRANSPARENT);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        TextOutA(dc, (iw ? iw + 1 : 0) + kTextPad, (h - text_height(t)) / 2, item->text.data(),
                 static_cast<int>(item->text.size()));
        if (oldFont) SelectObject(dc, oldFont);
        // The bitmap must be out of the DC before ImageList_Add reads it.
        if (oldBitmap) SelectObject(dc, oldBitmap);
        // The first image gets index 0, so another result means failure. The list keeps its own
        // copy, and the bitmap is deleted below either way.
        ok = ImageList_Add(list, bitmap, nullptr) == 0;
    }
    if (dc) DeleteDC(dc);
    if (bitmap) DeleteObject(bitmap);
    if (!ok) {
        ImageList_Destroy(list);
        return nullptr;
    }
    return list;
}

} // namespace sorrelin_comctl
