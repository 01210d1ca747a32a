// The tree by scripted mouse and keys: for each sequence, the caret, the
// expanded items and the parent's notifications with their records, in
// order; vetoes; label editing; scrolling by keys.
#include "tree_fixture.h"

#include <functional>

using treetest::TreeTest;

namespace {

// Drives a tree view with scripted mouse and key input and checks what the user would see and what
// the parent is told. Most sequences are rows of a table: each runs on a freshly built tree, and
// its caret, expanded items and logged notifications are compared with the row. Two longer tests
// build their own tree, one for the life of the label edit and one for scrolling. They all use the
// parent window, maps and log of TreeTest, and call pump() to let the input take effect before
// they look.
constexpr DWORD kStyle = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;

struct Input : TreeTest {
    // The standard tree, focused, caret on A, nothing expanded.
    void fresh() {
        // Each case gets a new control, so the old one goes first. Its deletion may log
        // notifications, which the clearing of notes below removes.
        if (tree) DestroyWindow(tree);
        // The maps are emptied before the tree is filled: add() numbers items by names.size(), and
        // the old handles mean nothing to the new control.
        names.clear();
        items.clear();
        params.clear();
        // Vetoes set by an earlier case would otherwise block the selection of A below.
        answers.clear();
        make_tree(kStyle);
        standard_tree();
        // Keys go to the window with the focus, so without this the key cases would not reach the
        // tree.
        SetFocus(tree);
        send(TVM_SELECTITEM, TVGN_CARET, items["A"]);
        pump();
        // Drops what building the tree and placing the caret logged.
        notes.clear();
    }
    void expand(const char* n) { send(TVM_EXPAND, TVE_EXPAND, items[n]); }
    void caret(const char* n) { send(TVM_SELECTITEM, TVGN_CARET, items[n]); }
};

// One row of the table. setup may be null and its notifications are not compared; script is the
// input under test; the other members are the expected results, with expanded in the form that
// expanded() returns.
struct Case {
    const char* name;
    std::function<void()> setup, script;
    const char* caret;
    const char* expanded;
    std::vector<std::string> notes;
};

TEST_F(Input, MouseAndKeySequences) {
    // Positions are worked out when a script runs, not when the table is built, because each case
    // has a new tree and setup may have moved the rows.
    const auto at = [&](const char* n) { return label(n); };
    const Case cases[] = {
        {"a click on a label selects it",
         nullptr,
         [&] { click(tree, at("B").x, at("B").y); },
         "B",
         "",
         {"CLICK", "SELCHANGING 1 A>B", "SELCHANGED 1 A>B"}},
        {"a click on a button expands, the caret stays",
         nullptr,
         [&] { click(tree, button("A").x, button("A").y); },
         "A",
         "A",
         {"EXPANDING 2 A shut", "EXPANDED 2 A open"}},
        {"a click on empty space only tells", nullptr, [&] { click(tree, 60, 100); }, "A", "", {"CLICK"}},
        {"a double click on a label expands",
         nullptr,
         [&] { double_click(tree, at("A").x, at("A").y); },
         "A",
         "A",
         {"CLICK", "DBLCLK", "EXPANDING 2 A shut", "EXPANDED 2 A open"}},
        {"a double click on a leaf only tells",
         nullptr,
         [&] { double_click(tree, at("B").x, at("B").y); },
         "B",
         "",
         {"CLICK", "SELCHANGING 1 A>B", "SELCHANGED 1 A>B", "DBLCLK"}},
        {"a double click on a button toggles twice",
         nullptr,
         [&] { double_click(tree, button("A").x, button("A").y); },
         "A",
         "",
         {"EXPANDING 2 A shut", "EXPANDED 2 A open", "EXPANDING 1 A open", "EXPANDED 1 A shut"}},
        {"Down moves to the next item",
         nullptr,
         [&] { key(VK_DOWN); },
         "B",
         "",
         {"KEYDOWN 40", "SELCHANGING 2 A>B", "SELCHANGED 2 A>B"}},
        {"Up on the first item stays", nullptr, [&] { key(VK_UP); }, "A", "", {"KEYDOWN 38"}},
        {"Right expands, then goes to the first child",
         nullptr,
         [&] {
             // The first Right only opens A and leaves the caret; the second finds it open and
             // moves to A1.
             key(VK_RIGHT);
             key(VK_RIGHT);
         },
         "A1",
         "A",
         {"KEYDOWN 39", "EXPANDING 2 A shut", "EXPANDED 2 A open", "KEYDOWN 39", "SELCHANGING 2 A>A1",
          "SELCHANGED 2 A>A1"}},
        {"Left goes to the parent, then collapses",
         [&] {
             expand("A");
             caret("A2");
         },
         [&] {
             // The first Left moves from A2 to its parent, since A2 is closed; the second
             // collapses A.
             key(VK_LEFT);
             key(VK_LEFT);
         },
         "A",
         "",
         {"KEYDOWN 37", "SELCHANGING 2 A2>A", "SELCHANGED 2 A2>A", "KEYDOWN 37", "EXPANDING 1 A open",
          "EXPANDED 1 A shut"}},
        {"+ and - expand and collapse",
         [&] { caret("C"); },
         [&] {
             key(VK_ADD);
             key(VK_SUBTRACT);
         },
         "C",
         "",
         {"KEYDOWN 107", "EXPANDING 2 C shut", "EXPANDED 2 C open", "KEYDOWN 109", "EXPANDING 1 C open",
          "EXPANDED 1 C shut"}},
        {"End and Home go to the last and first shown",
         [&] { expand("C"); },
         [&] {
             key(VK_END);
             key(VK_HOME);
         },
         "A",
         "C",
         {"KEYDOWN 35", "SELCHANGING 2 A>C1", "SELCHANGED 2 A>C1", "KEYDOWN 36", "SELCHANGING 2 C1>A",
          "SELCHANGED 2 C1>A"}},
        {"Page Down and Up move by a page less one row",
         [&] {
             // With these three open the tree has 7 rows, A to C1, and 7 rows of 16 fit in the 118
             // pixels inside the border. Page Down moves 7 - 1 = 6 rows, from A straight to C1.
             // The second Page Up is already at the top and logs only its key.
             expand("A");
             expand("A2");
             expand("C");
         },
         [&] {
             key(VK_NEXT);
             key(VK_PRIOR);
             key(VK_PRIOR);
         },
         "A",
         "A A2 C",
         {"KEYDOWN 34", "SELCHANGING 2 A>C1", "SELCHANGED 2 A>C1", "KEYDOWN 33", "SELCHANGING 2 C1>A",
          "SELCHANGED 2 C1>A", "KEYDOWN 33"}},
        {"collapsing above the caret moves it up",
         [&] {
             // Collapsing A would hide the caret on A1, so it moves to A between EXPANDING and
             // EXPANDED. Its action is 0, as neither a click on an item nor a key chose it.
             expand("A");
             caret("A1");
         },
         [&] { click(tree, button("A").x, button("A").y); },
         "A",
         "",
         {"EXPANDING 1 A open", "SELCHANGING 0 A1>A", "SELCHANGED 0 A1>A", "EXPANDED 1 A shut"}},
        {"a TVN_SELCHANGING veto holds",
         [&] { answers[TVN_SELCHANGING] = 1; },
         [&] {
             // Both ways of selecting are tried. No SELCHANGED follows either, and Down still
             // starts from A because the click was refused.
             click(tree, at("B").x, at("B").y);
             key(VK_DOWN);
         },
         "A",
         "",
         {"CLICK", "SELCHANGING 1 A>B", "KEYDOWN 40", "SELCHANGING 2 A>B"}},
        {"a TVN_ITEMEXPANDING veto holds",
         [&] { answers[TVN_ITEMEXPANDING] = 1; },
         [&] {
             // The veto leaves A shut, so Right tries to expand it again and does not go on to a
             // child.
             click(tree, button("A").x, button("A").y);
             key(VK_RIGHT);
         },
         "A",
         "",
         {"EXPANDING 2 A shut", "KEYDOWN 39", "EXPANDING 2 A shut"}},
        {"an NM_CLICK answered nonzero keeps the selection",
         [&] { answers[NM_CLICK] = 1; },
         [&] { click(tree, at("B").x, at("B").y); },
         "A",
         "",
         {"CLICK"}},
        {"pulling an item 4 pixels begins a drag",
         nullptr,
         [&] {
             press(tree, at("B").x, at("B").y);
             // Only the press and the 4-pixel pull matter here: once the drag has begun, the
             // release makes neither a click nor a selection, and the caret stays on A.
             move(tree, at("B").x + 4, at("B").y);
             release(tree, at("B").x + 4, at("B").y);
         },
         "A",
         "",
         {"BEGINDRAG 0 B"}},
        {"label editing ended by Enter, accepted",
         [&] { answers[TVN_ENDLABELEDIT] = 1; },
         [&] {
             then([&] { EXPECT_NE(send(TVM_EDITLABELA, 0, items["B"]), 0); });
             type("Bee");
             key(VK_RETURN);
         },
         "A",
         "",
         {"BEGINEDIT B \"B\"", "ENDEDIT B \"Bee\""}},
        {"label editing ended by Escape",
         [&] { answers[TVN_ENDLABELEDIT] = 1; },
         [&] {
             // The answer is set to accept, yet Escape reports a null text, so the typed "zz" is
             // not offered to the parent.
             then([&] { EXPECT_NE(send(TVM_EDITLABELA, 0, items["B"]), 0); });
             type("zz");
             key(VK_ESCAPE);
         },
         "A",
         "",
         {"BEGINEDIT B \"B\"", "ENDEDIT B null"}},
    };
    for (const Case& c : cases) {
        // Puts the case's name into its failure messages, as all rows share the same three checks.
        SCOPED_TRACE(c.name);
        fresh();
        if (c.setup) c.setup();
        pump();
        // Only the script's own notifications are compared; those caused by expand() and caret()
        // in setup go here, after pump() has let them arrive.
        notes.clear();
        c.script();
        pump();
        EXPECT_EQ(name(next(TVGN_CARET)), c.caret);
        EXPECT_EQ(expanded(), c.expanded);
        EXPECT_EQ(notes, c.notes);
    }
}

// The edit control exists only while a label is edited. Whether it ends by Enter or by a click
// elsewhere, the answer to TVN_ENDLABELEDIT decides if the text is kept.
TEST_F(Input, EditedLabelIsKeptOnlyWhenAcceptedAndTheEditGoes) {
    make_tree(kStyle | TVS_EDITLABELS);
    standard_tree();
    SetFocus(tree);
    // The refused pass must come first: B then still reads "B", and the second pass turns it into
    // "new". The other way round, the check for "B" would fail.
    for (LRESULT accept : {0, 1}) {
        answers[TVN_ENDLABELEDIT] = accept;
        HWND edit = reinterpret_cast<HWND>(send(TVM_EDITLABELA, 0, items["B"]));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(reinterpret_cast<HWND>(send(TVM_GETEDITCONTROL)), edit);
        EXPECT_EQ(GetFocus(), edit);
        type("new");
        key(VK_RETURN);
        pump();
        EXPECT_FALSE(IsWindow(edit));
        EXPECT_EQ(send(TVM_GETEDITCONTROL), 0);
        // Ending the edit must hand the focus back, or later keys would not reach the tree.
        EXPECT_EQ(GetFocus(), tree);
        EXPECT_EQ(text_of(items["B"]), accept ? "new" : "B");
    }
    // A refused start makes no edit; a click elsewhere ends an edit, kept.
    answers[TVN_BEGINLABELEDIT] = 1;
    // A nonzero answer to TVN_BEGINLABELEDIT refuses the edit, and the message then returns no
    // window.
    EXPECT_EQ(send(TVM_EDITLABELA, 0, items["A"]), 0);
    answers[TVN_BEGINLABELEDIT] = 0;
    ASSERT_NE(send(TVM_EDITLABELA, 0, items["A"]), 0);
    type("Ax");
    // The loop left the answer to TVN_ENDLABELEDIT at 1, so ending the edit by this click keeps
    // "Ax".
    click(tree, label("C").x, label("C").y);
    pump();
    EXPECT_EQ(send(TVM_GETEDITCONTROL), 0);
    EXPECT_EQ(text_of(items["A"]), "Ax");
}

TEST_F(Input, KeysScrollALongTreeAndTheScrollBarComesAndGoes) {
    make_tree(kStyle, 120, 116); // 114 rows of client: 7 whole rows of 16
    SetFocus(tree);
    EXPECT_FALSE(GetWindowLongA(tree, GWL_STYLE) & WS_VSCROLL);
    for (int i = 0; i < 20; ++i)
        add("I" + std::to_string(i));
    // 20 rows of 16 need 320 pixels, more than the 114 available.
    EXPECT_TRUE(GetWindowLongA(tree, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(send(TVM_GETVISIBLECOUNT), 7);
    send(TVM_SELECTITEM, TVGN_CARET, items["I0"]);
    // Each step starts where the last one ended. A page moves 6 rows, I0 to I6 to I12, and the
    // view scrolls just enough to show the caret: I12 as the last of 7 rows puts I6 on top. The
    // lowest possible top is 20 - 7 = 13, hence I13 after End. Page Up to I13 does not scroll, as
    // that row is already shown.
    const struct {
        UINT vk;
        const char *caret, *top;
    } steps[] = {{VK_NEXT, "I6", "I0"},    {VK_NEXT, "I12", "I6"}, {VK_END, "I19", "I13"},
                 {VK_PRIOR, "I13", "I13"}, {VK_UP, "I12", "I12"},  {VK_HOME, "I0", "I0"}};
    for (const auto& s : steps) {
        key(s.vk);
        pump();
        EXPECT_EQ(name(next(TVGN_CARET)), s.caret) << s.vk;
        EXPECT_EQ(name(next(TVGN_FIRSTVISIBLE)), s.top) << s.vk;
    }
    SendMessageA(tree, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(name(next(TVGN_FIRSTVISIBLE)), "I13");
    SendMessageA(tree, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(name(next(TVGN_FIRSTVISIBLE)), "I12");
    // Scrolls I3 to the top without selecting it.
    EXPECT_TRUE(send(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, items["I3"]));
    EXPECT_EQ(name(next(TVGN_FIRSTVISIBLE)), "I3");
    EXPECT_EQ(name(next(TVGN_CARET)), "I0"); // scrolling leaves the caret
    // Deleting I19 down to I7 leaves 7 items, exactly what fits. The bar must go, and the view
    // must return from I3 to I0 so that no row stays out of reach above.
    for (int i = 19; i >= 7; --i)
        send(TVM_DELETEITEM, 0, items["I" + std::to_string(i)]);
    EXPECT_FALSE(GetWindowLongA(tree, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(name(next(TVGN_FIRSTVISIBLE)), "I0");
}

} // namespace
