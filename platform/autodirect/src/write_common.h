// What the R12 writers share: the checks of what they are given, the extents
// of the entities, and the output through a temporary file beside the target
// that is renamed onto it only when the whole file is written.
#pragma once

#include "sorrelin/autodirect/codec.h"

#include <cstdio>
#include <string>

namespace adk::detail {

void say(char* reason, const std::string& what);
bool terminated(const char* s, size_t n);
bool finite(const double* v, size_t n);
// Kinds an R12 file holds.
bool r12_kind(int type);
// 0 when the entity can be written to an R12 file, else -1 with a reason
// naming format.
int check_r12(const AdkEntHeader* h, const AdkEntBody* b, const char* format, char* reason);
bool table_entry_ok(const AdkTableEntry* e);
// Extended data an R12 file holds: items of known codes, an application first.
bool xdata_ok(const AdkXdataItem* x, int32_t n);
// Widens lo, hi by the entity's points as the header's extents count them.
void grow_extents(const AdkEntHeader& h, const AdkEntBody& b, double* lo, double* hi);

struct TempFile {
    std::string path, temp;
    FILE* out = nullptr;
    // Creates the temporary file; false with a reason.
    bool create(const char* target, char* reason);
    // Writes the parts, renames the file onto the target; false with a reason
    // and nothing left behind.
    bool commit(std::initializer_list<const std::string*> parts, char* reason);
    // Removes what is left.
    void drop();
};

} // namespace adk::detail
