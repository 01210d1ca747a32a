// The dynamic symbol table of libdgnxfer.so is exactly what the public
// headers declare with DGNXFER_API.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::set<std::string> declared_names() {
    std::set<std::string> names;
    // The last identifier before '(' or '[' or ';' of each exported declaration.
    const std::regex decl(R"(DGNXFER_API\s+([^;(]*?)\b([A-Za-z_]\w*)\s*[\[(;])");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DGNXFER_INCLUDE_DIR)) {
        if (entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path());
        std::string s, line;
        while (std::getline(in, line))
            if (line.find("#") != 0) s += line + "\n"; // the macro's own definition is no declaration
        for (std::sregex_iterator it(s.begin(), s.end(), decl), end; it != end; ++it) {
            std::string name = (*it)[2];
            if (name != "DGNXFER_API") names.insert(name);
        }
    }
    return names;
}

std::set<std::string> exported_names() {
    std::set<std::string> names;
    std::string cmd = std::string("nm -D --defined-only ") + DGNXFER_LIBRARY_FILE;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (!(fields >> address >> type >> name)) continue;
        names.insert(name);
    }
    pclose(pipe);
    return names;
}

} // namespace

TEST(ExportedInterface, DynamicSymbolsEqualDeclaredNames) {
    std::set<std::string> declared = declared_names();
    std::set<std::string> exported = exported_names();
    ASSERT_FALSE(declared.empty());
    ASSERT_FALSE(exported.empty()) << "nm gave nothing for " << DGNXFER_LIBRARY_FILE;
    for (const auto& n : declared)
        EXPECT_TRUE(exported.count(n)) << "declared but not exported: " << n;
    for (const auto& n : exported)
        EXPECT_TRUE(declared.count(n)) << "exported but not declared: " << n;
}
