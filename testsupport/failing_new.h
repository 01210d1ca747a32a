// Replaces the runtime's operator new and delete in a test program so that
// a chosen allocation fails: include it in one source file of a program of
// its own, and set fail_new_countdown to n for the nth allocation from now
// (0: none), or refuse_new_above to a size past which every block is
// refused (0: none); new_bytes and largest_new add up what was asked for.
// The whole family is replaced so that every pair stays malloc and free.
#pragma once

#include <cstdlib>
#include <new>

namespace sorrelin_test {

inline int fail_new_countdown = 0;
inline std::size_t refuse_new_above = 0, new_bytes = 0, largest_new = 0;

inline void* allocate_or_fail(std::size_t n) {
    new_bytes += n;
    if (n > largest_new) largest_new = n;
    if (fail_new_countdown > 0 && --fail_new_countdown == 0) return nullptr;
    if (refuse_new_above > 0 && n > refuse_new_above) return nullptr;
    return std::malloc(n ? n : 1);
}

// Runs attempt (returning whether it succeeded) with its n-th allocation
// failing, for n = 1, 2, ..., until a run meets no failure; check(ok, n)
// follows every run, that last one included. Result: the runs that met a
// failure, or -1 when runs never stopped meeting one.
template <class Attempt, class Check> int each_failing_allocation(Attempt attempt, Check check) {
    for (int n = 1; n < 100000; ++n) {
        fail_new_countdown = n;
        const bool ok = attempt();
        const bool failed_inside = fail_new_countdown == 0;
        fail_new_countdown = 0;
        check(ok, n);
        if (!failed_inside) return n - 1;
    }
    return -1;
}

} // namespace sorrelin_test

void* operator new(std::size_t n) {
    if (void* p = sorrelin_test::allocate_or_fail(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return sorrelin_test::allocate_or_fail(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return sorrelin_test::allocate_or_fail(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
