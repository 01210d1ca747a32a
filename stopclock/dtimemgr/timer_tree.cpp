// Starting, stopping and clearing the process-wide timer tree.
#include "dtimemgr.h"
#include "timer_tree.h"

#include "sorrelin/win32/console.h"

#include <cstring>
#include <new>

namespace stopclock::detail {

// Keeps named timers as a tree and tracks the program's present position in it. Starting a timer
// looks its name up among the children of the running one, or at the top level, and descends into
// it; stopping climbs back through the parent links. These steps share manager, where current and
// current_list move together: the list is the children of the current timer, or the top list when
// no timer runs. Clearing deletes the tree and rereads the timing switch.
Manager manager = {nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0};

YPtrList& top_list() {
    // Made at first use, deleted at unload.
    if (!manager.top) manager.top = new YPtrList(10);
    if (!manager.current_list) manager.current_list = manager.top;
    return *manager.top;
}

void emit(const char* text) {
    if (manager.console) {
        DWORD written = 0;
        WriteConsoleA(manager.console, text, DWORD(std::strlen(text)), &written, nullptr);
    }
    if (manager.file) std::fputs(text, manager.file);
}

} // namespace stopclock::detail

namespace {

using namespace stopclock::detail;

bool same_name(const TimerNode* t, const char* name) {
    return std::strncmp(t->name, name, name_length) == 0;
}

TimerNode* find_in(YPtrList* list, const char* name) {
    for (auto* n = list->m_pNodeHead; n; n = n->pNext) {
        auto* t = static_cast<TimerNode*>(n->data);
        if (same_name(t, name)) return t;
    }
    return nullptr;
}

void pop(TimerNode* t) {
    manager.current = t->parent;
    manager.current_list = t->parent ? &t->parent->children : &top_list();
}

// Children are deleted before the timer whose list holds them; the list nodes themselves stay
// valid until RemoveAll, so the loop can still step on.
void delete_tree(YPtrList& list) {
    for (auto* n = list.m_pNodeHead; n; n = n->pNext) {
        auto* t = static_cast<TimerNode*>(n->data);
        delete_tree(t->children);
        delete t;
    }
    list.RemoveAll();
}

// Runs when the library unloads or the process exits.
__attribute__((destructor)) void unload() {
    // Closing the outputs first keeps TimeClear's message about a running timer out of the file.
    // TimeClear rereads the switch and uses the top list, so timing is set to 0 and the list
    // deleted only after it.
    TimeCloseOStream();
    TimeClear();
    manager.timing = 0;
    delete manager.top;
    manager.top = manager.current_list = nullptr;
}

} // namespace

extern "C" {

void TimeStartTimer(const char* name) {
    if (!manager.timing || !name) return;
    top_list();
    YPtrList* list = manager.current_list;
    TimerNode* t = find_in(list, name);
    if (!t) {
        t = new (std::nothrow) TimerNode{};
        if (!t) return;
        std::strncpy(t->name, name, name_length);
        t->name[name_length] = '\0';
        t->parent = manager.current;
        t->list = list;
        try {
            // The timer becomes current only after this succeeds, so a failure leaves the position
            // in the tree as it was.
            list->AddTail(t);
        } catch (const std::bad_alloc&) {
            delete t;
            return;
        }
    }
    manager.current = t;
    manager.current_list = &t->children;
    t->watch.StartTimer();
}

void TimeStopTimer(const char* name) {
    if (!name) name = "";
    while (manager.timing) {
        TimerNode* t = manager.current;
        if (!t) {
            emit("No timer active while trying to stop timer \"");
            emit(name);
            emit("\"\n");
            return;
        }
        t->watch.StopTimer();
        if (same_name(t, name)) {
            pop(t);
            return;
        }
        if (!t->parent) {
            emit("Timer could not find timer \"");
            emit(name);
            emit("\"\nCheck that start and stop have the same name\n");
            pop(t);
            return;
        }
        // With Deep running inside Other, stopping Other marks Deep, moves up and matches Other on
        // the next pass.
        t->stoppedImplicitly = 1;
        pop(t);
    }
}

void TimeClear(void) {
    YPtrList& top = top_list();
    if (manager.current) {
        emit("dtimemgr - TimeClear deleted running timer: ");
        emit(manager.current->name);
        emit("\n");
        manager.current = nullptr;
    } else if (manager.current_list != &top) {
        emit("dtimemgr - search_list problem ???\n");
        manager.current_list = &top;
    }
    delete_tree(top);
    // A running timer leaves current_list at its own children, which are gone by now, so this
    // message follows the first one.
    if (manager.current_list != &top) {
        emit("dtimemgr search_list problem\n");
        manager.current_list = &top;
    }
    manager.timing = read_switch("TIMING_ON");
}

} // extern "C"
