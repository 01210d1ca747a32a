// Fonts loaded from hand-made font resource files, and the lookups of font
// numbers and names.
#include "fonts_builder.h"

using namespace dgntest;

namespace {

// Every test starts from an emptied and freshly set up library, so fonts loaded by one test can't
// be found by the next.
class Fonts : public ::testing::Test {
  protected:
    void SetUp() override {
        DGNX_shutdown();
        init_library();
    }
    void TearDown() override { DGNX_shutdown(); }
};

// Takes the list by value because DGNX_initRscFiles cuts its argument in place; the caller's path
// stays whole.
int init_fonts(std::string list) {
    return DGNX_initRscFiles(list.data());
}

std::string name_of(int number) {
    char name[100];
    std::memset(name, 'x', sizeof name);
    return DGNXget_fontName(number, name) == 0 ? std::string(name) : "<none>";
}

TEST_F(Fonts, NamesAndNumbersOfSeveralFilesAccumulate) {
    const std::string a = scratch_path("a.rsc"), b = scratch_path("b.rsc");
    write_bytes(a, font_resource({{1, "Working"}, {3, "Fancy"}, {7, ""}}));
    write_bytes(b, font_resource({{3, "Later three"}, {200, std::string(150, 'L')}}));
    // Blanks around the names and an empty item between two separators must all be skipped.
    std::string list = " " + a + " ;  ;" + b + "  ";
    EXPECT_EQ(DGNX_initRscFiles(list.data()), 0);
    EXPECT_EQ(list.substr(0, list.find('\0')), a) << "the list is cut at its separators";
    EXPECT_EQ(name_of(1), "Working");
    EXPECT_EQ(name_of(3), "Fancy") << "the first entry of a number";
    EXPECT_EQ(name_of(7), "");
    // The stored name has 150 characters; name_of offers 100 bytes, so 99 characters and the
    // terminator come back.
    EXPECT_EQ(name_of(200), std::string(99, 'L'));
    EXPECT_EQ(name_of(2), "<none>");
    int32_t n = -1;
    EXPECT_EQ(DGNXget_fontNumber("Later three", &n), 0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(DGNXget_fontNumber("working", &n), 1) << "names compare case by case";
    EXPECT_EQ(DGNXget_fontNumber(nullptr, &n), 1);
    EXPECT_EQ(DGNXget_fontName(1, nullptr), 1);
    DGNX_shutdown();
    EXPECT_EQ(name_of(1), "<none>");
}

TEST_F(Fonts, FilesOfAnotherStructureGiveOneAndKeepWhatWasFound) {
    // The two entries start at 328 and 348 and the file ends at 368. Cutting two bytes therefore
    // damages only the name "Two" at 364, and "One" is kept.
    const Bytes good = font_resource({{1, "One"}, {2, "Two"}});
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        std::vector<std::string> kept;
    } cases[] = {
        {"no directory offset", [](Bytes& f) { put_le32(f, 76, 0); }, {}},
        {"directory past the end", [](Bytes& f) { put_le32(f, 76, 100000); }, {}},
        {"no directory tag", [](Bytes& f) { f[kDirectory + 16] = 'X'; }, {}},
        {"font table offset of 0", [](Bytes& f) { put_le32(f, kDirEntry + 8, 0); }, {}},
        {"more fonts than entries", [](Bytes& f) { f[kFontTable + 4] = 5; }, {"One", "Two"}},
        {"name past the end", [](Bytes& f) { f.resize(f.size() - 2); }, {"One"}},
        {"cut before the font count", [](Bytes& f) { f.resize(kFontTable + 3); }, {}},
    };
    // The shutdown in each round drops what the previous case kept, so every list holds only the
    // fonts of its own file.
    for (const Case& c : cases) {
        DGNX_shutdown();
        Bytes f = good;
        c.spoil(f);
        const std::string path = scratch_path("bad.rsc");
        write_bytes(path, f);
        EXPECT_EQ(init_fonts(path), 1) << c.what;
        std::vector<std::string> kept;
        for (int k = 1; k <= 2; ++k)
            if (name_of(k) != "<none>") kept.push_back(name_of(k));
        EXPECT_EQ(kept, c.kept) << c.what;
    }
    EXPECT_EQ(init_fonts(scratch_path("absent.rsc")), 1);
    EXPECT_EQ(DGNX_initRscFiles(nullptr), 1);
}

} // namespace
