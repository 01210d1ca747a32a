// Checks that a shared library's dynamic symbol table is exactly what its
// public headers declare with the library's export macro.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace sorrelin_test {

// The last identifier before '(' or '[' or ';' of each declaration that
// begins with the export macro, in every header below include_dir.
inline std::set<std::string> declared_names(const std::string& include_dir, const std::string& macro) {
    std::set<std::string> names;
    const std::regex decl(macro + R"(\s+([^;(]*?)\b([A-Za-z_]\w*)\s*[\[(;])");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(include_dir)) {
        if (entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path());
        std::string s, line;
        while (std::getline(in, line))
            if (line.find("#") != 0) s += line + "\n";  // the macro's own definition is no declaration
        for (std::sregex_iterator it(s.begin(), s.end(), decl), end; it != end; ++it) {
            std::string name = (*it)[2];
            if (name != macro) names.insert(name);
        }
    }
    return names;
}

inline std::set<std::string> exported_names(const std::string& library) {
    std::set<std::string> names;
    std::string cmd = "nm -D --defined-only " + library;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name) names.insert(name);
    }
    pclose(pipe);
    return names;
}

inline void expect_name_sets_equal(const std::set<std::string>& declared, const std::set<std::string>& exported,
                                   const std::string& library) {
    ASSERT_FALSE(declared.empty());
    ASSERT_FALSE(exported.empty()) << "nm gave nothing for " << library;
    for (const auto& n : declared) EXPECT_TRUE(exported.count(n)) << "declared but not exported: " << n;
    for (const auto& n : exported) EXPECT_TRUE(declared.count(n)) << "exported but not declared: " << n;
}

inline void expect_exports_equal_declarations(const std::string& library, const std::string& include_dir,
                                              const std::string& macro) {
    expect_name_sets_equal(declared_names(include_dir, macro), exported_names(library), library);
}

} // namespace sorrelin_test
