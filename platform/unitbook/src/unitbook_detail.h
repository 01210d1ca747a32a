// The unit table and the defaults of each type. Not exported.
#pragma once

#include "sorrelin/unitbook.h"

#include <string>
#include <vector>

namespace unitbook_detail {

struct Unit {
    unsigned code;
    unsigned type;
    double factor;        // base units in one of it
    const char* written;  // as FormatUnit writes it alone, after a blank
    const char* compound; // as written in a compound form (null: written)
    bool spaced;          // a blank before it in the compound form
    unsigned next;        // the usual smaller unit, or UNITBOOK_UNIT_NONE
    const char* names[6]; // the spellings read (lower case; null ends)
};

// The unit of code (in) if it belongs to type (in), else null.
const Unit* find_unit(unsigned type, unsigned code);

// The units of type (in) whose spelling is word (in: UTF-16 units), exactly
// or without ASCII case.
const Unit* unit_named(unsigned type, const std::u16string& word, bool caseSensitive);

struct Defaults {
    unsigned units[3];
    tagUnitbookFormat format;
};

// The defaults of type (in), null for an unknown type.
Defaults* defaults_of(unsigned type);

// The units to use: each null pointer takes the default; the list ends at a
// unit that is not of the type or not smaller than the one before it.
std::vector<const Unit*> unit_list(unsigned type, const unsigned* primary, const unsigned* secondary,
                                   const unsigned* tertiary);

// The text of a GUserText as UTF-16 units. Throws std::bad_alloc.
std::u16string units_of(const GUserText& text);

} // namespace unitbook_detail
