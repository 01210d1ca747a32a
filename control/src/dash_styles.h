// The dash-style table's lookups, shared by the style pickers.
#pragma once

#include "ydropdown.h"

// Copies style index's (in) record into *record (out); 0 for an index
// outside the table or a null record (left unchanged), else 1.
int dash_style_record(int index, tagDashStyleStr* record);
// The style index of record (in), -1 for a pattern of no style.
int dash_style_index(const tagDashStyleStr& record);
