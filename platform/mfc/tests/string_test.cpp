// CString: the text operations the controls use.
#include "sorrelin/mfc.h"

#include <gtest/gtest.h>

namespace {

// Checks appending, indexing, comparison, formatting and construction of strings; s and then f are
// reused, so later expectations depend on the steps before them.
TEST(CStringText, BuildsComparesAndFormats) {
    CString s("abc");
    s += "def";
    s += 'g';
    s += s; // itself
    EXPECT_STREQ(s, "abcdefgabcdefg");
    EXPECT_EQ(s.GetLength(), 14);
    EXPECT_EQ(s.GetAt(3), 'd');
    // Index 99 lies past the 14 characters; 0 is expected there.
    EXPECT_EQ(s.GetAt(99), 0);
    const CString t = CString("x") + s + "y";
    EXPECT_TRUE(t == "xabcdefgabcdefgy");
    EXPECT_LT(CString("abc").Compare("abd"), 0);
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    CString f;
    f.Format("%d-%s-%.1f", 42, "z", 2.5);
    EXPECT_STREQ(f, "42-z-2.5");
    char* buf = f.GetBuffer(20);
    std::strcpy(buf, "rewritten");
    // The text went in through the raw pointer, so the length is checked only after this call.
    f.ReleaseBuffer();
    EXPECT_EQ(f.GetLength(), 9);
    f.Empty();
    EXPECT_TRUE(f.IsEmpty());
    EXPECT_STREQ(CString('-', 3), "---");
    EXPECT_STREQ(CString(static_cast<const char*>(nullptr)), "");
}

} // namespace
