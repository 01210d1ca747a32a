// The indented and the flat timing tables.
#include "dtimemgr.h"
#include "timer_tree.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace stopclock::detail;

namespace {

// False (nothing to print) with timing off or no timers; warns about
// timers still running.
bool begin_table() {
    YPtrList& top = top_list();
    if (!manager.timing || top.m_nCount == 0) return false;
    // Only a warning: the table is still printed, with whatever the running timers have
    // accumulated.
    if (manager.current || manager.current_list != &top) emit("Warning:  some timers are still running\n");
    emit("\n");
    char heading[96];
    std::snprintf(heading, sizeof heading, "%-30s | %6s | %17s | %17s\n", "LABEL", "COUNT", "TOTAL",
                  "AVERAGE");
    emit(heading);
    return true;
}

void row(const char* label, int count, double seconds) {
    char line[256];
    // The label is padded to 30 characters and cut at 150, which leaves room in the line for the
    // numbers. A count of 0 gives an average of 0 instead of a division by zero.
    std::snprintf(line, sizeof line, "%-30.150s | %6d | %17lf | %17lf\n", label, count, seconds,
                  count ? seconds / count : 0.0);
    emit(line);
}

// Prints each timer before its children, one step deeper per level. marked is only ever set here,
// so the caller must start it as false.
void indented(YPtrList& list, const std::string& indent, int depth, bool& marked) {
    for (auto* n = list.m_pNodeHead; n; n = n->pNext) {
        auto* t = static_cast<TimerNode*>(n->data);
        std::string label;
        // Checked before each step is added, so deep nesting can't push the name out of the
        // printed label.
        for (int i = 0; i < depth && label.size() <= 89; ++i)
            label += indent;
        label += t->name;
        if (!label.empty() && t->stoppedImplicitly) {
            // Overwrites a character to keep the columns aligned: "..load" becomes "?.load", and a
            // top-level "load" becomes "?oad".
            label[0] = '?';
            marked = true;
        }
        row(label.c_str(), t->watch.GetCount(), t->watch.GetElapsedTime());
        indented(t->children, indent, depth + 1, marked);
    }
}

struct Merged {
    const char* name;
    int count;
    double ticks;
};

// Adds up timers of equal name from the whole tree, in order of first appearance. The entries
// borrow the name pointers, so the tree must outlive them.
void merge(YPtrList& list, std::vector<Merged>& merged) {
    for (auto* n = list.m_pNodeHead; n; n = n->pNext) {
        auto* t = static_cast<TimerNode*>(n->data);
        Merged* m = nullptr;
        for (auto& e : merged)
            if (std::strcmp(e.name, t->name) == 0) m = &e;
        if (!m) {
            merged.push_back(Merged{t->name, 0, 0});
            m = &merged.back();
        }
        m->count += t->watch.m_nCount;
        m->ticks += t->watch.m_dTotal;
        // Comes last because the recursion may grow the vector and leave m dangling.
        merge(t->children, merged);
    }
}

} // namespace

extern "C" {

void TimePrintIndented(const char* indent) {
    if (!begin_table()) return;
    const size_t n = indent ? std::strlen(indent) : 0;
    // A null, empty or longer than seven-character indent falls back to a dot.
    const std::string step = n >= 1 && n <= 7 ? std::string(indent) : std::string(".");
    bool marked = false;
    indented(top_list(), step, 0, marked);
    if (marked) {
        emit("\nTimers with ? were stopped implicitly\n");
        emit("This is usually due to an early return which avoided the _time_stop\n");
    }
}

void TimePrint(void) {
    if (!begin_table()) return;
    std::vector<Merged> merged;
    merge(top_list(), merged);
    for (const auto& m : merged) {
        // Loading the sums into a StopWatch has GetElapsedTime treat them just as it does a single
        // timer's total.
        StopWatch sum;
        sum.m_nCount = m.count;
        sum.m_dTotal = m.ticks;
        row(m.name, sum.GetCount(), sum.GetElapsedTime());
    }
}

} // extern "C"
