// Checks that a C++ shared library's dynamic symbol table is exactly what its
// public headers declare with the export macro: plain functions and data by
// name (N::name inside namespace N), and every member of each exported class
// ("class MACRO Name") that is not deleted, as Name::member.
#pragma once

#include "exported_symbols.h"

#include <cxxabi.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace sorrelin_test {

// Each comment becomes a space, not nothing, so the words on either side of it stay apart. It has
// to run before the braces and semicolons are scanned, as those inside comments would count as
// code.
inline std::string without_comments(const std::string& s) {
    static const std::regex comments(R"(/\*[\s\S]*?\*/|//[^\n]*)");
    return std::regex_replace(s, comments, " ");
}

// Declared plain names and Class::member names of the headers below include_dir.
inline std::set<std::string> declared_interface(const std::string& include_dir, const std::string& macro) {
    std::set<std::string> names;
    const std::regex plain(macro + R"(\s+([^;(]*?)\b([A-Za-z_]\w*)\s*[\[(;])");
    const std::regex cls("class\\s+" + macro + R"(\s+([A-Za-z_]\w*)\s*\{)");
    // The search stops at the leftmost name followed by '(', which is the function's own name and
    // not one from its parameters.
    const std::regex member(R"((operator\s*[^\s(]+|~?[A-Za-z_]\w*)\s*\()");
    // Only static data has a symbol of its own. The pattern ends in $ because the caller has
    // already cut the declaration off before its semicolon.
    const std::regex data(R"(\bstatic\b[^;]*?\b([A-Za-z_]\w*)\s*$)");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(include_dir)) {
        if (entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path());
        std::string s, line;
        while (std::getline(in, line))
            if (line.find("#") != 0) s += line + "\n";
        s = without_comments(s);
        // Cut out each exported class body and read its members.
        std::smatch m;
        std::string rest;
        // Each pass takes one class out of s and moves the text before it to rest, so the plain
        // pattern never sees members as free declarations.
        while (std::regex_search(s, m, cls)) {
            const std::string name = m[1];
            // open is the '{' that ends the match, so depth becomes 1 on the first step and
            // returns to 0 at the brace closing the class, past any nested pairs.
            size_t open = size_t(m.position(0) + m.length(0)) - 1, depth = 0, close = open;
            for (; close < s.size(); ++close) {
                if (s[close] == '{') ++depth;
                if (s[close] == '}' && --depth == 0) break;
            }
            const std::string body = s.substr(open + 1, close - open - 1);
            size_t start = 0;
            for (size_t semi; (semi = body.find(';', start)) != std::string::npos; start = semi + 1) {
                const std::string decl = body.substr(start, semi - start);
                if (decl.find("= delete") != std::string::npos) continue;
                std::smatch d;
                if (decl.find('(') != std::string::npos) {
                    if (std::regex_search(decl, d, member)) {
                        // Spaces go so that "operator ==" meets the demangler's "operator==".
                        std::string member_name = std::regex_replace(d[1].str(), std::regex(R"(\s+)"), "");
                        names.insert(name + "::" + member_name);
                    }
                } else if (std::regex_search(decl, d, data)) {
                    names.insert(name + "::" + d[1].str());
                }
            }
            // m refers to the characters of s, so its prefix must be taken before s is reassigned.
            rest += m.prefix().str();
            s = s.substr(close + 1);
        }
        rest += s;
        // Declarations inside "namespace N { ... }" are N::name.
        std::vector<std::tuple<size_t, size_t, std::string>> spaces;
        static const std::regex space(R"(\bnamespace\s+([A-Za-z_]\w*)\s*\{)");
        for (std::sregex_iterator it(rest.begin(), rest.end(), space), end; it != end; ++it) {
            size_t open = size_t(it->position(0) + it->length(0)) - 1, depth = 0, close = open;
            for (; close < rest.size(); ++close) {
                if (rest[close] == '{') ++depth;
                if (rest[close] == '}' && --depth == 0) break;
            }
            spaces.emplace_back(open, close, (*it)[1].str());
        }
        // Positions here and in spaces both index rest, which no longer changes, so they can be
        // compared directly. Classes were cut out with both their braces, which keeps the
        // namespace braces balanced.
        for (std::sregex_iterator it(rest.begin(), rest.end(), plain), end; it != end; ++it) {
            std::string n = (*it)[2];
            if (n == macro) continue;
            const size_t at = size_t(it->position(0));
            for (const auto& [open, close, ns] : spaces)
                if (at > open && at < close) n = ns + "::" + n;
            names.insert(n);
        }
    }
    return names;
}

// Exported names, demangled, without argument lists.
inline std::set<std::string> exported_interface(const std::string& library) {
    std::set<std::string> names;
    for (const auto& raw : exported_names(library)) {
        int status = 0;
        char* d = abi::__cxa_demangle(raw.c_str(), nullptr, nullptr, &status);
        // Names that don't demangle, such as those of C functions, stay as they are. The
        // demangler's buffer comes from malloc, so it is copied here and then freed; free accepts
        // null.
        std::string n = status == 0 && d ? d : raw;
        std::free(d);
        const size_t paren = n.find('(');
        // "N::f(int)" is cut at its first '(' to "N::f". With "operator" before that parenthesis,
        // the search starts nine characters past the word's start, beyond the first character of
        // the operator's symbol, which may itself be '('. "A::operator==(A const&)" thus becomes
        // "A::operator==".
        if (paren != std::string::npos && n.rfind("operator", paren) == std::string::npos)
            n.resize(paren);
        else if (paren != std::string::npos)
            n.resize(n.find('(', n.rfind("operator") + 9));
        names.insert(n);
    }
    return names;
}

// Both sides are sets of names without arguments, so the overloads of a function meet as one
// entry.
inline void expect_exports_equal_interface(const std::string& library, const std::string& include_dir,
                                           const std::string& macro) {
    expect_name_sets_equal(declared_interface(include_dir, macro), exported_interface(library), library);
}

} // namespace sorrelin_test
