// Semaphores and events in shared segments, and waits on them and on
// processes. A wait blocks on its first object's futex word (or process)
// and looks at the others between slices of 10 ms.
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/sync_objects.h"
#include "kernel_objects.h"

#include <chrono>
#include <new>

using namespace sorrelin_win32::detail;

namespace {

// A semaphore or event of this process, whose state is in the shared segment. The destructor also
// runs when make() could not open the segment, so close_segment() gets that case too.
struct SyncObject : KernelObject {
    Segment segment;
    explicit SyncObject(ObjectKind k) : KernelObject(k) {}
    ~SyncObject() override { close_segment(segment); }
};

struct SemaphoreState {
    LONG initial, maximum;
};

struct EventState {
    BOOL manual, initial;
};

// Reads arg without a null check. The Open calls pass null, so open_segment() may run an init
// function just when it is asked to create.
void init_semaphore(SegmentHeader& h, const void* arg) {
    const auto* s = static_cast<const SemaphoreState*>(arg);
    h.state.semaphore.count = s->initial;
    h.state.semaphore.maximum = s->maximum;
}

void init_event(SegmentHeader& h, const void* arg) {
    const auto* s = static_cast<const EventState*>(arg);
    // Any nonzero BOOL is stored as 1, so the shared state holds just 0 or 1.
    h.state.event.manual = s->manual ? 1 : 0;
    h.state.event.signalled = s->initial ? 1 : 0;
}

HANDLE fail(DWORD code) {
    SetLastError(code);
    return nullptr;
}

HANDLE make(ObjectKind kind, const char* name, bool create, void (*init)(SegmentHeader&, const void*),
            const void* arg) {
    // Opening needs a name to look for; creating without one is allowed.
    if (!create && (!name || !*name)) return fail(ERROR_INVALID_PARAMETER);
    auto* o = new (std::nothrow) SyncObject(kind);
    if (!o) return fail(ERROR_NOT_ENOUGH_MEMORY);
    const SegmentResult r = open_segment(name, kind, create, 0, init, arg, o->segment);
    if (r == SegmentResult::failed) {
        // The error is saved first because deleting the object closes its segment, which could
        // change the last error.
        const DWORD e = GetLastError();
        delete o;
        return fail(e);
    }
    HANDLE h = register_object(o);
    // Set last so that earlier steps cannot overwrite it. ERROR_ALREADY_EXISTS comes with a handle
    // to the existing object, and the success value clears any old error so that callers can tell
    // the two apart.
    if (create) SetLastError(r == SegmentResult::opened ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

// The cast relies on the kind: semaphores and events are made in make(), as SyncObject.
SyncObject* sync_of(HANDLE h, ObjectKind kind) {
    return static_cast<SyncObject*>(find_object(h, kind));
}

// A failed lock is kept apart from "not signalled" so that a wait ends with an error instead of
// sleeping on.
enum class Taken { yes, no, failed };

// Takes a signalled object: a semaphore's count goes down, an auto-reset
// event is reset.
Taken try_take(KernelObject& object) {
    // A process has no segment, so it must be handled before the cast. Its end is not used up by a
    // wait.
    if (object.kind == ObjectKind::process) return process_ended(object) ? Taken::yes : Taken::no;
    SegmentHeader& h = *static_cast<SyncObject&>(object).segment.header;
    // Test and change happen under one lock, so two waiters cannot both take the last count or the
    // same auto-reset signal.
    if (!lock_segment(h)) return Taken::failed;
    Taken t = Taken::no;
    if (object.kind == ObjectKind::semaphore) {
        if (h.state.semaphore.count > 0) {
            --h.state.semaphore.count;
            t = Taken::yes;
        }
    } else if (h.state.event.signalled) {
        // A manual-reset event stays signalled and lets further waits through until ResetEvent().
        if (!h.state.event.manual) h.state.event.signalled = 0;
        t = Taken::yes;
    }
    unlock_segment(h);
    return t;
}

} // namespace

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initial, LONG maximum, LPCSTR name) {
    if (maximum <= 0 || initial < 0 || initial > maximum) return fail(ERROR_INVALID_PARAMETER);
    const SemaphoreState s{initial, maximum};
    return make(ObjectKind::semaphore, name, true, init_semaphore, &s);
}

HANDLE OpenSemaphoreA(DWORD, BOOL, LPCSTR name) {
    return make(ObjectKind::semaphore, name, false, init_semaphore, nullptr);
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG count, LPLONG previous) {
    SyncObject* o = sync_of(semaphore, ObjectKind::semaphore);
    if (!o) return FALSE;
    if (count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SegmentHeader& h = *o->segment.header;
    if (!lock_segment(h)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const int32_t before = h.state.semaphore.count;
    // Subtracting avoids the overflow that before + count could cause. With maximum 10 and count
    // 8, releasing 3 exceeds the 2 left and is refused whole, with nothing added.
    if (count > h.state.semaphore.maximum - before) {
        unlock_segment(h);
        SetLastError(ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    h.state.semaphore.count = before + count;
    // The new count is stored before the wake, so a woken waiter finds it when it tries again.
    wake_waiters(h);
    unlock_segment(h);
    if (previous) *previous = before;
    return TRUE;
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
    const EventState s{manualReset, initialState};
    return make(ObjectKind::event, name, true, init_event, &s);
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR name) {
    return make(ObjectKind::event, name, false, init_event, nullptr);
}

namespace {

BOOL set_event(HANDLE event, uint32_t signalled) {
    SyncObject* o = sync_of(event, ObjectKind::event);
    if (!o) return FALSE;
    SegmentHeader& h = *o->segment.header;
    if (!lock_segment(h)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    h.state.event.signalled = signalled;
    // A reset makes nothing available, so it wakes nobody. Setting an event that is already set
    // does not add up: an auto-reset event still lets one wait through.
    if (signalled) wake_waiters(h);
    unlock_segment(h);
    return TRUE;
}

} // namespace

BOOL SetEvent(HANDLE event) {
    return set_event(event, 1);
}

BOOL ResetEvent(HANDLE event) {
    return set_event(event, 0);
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    return WaitForMultipleObjects(1, &object, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds) {
    if (!objects || count == 0 || count > MAXIMUM_WAIT_OBJECTS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    if (waitAll) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return WAIT_FAILED;
    }
    KernelObject* list[MAXIMUM_WAIT_OBJECTS];
    // Each handle is checked before anything is taken, so a bad one late in the list cannot cost
    // an earlier object its signal. Mappings are refused because try_take() would treat one as an
    // event.
    for (DWORD i = 0; i < count; ++i) {
        list[i] = find_any_object(objects[i]);
        if (!list[i] || list[i]->kind == ObjectKind::mapping) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    using clock = std::chrono::steady_clock;
    const bool forever = milliseconds == INFINITE;
    const auto deadline = clock::now() + std::chrono::milliseconds(forever ? 0 : milliseconds);
    KernelObject& first = *list[0];
    SegmentHeader* first_header =
        first.kind == ObjectKind::process ? nullptr : static_cast<SyncObject&>(first).segment.header;
    for (;;) {
        // The word is read before the objects are tried, so that a signal
        // between the try and the sleep ends the sleep at once.
        const uint32_t seen = first_header ? first_header->seq.load(std::memory_order_acquire) : 0;
        // The lowest signalled index wins and just that object is taken: if 1 and 2 are both
        // ready, the result is WAIT_OBJECT_0 + 1 and object 2 keeps its signal.
        for (DWORD i = 0; i < count; ++i) {
            const Taken t = try_take(*list[i]);
            if (t == Taken::yes) return WAIT_OBJECT_0 + i;
            if (t == Taken::failed) {
                SetLastError(ERROR_INVALID_HANDLE);
                return WAIT_FAILED;
            }
        }
        uint32_t slice = 1000;
        if (!forever) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
            // The deadline is tested after the objects, so a timeout of 0 still tries each one
            // once. Less than a whole millisecond left counts as expired.
            if (left <= 0) return WAIT_TIMEOUT;
            slice = uint32_t(left < 1000 ? left : 1000);
        }
        // A signal on a later object does not change the first one's word, so the short slice
        // limits how late it is noticed. A single object waiting 2500 ms sleeps in slices of at
        // most 1000 ms.
        if (count > 1 && slice > 10) slice = 10;
        // Why the sleep ended does not matter: the loop tries the objects again and then checks
        // the time.
        if (first_header)
            wait_for_change(*first_header, seen, slice);
        else
            wait_for_process(first, slice);
    }
}
