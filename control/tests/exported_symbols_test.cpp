// The dynamic symbols of libcontrol.so are what its headers export:
// InitCustomControls and the members of each exported class (those its
// runtime-class and message-map declarations bring included), with the
// class's type information for classes derived from it, and their static
// data.
#include "exported_classes.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// Builds the expected names from header text alone. Names carry no parameter lists, so overloads,
// and a static function matched by two patterns, fall into one set entry.
std::set<std::string> declared() {
    std::set<std::string> names;
    const std::regex cls(R"(class\s+CONTROL_API\s+(\w+)[^{]*\{)");
    const std::regex member(R"((~?\w+)\s*\()");
    // Static data members, one or more names a declaration.
    const std::regex static_data(R"(static\s+[\w:<>\*\s]+?\s\*?(\w+)(\([^)]*\))?\s*(,\s*\*?(\w+))?\s*;)");
    // The lazy run makes the group the last identifier before the parenthesis: "CONTROL_API void
    // InitCustomControls();" yields InitCustomControls, not void.
    const std::regex free_fn(R"(CONTROL_API\s+[\w\s\*&]+?\b(\w+)\s*\()");
    const std::regex data(R"(CONTROL_API\s+extern\s+[\w\s\*&]+?\b(\w+)\s*[\[;])");
    for (const auto& e : std::filesystem::directory_iterator(CONTROL_INCLUDE_DIR)) {
        std::ifstream in(e.path());
        std::stringstream all;
        // Lines with # in the first column are dropped, so the text of a #define is not matched as
        // a declaration.
        for (std::string line; std::getline(in, line);)
            if (line.rfind("#", 0) != 0) all << line << "\n";
        std::string s = sorrelin_test::without_comments(all.str());
        std::smatch m;
        // Each pass cuts the class it found out of s, so searching again from the start reaches
        // the next one and the loop ends.
        while (std::regex_search(s, m, cls)) {
            const std::string name = m[1];
            // These two follow the demangler's spelling for a class's type information symbols.
            names.insert("typeinfo for " + name);
            names.insert("typeinfo name for " + name);
            // The match ends on the class's opening brace, so counting starts there: for "{ { } }"
            // depth goes 1, 2, 1, 0 and close stops on the last brace. Braces must balance, or the
            // substr past close throws std::out_of_range.
            size_t open = size_t(m.position(0) + m.length(0)) - 1, depth = 0, close = open;
            for (; close < s.size(); ++close) {
                if (s[close] == '{') ++depth;
                if (s[close] == '}' && --depth == 0) break;
            }
            const std::string body = s.substr(open + 1, close - open - 1);
            // A declaration such as "static int a, b;" adds both names, the second through group
            // 4.
            for (std::sregex_iterator it(body.begin(), body.end(), static_data), end; it != end; ++it) {
                names.insert(name + "::" + std::string((*it)[1]));
                if ((*it)[4].matched) names.insert(name + "::" + std::string((*it)[4]));
            }
            for (std::sregex_iterator it(body.begin(), body.end(), member), end; it != end; ++it) {
                const std::string n = (*it)[1];
                // The macros look like member calls, so the functions they declare are added in
                // their place.
                if (n == "DECLARE_DYNAMIC" || n == "DECLARE_DYNCREATE") {
                    names.insert(name + "::GetThisClass");
                    names.insert(name + "::GetRuntimeClass");
                    if (n == "DECLARE_DYNCREATE") names.insert(name + "::CreateObject");
                } else if (n == "DECLARE_MESSAGE_MAP") {
                    names.insert(name + "::GetThisMessageMap");
                    names.insert(name + "::GetMessageMap");
                } else {
                    names.insert(name + "::" + n);
                }
            }
            s = s.substr(0, size_t(m.position(0))) + s.substr(close + 1);
        }
        // With the exported classes gone from s, their members cannot be taken for free functions
        // or data here.
        for (std::sregex_iterator it(s.begin(), s.end(), free_fn), end; it != end; ++it)
            names.insert((*it)[1]);
        for (std::sregex_iterator it(s.begin(), s.end(), data), end; it != end; ++it)
            names.insert((*it)[1]);
    }
    return names;
}

TEST(ExportedInterface, DynamicSymbolsEqualTheHeaders) {
    sorrelin_test::expect_name_sets_equal(declared(), sorrelin_test::exported_interface(CONTROL_LIBRARY_FILE),
                                          CONTROL_LIBRARY_FILE);
}

} // namespace
