// The tree's items through its messages: insertion order (first, last,
// sorted, after a sibling), navigation by every TVGN code, item fields and
// text limits, rectangles and hit tests, deletion with its notifications,
// deleted handles, and handlers that delete items or the whole tree while
// they are told.
#include "tree_fixture.h"

using treetest::TreeTest;

namespace {

// TVS_LINESATROOT gives top-level items a button column too, so A's text starts one indent in (19)
// and not at 0.
constexpr DWORD kStyle = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;

// Adds a sibling walk to the shared fixture, so a test can compare a whole level of the tree as
// one string.
struct Items : TreeTest {
    // The names of the children of under (in), in order.
    std::string children(HTREEITEM under) {
        std::string s;
        // A null handle asks for the first top-level item, so children(nullptr) lists the roots.
        // The walk follows only TVGN_NEXT and ends at the null after the last sibling.
        for (HTREEITEM c = next(TVGN_CHILD, under); c; c = next(TVGN_NEXT, c))
            s += (s.empty() ? "" : " ") + name(c);
        return s;
    }
};

TEST_F(Items, InsertionPlacesFirstLastSortedAndAfterASibling) {
    make_tree(kStyle);
    add("m");
    add("b", TVI_ROOT, TVI_FIRST);
    add("z");
    // The order goes m, then b m, then b m z; k placed after b gives b k m z.
    add("k", TVI_ROOT, items["b"]);
    EXPECT_EQ(children(nullptr), "b k m z");
    // Sorted without case, among children already sorted.
    HTREEITEM p = add("p");
    // A case-sensitive sort would give Alpha BETA0 alpha2 beta gamma. A text that is a prefix of
    // another comes first, so Alpha precedes alpha2 and beta precedes BETA0.
    for (const char* n : {"beta", "Alpha", "gamma", "alpha2", "BETA0"})
        add(n, p, TVI_SORT);
    EXPECT_EQ(children(p), "Alpha alpha2 beta BETA0 gamma");
    // A place that is not a child of the parent, or a deleted parent.
    EXPECT_EQ(add("x", p, items["m"]), nullptr);
    HTREEITEM gone = add("gone");
    send(TVM_DELETEITEM, 0, gone);
    EXPECT_EQ(add("y", gone), nullptr);
    // Five roots (m, b, z, k, p) and five children of p; the refused x and y and the deleted gone
    // add nothing.
    EXPECT_EQ(send(TVM_GETCOUNT), 10);
    // Null text is empty; the parameter and the images are kept.
    TV_INSERTSTRUCTA in{};
    in.hParent = TVI_ROOT;
    in.hInsertAfter = TVI_LAST;
    // TVIF_TEXT is set while pszText stays null from the zeroed structure, which is the null text
    // case.
    in.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    in.item.iImage = 3;
    in.item.iSelectedImage = 4;
    in.item.lParam = 77;
    in.item.cChildren = 1;
    auto h = reinterpret_cast<HTREEITEM>(send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
    ASSERT_NE(h, nullptr);
    TV_ITEMA got{};
    got.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN | TVIF_STATE;
    got.hItem = h;
    ASSERT_TRUE(send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&got)));
    EXPECT_EQ(got.iImage, 3);
    EXPECT_EQ(got.iSelectedImage, 4);
    EXPECT_EQ(got.lParam, 77);
    EXPECT_EQ(got.cChildren, 1);
    EXPECT_EQ(got.state, 0u);
    EXPECT_EQ(text_of(h), "");
}

TEST_F(Items, EveryNavigationCode) {
    make_tree(kStyle);
    // The tests rely on this shape: A holds A1 and A2, A2 holds A2a, B is a leaf and C holds C1.
    // That makes seven items, with A shut until a test expands it.
    standard_tree();
    send(TVM_EXPAND, TVE_EXPAND, items["A"]);
    send(TVM_SELECTITEM, TVGN_CARET, items["B"]);
    send(TVM_SELECTITEM, TVGN_DROPHILITE, items["C"]);
    // A null from sends a null handle; a null to expects no item, which name() spells "-". The
    // last row checks that an unknown code finds nothing.
    const struct {
        UINT code;
        const char *from, *to;
    } cases[] = {
        {TVGN_ROOT, nullptr, "A"},
        {TVGN_NEXT, "A", "B"},
        {TVGN_NEXT, "C", nullptr},
        {TVGN_PREVIOUS, "B", "A"},
        {TVGN_PREVIOUS, "A1", nullptr},
        {TVGN_PARENT, "A2a", "A2"},
        {TVGN_PARENT, "A", nullptr},
        {TVGN_CHILD, "A", "A1"},
        {TVGN_CHILD, nullptr, "A"},
        {TVGN_CHILD, "B", nullptr},
        {TVGN_FIRSTVISIBLE, nullptr, "A"},
        {TVGN_NEXTVISIBLE, "A", "A1"},
        {TVGN_NEXTVISIBLE, "A2", "B"},
        {TVGN_NEXTVISIBLE, "A2a", nullptr}, // hidden: A2 is shut
        {TVGN_PREVIOUSVISIBLE, "B", "A2"},
        {TVGN_PREVIOUSVISIBLE, "A", nullptr},
        {TVGN_DROPHILITE, nullptr, "C"},
        {TVGN_CARET, nullptr, "B"},
        {0x77, "A", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(name(next(c.code, c.from ? items[c.from] : nullptr)), c.to ? c.to : "-")
            << c.code << " " << (c.from ? c.from : "null");
    // The caret and the drop target also show as state bits on their items, and here they sit on
    // two different items.
    EXPECT_EQ(state("B") & TVIS_SELECTED, static_cast<UINT>(TVIS_SELECTED));
    EXPECT_EQ(state("C") & TVIS_DROPHILITED, static_cast<UINT>(TVIS_DROPHILITED));
}

TEST_F(Items, TextIsWrittenWithinItsBuffer) {
    make_tree(kStyle);
    HTREEITEM h = add("long", TVI_ROOT, TVI_LAST, "Hello");
    // The sizes cover no room, room for the terminator alone, truncation, one short of fitting, an
    // exact fit (5 characters and the terminator) and plenty.
    for (int size : {0, 1, 3, 5, 6, 40}) {
        char buffer[48];
        std::memset(buffer, '#', sizeof buffer);
        TV_ITEMA i{};
        i.mask = TVIF_TEXT;
        i.hItem = h;
        i.pszText = buffer;
        i.cchTextMax = size;
        EXPECT_TRUE(send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&i)));
        // cchTextMax counts the terminator, so size 3 yields "He" and size 5 yields "Hell".
        const std::string want = std::string("Hello").substr(0, size ? size - 1 : 0);
        if (size == 0) {
            EXPECT_EQ(buffer[0], '#');
        } else {
            EXPECT_EQ(std::string(buffer), want) << size;
        }
        // The byte after the terminator must keep its fill: for size 3 that is buffer[3], for size
        // 40 buffer[6], so a short text must not pad the rest. For size 0 it is buffer[0].
        EXPECT_EQ(buffer[size ? want.size() + 1 : 0], '#') << "written past the text, size " << size;
    }
    // Texts longer than 255 characters are the control's to keep.
    const std::string big(600, 'q');
    TV_ITEMA set{};
    set.mask = TVIF_TEXT;
    set.hItem = h;
    set.pszText = const_cast<char*>(big.c_str());
    EXPECT_TRUE(send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&set)));
    // The comparison covers 299 characters, enough to show that the text was not cut at 255.
    EXPECT_EQ(text_of(h), big.substr(0, 299));
}

TEST_F(Items, RectanglesAndHitTestsFollowTheLayout) {
    make_tree(kStyle, 120, 120);
    standard_tree();
    send(TVM_EXPAND, TVE_EXPAND, items["A"]);
    // Indent 19, lines at root: A's text box from 19, A1's from 38; rows of
    // 16; 2 pixels each side of 6-pixel characters.
    const RECT a = rect("A"), a1 = rect("A1"), b_whole = rect("B", false);
    EXPECT_EQ(a.left, 19);
    EXPECT_EQ(a.right, 19 + 6 + 4);
    EXPECT_EQ(a.top, 0);
    EXPECT_EQ(a.bottom, 16);
    EXPECT_EQ(a1.left, 38);
    EXPECT_EQ(a1.right, 38 + 12 + 4);
    EXPECT_EQ(a1.top, 16);
    EXPECT_EQ(b_whole.left, 0);
    // The window is 120 wide with a one-pixel border on each side, so a whole row spans 0 to 118.
    EXPECT_EQ(b_whole.right, 118);
    // B is the fourth visible row, after A, A1 and A2: 3 * 16 = 48.
    EXPECT_EQ(b_whole.top, 48);
    RECT hidden{};
    HTREEITEM c1 = items["C1"];
    // TVM_GETITEMRECT takes the item's handle in the first bytes of the RECT that it later fills;
    // memcpy puts it there without a pointer cast.
    std::memcpy(&hidden, &c1, sizeof c1);
    EXPECT_FALSE(send(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&hidden))); // C is shut
    // Five visible rows end at y 80, so y 110 is inside the client area but on no item. The last
    // points lie outside the client area and name the side they missed.
    const struct {
        int x, y;
        UINT flags;
        const char* item;
    } hits[] = {
        {21, 8, TVHT_ONITEMLABEL, "A"},    {9, 8, TVHT_ONITEMBUTTON, "A"},  {60, 8, TVHT_ONITEMRIGHT, "A"},
        {28, 24, TVHT_ONITEMBUTTON, "A1"}, // A1 has no children: still left of its text
        {5, 24, TVHT_ONITEMINDENT, "A1"},  {22, 56, TVHT_ONITEMLABEL, "B"}, {10, 110, TVHT_NOWHERE, nullptr},
        {-1, 5, TVHT_TOLEFT, nullptr},     {200, 5, TVHT_TORIGHT, nullptr}, {5, -3, TVHT_ABOVE, nullptr},
        {5, 500, TVHT_BELOW, nullptr},
    };
    for (const auto& h : hits) {
        TV_HITTESTINFO info{{h.x, h.y}, 0, nullptr};
        const auto got = reinterpret_cast<HTREEITEM>(send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
        // A1 has no button to hit, so the table's button flag for it is turned into the indent
        // flag here.
        const UINT want =
            h.flags == TVHT_ONITEMBUTTON && std::string(h.item) == "A1" ? TVHT_ONITEMINDENT : h.flags;
        EXPECT_EQ(info.flags, want) << h.x << "," << h.y;
        EXPECT_EQ(name(got), h.item ? h.item : "-") << h.x << "," << h.y;
        EXPECT_EQ(info.hItem, got);
    }
}

TEST_F(Items, DeletionTellsChildrenFirstAndMovesTheCaret) {
    make_tree(kStyle);
    standard_tree();
    send(TVM_SELECTITEM, TVGN_CARET, items["A2a"]);
    notes.clear();
    EXPECT_TRUE(send(TVM_DELETEITEM, 0, items["A"]));
    // Deletion goes children before parent and siblings in order. The caret moves once, after the
    // last DELETE, to the next sibling of the deleted A and not to a neighbour inside the doomed
    // branch.
    EXPECT_EQ(notes, (std::vector<std::string>{"DELETE 0 A1", "DELETE 0 A2a", "DELETE 0 A2", "DELETE 0 A",
                                               "SELCHANGING 0 ->B", "SELCHANGED 0 ->B"}));
    EXPECT_EQ(send(TVM_GETCOUNT), 3);
    // A caret on the last item goes to the one before.
    send(TVM_SELECTITEM, TVGN_CARET, items["C"]);
    notes.clear();
    send(TVM_DELETEITEM, 0, items["C"]);
    EXPECT_EQ(notes, (std::vector<std::string>{"DELETE 0 C1", "DELETE 0 C", "SELCHANGING 0 ->B",
                                               "SELCHANGED 0 ->B"}));
    notes.clear();
    send(TVM_DELETEITEM, 0, TVI_ROOT);
    // B was the caret, but with no item left to take it there is no selection change to tell of.
    EXPECT_EQ(notes, (std::vector<std::string>{"DELETE 0 B"}));
    EXPECT_EQ(send(TVM_GETCOUNT), 0);
    EXPECT_EQ(next(TVGN_CARET), nullptr);
    // Destroying the window tells of every item.
    standard_tree();
    notes.clear();
    DestroyWindow(tree);
    // Nothing is selected in the rebuilt tree, so the seven notes are one deletion for each item.
    EXPECT_EQ(notes.size(), 7u);
}

TEST_F(Items, AVeryDeepTreeIsWalkedWithoutRecursion) {
    make_tree(kStyle);
    HTREEITEM top = nullptr, under = TVI_ROOT;
    TV_INSERTSTRUCTA in{};
    in.hInsertAfter = TVI_LAST;
    // Each new item becomes the parent of the next, giving one chain 200000 levels deep. A walk
    // that recursed per level would risk running out of stack.
    for (int i = 0; i < 200000; ++i) {
        in.hParent = under;
        under = reinterpret_cast<HTREEITEM>(send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
        ASSERT_NE(under, nullptr);
        if (!top) top = under;
    }
    EXPECT_EQ(next(TVGN_NEXTVISIBLE, top), nullptr); // everything under top is shut
    notes.clear();
    EXPECT_TRUE(send(TVM_DELETEITEM, 0, top));
    // One notification per item: none is skipped or told twice.
    EXPECT_EQ(notes.size(), 200000u);
    EXPECT_EQ(send(TVM_GETCOUNT), 0);
}

TEST_F(Items, DeletedHandlesFailAndAreNeverReused) {
    // TVS_EDITLABELS is on so that TVM_EDITLABELA below fails because of the handle and not
    // because editing is disabled.
    make_tree(kStyle | TVS_EDITLABELS);
    standard_tree();
    HTREEITEM b = items["B"];
    ASSERT_TRUE(send(TVM_DELETEITEM, 0, b));
    std::set<HTREEITEM> seen;
    for (const auto& [h, n] : names)
        seen.insert(h);
    // Freeing an item just before adding the next is when an allocator is likeliest to hand back
    // the same address, so a handle that was a bare pointer would tend to repeat here.
    for (int i = 0; i < 50; ++i) {
        HTREEITEM made = add("n" + std::to_string(i));
        EXPECT_FALSE(seen.count(made));
        seen.insert(made);
        send(TVM_DELETEITEM, 0, made);
    }
    TV_ITEMA item{};
    item.mask = TVIF_PARAM | TVIF_TEXT;
    item.hItem = b;
    RECT r{};
    std::memcpy(&r, &b, sizeof b);
    TV_INSERTSTRUCTA in{};
    in.hParent = b;
    in.hInsertAfter = TVI_LAST;
    EXPECT_FALSE(send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_FALSE(send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_FALSE(send(TVM_DELETEITEM, 0, b));
    EXPECT_FALSE(send(TVM_EXPAND, TVE_EXPAND, b));
    EXPECT_FALSE(send(TVM_SELECTITEM, TVGN_CARET, b));
    EXPECT_FALSE(send(TVM_SELECTITEM, TVGN_DROPHILITE, b));
    EXPECT_FALSE(send(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    EXPECT_EQ(send(TVM_GETNEXTITEM, TVGN_NEXT, b), 0);
    EXPECT_EQ(send(TVM_EDITLABELA, 0, b), 0);
    EXPECT_EQ(send(TVM_CREATEDRAGIMAGE, 0, b), 0);
    EXPECT_EQ(send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)), 0);
    // The refused TVM_SELECTITEM calls must not have left a caret behind.
    EXPECT_EQ(next(TVGN_CARET), nullptr);
}

TEST_F(Items, HandlersDeletingInsideNotificationsAreSafe) {
    const struct {
        const char* name;
        UINT code;
        bool whole_tree;
        std::function<void(TreeTest&)> act;
    } cases[] = {
        {"the new caret deleted in TVN_SELCHANGED", TVN_SELCHANGED, false, nullptr},
        {"the tree destroyed in TVN_SELCHANGED", TVN_SELCHANGED, true, nullptr},
        {"the item deleted again in TVN_DELETEITEM", TVN_DELETEITEM, false, nullptr},
        {"the tree destroyed in TVN_DELETEITEM", TVN_DELETEITEM, true, nullptr},
        {"the tree destroyed in TVN_ITEMEXPANDING", TVN_ITEMEXPANDING, true, nullptr},
        {"the item deleted in TVN_ITEMEXPANDING", TVN_ITEMEXPANDING, false, nullptr},
        {"the tree destroyed in TVN_BEGINLABELEDIT", TVN_BEGINLABELEDIT, true, nullptr},
        {"the tree destroyed in TVN_ENDLABELEDIT", TVN_ENDLABELEDIT, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case's handles belong to a tree that is gone, so the fixture's maps start empty
        // for the new one.
        names.clear();
        items.clear();
        params.clear();
        make_tree(kStyle);
        standard_tree();
        int calls = 0;
        inside = [&](const NMHDR* h) {
            // Only the first matching notification acts. The handler's own deletion can raise the
            // same code again, and that call is counted but returns at once.
            if (h->code != c.code || calls++) return;
            // The label-edit codes carry a different structure, but their cases all destroy the
            // tree, so n is read only for codes that carry an NMTREEVIEWA.
            const auto* n = reinterpret_cast<const NMTREEVIEWA*>(h);
            if (c.whole_tree) {
                DestroyWindow(tree);
            } else {
                // TVN_DELETEITEM names its item in itemOld; the other two codes that get here name
                // it in itemNew.
                HTREEITEM it = c.code == TVN_DELETEITEM ? n->itemOld.hItem : n->itemNew.hItem;
                // While A is being deleted the first item told of is A1. It is already on its way
                // out, so deleting it again must report failure.
                const LRESULT again = send(TVM_DELETEITEM, 0, it);
                if (c.code == TVN_DELETEITEM) {
                    EXPECT_FALSE(again);
                }
            }
        };
        switch (c.code) {
        case TVN_SELCHANGED:
            send(TVM_SELECTITEM, TVGN_CARET, items["C"]);
            break;
        case TVN_DELETEITEM:
            send(TVM_DELETEITEM, 0, items["A"]);
            break;
        case TVN_ITEMEXPANDING:
            send(TVM_EXPAND, TVE_EXPAND, items["A"]);
            break;
        default:
            SetFocus(tree);
            // When the tree is destroyed in TVN_BEGINLABELEDIT no edit starts and this returns 0,
            // so Return is sent only in the TVN_ENDLABELEDIT case.
            if (send(TVM_EDITLABELA, 0, items["B"])) {
                key(VK_RETURN);
                pump();
            }
            break;
        }
        // The handler refers to this pass's locals and must not act on the deletions that
        // DestroyWindow reports below.
        inside = nullptr;
        pump();
        // More than one call is normal: deleting the new caret C moves the caret to B, which
        // raises TVN_SELCHANGED again.
        EXPECT_GE(calls, 1);
        if (c.whole_tree) {
            EXPECT_FALSE(IsWindow(tree));
        } else {
            EXPECT_TRUE(IsWindow(tree));
            // What was deleted is gone: C (and C1), or A and its three.
            EXPECT_EQ(send(TVM_GETCOUNT), c.code == TVN_SELCHANGED ? 5 : 3);
            EXPECT_EQ(name(next(TVGN_CARET)), c.code == TVN_SELCHANGED ? "B" : "-");
        }
        if (IsWindow(tree)) DestroyWindow(tree);
    }
}

TEST_F(Items, DragImageHasTheItemsSize) {
    make_tree(kStyle);
    standard_tree();
    const int lists = SorrelinImageListCount();
    auto list = reinterpret_cast<HIMAGELIST>(send(TVM_CREATEDRAGIMAGE, 0, items["A2"]));
    ASSERT_NE(list, nullptr);
    // The drag image is a new list that the caller owns and must destroy.
    EXPECT_EQ(SorrelinImageListCount(), lists + 1);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    // Two characters of 6 pixels and 2 pixels each side.
    EXPECT_EQ(cx, 2 * 6 + 4);
    EXPECT_EQ(cy, 16);
    EXPECT_EQ(ImageList_GetImageCount(list), 1);
    ImageList_Destroy(list);
}

TEST_F(Items, ImageListsIndentAndExpandCodes) {
    make_tree(kStyle);
    standard_tree();
    HIMAGELIST big = ImageList_Create(20, 20, ILC_COLOR32, 1, 1),
               states = ImageList_Create(4, 4, ILC_MASK, 1, 1);
    EXPECT_EQ(send(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(big)), 0);
    EXPECT_EQ(send(TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(states)), 0);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(send(TVM_GETIMAGELIST, TVSIL_NORMAL)), big);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(send(TVM_GETIMAGELIST, TVSIL_STATE)), states);
    // Rows grow to the images (20), and the text box follows the image.
    EXPECT_EQ(rect("B").top, 20);
    // One indent, the 20-pixel image and a one-pixel gap.
    EXPECT_EQ(rect("B").left, 19 + 20 + 1);
    // Setting a list returns the one it replaces, and a null list takes the images away, so rows
    // shrink back to the text's 16.
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(send(TVM_SETIMAGELIST, TVSIL_NORMAL, LPARAM{0})), big);
    EXPECT_EQ(rect("B").top, 16);
    EXPECT_EQ(send(TVM_GETINDENT), 19);
    send(TVM_SETINDENT, 30);
    EXPECT_EQ(send(TVM_GETINDENT), 30);
    EXPECT_EQ(rect("A").left, 30);
    // Toggle, collapse-reset (children go), and nothing to expand.
    EXPECT_TRUE(send(TVM_EXPAND, TVE_TOGGLE, items["C"]));
    EXPECT_TRUE(state("C") & TVIS_EXPANDED);
    EXPECT_TRUE(state("C") & TVIS_EXPANDEDONCE);
    EXPECT_FALSE(send(TVM_EXPAND, TVE_EXPAND, items["C"]));
    // The reset deletes C1 as well as shutting C, so C ends with no children.
    EXPECT_TRUE(send(TVM_EXPAND, TVE_COLLAPSE | TVE_COLLAPSERESET, items["C"]));
    EXPECT_EQ(next(TVGN_CHILD, items["C"]), nullptr);
    EXPECT_FALSE(send(TVM_EXPAND, TVE_EXPAND, items["B"]));
    ImageList_Destroy(big);
    ImageList_Destroy(states);
}

} // namespace
