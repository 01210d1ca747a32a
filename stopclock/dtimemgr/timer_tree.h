// The timer tree's nodes and the manager's process-wide state.
#pragma once

#include "groundwork_containers.h"
#include "stopwatch.h"

#include "sorrelin/win32/types.h"

#include <cstdio>
#include <type_traits>

namespace stopclock::detail {

constexpr int name_length = 25;

struct TimerNode {
    char name[name_length + 1];
    YPtrList children{10};
    TimerNode* parent;
    YPtrList* list; // the list that holds this timer
    StopWatch watch;
    int32_t stoppedImplicitly = 0;
};

// Plain pointers and flags only, so that the state outlives static
// destructors and nothing runs for it at exit but the unload step.
struct Manager {
    YPtrList* top;
    YPtrList* current_list;
    TimerNode* current;
    int32_t timing;
    HANDLE console;
    FILE* file;
    int32_t build_info_printed;
};

static_assert(std::is_trivially_destructible_v<Manager>);

extern Manager manager;

YPtrList& top_list();

// Writes text unchanged to the open outputs.
void emit(const char* text);

// A registry switch under the code-timing key; 0 when missing or unreadable.
int read_switch(const char* name);

} // namespace stopclock::detail
