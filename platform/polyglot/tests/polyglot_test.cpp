// AttachLocaleResDLL: the language folder before the plain file, the
// resource path before the module's own folder, the language from LC_ALL,
// LC_MESSAGES or LANG, and null when nothing is found.
#include "sorrelin/polyglot.h"
#include "sorrelin/win32/files.h"
#include "sorrelin/win32/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Writes a resource file whose string 1 is text at dir/file.
void library(const fs::path& dir, const std::string& text, const char* file = "widgets.vlt") {
    fs::create_directories(dir);
    const fs::path rc = dir / "script.rc";
    std::ofstream(rc) << "STRING 1 \"" << text << "\"\n";
    ASSERT_EQ(std::system((std::string(POLYGLOT_RESCOMP) + " " + rc.string() + " " + (dir / file).string()).c_str()),
              0);
}

std::string string1(HINSTANCE m) {
    char buf[64] = "";
    if (m) LoadStringA(m, 1, buf, sizeof buf);
    return buf;
}

struct Polyglot : ::testing::Test {
    fs::path root;
    void SetUp() override {
        root = fs::path(POLYGLOT_SCRATCH) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG", "SORRELIN_RESOURCE_PATH"})
            unsetenv(v);
    }
    std::string attach(HINSTANCE module = nullptr, const char* file = "widgets.vlt") {
        HINSTANCE m = AttachLocaleResDLL(module, file, 3, 0, 1);
        const std::string s = string1(m);
        if (m) FreeLibrary(m);
        return m ? s : "(none)";
    }
};

TEST_F(Polyglot, TheUsersLanguageFolderComesFirst) {
    library(root / "a", "plain a");
    library(root / "a" / "de", "de a");
    library(root / "a" / "de_CH", "de_CH a");
    library(root / "b", "plain b");
    setenv("SORRELIN_RESOURCE_PATH", ((root / "a").string() + ":" + (root / "b").string()).c_str(), 1);
    const struct {
        const char *lc_all, *lc_messages, *lang, *expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, "plain a"},
        {nullptr, nullptr, "de_DE.UTF-8", "de a"},        // the language alone
        {nullptr, nullptr, "de_CH.UTF-8@euro", "de_CH a"}, // the whole of it first
        {nullptr, "fr_FR", "de_DE", "plain a"},           // LC_MESSAGES before LANG
        {"de_CH", "fr_FR", "en_US", "de_CH a"},           // LC_ALL before both
        {"C", nullptr, nullptr, "plain a"},
        {"../b", nullptr, nullptr, "plain a"}, // never a path
    };
    for (const auto& c : cases) {
        for (auto [var, value] : {std::pair{"LC_ALL", c.lc_all}, std::pair{"LC_MESSAGES", c.lc_messages},
                                  std::pair{"LANG", c.lang}})
            value ? setenv(var, value, 1) : unsetenv(var);
        EXPECT_EQ(attach(), c.expected) << (c.lc_all ? c.lc_all : "") << "/" << (c.lang ? c.lang : "");
    }
    // A later path entry serves when the earlier has no file.
    EXPECT_EQ(attach(nullptr, "missing.vlt"), "(none)");
    library(root / "b", "only b", "other.vlt");
    EXPECT_EQ(attach(nullptr, "other.vlt"), "only b");
}

TEST_F(Polyglot, TheModulesOwnFolderComesLast) {
    // The module: this test program (its folder holds no resource file).
    HMODULE self = GetModuleHandleA(nullptr);
    EXPECT_EQ(attach(self, "polyglot-own.vlt"), "(none)");
    char path[4096];
    const DWORD n = GetModuleFileNameA(self, path, sizeof path);
    ASSERT_GT(n, 0u);
    const fs::path own = fs::path(std::string(path, n)).parent_path();
    library(own, "beside the module", "polyglot-own.vlt");
    EXPECT_EQ(attach(self, "polyglot-own.vlt"), "beside the module");
    library(root, "on the path", "polyglot-own.vlt");
    setenv("SORRELIN_RESOURCE_PATH", root.c_str(), 1);
    EXPECT_EQ(attach(self, "polyglot-own.vlt"), "on the path");
    fs::remove(own / "polyglot-own.vlt");
    fs::remove(own / "script.rc");
    // A file that is no resource library is passed over.
    std::ofstream(root / "polyglot-own.vlt") << "not a resource file";
    EXPECT_EQ(attach(self, "polyglot-own.vlt"), "(none)");
    EXPECT_EQ(AttachLocaleResDLL(self, nullptr, 3, 0, 1), nullptr);
}

} // namespace
