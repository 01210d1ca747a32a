// The DXF writer keeps the file's structure: a call out of its place fails,
// the file fails with it and nothing appears at the path.
#include "sorrelin/autodirect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

// Drives the writer through the handle that adk_wrt_create returns. In the first test each table
// row makes its setup calls and then one misplaced call, and a shared loop checks the result, the
// handle's later behaviour, the close and the directory. A row returns -9 when its setup fails, so
// a broken setup cannot pass for the expected -1. The second test covers creates that must return
// 0. Both run between adk_start and adk_stop, and writers are installed in between.
struct Case {
    const char* what;
    std::function<int(int32_t)> calls; // returns the first failing call's result
};

// Fills the kit's shared current header and body and writes them to f, so each call overwrites
// whatever the previous one left there.
int entity(int32_t f, int16_t type) {
    AdkEntHeader* h = adk_cur_header();
    *h = AdkEntHeader{};
    h->enttype = type;
    std::strcpy(h->layer, "0");
    std::memset(adk_cur_body(), 0, sizeof(AdkEntBody)); // braces alone set only the first member
    return adk_wrt_entity(f);
}

// The zeroed entry keeps name terminated; an empty name gives the otherwise valid entry that the
// unnamed case needs.
AdkTableEntry layer(const char* name) {
    AdkTableEntry e{};
    e.tabletype = ADK_TBL_LAYER;
    std::strcpy(e.name, name);
    return e;
}

} // namespace

TEST(DxfWriteOrder, CallsOutOfTheirPlaceFailTheFile) {
    ASSERT_EQ(adk_start(1, 1, 1, 1), 0);
    ASSERT_EQ(adk_install_dxf_writer(0, 6, 1), 0);
    // The process id keeps parallel runs apart, which the emptiness check in the loop depends on.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("adk_order_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    AdkTableEntry l0 = layer("0"), unnamed = layer("");
    const Case cases[] = {
        {"entity before any section", [](int32_t f) { return entity(f, ADK_LINE); }},
        {"table outside the tables section",
         [](int32_t f) { return adk_wrt_table_begin(f, ADK_TBL_LAYER, 1); }},
        {"entry outside a table",
         [&](int32_t f) { return adk_wrt_section(f, "TABLES") ? -9 : adk_wrt_table_entry(f, &l0); }},
        {"entry of another type",
         [&](int32_t f) {
             // The || chain stops at the first non-zero result. Both setup calls must succeed,
             // leaving the layer entry inside a line type table as the only mismatch.
             return adk_wrt_section(f, "TABLES") || adk_wrt_table_begin(f, ADK_TBL_LTYPE, 1)
                        ? -9
                        : adk_wrt_table_entry(f, &l0);
         }},
        {"entry without a name",
         [&](int32_t f) {
             // Here the table type matches the entry, so only the empty name can cause the
             // refusal.
             return adk_wrt_section(f, "TABLES") || adk_wrt_table_begin(f, ADK_TBL_LAYER, 1)
                        ? -9
                        : adk_wrt_table_entry(f, &unnamed);
         }},
        {"section inside a section",
         [](int32_t f) { return adk_wrt_section(f, "TABLES") ? -9 : adk_wrt_section(f, "BLOCKS"); }},
        {"unknown section", [](int32_t f) { return adk_wrt_section(f, "OBJECTS"); }},
        {"section end inside a table",
         [](int32_t f) {
             return adk_wrt_section(f, "TABLES") || adk_wrt_table_begin(f, ADK_TBL_LAYER, 0)
                        ? -9
                        : adk_wrt_end_section(f);
         }},
        {"ENDBLK in the entities",
         [](int32_t f) { return adk_wrt_entities_begin(f) ? -9 : entity(f, ADK_ENDBLK); }},
        {"block header before its block",
         [](int32_t f) {
             AdkBlockHeader b{};
             std::strcpy(b.name, "B");
             return adk_wrt_blocks_begin(f) ? -9 : adk_wrt_block_header(f, &b);
         }},
        {"extended data not begun by its application",
         [](int32_t f) {
             // Code 1070 is an integer item, while extended data has to open with an application
             // name, code 1001. The item call itself must succeed here; the -1 is expected from
             // the entity written after it.
             AdkXdataItem x{};
             x.code = 1070;
             return adk_wrt_entities_begin(f) || adk_wrt_xdata_begin(f) || adk_wrt_xdata_item(f, &x)
                        ? -9
                        : entity(f, ADK_LINE);
         }},
        {"header after the sections",
         [](int32_t f) {
             // Default values rule out the header's contents as the cause; only its position after
             // the entities section is wrong.
             AdkHeaderVars h;
             adk_wrt_default_header(&h);
             return adk_wrt_entities_begin(f) ? -9 : adk_wrt_header(f, &h, 0);
         }},
        {"close inside a table",
         [](int32_t f) {
             // Both calls are in place, so the error is expected only from the close that follows.
             return adk_wrt_section(f, "TABLES") ? -9 : adk_wrt_table_begin(f, ADK_TBL_LAYER, 0);
         }},
    };
    for (const Case& c : cases) {
        std::string path = (dir / "out.dxf").string();
        int32_t f = adk_wrt_create(path.c_str(), 4, 1, nullptr);
        ASSERT_GT(f, 0) << c.what;
        int rc = c.calls(f);
        // This compares the row's text, so rewording that row means changing it here too.
        if (std::string(c.what) != "close inside a table") {
            EXPECT_EQ(rc, -1) << c.what;
            // After the late header case the entities section is open and a line would otherwise
            // be welcome, so -1 there shows that the earlier failure sticks.
            EXPECT_EQ(entity(f, ADK_LINE), -1) << c.what << ": the file stays failed";
        }
        EXPECT_EQ(adk_wrt_close(f), -1) << c.what;
        // An empty directory rules out a leftover temporary file as well as out.dxf, and lets the
        // next case reuse the path.
        EXPECT_TRUE(std::filesystem::is_empty(dir)) << c.what;
    }
    std::filesystem::remove_all(dir);
    adk_stop();
}

TEST(DxfWriteOrder, VersionsOtherThanR12AndMissingWritersCreateNothing) {
    ASSERT_EQ(adk_start(1, 1, 1, 1), 0);
    std::string path =
        (std::filesystem::temp_directory_path() / ("adk_none_" + std::to_string(getpid()))).string();
    // Must come before the install below, since the same arguments are accepted once the writer is
    // there.
    EXPECT_EQ(adk_wrt_create(path.c_str(), 4, 1, nullptr), 0); // no DXF writer installed yet
    ASSERT_EQ(adk_install_dxf_writer(0, 6, 1), 0);
    EXPECT_EQ(adk_wrt_create(path.c_str(), 5, 1, nullptr), 0);
    EXPECT_EQ(adk_install_dwg_writer(), 0); // built in
    // The third argument 0 selects DWG, whose writer needs no installing, so version 5 is what
    // gets refused.
    EXPECT_EQ(adk_wrt_create(path.c_str(), 5, 0, nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(adk_install_dxf_writer(1, 6, 1), -1); // binary output is not written
    adk_stop();
    // The writer was installed earlier, so this 0 comes from the stopped kit.
    EXPECT_EQ(adk_wrt_create(path.c_str(), 4, 1, nullptr), 0); // not running
}
