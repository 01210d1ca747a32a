// The dynamic symbol table of libsorrelin_win32.so is exactly what the
// public headers declare with SORRELIN_WIN32_API (crt16's by their names).
#include "exported_symbols.h"

TEST(ExportedInterface, DynamicSymbolsEqualDeclaredNames) {
    const std::set<std::string> declared = sorrelin_test::declared_names(WIN32_INCLUDE_DIR, "SORRELIN_WIN32_API");
    std::set<std::string> exported;
    FILE* p = popen((std::string("nm -D -C --defined-only ") + WIN32_LIBRARY_FILE).c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        std::string l(line);
        l = l.substr(l.find(' ', l.find(' ') + 1) + 1);
        l = l.substr(0, l.find_first_of("(\n"));
        if (l.starts_with("crt16::")) l = l.substr(7);
        exported.insert(l);
    }
    pclose(p);
    ASSERT_GT(declared.size(), 60u);
    for (const auto& n : declared) EXPECT_TRUE(exported.count(n)) << "declared but not exported: " << n;
    for (const auto& n : exported) EXPECT_TRUE(declared.count(n)) << "exported but not declared: " << n;
}
