// Registry script lines: the entry a line holds, its parsing, and the
// deferred entries of one script in the order they are written.
#pragma once

#include "sorrelin/win32/registry.h"

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace keysmith {

// Longest line a script may hold, without its line end.
inline constexpr std::size_t kMaxLineChars = 1000;

// How much of a line too long is echoed in its error.
inline constexpr std::size_t kShownChars = 80;

// One entry of a script: the value named valueName ("" for the key's
// default value) of key key under root is set to value.
struct RegScriptEntry {
    HKEY root = nullptr;
    std::string key;
    std::string valueName;
    std::string value;
};

enum class LineKind {
    Empty,    // nothing but blanks or a comment
    Entry,    // an entry
    NotEntry, // anything else (the header line, or an error)
    NoPath,   // an entry whose file name was not found
};

struct ParsedLine {
    LineKind kind = LineKind::Empty;
    RegScriptEntry entry;
};

// The full path of a file name on the search path, if found.
using PathResolver = std::function<std::optional<std::string>(const std::string& name)>;

// Parses one line (its line end may be present). Values that look like file
// names are replaced through resolve; "no path" is printed to out when it
// finds nothing.
ParsedLine ParseLine(std::string_view line, const PathResolver& resolve, FILE* out);

// True for the "REGEDIT" header line, in any letter case.
bool IsHeaderLine(std::string_view line);

// True when a value names a file to look for on the search path.
bool LooksLikeFileName(std::string_view value);

// True for entries written at the end of their script.
bool IsDeferredRoot(HKEY root);

// The deferred entries of one script: longest key path first, entries of
// equal length in the order they were added.
class EntryList {
  public:
    void Add(RegScriptEntry entry);
    template <class F> void ForEach(F f) const {
        for (const auto& [length, entry] : entries_)
            f(entry);
    }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

  private:
    // Equal keys keep their order of insertion.
    std::multimap<std::size_t, RegScriptEntry, std::greater<>> entries_;
};

} // namespace keysmith
