// Helpers shared by the parts of the layer; not exported.
#pragma once

#include "sorrelin/win32/types.h"

#include <string>
#include <vector>

namespace sorrelin_win32::detail {

// Byte length of the character at s in codePage (1 at a terminator or for
// an unknown page).
int char_bytes(UINT codePage, const char* s);

// Text of the ANSI code page as UTF-8, and back ("?" for what the page
// lacks).
std::string acp_to_utf8(const char* s, size_t n);
std::string utf8_to_acp(const char* s, size_t n);

} // namespace sorrelin_win32::detail

namespace sorrelin_win32::detail {

// The path on disk that path names: each component as it stands, else the
// first entry of its directory equal without case. ERROR_SUCCESS, or
// ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND (also setting the last error).
DWORD resolve_path(const char* path, std::string& actual);

bool equal_nocase(const std::string& a, const std::string& b);

// Names in directory dir ("" the working one), sorted without case.
std::vector<std::string> sorted_names(const std::string& dir);

} // namespace sorrelin_win32::detail

namespace sorrelin_win32::detail {

// This machine's path of a file name (drive paths mapped as CreateFileA
// maps them); false for a drive with no directory.
bool native_path(const char* name, std::string& out);

// The descriptor of a handle of CreateFileA, or -1 for any other value.
int file_descriptor(HANDLE handle);

} // namespace sorrelin_win32::detail

namespace sorrelin_win32::detail {

// The file of a loaded code module (its handle is its ELF header's
// address); "" for the program. False for no such module.
bool code_module_path(HMODULE module, std::string& path);

} // namespace sorrelin_win32::detail
