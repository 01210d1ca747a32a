// Helpers of the layer's tests: scratch files, a registry store per test,
// the oracle tables.
#pragma once

#include "sorrelin/win32.h"
#include "sorrelin/win32/testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace win32test {

// Gives each running test a directory of its own under WIN32_SCRATCH, named suite.test, and
// supplies the file, table, text and registry helpers used around it. scratch works only while a
// test runs, since it asks gtest for the current one. The directory is not emptied, so files of an
// earlier run remain; RegistryFile therefore deletes its old store before opening a new one.
inline std::string scratch(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir =
        std::filesystem::path(WIN32_SCRATCH) / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> table(const std::string& name) {
    std::ifstream in(std::string(WIN32_TABLES) + "/" + name);
    // A missing table fails the test but does not stop it; the caller then gets an empty list.
    EXPECT_TRUE(in.good()) << "no oracle table " << name;
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

inline std::vector<uint8_t> hex_bytes(const std::string& hex) {
    std::vector<uint8_t> out;
    // Digits are taken in pairs, so "0aff" gives 0x0a and 0xff, and a single digit left at the end
    // is ignored.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::u16string u16(const std::string& utf8) {
    // UTF-8 text never needs more UTF-16 units than it has bytes. The extra unit keeps the
    // capacity above zero for empty text, as a capacity of zero would only ask for the length.
    std::u16string out(utf8.size() + 1, u'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                      reinterpret_cast<WCHAR*>(out.data()), static_cast<int>(out.size()));
    // Cuts the string to the units written; a failed conversion gives an empty string.
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

// The pointer belongs to s and is valid only while s lives unchanged.
inline const WCHAR* w(const std::u16string& s) {
    return reinterpret_cast<const WCHAR*>(s.c_str());
}

// The output of the sqlite3 program (and its errors) on a query of db.
inline std::string sql(const std::string& db, const std::string& query) {
    const std::string cmd = std::string(WIN32_SQLITE3) + " '" + db + "' \"" + query + "\" 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[256];
    // A line longer than the buffer arrives in pieces, which are joined here. If popen fails, the
    // result is empty.
    while (p && std::fgets(buf, sizeof buf, p))
        out += buf;
    if (p) pclose(p);
    return out;
}

// The size includes the terminating null that REG_SZ data carries: "abc" is stored as 4 bytes.
inline LONG set_text(HKEY k, const char* name, const std::string& value) {
    return RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
}

// A fresh registry store for one test.
struct RegistryFile : ::testing::Test {
    std::string path;
    void SetUp() override {
        path = scratch("registry.db");
        std::filesystem::remove(path);
        // SQLite keeps recent writes in the -wal file, so one left behind could bring old data
        // into the new store.
        std::filesystem::remove(path + "-wal");
        std::filesystem::remove(path + "-shm");
        // The path must be set before the reopen for the registry to move to this test's store.
        setenv("SORRELIN_REGISTRY", path.c_str(), 1);
        ASSERT_EQ(SorrelinReopenRegistry(), ERROR_SUCCESS);
    }
};

} // namespace win32test
