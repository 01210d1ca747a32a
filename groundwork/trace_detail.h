// Shared by the trace files and the monitor link.
#pragma once

#include <cstddef>
#include <cstdint>

namespace groundwork::detail {

// A switch under HKEY_CURRENT_USER\Software\Orvendel\DEBUG: its REG_DWORD
// value; a missing one is written with fallback and fallback used; one that
// cannot be read (another type or size, a store failure) gives fallback.
uint32_t read_switch(const char* name, uint32_t fallback);

// The size of an open file, its position kept; 0 when it cannot be told.
uint64_t file_size(void* file);

// The link time stamp of a PE file's bytes, 0 when they are not one.
uint32_t pe_time_stamp(const unsigned char* bytes, size_t size);

// The dump level in force, for the leak report.
int trace_dump_level();

// The monitor link: started at the first event when the switch asks for
// it, fed by every event, stopped at the end of the trace.
bool link_start();
bool link_active();
void link_send(int kind, const void* object, unsigned long count, const char* className,
               const char* memberName, int line, uintptr_t caller);
void link_stop();

} // namespace groundwork::detail
