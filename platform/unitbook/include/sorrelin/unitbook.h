// The units-of-measure library: values of a unit type (distance, angle,
// plain scalar) read from and written to user text. Values are held in the
// type's base unit: metres, radians, plain numbers. Each type has
// process-wide default units (primary, secondary, tertiary) and a default
// display format; they are constant data until changed, so they can be
// used from static constructors. One thread; nothing is locked.
//
// Text forms read (blanks allowed between the parts, a sign first):
//   a number (digits, an optional fraction and exponent) with or without a
//   unit; several such parts in units of falling size add up ("5' 6\"",
//   "5 ft 6 in", "1 m 20 cm", "30°15'10\"").
//   Distance units: m, mm, cm, km, in ("), ft ('), yd, mi and their long
//   names (metre, meters, inches, feet, ...). Angle units: ° (deg,
//   degrees), ' (minutes), " (seconds), rad, grad (gon). Scalars: a number.
//   A part without a unit takes the primary default unit when it comes
//   first; later it takes the default unit after the one before it, else
//   the usual smaller unit (inches after feet, minutes after degrees,
//   seconds after minutes).
// Text written: the value in the format's decimal places (0 to 15), in the
// units given: "1.500 m", "12.00 mm", "5' 6.00\"", "30°15'10.00\"",
// "0.52 rad", "2.50"; a compound form shows whole numbers of its larger
// units.
#pragma once

#include "lettering.h"

#include <cstdint>

#define SORRELIN_UNITBOOK_API __attribute__((visibility("default")))

// Unit types.
#define UNITBOOK_TYPE_DISTANCE 1u
#define UNITBOOK_TYPE_ANGLE 2u
#define UNITBOOK_TYPE_SCALAR 58u

// Unit codes.
#define UNITBOOK_UNIT_METRE 60u
#define UNITBOOK_UNIT_MILLIMETRE 61u
#define UNITBOOK_UNIT_CENTIMETRE 62u
#define UNITBOOK_UNIT_KILOMETRE 63u
#define UNITBOOK_UNIT_INCH 64u
#define UNITBOOK_UNIT_FOOT 65u
#define UNITBOOK_UNIT_YARD 66u
#define UNITBOOK_UNIT_MILE 67u
#define UNITBOOK_UNIT_DEGREE 70u
#define UNITBOOK_UNIT_MINUTE 71u
#define UNITBOOK_UNIT_SECOND 72u
#define UNITBOOK_UNIT_RADIAN 73u
#define UNITBOOK_UNIT_GRAD 74u
#define UNITBOOK_UNIT_NUMBER 80u
#define UNITBOOK_UNIT_NONE 345u // no secondary or tertiary unit

// Results of ParseUnit and FormatUnit.
#define UNITBOOK_INVALID 0
#define UNITBOOK_VALID 1
#define UNITBOOK_CLAMPED 2 // read or written, but held to the type's range

// Values are held within -UNITBOOK_LIMIT to UNITBOOK_LIMIT base units.
#define UNITBOOK_LIMIT 1e15

// Notations of tagUnitbookFormat::notation.
#define UNITBOOK_NOTATION_DECIMAL 0

// A display format: 20 bytes, copied whole by its users.
struct tagUnitbookFormat {
    uint8_t notation; // UNITBOOK_NOTATION_DECIMAL (others are read as it)
    uint8_t decimals; // places after the point; more than 15 count as 15
    uint8_t reserved[18]; // kept as given, not read
};
static_assert(sizeof(tagUnitbookFormat) == 20, "a display format is 20 bytes");

// Reads text (in) as a value of type (in). caseSensitive (in): nonzero
// matches unit names exactly as listed (lower case, "MM" is no unit), 0
// without case. value (out, may be null): the value in base units; unit
// (out, may be null): the unit of the first part. Result: UNITBOOK_VALID;
// UNITBOOK_CLAMPED when the value lay beyond UNITBOOK_LIMIT (it is then
// held to the limit, and written); UNITBOOK_INVALID, writing nothing, for
// text that is no value of the type (or an unknown type). Throws
// GMemoryException when memory runs out.
SORRELIN_UNITBOOK_API int ParseUnit(unsigned type, int caseSensitive, GUserText& text, double* value,
                                    unsigned* unit);

// Replaces text (out) by value (in, base units) of type (in) in format (in;
// null: the type's default) and the units primary, secondary, tertiary
// (in; a null pointer: that default unit). A unit of another type, or one
// not smaller than the unit before it, ends the list there (a bad primary
// gives the default one). Result: UNITBOOK_VALID; UNITBOOK_CLAMPED when
// value was not a number (written as 0) or lay beyond UNITBOOK_LIMIT;
// UNITBOOK_INVALID, text unchanged, for an unknown type. Throws
// GMemoryException when memory runs out.
SORRELIN_UNITBOOK_API int FormatUnit(unsigned type, double value, GUserText& text, tagUnitbookFormat* format,
                                     unsigned* primary, unsigned* secondary, unsigned* tertiary);

// The default units of type (in) into primary, secondary, tertiary (out,
// each may be null). 1, or 0 for an unknown type.
SORRELIN_UNITBOOK_API int GetDefaultUnits(unsigned type, unsigned* primary, unsigned* secondary,
                                          unsigned* tertiary);

// Makes primary, secondary, tertiary (in; a null pointer keeps that unit)
// the default units of type (in). The primary must be a unit of the type,
// the others one or UNITBOOK_UNIT_NONE. 1, or 0 changing nothing for an
// unknown type or unit.
SORRELIN_UNITBOOK_API int SetDefaultUnits(unsigned type, unsigned* primary, unsigned* secondary,
                                          unsigned* tertiary);

// The default format of type (in) into format (out). 1, or 0 for an unknown
// type or a null format. Defaults: decimal, 3 places for distances, 2 for
// angles and scalars.
SORRELIN_UNITBOOK_API int GetDefaultUnitFormat(unsigned type, tagUnitbookFormat* format);

// The name of type (in) into name (out): "Distance", "Angle", "Scalar". 1,
// or 0 (name unchanged) for an unknown type. Throws GMemoryException when
// memory runs out.
SORRELIN_UNITBOOK_API int GetUnitName(unsigned type, GUserText& name);
