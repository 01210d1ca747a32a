// What the toolbar and its frame share of the registry format: checked
// reading of DWORD values, numbered names and the bounds on stored counts.
#pragma once

#include "control_api.h"

#include <string>

namespace control_detail {

// The most toolbars a frame reads, and the most ids a count stands for.
constexpr unsigned kMaxToolbars = 256;
constexpr unsigned kMaxToolbarIds = 1024;

// Value name (in) of key (in) into out (out) when it is a REG_DWORD of 4
// bytes; else FALSE, out unchanged.
BOOL read_dword(HKEY key, const char* name, DWORD& out);
LONG write_dword(HKEY key, const char* name, DWORD value);
// prefix (in) followed by n (in) in decimal.
std::string numbered(const char* prefix, long long n);

} // namespace control_detail
