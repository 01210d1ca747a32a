// Every allocation of GUserText can fail: the N-th one is made to fail for
// each operation in turn until the operation needs no more. The exception is
// GMemoryException, the object stays usable and destructible, and the leak
// checker of the sanitizer build sees nothing left.
#include "detail.h"
#include "test_util.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

const unsigned short* w(const char16_t* s) {
    return reinterpret_cast<const unsigned short*>(s);
}

struct Peek : GUserText {
    using GUserText::GUserText;
    using GUserText::operator=;
    bool sound() const { return m_text && m_length >= 0 && m_length <= m_capacity && m_text[m_length] == 0; }
    std::u16string str() const { return std::u16string(reinterpret_cast<const char16_t*>(m_text), m_length); }
};

// Runs op on a fresh text with the n-th allocation failing, for n = 1, 2,
// ... until op completes; returns how many allocations op made.
int drive(const std::function<void(Peek&)>& op) {
    for (long n = 1; n < 100; ++n) {
        Peek* t = new Peek(w(u"  some text  "));
        lettering_detail::fail_allocation(n);
        bool threw = false;
        try {
            op(*t);
        } catch (const GMemoryException&) {
            threw = true;
        }
        lettering_detail::fail_allocation(0);
        EXPECT_TRUE(t->sound()) << "after failing allocation " << n;
        *t += "usable"; // still works
        delete t;
        if (!threw) return static_cast<int>(n - 1);
    }
    ADD_FAILURE() << "never completed";
    return -1;
}

} // namespace

TEST(UserTextMemory, EveryAllocationFailureThrowsAndLeavesTheObjectSound) {
    const GUserText other(w(u"other"));
    const SYSTEMTIME st{2024, 1, 0, 2, 3, 4, 5, 0};
    const std::pair<const char*, std::function<void(Peek&)>> ops[] = {
        {"construct", [](Peek&) { Peek a("abc"), b(w(u"abc")), c(a); }},
        {"assign",
         [&](Peek& t) {
             t = other;
             t = "x";
             t = w(u"y");
         }},
        {"append",
         [&](Peek& t) {
             t += other;
             t += "more";
             t += w(u"tail");
             t += t;
         }},
        {"multicat",
         [&](Peek& t) {
             t.MultiCat(2, &other, &other);
             t.MultiCat(2, "a", "b");
         }},
        {"cast", [](Peek& t) { (void)static_cast<const char*>(t); }},
        {"truncate",
         [](Peek& t) {
             t.TruncateToCodePageSize(4, CP_UTF8);
             t.TruncateToCodePageSize(3, CP_ACP);
         }},
        {"substrings",
         [](Peek& t) {
             (void)t.Left(2);
             (void)t.Mid(1, 3);
             (void)t.Right(2);
         }},
        {"insert",
         [&](Peek& t) {
             t.InsertAt(1, other);
             t.InsertAt(0, t);
         }},
        {"trim", [](Peek& t) { t.TrimLeadingWhiteSpace(); }},
        {"collate",
         [&](Peek& t) {
             (void)Collate(t, other, 3);
             (void)CollateNoCase(t, other, 2);
         }},
        {"stream",
         [](Peek& t) {
             lettest::MemStream s;
             t.WriteToStream(&s);
             t.ReadFromStream(&s);
         }},
        {"numbers",
         [&](Peek& t) {
             t.FormatNumber(12.5, nullptr);
             t.FormatCurrency(3, nullptr);
             t.FormatDate(&st, nullptr, 0);
             t.FormatTime(&st, nullptr, 0);
         }},
    };
    for (const auto& [name, op] : ops)
        EXPECT_GT(drive(op), 0) << name;
}
