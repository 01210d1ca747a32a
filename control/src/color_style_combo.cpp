// The colour and line-style combo boxes and their window classes.
#include "ycombobox.h"

#include "combo_field.h"
#include "control_class.h"
#include "dash_styles.h"
#include "lettering.h"
#include "module.h"

#include <new>
#include <string>

namespace {

// One row of the table below: the colour goes into an item's data, and name is the string resource
// id its label is loaded from.
struct StandardColour {
    COLORREF colour;
    UINT name;
};

// A COLORREF keeps blue in the high byte and red in the low one, so 0xFF0000 is blue and 0x0000FF
// is red.
const StandardColour kStandardColours[16] = {
    {0x000000, 142}, {0xFF0000, 143}, {0xFFFF00, 144}, {0x00FF00, 145}, {0xFF00FF, 146}, {0x0000FF, 147},
    {0x00FFFF, 148}, {0xFFFFFF, 149}, {0x800000, 150}, {0x808000, 151}, {0x008000, 152}, {0x800080, 153},
    {0x000080, 154}, {0x008080, 155}, {0x808080, 156}, {0xC0C0C0, 157},
};
// Both ends are included, giving 11 ids. Their order sets the items' order, and GetDashStyle
// passes the position on as a style index.
constexpr UINT kFirstStyleName = 192, kLastStyleName = 202;

// The reported length leaves out the terminator, so a three-character name gets a buffer of 4 and
// is cut back to 3. An error or an empty item gives an empty string.
std::string item_text(HWND combo, UINT index) {
    const LRESULT n = ::SendMessageA(combo, CB_GETLBTEXTLEN, index, 0);
    if (n <= 0) return {};
    std::string s(static_cast<size_t>(n) + 1, '\0');
    const LRESULT got = ::SendMessageA(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(s.data()));
    s.resize(got > 0 && got <= n ? static_cast<size_t>(got) : 0);
    return s;
}

// The rectangle is passed by value, so the offset stays local; colour is a GetSysColor index, not
// a COLORREF.
void draw_name(HDC dc, const std::string& name, RECT r, int colour) {
    OffsetRect(&r, 3, 1);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(colour));
    DrawTextA(dc, name.c_str(), -1, &r, DT_VCENTER | DT_SINGLELINE);
}

// The default creation, then the field and the items; -1 when the combo
// box itself could not be made.
template <class Combo, class Load> int create_combo(Combo& combo, Load load) {
    // The combo box has to exist before it can take a text, a height or items, so the default
    // handling of the creation message runs first.
    if (combo.Default() == -1) return -1;
    combo.SetWindowText("");
    combo_field::fit_to_fonts(combo);
    load(combo);
    return 1;
}

} // namespace

BEGIN_MESSAGE_MAP(YColorComboBox, CComboBox)
ON_WM_CREATE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(YStyleComboBox, CComboBox)
ON_WM_CREATE()
END_MESSAGE_MAP()

YColorComboBox::YColorComboBox() : m_bEnlargeList(1) {}
YColorComboBox::~YColorComboBox() = default;

// A name that does not load drops its colour, so an item's index need not match its table row;
// lookups go by item data instead.
void YColorComboBox::LoadDefaultColors() {
    for (const StandardColour& c : kStandardColours) {
        GUserText name;
        if (!name.LoadStringResource(YGetResourceHandle(), c.name)) continue;
        AddColor(c.colour, name);
    }
}

// The colour is stored at the index AddString returns, since a sorting combo box may not append. A
// negative index is an error and is passed back with no data set.
int YColorComboBox::AddColor(COLORREF colour, const char* name) {
    const int index = AddString(name);
    if (index >= 0) SetItemData(index, colour);
    return index;
}

// The first item with exactly this colour wins. Without a match the selection is cleared, and the
// result is CB_ERR.
int YColorComboBox::SetCurrentColor(COLORREF colour) {
    const int n = GetCount();
    for (int i = 0; i < n; ++i)
        if (static_cast<COLORREF>(GetItemData(i)) == colour) return SetCurSel(i);
    return SetCurSel(-1);
}

COLORREF YColorComboBox::GetCurrentColor() const {
    const int index = GetCurSel();
    // CB_ERR becomes 0xFFFFFFFF, which no RGB() value equals because their high byte is zero.
    if (index < 0) return static_cast<COLORREF>(CB_ERR);
    return static_cast<COLORREF>(GetItemData(index));
}

void YColorComboBox::DrawItem(LPDRAWITEMSTRUCT item) {
    // An itemID of -1 means there is no item to draw, as in an empty combo box.
    if (!item || item->itemID == static_cast<UINT>(-1)) return;
    // Without memory the item stays as far as it was drawn.
    try {
        Draw(*item);
    } catch (const std::bad_alloc&) {
    }
}

void YColorComboBox::Draw(const DRAWITEMSTRUCT& d) {
    const DRAWITEMSTRUCT* item = &d;
    HDC dc = item->hDC;
    const RECT r = item->rcItem;
    const LONG h = r.bottom - r.top;
    // A square as high as the item, placed below. A list item from y 32 to 48 gives a sample of 1,
    // 33, 15, 47 and text from x 20; a field at 3, 3 of the same height gives 2, 2, 20, 20 and
    // text from 25.
    RECT sample{0, 0, h, h};
    // The list's items start at 0; the field sits inside the box's edge.
    if (r.left == 0) {
        OffsetRect(&sample, 0, r.top);
        InflateRect(&sample, -1, -1);
    } else {
        OffsetRect(&sample, r.left, r.top);
        InflateRect(&sample, 1, 1);
    }
    const RECT text{sample.right + 5, r.top, r.right, r.bottom};
    const std::string name = item_text(m_hWnd, item->itemID);
    if (item->itemState & ODS_FOCUS) {
        RECT grown = r;
        InflateRect(&grown, 1, 1);
        FillRect(dc, &grown, GetSysColorBrush(COLOR_WINDOW));
    }
    const bool selected = item->itemState & ODS_SELECTED;
    if (item->itemAction & ODA_DRAWENTIRE) {
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(item->itemData));
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        HGDIOBJ oldBrush = brush ? SelectObject(dc, brush) : nullptr;
        Rectangle(dc, sample.left, sample.top, sample.right, sample.bottom);
        // The old objects go back first, as a brush must not be deleted while it is selected into
        // a device context.
        SelectObject(dc, oldPen);
        if (oldBrush) SelectObject(dc, oldBrush);
        if (brush) DeleteObject(brush);
        draw_name(dc, name, text, COLOR_WINDOWTEXT);
    }
    // A whole drawing has already written the name in window colours; the highlight covers only
    // the text rectangle, so the sample keeps its own colour.
    if (selected && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
        // DrawFocusRect inverts pixels, so a second call over the same frame would erase it; the
        // fill just before gives it a fresh ground.
        DrawFocusRect(dc, &text);
        draw_name(dc, name, text, COLOR_HIGHLIGHTTEXT);
    } else if (!selected && (item->itemAction & ODA_SELECT)) {
        // The name is drawn with a transparent background, so the old highlight has to be filled
        // over first.
        FillRect(dc, &text, GetSysColorBrush(COLOR_WINDOW));
        draw_name(dc, name, text, COLOR_WINDOWTEXT);
    }
}

// Leaves the received measurements as they are; the selection field gets its height from
// fit_to_fonts during creation.
void YColorComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

int YColorComboBox::OnCreate(LPCREATESTRUCTA) {
    return create_combo(*this, [](YColorComboBox& c) { c.LoadDefaultColors(); });
}

YStyleComboBox::YStyleComboBox() : m_bEnlargeList(1) {}
YStyleComboBox::~YStyleComboBox() = default;

void YStyleComboBox::LoadDefaultStyles() {
    // Ids that do not load are skipped, and a name is cut at 99 characters to leave room for the
    // terminator.
    for (UINT id = kFirstStyleName; id <= kLastStyleName; ++id) {
        char name[100];
        if (::LoadStringA(YGetResourceHandle(), id, name, sizeof name) > 0) AddString(name);
    }
}

// The selected index goes on unchecked, so dash_style_record also receives -1 when nothing is
// selected.
int YStyleComboBox::GetDashStyle(tagDashStyleStr* record) {
    return dash_style_record(GetCurSel(), record);
}

void YStyleComboBox::SetDashStyle(tagDashStyleStr record) {
    SetCurSel(dash_style_index(record));
}

int YStyleComboBox::OnCreate(LPCREATESTRUCTA) {
    return create_combo(*this, [](YStyleComboBox& c) { c.LoadDefaultStyles(); });
}

// The constructors set m_bEnlargeList to 1, which arms the variant's single growth. CS_GLOBALCLASS
// lets other modules of the process create these windows too.
ENLARGING_COMBO_CLASS(YColorComboBox, YColorComboBoxAutoCreated, "YColorComboBox", CS_GLOBALCLASS)
ENLARGING_COMBO_CLASS(YStyleComboBox, YStyleComboBoxAutoCreated, "YStyleComboBox", CS_GLOBALCLASS)
