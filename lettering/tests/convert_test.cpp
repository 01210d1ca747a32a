// GUserText: the multi-byte forms, truncation and the stream form.
#include "test_util.h"

using namespace lettest;

TEST(UserTextConvert, TypeCastIsKeptUntilTheTextChanges) {
    Peek t(w(u"caf\u00E9"));
    const char* a = t;
    EXPECT_STREQ(a, "caf\xE9");
    EXPECT_EQ(static_cast<const char*>(t), a); // built once
    t.SetUnicodeCharAt(0, 'C');
    // cast() only reads the field. Converting to const char* here would build a new copy and hide
    // that the edit dropped the old one.
    EXPECT_EQ(t.cast(), nullptr);
    // Both counts include the terminator: 3 + 2 + 1 = 6 bytes in UTF-8, where the accented letter
    // takes two, and 4 + 1 = 5 in 1252.
    EXPECT_EQ(t.GetBytesNeededForCodePage(CP_UTF8), 6);
    EXPECT_EQ(t.GetBytesNeededForCodePage(1252), 5);
}

TEST(UserTextConvert, GetDataAsCodePageUsesTheCastCopyOnlyForTheAnsiPage) {
    Peek t(w(u"\u00E9t\u00E9"));
    (void)static_cast<const char*>(t);
    char buf[16];
    ASSERT_EQ(t.GetDataAsCodePage(buf, sizeof buf, CP_UTF8), 1);
    EXPECT_STREQ(buf, "\xC3\xA9t\xC3\xA9"); // not the held 1252 copy
    ASSERT_EQ(t.GetDataAsCodePage(buf, sizeof buf, 1252), 1);
    EXPECT_STREQ(buf, "\xE9t\xE9");
    Peek abc(w(u"abc"));
    (void)static_cast<const char*>(abc);
    // Three letters and the terminator need 4 bytes. A size of 3 is refused and leaves an empty
    // string, not a cut one.
    EXPECT_EQ(abc.GetDataAsCodePage(buf, 3, CP_ACP), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(abc.GetDataAsCodePage(buf, 4, CP_ACP), 1);
    buf[0] = 'x';
    EXPECT_EQ(abc.GetDataAsCodePage(buf, 0, CP_UTF8), 0);
    EXPECT_EQ(buf[0], 'x'); // nothing written where nothing fits
    EXPECT_EQ(abc.GetDataAsCodePage(buf, sizeof buf, 4242), 0);
    EXPECT_STREQ(buf, "");
}

TEST(UserTextConvert, GetDataAsUnicodeNeedsRoomForTheTerminator) {
    const GUserText t(w(u"abc"));
    unsigned short buf[4] = {'x', 'x', 'x', 'x'};
    // The size is in bytes, not units: three units and the terminator take 4 * 2 = 8, so 7 is
    // refused although the letters alone would fit.
    EXPECT_EQ(t.GetDataAsUnicode(buf, 7), 0);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(t.GetDataAsUnicode(buf, 8), 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(buf)), u"abc");
    buf[0] = 'x';
    // One byte can't hold even a terminator unit, so the buffer must stay as it was, unlike the
    // 7-byte case above.
    EXPECT_EQ(t.GetDataAsUnicode(buf, 1), 0);
    EXPECT_EQ(buf[0], 'x');
}

TEST(UserTextConvert, TruncateKeepsWholeCharactersThatFitWithTheTerminator) {
    // max_bytes includes the terminator. In page 932 the middle character of the mixed text takes
    // two bytes: a limit of 4 holds 1 + 2 + 1, while 3 leaves no room for the terminator, so that
    // character is dropped whole.
    struct Case {
        const char16_t* text;
        int max_bytes;
        unsigned page;
        const char16_t* want;
    } cases[] = {
        {u"abcdef", 4, 1252, u"abc"},
        {u"abc", 4, 1252, u"abc"},
        {u"abc", 2, 1252, u"a"},
        {u"abc", 1, 1252, u""},
        {u"abc", 0, 1252, u""},
        {u"a\u3042b", 4, 932, u"a\u3042"},
        {u"a\u3042b", 3, 932, u"a"},
        {u"\u3042", 2, 932, u""},
        {u"\u3042\u3044", 5, 932, u"\u3042\u3044"},
        {u"\u00E9\u00E9", 4, CP_UTF8, u"\u00E9"},
        {u"abc", 3, 4242, u""},
    };
    for (const auto& c : cases) {
        Peek t(w(c.text));
        t.TruncateToCodePageSize(c.max_bytes, c.page);
        EXPECT_EQ(t.str(), std::u16string(c.want)) << "max " << c.max_bytes << " page " << c.page;
        EXPECT_EQ(t.text()[t.length()], 0);
        char buf[16];
        // A size of 0 has no room for a terminator and page 4242 can't be converted, so reading
        // the text back only makes sense for the other cases.
        if (c.max_bytes > 0 && c.page != 4242) {
            EXPECT_EQ(t.GetDataAsCodePage(buf, static_cast<unsigned>(c.max_bytes), c.page), 1);
        }
    }
    // In the ANSI page the cast copy is cut with the text and kept.
    Peek a(w(u"abcdef"));
    // Nobody asked for a const char* before this call, yet a copy must exist after it. Two letters
    // and the terminator fill the 3 bytes.
    a.TruncateToCodePageSize(3, CP_ACP);
    ASSERT_NE(a.cast(), nullptr);
    EXPECT_STREQ(a.cast(), "ab");
    // In another page the held ANSI copy would be stale: it goes.
    Peek b(w(u"\u00E9\u00E9\u00E9"));
    (void)static_cast<const char*>(b);
    // Two accented letters at two bytes each and the terminator make 5. The copy built above still
    // has three letters, so the conversion below must give a new one.
    b.TruncateToCodePageSize(5, CP_UTF8);
    EXPECT_EQ(b.str(), u"\u00E9\u00E9");
    EXPECT_STREQ(static_cast<const char*>(b), "\xE9\xE9");
}

TEST(UserTextStream, RoundTripsAndEmptyText) {
    MemStream s;
    GUserText t(w(u"h\u00E9llo"));
    ASSERT_EQ(t.WriteToStream(&s), S_OK);
    // The form is a four-byte count of units, low byte first, then the units without a terminator:
    // 4 + 5 * 2 = 14 bytes.
    EXPECT_EQ(s.bytes, (std::vector<uint8_t>{5, 0, 0, 0, 'h', 0, 0xE9, 0, 'l', 0, 'l', 0, 'o', 0}));
    Peek back(w(u"old"));
    // MemStream appends on Write and leaves its read position at 0, so no rewind is needed.
    ASSERT_EQ(back.ReadFromStream(&s), S_OK);
    EXPECT_EQ(back.str(), u"h\u00E9llo");
    EXPECT_EQ(back.capacity(), 5);
    MemStream e;
    GUserText empty;
    ASSERT_EQ(empty.WriteToStream(&e), S_OK);
    EXPECT_EQ(e.bytes, (std::vector<uint8_t>{0, 0, 0, 0}));
    Peek r(w(u"x"));
    EXPECT_EQ(r.ReadFromStream(&e), S_OK);
    EXPECT_EQ(r.length(), 0);
}

TEST(UserTextStream, ShortAndBadStreamsFail) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* what;
    } cases[] = {
        {{3, 0, 0, 0, 'a', 0, 'b', 0}, "fewer units than counted"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}, "a negative count"},
        {{0x00, 0x00, 0x00, 0x80}, "the most negative count"},
        {{0xFF, 0xFF, 0xFF, 0x7F}, "a count past any stream"},
        {{1, 0}, "a cut count"},
    };
    for (const auto& c : cases) {
        MemStream s;
        s.bytes = c.bytes;
        Peek t(w(u"old"));
        // A bad count must end as a read fault, not as GMemoryException, and the old text is
        // emptied rather than kept.
        EXPECT_EQ(t.ReadFromStream(&s), STG_E_READFAULT) << c.what;
        EXPECT_EQ(t.length(), 0) << c.what;
        EXPECT_EQ(t.text()[0], 0) << c.what;
    }
    GUserText t(w(u"abc"));
    // The full form takes 4 + 6 = 10 bytes; the limits cut it before the count, inside it and
    // after the first unit. MemStream's Write returns S_OK even when cut short, so only the
    // written count reveals the failure.
    for (size_t limit : {0u, 2u, 6u}) {
        MemStream s;
        s.write_limit = limit;
        EXPECT_EQ(t.WriteToStream(&s), STG_E_WRITEFAULT) << limit;
    }
}
