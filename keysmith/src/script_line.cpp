/*
 * Turns one script line into a registry entry. The comment is cut off and the rest trimmed, the
 * text before the first backslash picks the root, and the first = parts key from value; under the
 * deferred roots the key's last part becomes the value name. A value that looks like a file name
 * is replaced through the caller's resolver. The kind returned tells the caller what to do with
 * the line, and EntryList sorts the entries held back.
 */
#include "script_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace keysmith {
namespace {

struct RootName {
    std::string_view name;
    HKEY key;
};

const RootName kRoots[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", HKEY_USERS},
};

// Carriage returns are not trimmed.
std::string_view Trim(std::string_view s) {
    constexpr std::string_view blanks = " \t\n";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

std::optional<HKEY> RootByName(std::string_view name) {
    for (const auto& root : kRoots)
        if (root.name == name) return root.key;
    return std::nullopt;
}

// The line without its comment, trimmed.
std::string_view StripLine(std::string_view line) {
    // Both marks cut anywhere, even inside a value: "a=b#c" leaves "a=b".
    line = line.substr(0, line.find(';'));
    return Trim(line.substr(0, line.find('#')));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool IsDeferredRoot(HKEY root) {
    return root == HKEY_CURRENT_USER || root == HKEY_USERS;
}

bool IsHeaderLine(std::string_view line) {
    const std::string_view header = "REGEDIT";
    line = StripLine(line);
    // Equal lengths are needed too: "regedit" matches, "REGEDIT4" does not.
    return std::equal(line.begin(), line.end(), header.begin(), header.end(),
                      [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
}

bool LooksLikeFileName(std::string_view value) {
    if (value.empty() || IsDigit(value.front()) || value.front() == '.') return false;
    if (value.find('.') == std::string_view::npos) return false;
    // Only the first word is judged from here on. "app.exe -x" passes; "v1.2" fails on the digit
    // after its dot, "a.b.c" on its two dots, "x.conf" on four letters and "bin/app.exe" because
    // "bin" has no dot.
    const std::string_view token = value.substr(0, value.find_first_of("\t ,/"));
    if (token.find(":\\") != std::string_view::npos) return false;
    if (std::count(token.begin(), token.end(), '.') != 1) return false;
    const std::string_view extension = token.substr(token.find('.') + 1);
    return !extension.empty() && extension.size() <= 3 && !IsDigit(extension.front());
}

ParsedLine ParseLine(std::string_view line, const PathResolver& resolve, FILE* out) {
    ParsedLine parsed;
    line = StripLine(line);
    const auto slash = line.find('\\');
    // A NUL would cut the text short where the store takes it.
    const bool hasNul = line.find('\0') != std::string_view::npos;
    const std::optional<HKEY> root =
        slash == std::string_view::npos ? std::nullopt : RootByName(Trim(line.substr(0, slash)));
    if (line.size() <= 11 || !root || hasNul) {
        parsed.kind = line.empty() ? LineKind::Empty : LineKind::NotEntry;
        return parsed;
    }

    RegScriptEntry& entry = parsed.entry;
    entry.root = *root;
    const std::string_view rest = Trim(line.substr(slash + 1));
    const auto equals = rest.find('=');
    std::string_view key = Trim(rest.substr(0, equals));
    const std::string_view value = equals == std::string_view::npos ? "" : Trim(rest.substr(equals + 1));
    const auto lastSlash = key.rfind('\\');
    const bool keyHasPath = lastSlash != std::string_view::npos;
    // Under HKEY_CURRENT_USER, "Software\Demo\Level" becomes key "Software\Demo" and value name
    // "Level"; under HKEY_LOCAL_MACHINE it stays one key and sets the default value.
    if (keyHasPath && IsDeferredRoot(entry.root)) {
        entry.valueName = key.substr(lastSlash + 1);
        key = key.substr(0, lastSlash);
    }
    entry.key = key;
    entry.value = value;

    if (keyHasPath && LooksLikeFileName(value)) {
        const auto tokenEnd = value.find_first_of("\t ,/");
        const std::string token(value.substr(0, tokenEnd));
        const std::optional<std::string> found = resolve(token);
        if (!found) {
            std::fprintf(out, "Error: no path to %s\n", entry.value.c_str());
            parsed.kind = LineKind::NoPath;
            return parsed;
        }
        entry.value = *found;
        // With "app.exe" found at "/opt/tools/app.exe", the value "app.exe -x" becomes
        // "/opt/tools/app.exe -x".
        if (tokenEnd != std::string_view::npos) entry.value += value.substr(tokenEnd);
    }
    parsed.kind = LineKind::Entry;
    return parsed;
}

void EntryList::Add(RegScriptEntry entry) {
    // The length leaves out the value name: "Software\Later\V" sorts by 14.
    const std::size_t length = entry.key.size();
    entries_.emplace(length, std::move(entry));
}

} // namespace keysmith
