// Character and token reading shared by the text readers and their token
// routines. A null file reads as an empty one.
#pragma once

#include <cstdint>
#include <cstdio>

namespace splinemath::detail {

// Longest token the readers take; a longer run of characters is split.
constexpr int kTokenMax = 999;

// White space in the "C" locale's sense, whatever the process locale.
inline bool text_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline int text_getc(std::FILE* f) {
    return f ? std::getc(f) : EOF;
}

// Read the next token into buf (kTokenMax + 1 chars, NUL-terminated); the
// character that ends it is left in the stream. False at end of file.
bool read_token(std::FILE* f, char* buf);

// Read a token holding a whole decimal integer (optional sign).
bool read_integer(std::FILE* f, long long* value);

} // namespace splinemath::detail
