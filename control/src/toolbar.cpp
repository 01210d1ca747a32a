// YToolBar: creation, the buttons and their images, clicks and commands,
// the item state, the active focus.
#include "ytoolbar.h"

#include "bitmap_drawing.h"
#include "ccustomframe.h"
#include "toolbar_drawing.h"
#include "ydockcontext.h"
#include "yflyout.h"

#include <algorithm>
#include <new>
#include <vector>

// Gives the class the runtime information that Create relies on when it picks the YToolBars out of
// a frame's bars with IsKindOf.
IMPLEMENT_DYNAMIC(YToolBar, CToolBar)

BEGIN_MESSAGE_MAP(YToolBar, CToolBar)
ON_WM_WINDOWPOSCHANGED()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_MBUTTONDOWN()
ON_WM_TIMER()
ON_WM_MOUSEACTIVATE()
ON_WM_SYSCOLORCHANGE()
ON_MESSAGE(WM_CHANGEDOCKSTATE, OnChangeDockState)
ON_MESSAGE(WM_DOCKCONTEXTGETSIZE, OnDockContextGetSize)
ON_MESSAGE(WM_DOCKWNDTRACKSIZE, OnDockWndTrackSize)
ON_MESSAGE(WM_DOCKWNDRESIZE, OnDockWndResize)
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_SYSKEYUP()
END_MESSAGE_MAP()

YToolBar* YToolBar::m_pBar = nullptr;
// Position of the active focus within m_pBar; it means nothing while m_pBar is null. Code that
// inserts or removes records on that toolbar must move it along.
int YToolBar::m_nIndex = 0;
// Screen rectangle of the button last released under the mouse, stored by OnLButtonUp.
CRect YToolBar::m_rectLast(0, 0, 0, 0);
int YToolBar::m_nDragOption = 0;
// Milliseconds a flyout button is held before OnTimer opens its flyout. One value serves all
// toolbars.
int YToolBar::m_nFlyoutTime = 400;
// Leaves 8 by 7 pixels round the large image, as the constructor's 24 by 22 button does round its
// 16 by 15 image.
CSize YToolBar::m_sizeLargeButton(32, 30);
CSize YToolBar::m_sizeLargeImage(24, 23);

namespace {

// Lowest id Create hands out by itself. The range runs to AFX_IDW_CONTROLBAR_LAST, 0xE8FF, which
// makes 224 ids.
constexpr UINT kFirstNewId = 0xE820;

CCustomFrame* custom(CWnd* w) {
    return w && w->IsKindOf(RUNTIME_CLASS(CCustomFrame)) ? static_cast<CCustomFrame*>(w) : nullptr;
}

// A bitmap like the screen of width by height in the face colour; null
// when none can be made.
HBITMAP blank(int width, int height) {
    // The screen DC gives the bitmap its colours. A new memory DC holds a monochrome bitmap, and
    // one made compatible with it would be monochrome too.
    HDC screen = GetDC(nullptr);
    HBITMAP b = screen ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    if (screen) ReleaseDC(nullptr, screen);
    if (!b) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc ? SelectObject(dc, b) : nullptr;
    if (!old) {
        if (dc) DeleteDC(dc);
        DeleteObject(b);
        return nullptr;
    }
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    // The bitmap must leave the DC before it is returned, since a bitmap can be selected into one
    // DC at a time and callers select it again.
    SelectObject(dc, old);
    DeleteDC(dc);
    return b;
}

// Copies width by height from (sx, sy) of from to (dx, dy) of to, through
// two memory DCs; FALSE when a DC or selection fails.
BOOL copy_bits(HBITMAP to, int dx, int dy, HBITMAP from, int sx, int sy, int width, int height) {
    // The two bitmaps must differ, and neither may be selected elsewhere, or the second selection
    // fails. Shifts within one strip therefore use a single DC in AddBitmap.
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    HGDIOBJ oa = a ? SelectObject(a, to) : nullptr;
    HGDIOBJ ob = b ? SelectObject(b, from) : nullptr;
    const BOOL ok = oa && ob && BitBlt(a, dx, dy, width, height, b, sx, sy, SRCCOPY);
    if (oa) SelectObject(a, oa);
    if (ob) SelectObject(b, ob);
    if (a) DeleteDC(a);
    if (b) DeleteDC(b);
    return ok;
}

// A null bitmap gives an all-zero record, so its width and height read as 0.
BITMAP info_of(HBITMAP b) {
    BITMAP bm{};
    if (b) GetObjectA(b, sizeof bm, &bm);
    return bm;
}

} // namespace

YToolBar::YToolBar()
    : m_hSaveCursor(nullptr), m_nCopyMode(0), m_bDefault(FALSE), m_nFlyoutIndex(-1), m_nRows(1),
      m_pCustomDockContext(nullptr), m_hbmImages(nullptr), m_ptDockPos(-1, -1),
      m_nDockID(AFX_IDW_DOCKBAR_TOP), m_ptFloatPos(-1, -1) {
    m_sizeButton = CSize(24, 22);
    m_sizeImage = CSize(16, 15);
    m_cyTopBorder = m_cyBottomBorder = 3;
    m_cxDefaultGap = 6;
    m_cxSharedBorder = m_cySharedBorder = 1;
    MakeToolbarDrawing();
}

YToolBar::~YToolBar() {
    // The active focus must not outlive its toolbar: the next focus change
    // would repaint through it.
    if (m_pBar == this) m_pBar = nullptr;
    if (m_hbmImages) DeleteObject(m_hbmImages);
    m_hbmImages = nullptr;
    DeleteFlyouts();
    // The context is deleted below through its own pointer. Left in m_pDockContext, it would be
    // deleted a second time by the CControlBar destructor.
    if (m_pDockContext == m_pCustomDockContext) m_pDockContext = nullptr;
    delete m_pCustomDockContext;
    m_pCustomDockContext = nullptr;
}

YFlyout* YToolBar::MakeFlyout(const UINT* ids, int count) {
    // The caller owns the result. Any failure deletes the half-made flyout and returns null, so a
    // flyout that is returned has all its commands.
    auto* flyout = new (std::nothrow) YFlyout;
    if (!flyout) return nullptr;
    if (!flyout->Create(DockingFrame(), TRUE)) {
        delete flyout;
        return nullptr;
    }
    // No ids make a flyout without buttons, not one blank button.
    static const UINT none = 0;
    const int n = ids && count > 0 ? count : 0;
    flyout->SetButtonIDs(n ? ids : &none, n);
    // A button that could not be added leaves a flyout short of commands.
    if (flyout->m_nCount != n) {
        delete flyout;
        return nullptr;
    }
    return flyout;
}

// Empties the slot but keeps it: m_arrFlyouts runs parallel to the button records, and taking a
// slot out would shift the later flyouts to the wrong buttons.
void YToolBar::DeleteFlyout(int index) {
    if (index < 0 || index >= m_arrFlyouts.GetSize()) return;
    delete static_cast<YFlyout*>(m_arrFlyouts[index]);
    m_arrFlyouts[index] = nullptr;
}

void YToolBar::DeleteFlyouts() {
    for (int i = 0; i < m_arrFlyouts.GetSize(); ++i)
        DeleteFlyout(i);
    m_arrFlyouts.RemoveAll();
}

BOOL YToolBar::AddFlyout(int index, const UINT* ids, int count) {
    if (index < 0 || index >= m_nCount || index >= m_arrFlyouts.GetSize() ||
        (m_pData[index].nStyle & TBBS_SEPARATOR))
        return FALSE;
    // The new flyout is made before the old one is deleted, so a failure leaves the button with
    // the flyout it had.
    YFlyout* flyout = MakeFlyout(ids, count);
    if (!flyout) return FALSE;
    DeleteFlyout(index);
    m_arrFlyouts[index] = flyout;
    if (m_hWnd) InvalidateButton(index);
    return TRUE;
}

// The dock site comes first, then an owner that is a frame, then the parent frame. The result may
// be null, and callers test for that.
CFrameWnd* YToolBar::DockingFrame() const {
    if (m_pDockSite) return m_pDockSite;
    CWnd* owner = GetOwner();
    if (owner && owner->IsFrameWnd()) return static_cast<CFrameWnd*>(owner);
    return GetParentFrame();
}

BOOL YToolBar::ApplyFrameSettings(DWORD style) {
    CCustomFrame* frame = custom(DockingFrame());
    // Window style bits such as WS_CHILD share this value with the bar's own bits; the mask keeps
    // them out of SetBarStyle.
    DWORD bar = style & CBRS_ALL;
    if (frame && frame->m_bToolTips) bar |= CBRS_TOOLTIPS | CBRS_FLYBY;
    SetBarStyle(bar);
    if (frame && frame->m_bLargeButtons) SetSizes(m_sizeLargeButton, m_sizeLargeImage);
    return TRUE;
}

BOOL YToolBar::Create(CWnd* parent, DWORD style, UINT id) {
    if (!CToolBar::Create(parent, style, id)) return FALSE;
    return ApplyFrameSettings(style);
}

BOOL YToolBar::Create(CWnd* parent, const char* name, const UINT* ids, int count, int id, DWORD dockStyle,
                      DWORD style) {
    UINT use = static_cast<UINT>(id);
    // An id of -1 asks for a free one, but only under a frame, whose list of bars can be searched.
    if (id == -1 && parent && parent->IsFrameWnd()) {
        auto& bars = static_cast<CFrameWnd*>(parent)->m_listControlBars;
        bool taken[AFX_IDW_CONTROLBAR_LAST - kFirstNewId + 1] = {};
        UINT highest = 0;
        for (INT_PTR i = 0; i < bars.GetSize(); ++i) {
            auto* bar = static_cast<CControlBar*>(bars[i]);
            if (!bar || !bar->m_hWnd || !bar->IsKindOf(RUNTIME_CLASS(YToolBar))) continue;
            const UINT bid = static_cast<UINT>(bar->GetDlgCtrlID());
            highest = std::max(highest, bid);
            if (bid >= kFirstNewId && bid <= AFX_IDW_CONTROLBAR_LAST) taken[bid - kFirstNewId] = true;
        }
        // One past the highest toolbar id in use, and never below kFirstNewId: with bars at 0xE820
        // and 0xE823 the new one gets 0xE824, and with none it gets 0xE820.
        use = std::max(kFirstNewId, highest + 1);
        // Past the bars' range the id would collide with commands: take the
        // lowest free one.
        if (use > AFX_IDW_CONTROLBAR_LAST) {
            // A bool takes one byte here, so sizeof taken is also the number of entries. With
            // every id taken the method fails before a window is made.
            UINT free = 0;
            while (free < sizeof taken && taken[free])
                ++free;
            if (free == sizeof taken) return FALSE;
            use = kFirstNewId + free;
        }
    }
    if (!Create(parent, style, use)) return FALSE;
    // The buttons are added after the window exists, because their images are asked from the frame
    // found through it.
    SetButtonIDs(ids, count);
    SetWindowText(name);
    // A dockStyle of -1 leaves docking off altogether.
    if (dockStyle != static_cast<DWORD>(-1)) EnableDocking(dockStyle);
    return TRUE;
}

BOOL YToolBar::CreateCopy(CWnd* parent, const YToolBar& source) {
    const DWORD style = source.GetBarStyle();
    if (!Create(parent, WS_CHILD | WS_VISIBLE | style, static_cast<UINT>(source.GetDlgCtrlID())))
        return FALSE;
    m_ptFloatPos = source.m_ptFloatPos;
    m_ptDockPos = source.m_ptDockPos;
    m_nDockID = source.m_nDockID;
    m_hSaveCursor = source.m_hSaveCursor;
    m_nCopyMode = source.m_nCopyMode;
    m_bDefault = source.m_bDefault;
    m_nFlyoutIndex = source.m_nFlyoutIndex;
    m_nRows = source.m_nRows;
    SetBarStyle(style);
    CString name;
    source.GetWindowText(name);
    SetWindowText(name);
    EnableDocking(CBRS_ALIGN_ANY);
    // The framework deletes the object when its window is destroyed, so the copy must be allocated
    // with new and not deleted again by its holder.
    m_bAutoDelete = TRUE;
    if (source.m_bDefault)
        SetDefaultButtons(source.m_arrDefaultIDs.GetData(),
                          static_cast<int>(source.m_arrDefaultIDs.GetSize()));
    // An empty source that has default buttons passes on just those defaults. Otherwise its layout
    // is rebuilt from ids, with 0 standing for a separator, as AddButton reads it.
    if (!source.IsEmpty() || !source.m_bDefault) {
        std::vector<UINT> ids;
        for (int i = 0; i < source.m_nCount; ++i)
            ids.push_back((source.m_pData[i].nStyle & TBBS_SEPARATOR) ? 0 : source.m_pData[i].nID);
        SetButtonIDs(ids.data(), static_cast<int>(ids.size()));
    }
    // Flyouts are matched by index. The loop also stops at this toolbar's own count, which is
    // smaller if a button could not be added.
    for (int i = 0; i < source.m_nCount && i < m_nCount && i < source.m_arrFlyouts.GetSize(); ++i) {
        auto* flyout = static_cast<YFlyout*>(source.m_arrFlyouts[i]);
        if (!flyout) continue;
        std::vector<UINT> ids;
        for (int k = 0; k < flyout->m_nCount; ++k)
            ids.push_back(flyout->m_pData[k].nID);
        AddFlyout(i, ids.data(), static_cast<int>(ids.size()));
    }
    return TRUE;
}

BOOL YToolBar::PreCreateWindow(CREATESTRUCTA& cs) {
    if (!CToolBar::PreCreateWindow(cs)) return FALSE;
    // Double clicks reach the toolbar: a class like its own with
    // CS_DBLCLKS, under a name of its own, so that windows of the first
    // class keep theirs.
    WNDCLASSA wc{};
    if (!GetClassInfoA(AfxGetInstanceHandle(), cs.lpszClass, &wc)) return FALSE;
    if (!(wc.style & CS_DBLCLKS)) {
        // AfxRegisterWndClass reports failure by throwing. Turned into FALSE here, it makes the
        // window's creation fail in the ordinary way.
        try {
            cs.lpszClass = AfxRegisterWndClass(wc.style | CS_DBLCLKS, wc.hCursor, wc.hbrBackground, wc.hIcon);
        } catch (CResourceException* e) {
            e->Delete();
            return FALSE;
        }
    }
    return TRUE;
}

void YToolBar::EnableDocking(DWORD dockStyle) {
    // Its own context in place of the framework's: sizes asked by message.
    if (m_pDockContext != m_pCustomDockContext) delete m_pDockContext;
    delete m_pCustomDockContext;
    // Nothing dangling should the new context not be made.
    m_pDockContext = m_pCustomDockContext = nullptr;
    m_pCustomDockContext = new YDockContext(this);
    m_pDockContext = m_pCustomDockContext;
    // The base makes a context of its own when m_pDockContext is null, so the custom one has to be
    // in place before this call.
    CControlBar::EnableDocking(dockStyle);
}

void YToolBar::SetSizes(SIZE button, SIZE image) {
    CToolBar::SetSizes(button, image);
    // The strip is cut into slots of the image width, so a new size makes the old strip unusable
    // and the images are fetched again. Flyouts take the same sizes.
    ReloadBitmap();
    for (int i = 0; i < m_arrFlyouts.GetSize(); ++i)
        if (auto* flyout = static_cast<YFlyout*>(m_arrFlyouts[i])) flyout->SetSizes(button, image);
}

// Null ids clear the list, yet the toolbar still counts as having defaults.
void YToolBar::SetDefaultButtons(const UINT* ids, int count) {
    m_arrDefaultIDs.RemoveAll();
    for (int i = 0; ids && i < count; ++i)
        m_arrDefaultIDs.Add(ids[i]);
    m_bDefault = TRUE;
}

void YToolBar::SetButtonIDs(const UINT* ids, int count) {
    // The strip goes first, so that AddButton finds an empty toolbar. The old records go too: ids
    // must not point into them, which is why OnMButtonDown passes a copy.
    if (m_hbmImages) DeleteObject(m_hbmImages);
    m_hbmImages = nullptr;
    CToolBar::SetButtons(nullptr, 0);
    DeleteFlyouts();
    if (ids) {
        for (int i = 0; i < count; ++i)
            AddButton(ids[i]);
    } else if (CToolBar::SetButtons(nullptr, 1)) {
        try {
            m_arrFlyouts.Add(nullptr);
        } catch (CMemoryException* e) {
            e->Delete();
            CToolBar::SetButtons(nullptr, 0);
        }
    }
    if (m_hWnd) Invalidate();
}

// Appends to the list without clearing it, with 0 for a separator. An empty toolbar adds nothing,
// so its blank button is not reported.
void YToolBar::GetButtonIDs(CUIntArray& ids) {
    if (!m_hbmImages) return;
    for (int i = 0; i < m_nCount; ++i)
        ids.Add((m_pData[i].nStyle & TBBS_SEPARATOR) ? 0 : m_pData[i].nID);
}

BOOL YToolBar::IsFlyout(int index) const {
    // The range test accepts any index, so the -1 of a missed HitTest can be passed straight in.
    return index >= 0 && index < m_nCount && index < m_arrFlyouts.GetSize() && m_arrFlyouts[index] != nullptr;
}

BOOL YToolBar::IsEmpty() const {
    // Emptiness goes by the strip, not by m_nCount: a toolbar with just a blank button or
    // separators still has records.
    return m_hbmImages == nullptr;
}

BOOL YToolBar::IsDefault() const {
    return m_bDefault;
}

int YToolBar::GetNumberImages() const {
    if (!m_hbmImages || m_sizeImage.cx <= 0) return 0;
    // A strip 48 pixels wide with images 16 wide holds 3.
    return info_of(m_hbmImages).bmWidth / m_sizeImage.cx;
}

// Separators own no slot in the strip, so the slot is the number of buttons before index. For
// button, separator, button, the record at index 2 uses slot 1.
int YToolBar::ImagePosition(int index) const {
    int n = 0;
    for (int i = 0; i < index && i < m_nCount; ++i)
        if (!(m_pData[i].nStyle & TBBS_SEPARATOR)) ++n;
    return n;
}

HBITMAP YToolBar::ExtractBitmap(HINSTANCE instance, UINT bitmapId, int image) {
    // The resource handle is global to the module state, so it is put back before the first
    // return. The caller owns the bitmap returned.
    const HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(instance);
    HRSRC found = instance ? FindResourceA(instance, MAKEINTRESOURCEA(bitmapId), RT_BITMAP) : nullptr;
    HBITMAP all = found ? LoadSysColorBitmap(instance, found) : nullptr;
    AfxSetResourceHandle(previous);
    if (!all) return nullptr;
    const BITMAP bm = info_of(all);
    HBITMAP out = nullptr;
    // An image past the bitmap's right edge has no pixels to give.
    if (image >= 0 && m_sizeImage.cx > 0 &&
        (static_cast<long long>(image) + 1) * m_sizeImage.cx <= bm.bmWidth) {
        out = blank(m_sizeImage.cx, bm.bmHeight);
        if (out && !copy_bits(out, 0, 0, all, image * m_sizeImage.cx, 0, m_sizeImage.cx, bm.bmHeight)) {
            DeleteObject(out);
            out = nullptr;
        }
    }
    DeleteObject(all);
    return out;
}

// The image of command id from the frame's categories, or null.
HBITMAP YToolBar::ImageOf(UINT id) {
    // The frame fills info in answer to WM_GETBITMAPINFO, and a zero answer means no image. The
    // caller must delete the bitmap returned.
    CFrameWnd* frame = DockingFrame();
    if (!id || !frame) return nullptr;
    YBitmapInfo info{};
    if (!frame->SendMessage(WM_GETBITMAPINFO, id, reinterpret_cast<LPARAM>(&info))) return nullptr;
    return ExtractBitmap(info.hInstance, info.nBitmapID, info.nImage);
}

// Adds one slot in the face colour at the right end, or makes the strip with its first slot. The
// old strip is replaced after the copy has succeeded, so a failure leaves it in use.
BOOL YToolBar::Grow() {
    const int iw = m_sizeImage.cx, ih = m_sizeImage.cy;
    if (iw <= 0 || ih <= 0) return FALSE;
    if (!m_hbmImages) {
        m_hbmImages = blank(iw, ih);
        return m_hbmImages != nullptr;
    }
    const BITMAP bm = info_of(m_hbmImages);
    HBITMAP wider = blank(bm.bmWidth + iw, bm.bmHeight);
    if (!wider) return FALSE;
    if (!copy_bits(wider, 0, 0, m_hbmImages, 0, 0, bm.bmWidth, bm.bmHeight)) {
        DeleteObject(wider);
        return FALSE;
    }
    DeleteObject(m_hbmImages);
    m_hbmImages = wider;
    return TRUE;
}

BOOL YToolBar::AddBitmap(HBITMAP bitmap, int position) {
    // Counted before Grow adds a slot, because the shift below moves the images that were there
    // before.
    const int count = GetNumberImages();
    position = std::clamp(position, 0, count);
    if (!Grow()) return FALSE;
    const int iw = m_sizeImage.cx, ih = m_sizeImage.cy;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc ? SelectObject(dc, m_hbmImages) : nullptr;
    if (old) {
        // Overlapping rightwards: BitBlt within one surface copies as if
        // through a buffer.
        if (position < count)
            BitBlt(dc, (position + 1) * iw, 0, (count - position) * iw, ih, dc, position * iw, 0, SRCCOPY);
        const RECT slot{position * iw, 0, (position + 1) * iw, ih};
        FillRect(dc, &slot, GetSysColorBrush(COLOR_BTNFACE));
        SelectObject(dc, old);
    }
    if (dc) DeleteDC(dc);
    // A null bitmap leaves the slot blank and still succeeds, so a command without an image keeps
    // its place. A bitmap larger than the slot is cut off, or it would spill into the next one.
    if (bitmap) {
        const BITMAP bm = info_of(bitmap);
        copy_bits(m_hbmImages, position * iw, 0, bitmap, 0, 0, std::min<int>(iw, bm.bmWidth),
                  std::min<int>(ih, bm.bmHeight));
    }
    return TRUE;
}

void YToolBar::RemoveBitmap(int position) {
    const int count = GetNumberImages();
    if (position < 0 || position >= count) return;
    // Removing the last image drops the strip altogether, which is what makes IsEmpty true.
    if (count == 1) {
        DeleteObject(m_hbmImages);
        m_hbmImages = nullptr;
        return;
    }
    const int iw = m_sizeImage.cx;
    const BITMAP bm = info_of(m_hbmImages);
    HBITMAP narrower = blank(bm.bmWidth - iw, bm.bmHeight);
    if (!narrower) return;
    // The strip is rebuilt from the parts on either side of the slot. Taking slot 1 from three
    // images 16 wide copies x 0 to 16, then x 32 to 48 to x = 16.
    copy_bits(narrower, 0, 0, m_hbmImages, 0, 0, position * iw, bm.bmHeight);
    copy_bits(narrower, position * iw, 0, m_hbmImages, (position + 1) * iw, 0, (count - position - 1) * iw,
              bm.bmHeight);
    DeleteObject(m_hbmImages);
    m_hbmImages = narrower;
}

void YToolBar::ReloadBitmap() {
    // AddBitmap works on m_hbmImages, so the old strip is set aside while a new one grows from
    // nothing. It is deleted only when each button has its slot.
    HBITMAP old = m_hbmImages;
    m_hbmImages = nullptr;
    bool ok = true;
    for (int i = 0, n = 0; ok && i < m_nCount; ++i) {
        if (m_pData[i].nStyle & TBBS_SEPARATOR) continue;
        HBITMAP image = ImageOf(m_pData[i].nID);
        ok = AddBitmap(image, n++);
        if (image) DeleteObject(image);
    }
    if (!ok) {
        // The old strip stays: it still has one slot a button.
        if (m_hbmImages) DeleteObject(m_hbmImages);
        m_hbmImages = old;
        return;
    }
    if (old) DeleteObject(old);
    if (m_hWnd) Invalidate();
}

// Inserts a button, or a separator when id is 0, and returns its index or -1 on failure. Without
// dropRect it goes at the end. A dropRect is in screen coordinates and picks the place among the
// present items.
int YToolBar::AddButton(UINT id, LPCRECT dropRect, const UINT* flyoutIds, int flyoutCount) {
    // An empty toolbar's records (its blank button, or the last button
    // moved away) are no buttons: the new one takes their place. Separators
    // read before a toolbar's first image are kept.
    bool placeholder = !m_hbmImages;
    for (int i = 0; placeholder && i < m_nCount; ++i)
        if (m_pData[i].nStyle & TBBS_SEPARATOR) placeholder = false;
    int at = placeholder ? 0 : m_nCount, removed = -1;
    if (dropRect && !placeholder && m_nCount > 0) {
        CRect drop(*dropRect);
        ScreenToClient(reinterpret_cast<LPPOINT>(&drop.left));
        ScreenToClient(reinterpret_cast<LPPOINT>(&drop.right));
        const bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
        const int centre = horz ? (drop.left + drop.right) / 2 : (drop.top + drop.bottom) / 2;
        for (int i = 0; i < m_nCount; ++i) {
            CRect r(0, 0, 0, 0);
            GetItemRect(i, &r);
            // Stops at the first item that starts past the drop's near edge. With buttons at 0, 24
            // and 48 and a drop starting at 30, that is the one at 48, so the new button goes in
            // at index 2. If there is none, it goes last.
            if (horz ? r.left <= drop.left : r.top <= drop.top) continue;
            at = i;
            if (m_pData[i].nStyle & TBBS_SEPARATOR) {
                const int near = horz ? r.left : r.top, far = horz ? r.right : r.bottom;
                // Over a separator the drop's centre decides. For one from 48 to 54, a centre of
                // 42 inserts before it, 52 puts the button in its place and 58 inserts after it.
                if (centre >= near && centre < far) {
                    removed = i;
                } else if (centre >= far) {
                    at = i + 1;
                }
            }
            break;
        }
    }
    // The flyout, new id list, flyout slots, records and strip are all made
    // before any is changed, so that running out leaves the toolbar as it
    // was.
    YFlyout* flyout = nullptr;
    if (flyoutIds && id && !(flyout = MakeFlyout(flyoutIds, flyoutCount))) return -1;
    if (placeholder) DeleteFlyouts();
    CUIntArray ids;
    try {
        for (int i = 0; !placeholder && i < m_nCount; ++i)
            ids.Add((m_pData[i].nStyle & TBBS_SEPARATOR) ? 0 : m_pData[i].nID);
        ids.InsertAt(at, id);
        // The slot stays null until nothing more can fail, so the failure paths can take it out
        // and delete the flyout separately.
        m_arrFlyouts.InsertAt(at, nullptr);
    } catch (CMemoryException* e) {
        e->Delete();
        delete flyout;
        return -1;
    }
    // The insertion pushed the replaced separator up by one: dropped on separator 3, the new
    // button is at 3 and the separator at 4.
    if (removed >= 0) ids.RemoveAt(removed < at ? removed : removed + 1);
    const int index = removed >= 0 && removed < at ? at - 1 : at;
    const int n = static_cast<int>(ids.GetSize());
    auto* records = new (std::nothrow) AFX_TBBUTTON[static_cast<size_t>(n)]();
    HBITMAP image = id ? ImageOf(id) : nullptr;
    // Ids of 0 are separators without images, so the nonzero ids before the new one give its slot
    // in the strip.
    int position = 0;
    for (int i = 0; i < index; ++i)
        if (ids[i]) ++position;
    // m_pData has not been touched yet, so a failure here just frees the new objects and takes the
    // flyout slot out again.
    if (!records || (id && !AddBitmap(image, position))) {
        delete[] records;
        if (image) DeleteObject(image);
        m_arrFlyouts.RemoveAt(at);
        delete flyout;
        return -1;
    }
    if (image) DeleteObject(image);
    if (removed >= 0) m_arrFlyouts.RemoveAt(removed < at ? removed : removed + 1);
    // iImage is a slot number for a button but a width for a separator. Ids 5, 0, 7 get 0, the
    // default gap of 6, and 1.
    for (int i = 0, next = 0; i < n; ++i) {
        records[i].nID = ids[i];
        records[i].nStyle = ids[i] ? TBBS_BUTTON : TBBS_SEPARATOR;
        records[i].iImage = ids[i] ? next++ : m_cxDefaultGap;
    }
    delete[] m_pData;
    m_pData = records;
    m_nCount = n;
    // Keeps the focus on the same button. If separator 2 is replaced while the focus is at 4, the
    // index goes to 3 and, since 2 is not past it, back to 4.
    if (m_pBar == this) {
        if (removed >= 0 && removed < m_nIndex) --m_nIndex;
        if (index <= m_nIndex) ++m_nIndex;
    }
    m_arrFlyouts[index] = flyout;
    if (m_hWnd) Invalidate();
    return index;
}

void YToolBar::StripSeparators() {
    for (int i = 0; i < m_nCount;) {
        const bool sep = m_pData[i].nStyle & TBBS_SEPARATOR;
        // A separator goes if it is first, last or followed by another. The index does not advance
        // after a removal, so the record that moved in is tested too: separator, A, separator,
        // separator, B, separator ends as A, separator, B.
        const bool lone = sep && (i == 0 || i == m_nCount - 1 || (m_pData[i + 1].nStyle & TBBS_SEPARATOR));
        if (!lone) {
            ++i;
            continue;
        }
        for (int j = i; j + 1 < m_nCount; ++j)
            m_pData[j] = m_pData[j + 1];
        --m_nCount;
        if (i < m_arrFlyouts.GetSize()) m_arrFlyouts.RemoveAt(i);
        if (m_pBar == this && i < m_nIndex) --m_nIndex;
    }
    // Renumbers the buttons to match the strip's order. Separators are left out because their
    // iImage holds a width.
    for (int i = 0, next = 0; i < m_nCount; ++i)
        if (!(m_pData[i].nStyle & TBBS_SEPARATOR)) m_pData[i].iImage = next++;
}

BOOL YToolBar::RemoveButton(int index) {
    if (index < 0 || index >= m_nCount) return FALSE;
    const bool separator = m_pData[index].nStyle & TBBS_SEPARATOR;
    // Worked out before any record moves, since the slot depends on the buttons in front of this
    // one.
    const int position = ImagePosition(index);
    if (index < m_arrFlyouts.GetSize()) {
        DeleteFlyout(index);
        m_arrFlyouts.RemoveAt(index);
    }
    if (!separator) RemoveBitmap(position);
    // Counts the other buttons. With none left the result is FALSE, although the flyout and image
    // are already gone, so a caller cannot take FALSE to mean that nothing changed.
    int buttons = 0;
    for (int i = 0; i < m_nCount; ++i)
        if (i != index && !(m_pData[i].nStyle & TBBS_SEPARATOR)) ++buttons;
    // The last button: its record stays for the caller to decide on.
    if (buttons == 0) return FALSE;
    for (int j = index; j + 1 < m_nCount; ++j)
        m_pData[j] = m_pData[j + 1];
    --m_nCount;
    // A focus behind the removed button moves down with it; a focus on the button itself ends.
    // StripSeparators then corrects the index for the separators it removes.
    if (m_pBar == this) {
        if (index < m_nIndex)
            --m_nIndex;
        else if (index == m_nIndex)
            m_pBar = nullptr;
    }
    StripSeparators();
    if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout();
    if (m_hWnd) Invalidate();
    return TRUE;
}

BOOL YToolBar::SwapCommand(UINT newId, int index) {
    if (index < 0 || index >= m_nCount || (m_pData[index].nStyle & TBBS_SEPARATOR)) return FALSE;
    // The image is fetched first, and without one the button keeps its old command. The new image
    // overwrites the button's slot, so the strip keeps its width, and a flyout on the button
    // stays.
    HBITMAP image = ImageOf(newId);
    if (!image) return FALSE;
    const int position = ImagePosition(index);
    if (position < GetNumberImages()) {
        const BITMAP bm = info_of(image);
        copy_bits(m_hbmImages, position * m_sizeImage.cx, 0, image, 0, 0,
                  std::min<int>(m_sizeImage.cx, bm.bmWidth), std::min<int>(m_sizeImage.cy, bm.bmHeight));
    }
    DeleteObject(image);
    m_pData[index].nID = newId;
    InvalidateButton(index);
    return TRUE;
}

void YToolBar::GetButtonInfo(int index, UINT& id, UINT& style, int& image) const {
    CToolBar::GetButtonInfo(index, id, style, image);
}

void YToolBar::SetButtonInfo(int index, UINT id, UINT style, int image) {
    CToolBar::SetButtonInfo(index, id, style, image);
}

UINT YToolBar::GetItemID(int index) const {
    return CToolBar::GetItemID(index);
}

UINT YToolBar::_GetButtonStyle(int index) const {
    return CToolBar::GetButtonStyle(index);
}

void YToolBar::_SetButtonStyle(int index, UINT style) {
    AFX_TBBUTTON* b = _GetButtonPtr(index);
    if (!b) return;
    const UINT old = b->nStyle;
    b->nStyle = style;
    // Repaints on a change of style, except when the button is pressed both before and after it.
    if (old != style && !((old & TBBS_PRESSED) && (style & TBBS_PRESSED))) InvalidateButton(index);
}

AFX_TBBUTTON* YToolBar::_GetButtonPtr(int index) const {
    return CToolBar::_GetButtonPtr(index);
}

namespace {

// The item state of a YToolBar button, through the toolbar's own style
// setter.
class ToolState : public CCmdUI {
  public:
    void Enable(BOOL on) override {
        // Tells DoUpdate that a handler has set the state itself. Otherwise DoUpdate may enable or
        // disable the button by whether a command handler exists.
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<YToolBar*>(m_pOther);
        const UINT style = bar->_GetButtonStyle(static_cast<int>(m_nIndex)) & ~TBBS_DISABLED;
        bar->_SetButtonStyle(static_cast<int>(m_nIndex), on ? style : style | TBBS_DISABLED);
    }
    void SetCheck(int check) override {
        auto* bar = static_cast<YToolBar*>(m_pOther);
        UINT style = bar->_GetButtonStyle(static_cast<int>(m_nIndex)) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
        if (check == 1)
            style |= TBBS_CHECKED;
        else if (check == 2)
            style |= TBBS_INDETERMINATE;
        // A command whose handler sets a check becomes a check button, and from then on
        // OnLButtonUp toggles it on each click.
        bar->_SetButtonStyle(static_cast<int>(m_nIndex), style | TBBS_CHECKBOX);
    }
    // The base would put the text on m_pOther, which is the whole toolbar here, and so overwrite
    // its title.
    void SetText(LPCSTR) override {}
};

} // namespace

// Refreshes one button at once instead of waiting for the next idle update, so that a click is
// judged by the current state. The handler may destroy the toolbar, so callers test the window
// afterwards.
void YToolBar::UpdateButton(int index) {
    CWnd* owner = GetOwner();
    CFrameWnd* target = owner && owner->IsFrameWnd() ? static_cast<CFrameWnd*>(owner) : GetParentFrame();
    if (!target || index < 0 || index >= m_nCount) return;
    ToolState state;
    state.m_pOther = this;
    state.m_nIndex = static_cast<UINT>(index);
    state.m_nIndexMax = static_cast<UINT>(m_nCount);
    state.m_nID = GetItemID(index);
    state.DoUpdate(target, target->m_bAutoMenuEnable);
}

void YToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
    ToolState state;
    state.m_pOther = this;
    const HWND self = m_hWnd;
    // A handler may destroy the toolbar: look at nothing of it afterwards.
    for (int i = 0; ::IsWindow(self) && i < m_nCount; ++i) {
        if (m_pData[i].nStyle & TBBS_SEPARATOR) continue;
        // The count and id are read afresh for each button because the handler before may have
        // changed the buttons.
        state.m_nIndexMax = static_cast<UINT>(m_nCount);
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nID = m_pData[i].nID;
        state.DoUpdate(target, disableIfNoHandler);
    }
}

INT_PTR YToolBar::OnCmdHitTest(CPoint point, CPoint* center) const {
    const INT_PTR bar = CControlBar::OnCmdHitTest(point, center);
    if (bar != -1) return bar;
    const int hit = const_cast<YToolBar*>(this)->HitTest(point);
    // Gives the command id under the point, not the button's index.
    return hit < 0 ? -1 : static_cast<INT_PTR>(m_pData[hit].nID);
}

LRESULT YToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Commands come here from the toolbar's own posts in OnLButtonUp and OpenFlyout. The owner
    // gets them first, and the base sees those it does not take. The owner's handler may destroy
    // the toolbar, hence the test.
    if (message == WM_COMMAND) {
        const HWND self = m_hWnd;
        CWnd* owner = GetOwner();
        if (owner && owner->OnCommand(wParam, lParam)) return 0;
        if (!::IsWindow(self)) return 0;
    }
    return CToolBar::WindowProc(message, wParam, lParam);
}

// Clicks.

void YToolBar::OnLButtonDown(UINT flags, CPoint point) {
    m_nFlyoutIndex = -1;
    if (!m_hbmImages) {
        CControlBar::OnLButtonDown(flags, point);
        StoreLastPosition();
        return;
    }
    const int hit = HitTest(point);
    CCustomFrame* frame = custom(DockingFrame());
    // While the frame is customizing, or with Alt held, a press drags the button instead of
    // clicking it. The last argument says whether Ctrl was held.
    if (hit >= 0 && ((frame && frame->m_bCustomizing) || (GetKeyState(VK_MENU) & 0x8000))) {
        DoDrag(point, hit, (GetKeyState(VK_CONTROL) & 0x8000) != 0);
        return;
    }
    const HWND self = m_hWnd;
    // A flyout without buttons is never opened: its button acts as a plain one.
    if (IsFlyout(hit) && static_cast<YFlyout*>(m_arrFlyouts[hit])->m_nCount > 0) {
        Default();
        if (!::IsWindow(self)) return;
        m_iButtonCapture = -1;
        m_nFlyoutIndex = hit;
        // Three things can end the wait: the timer opens the flyout, leaving the button opens it
        // sooner, and releasing it makes a plain click. A disabled button takes no capture, so
        // moving off it does not open the flyout.
        SetTimer(2, static_cast<UINT>(m_nFlyoutTime));
        if (!(_GetButtonStyle(hit) & TBBS_DISABLED)) SetCapture();
        return;
    }
    m_iButtonCapture = hit;
    if (hit < 0) {
        CControlBar::OnLButtonDown(flags, point);
        return;
    }
    UpdateButton(hit);
    if (!::IsWindow(self)) return;
    // Fetched after UpdateButton, because a handler may have replaced the records and an earlier
    // pointer would be stale.
    AFX_TBBUTTON* b = _GetButtonPtr(hit);
    if (!b || (b->nStyle & TBBS_DISABLED)) {
        m_iButtonCapture = -1;
        return;
    }
    b->nStyle |= TBBS_PRESSED;
    InvalidateButton(hit);
    UpdateWindow();
    SetCapture();
    if (CWnd* owner = GetOwner()) owner->SendMessage(WM_SETMESSAGESTRING, b->nID);
    if (!::IsWindow(self)) return;
    StoreLastPosition();
}

void YToolBar::OnMouseMove(UINT flags, CPoint point) {
    // Leaving the held flyout button opens its flyout at once.
    if (m_nFlyoutIndex >= 0 && CWnd::GetCapture() == this && HitTest(point) != m_nFlyoutIndex) {
        KillTimer(2);
        OpenFlyout();
        return;
    }
    if (m_iButtonCapture < 0) {
        CControlBar::OnMouseMove(flags, point);
        return;
    }
    // The capture went to another window, so the press is given up and the idle message returns to
    // the status line.
    if (CWnd::GetCapture() != this) {
        m_iButtonCapture = -1;
        if (CWnd* owner = GetOwner()) owner->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
        return;
    }
    const UINT style = _GetButtonStyle(m_iButtonCapture);
    // The button looks pressed while the mouse is over it and released while it is away, with the
    // capture held throughout.
    const UINT now = HitTest(point) == m_iButtonCapture ? style | TBBS_PRESSED : style & ~TBBS_PRESSED;
    if (now != style) {
        _SetButtonStyle(m_iButtonCapture, now);
        UpdateWindow();
    }
}

void YToolBar::OnLButtonUp(UINT flags, CPoint point) {
    if (m_nFlyoutIndex >= 0) {
        // Released before the flyout opened: a plain click.
        KillTimer(2);
        // From here on the flyout button is treated as any captured button, so a short click sends
        // its current command.
        m_iButtonCapture = m_nFlyoutIndex;
        m_nFlyoutIndex = -1;
    }
    if (m_iButtonCapture < 0) {
        CControlBar::OnLButtonUp(flags, point);
        return;
    }
    const HWND self = m_hWnd;
    const int index = m_iButtonCapture;
    if (HitTest(point) == index) {
        CRect r(0, 0, 0, 0);
        GetItemRect(index, &r);
        ClientToScreen(reinterpret_cast<LPPOINT>(&r.left));
        ClientToScreen(reinterpret_cast<LPPOINT>(&r.right));
        m_rectLast = r;
    }
    UINT command = 0;
    _SetButtonStyle(index, _GetButtonStyle(index) & ~TBBS_PRESSED);
    // A command results only if the capture was still held, the mouse came up on the same button
    // and the button is still enabled after a fresh update.
    if (CWnd::GetCapture() == this) {
        ReleaseCapture();
        if (HitTest(point) == index) {
            UpdateButton(index);
            if (!::IsWindow(self)) return;
            UINT style = _GetButtonStyle(index);
            if (!(style & TBBS_DISABLED)) {
                command = GetItemID(index);
                // Clears the indeterminate bit and flips the check: checked becomes unchecked,
                // while unchecked and indeterminate become checked.
                if (style & TBBS_CHECKBOX) style = (style & ~TBBS_INDETERMINATE) ^ TBBS_CHECKED;
                _SetButtonStyle(index, style);
            }
        }
    }
    if (CWnd* owner = GetOwner()) owner->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    if (!::IsWindow(self)) return;
    InvalidateButton(index);
    UpdateWindow();
    m_iButtonCapture = -1;
    // Posted, not sent, so the command's handler runs after this method has returned and may even
    // destroy the toolbar.
    if (command) PostMessage(WM_COMMAND, command, reinterpret_cast<LPARAM>(self));
}

void YToolBar::OnTimer(UINT_PTR id) {
    if (id != 2) {
        CToolBar::OnTimer(id);
        return;
    }
    // The timer would otherwise repeat while the flyout runs its own message loop.
    KillTimer(2);
    OpenFlyout();
}

void YToolBar::OpenFlyout() {
    const int index = m_nFlyoutIndex;
    // Cleared before anything is dispatched, so a mouse message or timer arriving meanwhile does
    // not open the same flyout again.
    m_nFlyoutIndex = -1;
    if (!IsFlyout(index)) return;
    const HWND self = m_hWnd;
    auto* flyout = static_cast<YFlyout*>(m_arrFlyouts[index]);
    // The frame activates the commands once, at the first opening. That call may destroy the
    // toolbar or replace the flyout, so the slot is compared with the pointer before it is used.
    if (!flyout->m_bActivated) {
        flyout->m_bActivated = TRUE;
        if (CCustomFrame* frame = custom(DockingFrame())) frame->ActivateFlyoutCommands(flyout);
        if (!::IsWindow(self) || !IsFlyout(index) || m_arrFlyouts[index] != flyout) return;
    }
    const int chosen = flyout->DisplayFlyout(this, index);
    // A message dispatched inside the loop may have destroyed this toolbar.
    if (!::IsWindow(self) || index >= m_nCount) return;
    UINT style = _GetButtonStyle(index);
    if (chosen != -1) {
        // The chosen command takes over the button, so a later short click repeats it without
        // opening the flyout.
        SwapCommand(static_cast<UINT>(chosen), index);
        if (style & TBBS_CHECKBOX) style = (style & ~TBBS_INDETERMINATE) ^ TBBS_CHECKED;
    }
    if (CWnd* owner = GetOwner()) owner->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    if (!::IsWindow(self) || index >= m_nCount) return;
    UINT id, old;
    int image;
    // The id and image are read again after SwapCommand and written back unchanged; the call
    // serves to store the style without its pressed bit.
    GetButtonInfo(index, id, old, image);
    SetButtonInfo(index, id, style & ~TBBS_PRESSED, image);
    UpdateButton(index);
    if (!::IsWindow(self)) return;
    InvalidateButton(index);
    UpdateWindow();
    if (chosen != -1) PostMessage(WM_COMMAND, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(self));
}

void YToolBar::OnMButtonDown(UINT, CPoint) {
    CUIntArray ids;
    for (int i = 0; i < m_nCount; ++i)
        if (!(m_pData[i].nStyle & TBBS_SEPARATOR)) ids.Add(m_pData[i].nID);
    const int n = static_cast<int>(ids.GetSize());
    if (!m_hbmImages || n < 2) {
        AfxMessageBox("Must have at least two buttons to create a flyout!");
        return;
    }
    // Folds the toolbar into one button: ids 10, 20 and 30 become a button for 10 whose flyout
    // offers all three. Separators are lost. The focus is cleared first because its index may not
    // exist afterwards.
    std::vector<UINT> all(ids.GetData(), ids.GetData() + n);
    ClearActiveFocus(this);
    SetButtonIDs(all.data(), 1);
    AddFlyout(0, all.data(), n);
    if (CFrameWnd* frame = DockingFrame()) frame->RecalcLayout();
}

void YToolBar::OnLButtonDblClk(UINT flags, CPoint point) {
    // The second press of a double click arrives as this message and not through OnLButtonDown, so
    // the held flyout is reset here as well.
    m_nFlyoutIndex = -1;
    if (HitTest(point) >= 0) return; // on a button: swallowed
    if (!IsFloating()) {
        const HWND self = m_hWnd;
        SendMessage(WM_CHANGEDOCKSTATE);
        if (!::IsWindow(self)) return;
    }
    CToolBar::OnLButtonDblClk(flags, point);
}

int YToolBar::OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message) {
    CCustomFrame* frame = custom(DockingFrame());
    // Keeps the click from activating the window while customizing, yet still delivers it, so
    // buttons can be dragged.
    if (frame && frame->m_bCustomizing) return MA_NOACTIVATE;
    return CToolBar::OnMouseActivate(topLevel, hitTest, message);
}

void YToolBar::OnSysColorChange() {
    CToolBar::OnSysColorChange();
    RebuildToolbarDither();
    // The images and their background are made in system colours, so they are loaded again. The
    // Invalidate after it is still needed, because ReloadBitmap returns without a repaint when it
    // fails.
    ReloadBitmap();
    Invalidate();
}

// The active focus.

void YToolBar::SetActiveFocus(YToolBar* bar, int index) {
    // Moving the focus to another toolbar repaints the old one as well, or its mark would stay on
    // screen. A null bar is accepted and takes the focus away.
    YToolBar* old = m_pBar;
    m_pBar = bar;
    m_nIndex = index;
    if (old && old != bar && old->m_hWnd) old->Invalidate();
    DrawActiveFocus();
}

void YToolBar::ClearActiveFocus(YToolBar* bar) {
    // A null bar clears the focus wherever it is; a given bar clears it only if it holds it, so
    // one toolbar cannot take away another's.
    if (!m_pBar || (bar && bar != m_pBar)) return;
    YToolBar* old = m_pBar;
    m_pBar = nullptr;
    if (old->m_hWnd) old->Invalidate();
}

void YToolBar::DrawActiveFocus() {
    if (m_pBar && m_pBar->m_hWnd) m_pBar->Invalidate();
}

void YToolBar::SetFlyoutTime(int ms) {
    // Takes effect at the next press; a wait already running keeps its old time.
    m_nFlyoutTime = ms;
}

int YToolBar::GetFlyoutTime() {
    return m_nFlyoutTime;
}
