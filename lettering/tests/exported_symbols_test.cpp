// The dynamic symbols of liblettering.so are exactly GUserText's members,
// GMemoryException's type information and the free comparisons the header
// declares.
#include "exported_symbols.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

// "GUserText::Find(GUserText const&, int) const" -> "Find".
std::string base_name(std::string s) {
    // These names have no parameter list or scope to strip and must match the full strings put
    // into declared.
    if (s.starts_with("typeinfo")) return s;
    const size_t paren = s.find('(');
    if (paren != std::string::npos) s.resize(paren);
    // The parameter list is cut first, so a :: inside a parameter type can't be mistaken for the
    // member's scope.
    const size_t scope = s.rfind("::");
    if (scope != std::string::npos) s = s.substr(scope + 2);
    return s;
}

} // namespace

TEST(ExportedInterface, DynamicSymbolsEqualTheHeader) {
    std::ifstream in(std::string(LETTERING_INCLUDE_DIR) + "/lettering.h");
    std::stringstream all;
    for (std::string line; std::getline(in, line);) {
        // Comments go before the search, since a word followed by a parenthesis in one would count
        // as a declared function.
        const size_t comment = line.find("//");
        if (comment != std::string::npos) line.resize(comment);
        if (!line.starts_with("#")) all << line << "\n";
    }
    const std::string header = all.str();
    std::set<std::string> declared;
    const std::regex fn(R"((~?[A-Za-z_]\w*|operator\s*(?:==|!=|<=|>=|\+=|=|<|>))\s*\()");
    const size_t body = header.find("class LETTERING_API GUserText");
    ASSERT_NE(body, std::string::npos);
    const std::string cls = header.substr(body);
    for (std::sregex_iterator it(cls.begin(), cls.end(), fn), end; it != end; ++it) {
        std::string name = (*it)[1];
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        if (name != "int" && name != "short") declared.insert(name); // parameter types
    }
    // The pattern wants the parenthesis right after a name or a listed operator. Here a * stands
    // between, so the conversion is added by hand, in the demangler's spelling.
    if (cls.find("operator const char*()") != std::string::npos) declared.insert("operator char const*");
    if (header.find("struct LETTERING_API GMemoryException") != std::string::npos) {
        declared.insert("typeinfo for GMemoryException");
        declared.insert("typeinfo name for GMemoryException");
    }
    // Both sets hold bare names, so the overloads of a function count as one entry.
    std::set<std::string> exported;
    FILE* p = popen((std::string("nm -D -C --defined-only ") + LETTERING_LIBRARY_FILE).c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[1024];
    while (std::fgets(line, sizeof line, p)) {
        std::string l(line);
        if (!l.empty() && l.back() == '\n') l.pop_back();
        // nm prints address, type letter and name. The name starts after the second space and may
        // hold spaces itself, as in "operator char const*".
        const size_t sp = l.find(' ', l.find(' ') + 1);
        if (sp != std::string::npos) exported.insert(base_name(l.substr(sp + 1)));
    }
    pclose(p);
    // With this many names required, an nm that prints nothing fails the first loop below instead
    // of matching an equally empty set.
    ASSERT_GT(declared.size(), 50u);
    for (const auto& n : declared)
        EXPECT_TRUE(exported.count(n)) << "declared but not exported: " << n;
    for (const auto& n : exported)
        EXPECT_TRUE(declared.count(n)) << "exported but not declared: " << n;
}
