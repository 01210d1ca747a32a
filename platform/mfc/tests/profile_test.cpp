// The application's profile in the registry and the framework's sub-string
// extraction.
#include "sorrelin/mfc.h"
#include "sorrelin/win32/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Gives each test an empty registry store of its own, named after the test, so that no values
// carry over from earlier runs or other tests.
struct Profile : ::testing::Test {
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto store = std::filesystem::path(MFC_SCRATCH) / (std::string("profile.") + info->name() + ".db");
        std::filesystem::create_directories(store.parent_path());
        // The database's side files go with it; a leftover log must not meet a new store.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(store.string() + suffix);
        // Set before the reopening below, which is to pick up the new path.
        setenv("SORRELIN_REGISTRY", store.c_str(), 1);
        ASSERT_EQ(SorrelinReopenRegistry(), ERROR_SUCCESS);
        ASSERT_NE(AfxGetApp(), nullptr);
    }
};

TEST_F(Profile, EntriesLiveUnderTheRegistryKeyAndTheProfileName) {
    CWinApp& app = *AfxGetApp();
    // No registry key yet: defaults, and nothing is written.
    EXPECT_EQ(app.GetProfileInt("Bars", "Count", 7), 7u);
    // Without a registry key a write reports failure instead of choosing a place of its own.
    EXPECT_FALSE(app.WriteProfileInt("Bars", "Count", 3));
    EXPECT_EQ(app.GetAppRegistryKey(), nullptr);

    app.SetRegistryKey("Orvendel Tests");
    EXPECT_STREQ(app.m_pszProfileName, "mfc tests");
    EXPECT_TRUE(app.WriteProfileInt("Bars", "Count", -3));
    // The getter returns an unsigned value, so a stored -3 has to be cast back to compare as
    // negative.
    EXPECT_EQ(static_cast<int>(app.GetProfileInt("Bars", "Count", 0)), -3);
    EXPECT_TRUE(app.WriteProfileString("Bars", "Name", "Top"));
    EXPECT_STREQ(app.GetProfileString("Bars", "Name"), "Top");
    HKEY k;
    // Opened directly to prove the layout: Software, registry key, profile name, section. The
    // handle also lets the test plant values the profile functions would not write.
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Orvendel Tests\\mfc tests\\Bars", &k), ERROR_SUCCESS);
    // A value of another type or size reads as the default.
    const BYTE two[2] = {1, 0};
    RegSetValueExA(k, "Short", 0, REG_BINARY, two, 2);
    // Three bytes: "12" and its terminating zero. Digits in a string are not converted to a
    // number.
    RegSetValueExA(k, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>("12"), 3);
    RegCloseKey(k);
    EXPECT_EQ(app.GetProfileInt("Bars", "Short", 5), 5u);
    EXPECT_EQ(app.GetProfileInt("Bars", "Text", 5), 5u);
    EXPECT_STREQ(app.GetProfileString("Bars", "Count", "none"), "none");
    // A null string removes the entry, so the next read falls back to its default.
    EXPECT_TRUE(app.WriteProfileString("Bars", "Name", nullptr));
    EXPECT_STREQ(app.GetProfileString("Bars", "Name", "gone"), "gone");
}

// Indexes count from 0. An empty field between or after separators is found, as in "a\nb\n" at 2,
// while an index past the last field is not.
TEST(ExtractSubString, FieldsBySeparator) {
    struct Case {
        const char* full;
        int index;
        BOOL found;
        const char* field;
    } cases[] = {
        {"Draws a line\nLine", 0, TRUE, "Draws a line"}, {"Draws a line\nLine", 1, TRUE, "Line"},
        {"Draws a line\nLine", 2, FALSE, ""},            {"prompt only", 1, FALSE, ""},
        {"a\n\nc", 1, TRUE, ""},                         {"a\nb\n", 2, TRUE, ""},
        {nullptr, 0, FALSE, ""},                         {"a", -1, FALSE, ""},
    };
    for (const Case& c : cases) {
        // Starts with old text so that a failed call is seen to empty the result and not just
        // leave it alone.
        CString out("stale");
        EXPECT_EQ(AfxExtractSubString(out, c.full, c.index), c.found) << (c.full ? c.full : "null") << c.index;
        EXPECT_STREQ(out, c.field) << (c.full ? c.full : "null") << c.index;
    }
    CString out;
    // The cases above rely on the default separator, a newline; here one is passed.
    EXPECT_TRUE(AfxExtractSubString(out, "x;y;z", 2, ';'));
    EXPECT_STREQ(out, "z");
}

} // namespace
