// Loading lettering sets the runtime's locale to the user's; formatting a
// double leaves it as it was and prints one text under any locale.
#include "test_util.h"

#include <cstdio>

TEST(LetteringLoad, AChildGetsTheUsersLocaleAndFormatsDoublesTheSame) {
    const std::string cmd = std::string("env LC_ALL= LANG=de_DE.UTF-8 ") + LETTERING_LOCALE_CHILD;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512] = {};
    ASSERT_NE(std::fgets(buf, sizeof buf, p), nullptr);
    ASSERT_EQ(pclose(p), 0);
    std::string out = buf;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
    std::setlocale(LC_ALL, "");
    EXPECT_EQ(out, "de_DE.UTF-8|1,234.50|de_DE.UTF-8");
}
