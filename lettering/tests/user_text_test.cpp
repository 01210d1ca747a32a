// GUserText: construction, growth, editing, search and comparison.
#include "test_util.h"

#include <clocale>

using namespace lettest;

TEST(UserTextLayout, FieldsAreTextCastLengthCapacity) {
    // Two pointers and two four-byte integers, 24 bytes where pointers take 8. A virtual function
    // or a further field would break this.
    static_assert(sizeof(GUserText) == 2 * sizeof(void*) + 8);
    Peek t("abc", 10);
    const auto* raw = reinterpret_cast<const unsigned char*>(&t);
    unsigned short* text;
    int32_t len, cap;
    // Reads at raw offsets, not through the accessors, so that swapped fields show up. The second
    // pointer, the cast copy, is skipped over.
    std::memcpy(&text, raw, sizeof text);
    std::memcpy(&len, raw + 2 * sizeof(void*), 4);
    std::memcpy(&cap, raw + 2 * sizeof(void*) + 4, 4);
    EXPECT_EQ(text, t.text());
    EXPECT_EQ(len, 3);
    EXPECT_EQ(cap, 10);
}

TEST(UserTextConstruction, LengthsAndCapacities) {
    Peek empty;
    EXPECT_EQ(empty.length(), 0);
    EXPECT_EQ(empty.capacity(), 0);
    EXPECT_EQ(empty.text()[0], 0);
    // The second argument is the wanted capacity and the third the number of units to take. Three
    // units don't fit in 2, so the capacity rises to 3.
    Peek cut(w(u"abcdef"), 2, 3);
    EXPECT_EQ(cut.str(), u"abc");
    EXPECT_EQ(cut.capacity(), 3);
    Peek roomy(w(u"ab"), 8);
    Peek copy(static_cast<const GUserText&>(roomy));
    EXPECT_EQ(copy.capacity(), 2); // a copy's capacity is the length
    // For char text the third argument is the code page, not a count. An unknown page gives an
    // empty text instead of an exception.
    Peek refused("abc", 0, 4242);
    EXPECT_EQ(refused.length(), 0);
    Peek utf8("\xE2\x82\xAC!", 0, CP_UTF8);
    EXPECT_EQ(utf8.str(), u"\u20AC!");
    // The cast picks the char overload; a bare nullptr would fit the UTF-16 one equally well.
    Peek nothing(static_cast<const char*>(nullptr));
    EXPECT_EQ(nothing.length(), 0);
}

TEST(UserTextAssignment, SelfAndOwnBufferAreSafe) {
    Peek t(w(u"hello world"));
    t = static_cast<const GUserText&>(t);
    EXPECT_EQ(t.str(), u"hello world");
    // The source lies inside the buffer being replaced, so it has to be copied before that buffer
    // is released or overwritten.
    t = t.text() + 6; // a pointer into the own buffer
    EXPECT_EQ(t.str(), u"world");
    EXPECT_EQ(t.capacity(), 5);
    const char* ansi = t;
    // The source is the copy that a change of the text drops, so it must be read before it goes.
    t = ansi; // the own type-cast copy
    EXPECT_EQ(t.str(), u"world");
    t += t;
    EXPECT_EQ(t.str(), u"worldworld");
    // Appends the last five of ten units, giving 15. The next append doubles that to 30 through
    // the cast copy.
    t += t.text() + 5;
    EXPECT_EQ(t.str(), u"worldworldworld");
    t += static_cast<const char*>(t);
    EXPECT_EQ(t.length(), 30);
    // The source is also the text being shifted. It goes in after the first w, so the result
    // starts with "w" + "world" and has 30 + 30 units.
    ASSERT_EQ(t.InsertAt(1, t), 1);
    EXPECT_EQ(t.length(), 60);
    EXPECT_EQ(t.str().substr(0, 6), u"wworld");
}

TEST(UserTextAppend, GrowsExactlyAndMultiCatReallocatesOnce) {
    Peek t(w(u"ab"));
    t += "cd";
    EXPECT_EQ(t.str(), u"abcd");
    EXPECT_EQ(t.capacity(), 4);
    t += static_cast<const char*>(nullptr);
    t += static_cast<const unsigned short*>(nullptr);
    EXPECT_EQ(t.str(), u"abcd");
    Peek m;
    // The first argument counts the strings, the null one included: it takes a place in the list
    // but adds nothing.
    m.MultiCat(3, "a", static_cast<const char*>(nullptr), "b");
    EXPECT_EQ(m.str(), u"ab");
    const GUserText x(w(u"xy")), y(w(u"z"));
    m.MultiCat(2, &x, &y);
    EXPECT_EQ(m.str(), u"abxyz");
    // 2 + 2 + 1 units: the block is sized for the whole list, with nothing to spare.
    EXPECT_EQ(m.capacity(), 5);
    // The count of 1 ends the list before the second string.
    m.MultiCat(1, w(u"1"), w(u"ignored"));
    EXPECT_EQ(m.str(), u"abxyz1");
    // Returns the resulting capacity, which doesn't drop below the length: asking for 2 with six
    // units held gives 6.
    EXPECT_EQ(m.ReallocateToNumChars(2), 6);
    EXPECT_EQ(m.ReallocateToNumChars(20), 20);
}

TEST(UserTextSubstrings, EdgeCases) {
    const GUserText s(w(u"abcdef")), e;
    // A count past the end is clipped, so Mid(2, 100) of six units gives four. A negative start or
    // count gives an empty text.
    struct Case {
        GUserText got;
        std::u16string want;
    } cases[] = {
        {s.Mid(2, 100), u"cdef"}, {s.Mid(6, 1), u""},
        {s.Mid(-1, 2), u""},      {s.Mid(1, -1), u""},
        {s.Left(2), u"ab"},       {s.Left(-1), u""},
        {s.Right(2), u"ef"},      {GUserText(w(u"abc")).Right(10), u"abc"},
        {s.Right(-3), u""},       {e.Left(3), u""},
        {e.Right(3), u""},        {e.Mid(0, 3), u""},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(str(cases[i].got), cases[i].want) << "case " << i;
}

TEST(UserTextEditing, InsertRemoveAndUnits) {
    Peek t(w(u"abcdef"));
    EXPECT_EQ(t.InsertAt(7, GUserText(w(u"x"))), 0);
    EXPECT_EQ(t.InsertAt(-1, GUserText(w(u"x"))), 0);
    // An index equal to the length is valid for inserting, where it appends, but not for removing,
    // as RemoveAt(8, 1) shows below.
    EXPECT_EQ(t.InsertAt(6, GUserText(w(u"gh"))), 1);
    EXPECT_EQ(t.str(), u"abcdefgh");
    EXPECT_EQ(t.RemoveAt(8, 1), 0);
    EXPECT_EQ(t.RemoveAt(2, -1), 0);
    EXPECT_EQ(t.str(), u"abcdefgh");
    EXPECT_EQ(t.RemoveAt(6, 2147483647), 1); // cuts at the index, no overflow
    EXPECT_EQ(t.str(), u"abcdef");
    EXPECT_EQ(t.RemoveAt(2, 1000), 1);
    EXPECT_EQ(t.str(), u"ab");
    Peek r(w(u"abcdef"));
    EXPECT_EQ(r.RemoveAt(1, 2), 1);
    EXPECT_EQ(r.str(), u"adef");
    unsigned short u = 0;
    EXPECT_EQ(r.GetUnicodeCharAt(3, &u), 1);
    EXPECT_EQ(u, 'f');
    EXPECT_EQ(r.GetUnicodeCharAt(4, &u), 0);
    EXPECT_EQ(r.SetUnicodeCharAt(0, 'A'), 1);
    // Two bytes leave room for a lead and a trail byte. Only the first is checked, as 'A' takes
    // one.
    char out[2];
    EXPECT_EQ(r.GetCodePageCharAt(0, out, CP_ACP), 1);
    EXPECT_EQ(out[0], 'A');
    EXPECT_EQ(r.SetCodePageCharAt(1, "\xE9", 1252), 1);
    EXPECT_EQ(r.str(), u"A\u00E9ef");
    EXPECT_EQ(r.SetCodePageCharAt(1, "x", 4242), 0);
}

TEST(UserTextEditing, CharactersAreMeasuredInTheirOwnCodePage) {
    Peek t(w(u"abc"));
    // "あ" in 932 is two bytes although the ANSI page (1252) has no lead bytes.
    ASSERT_EQ(t.SetCodePageCharAt(1, "\x82\xA0", 932), 1);
    EXPECT_EQ(t.str(), u"a\u3042c");
    EXPECT_EQ(t.Find("\x82\xA0", 0, 932), 1);
    EXPECT_EQ(t.ReverseFind("\x82\xA0", 932), 1);
    // Three bytes in UTF-8 are still one UTF-16 unit, so one unit is replaced and the length stays
    // 3.
    EXPECT_EQ(t.SetCodePageCharAt(2, "\xE2\x82\xAC", CP_UTF8), 1);
    EXPECT_EQ(t.str(), u"a\u3042\u20AC");
}

TEST(UserTextClasses, InquiriesAndConversions) {
    const GUserText e, digits(w(u"0123")), mixed(w(u"a1 "));
    // An index of -1 asks about the whole text. An empty text answers 0 here, while ToUpper(-1) on
    // one succeeds further down.
    EXPECT_EQ(e.GenericInquiry(-1, crt16::iswdigit), 0);
    // Compared with 0 and not 1, because the C classification functions promise only a nonzero
    // value.
    EXPECT_NE(digits.IsDigit(-1), 0);
    EXPECT_EQ(mixed.IsAlnum(-1), 0);
    EXPECT_NE(mixed.IsSpace(2), 0);
    EXPECT_EQ(mixed.IsSpace(3), 0);
    EXPECT_EQ(mixed.IsSpace(-2), 0);
    Peek t(w(u"\u00E9a"));
    EXPECT_EQ(t.ToUpper(-1), 1);
    EXPECT_EQ(t.str(), u"\u00C9A");
    EXPECT_EQ(t.ToLower(5), 0);
    Peek empty;
    EXPECT_EQ(empty.ToUpper(-1), 1);
    Peek sp(w(u" \t x y \n"), 20);
    sp.TrimTrailingWhiteSpace();
    EXPECT_EQ(sp.str(), u" \t x y");
    // Trimming the end cuts in place and keeps the capacity of 20; trimming the start leaves a
    // block of exactly the 3 remaining units.
    EXPECT_EQ(sp.capacity(), 20);
    sp.TrimLeadingWhiteSpace();
    EXPECT_EQ(sp.str(), u"x y");
    EXPECT_EQ(sp.capacity(), 3);
}

TEST(UserTextSearch, FindsAndRuns) {
    const GUserText t(w(u"abcabc")), e;
    EXPECT_EQ(t.Find(GUserText(w(u"ca")), 0), 2);
    EXPECT_EQ(t.Find(GUserText(w(u"bc")), 2), 4);
    // An empty pattern is found at the start index, but in an empty text even that gives -1.
    EXPECT_EQ(t.Find(GUserText(), 3), 3);
    EXPECT_EQ(t.Find(GUserText(w(u"x")), 0), -1);
    EXPECT_EQ(t.Find(u'c', 3), 5);
    EXPECT_EQ(t.Find(u'c', 6), -1);
    EXPECT_EQ(t.Find("b", 2, CP_ACP), 4);
    EXPECT_EQ(t.ReverseFind(u'a'), 3);
    EXPECT_EQ(t.ReverseFind("z", CP_ACP), -1);
    EXPECT_EQ(e.Find(GUserText(), 0), -1);
    EXPECT_EQ(e.Find(u'a', 0), -1);
    EXPECT_EQ(e.ReverseFind(u'a'), -1);
    const GUserText comma(w(u","));
    EXPECT_EQ(e.FindFirstOf(comma, 0), 0);
    // The result is a distance from the start, not an index: the comma at 2 is 0 units away from
    // 2. Without a match it is the distance to the end, 3 for "abcd" from 1.
    EXPECT_EQ(GUserText(w(u"ab,cd")).FindFirstOf(comma, 2), 0);
    EXPECT_EQ(GUserText(w(u"abc,d")).FindFirstOf(comma, 2), 1);
    EXPECT_EQ(GUserText(w(u"abcd")).FindFirstOf(comma, 1), 3);
    EXPECT_EQ(GUserText(w(u"abcd")).FindFirstOf(comma, 9), 4);
    EXPECT_EQ(GUserText(w(u"aab")).FindFirstNotOf(GUserText(w(u"a")), 0), 2);
}

TEST(UserTextComparison, FollowsTheRuntimeCollation) {
    const GUserText abc(w(u"abc")), abd(w(u"abd"));
    // A count limits both sides: 0 units compare equal, as do the first two, and the difference
    // shows only at the third.
    EXPECT_EQ(Collate(abc, abd, 0), 0);
    EXPECT_EQ(Collate(abc, abd, 2), 0);
    EXPECT_LT(Collate(abc, abd, 3), 0);
    EXPECT_LT(Collate(abc, abd, -1), 0); // a negative count compares the whole texts
    EXPECT_EQ(Collate(abc, GUserText(w(u"abcdef")), 3), 0);
    EXPECT_EQ(CollateNoCase(abc, GUserText(w(u"ABD")), 2), 0);
    EXPECT_EQ(abc < abd, 1);
    EXPECT_EQ(abc == GUserText(w(u"abc")), 1);
    EXPECT_EQ(abc != abd, 1);
    EXPECT_EQ(abd >= abc, 1);
    EXPECT_EQ(abd <= abc, 0);
    EXPECT_EQ(abd > abc, 1);
    EXPECT_EQ(str(abc), u"abc"); // untouched by the counted forms
    // The order is the process's collation: a German locale sorts "ä" before
    // "b", C.UTF-8 by code point after it.
    const GUserText ae(w(u"\u00E4")), b(w(u"b"));
    // setlocale returns null where the German locale isn't installed, and both order checks are
    // then skipped.
    if (std::setlocale(LC_COLLATE, "de_DE.UTF-8")) {
        EXPECT_LT(Collate(ae, b), 0);
        std::setlocale(LC_COLLATE, "C.UTF-8");
        EXPECT_GT(Collate(ae, b), 0);
    }
    // Restores every category, so that later tests in this process don't inherit the collation set
    // above.
    std::setlocale(LC_ALL, "");
}
