// Virtual memory against the kernel's maps, the console model, file times.
#include "sorrelin/win32/console.h"
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/file_handles.h"
#include "sorrelin/win32/memory.h"
#include "sorrelin/win32/sysinfo.h"
#include "sorrelin/win32/system_testing.h"
#include "sorrelin/win32/testing.h"

#include "proc_maps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using sorrelin_test::protection_at;

// Checks the layer against evidence from outside it: page protections through protection_at,
// values from sysconf, captured stdout and file times set with utime. Each failure check reads
// GetLastError right after the failing call, because a later call may overwrite it. The tests
// share state of the whole process, such as the hooks, the console and the environment, so a test
// that changes one clears or restores it before it ends.
TEST(VirtualMemory, ReserveCommitReleaseAgreeWithTheKernel) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    auto* base = static_cast<char*>(VirtualAlloc(nullptr, 16 * page, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(protection_at(base), "---p");
    EXPECT_EQ(protection_at(base + 15 * page), "---p");
    // A commit of a few bytes across a page boundary opens both pages.
    EXPECT_EQ(VirtualAlloc(base + page - 2, 4, MEM_COMMIT, PAGE_READWRITE), base);
    // With 4096-byte pages the commit covers offsets 4094 to 4097. It therefore opens pages 0 and
    // 1 and returns the start of page 0, not the address asked for; page 2 stays closed.
    EXPECT_EQ(protection_at(base + page - 1), "rw-p");
    EXPECT_EQ(protection_at(base + page), "rw-p");
    EXPECT_EQ(protection_at(base + 2 * page), "---p");
    EXPECT_EQ(base[page], 0) << "committed pages are zero-filled";
    base[page] = 7;
    EXPECT_EQ(VirtualAlloc(base + page, 1, MEM_COMMIT, PAGE_READWRITE), base + page);
    EXPECT_EQ(base[page], 7) << "committing again keeps contents";
    // Outside every reservation, and past its end.
    EXPECT_EQ(VirtualAlloc(base + 15 * page, 2 * page, MEM_COMMIT, PAGE_READWRITE), nullptr);
    // The range starts in the last reserved page and ends one page past it, so the whole commit is
    // refused, not just the part outside.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
    EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_RESERVE, PAGE_NOACCESS), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // A release needs the address that the reservation returned. One page in is refused and leaves
    // the reservation whole for the next call.
    EXPECT_FALSE(VirtualFree(base + page, 0, MEM_RELEASE));
    EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
    // An empty string means that no mapping holds the address. Testing the first and last page
    // shows that the release took the full range.
    EXPECT_EQ(protection_at(base), "");
    EXPECT_EQ(protection_at(base + 15 * page), "");
    EXPECT_FALSE(VirtualFree(base, 0, MEM_RELEASE)) << "released once";
}

TEST(VirtualMemory, TheHookFailsTheNthCall) {
    // The count starts here: call 1 passes, call 2 fails and call 3 passes again, so the hook is
    // used up and does not reach later tests.
    SorrelinFailVirtualAlloc(2);
    void* first = VirtualAlloc(nullptr, 1, MEM_RESERVE, PAGE_NOACCESS);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(VirtualAlloc(nullptr, 1, MEM_RESERVE, PAGE_NOACCESS), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    void* third = VirtualAlloc(nullptr, 1, MEM_RESERVE, PAGE_NOACCESS);
    EXPECT_NE(third, nullptr);
    VirtualFree(first, 0, MEM_RELEASE);
    VirtualFree(third, 0, MEM_RELEASE);
}

TEST(PerformanceCounter, RunsForwardAndTheHookSetsTheReading) {
    LARGE_INTEGER f, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_EQ(f.QuadPart, 1000000000);
    QueryPerformanceCounter(&a);
    QueryPerformanceCounter(&b);
    // Two readings in a row may be equal, so the check allows equality.
    EXPECT_LE(a.QuadPart, b.QuadPart);
    SorrelinSetPerformanceCounter(0x123456789LL);
    QueryPerformanceCounter(&a);
    EXPECT_EQ(a.QuadPart, 0x123456789LL);
    // 0x123456789 needs 33 bits: the high half holds 1 and the low half 0x23456789. A reading cut
    // to 32 bits would fail here.
    EXPECT_EQ(a.u.HighPart, 1);
    SorrelinClearPerformanceCounter();
    QueryPerformanceCounter(&a);
    EXPECT_NE(a.QuadPart, 0x123456789LL);
}

TEST(SystemInfo, DescribesThisMachine) {
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    EXPECT_EQ(si.dwPageSize, DWORD(sysconf(_SC_PAGESIZE)));
    EXPECT_GE(si.dwNumberOfProcessors, 1u);
#if defined(__x86_64__)
    EXPECT_EQ(si.dwProcessorType, DWORD(PROCESSOR_AMD_X8664));
    EXPECT_EQ(si.u.s.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
#endif
}

// 8 * 96 / 72 is 10.67 and gives 11; 5 / -2 is -2.5 and gives -3. 0x40000000 * 4 overflows 32
// bits, yet dividing by 4 brings it back into range, so the product must be held in 64 bits. A
// result that does not fit, or a zero divisor, gives -1, which is also the proper answer for -1 *
// 1 / 2.
TEST(SystemInfo, MulDivRoundsHalfAwayFromZeroInSixtyFourBits) {
    const struct {
        int n, num, den, want;
    } cases[] = {
        {8, 96, 72, 11},       {-8, 96, 72, -11}, {1, 1, 2, 1},   {-1, 1, 2, -1}, {5, 1, -2, -3},
        {0x40000000, 4, 4, 0x40000000}, {0x40000000, 4, 1, -1}, {7, 3, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.n, c.num, c.den), c.want) << c.n << "*" << c.num << "/" << c.den;
}

TEST(Console, AllocatedConsoleFollowsTheSizeRules) {
    ASSERT_TRUE(AllocConsole());
    // A process has at most one console, so a second allocation fails until FreeConsole.
    EXPECT_FALSE(AllocConsole());
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    ASSERT_TRUE(GetConsoleScreenBufferInfo(out, &info));
    EXPECT_EQ(info.dwSize.X, 80);
    EXPECT_EQ(info.dwSize.Y, 300);
    // The buffer may not become smaller than the window, nor the window leave the buffer.
    EXPECT_FALSE(SetConsoleScreenBufferSize(out, COORD{35, 11}));
    // The edges of a SMALL_RECT are inclusive: 0 to 80 is 81 columns, one more than the buffer
    // has.
    SMALL_RECT too_big{0, 0, 80, 10};
    EXPECT_FALSE(SetConsoleWindowInfo(out, TRUE, &too_big));
    // 0 to 34 and 0 to 10 make 35 columns by 11 rows. Once the window is this small, the buffer
    // size refused above is accepted, so shrinking must go window first, then buffer.
    SMALL_RECT small{0, 0, 34, 10};
    EXPECT_TRUE(SetConsoleWindowInfo(out, TRUE, &small));
    EXPECT_TRUE(SetConsoleScreenBufferSize(out, COORD{35, 11}));
    EXPECT_TRUE(SetConsoleTitleA("title"));
    char title[16];
    EXPECT_EQ(SorrelinGetConsole(&info, title, sizeof title), 1);
    EXPECT_EQ(info.dwSize.X, 35);
    EXPECT_EQ(info.srWindow.Bottom, 10);
    EXPECT_STREQ(title, "title");

    ::testing::internal::CaptureStdout();
    DWORD written = 0;
    EXPECT_TRUE(WriteConsoleA(out, "hello", 5, &written, nullptr));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "hello");
    EXPECT_EQ(written, 5u);

    EXPECT_TRUE(FreeConsole());
    EXPECT_FALSE(FreeConsole());
    // The handle kept from before no longer answers once the console is gone.
    EXPECT_FALSE(GetConsoleScreenBufferInfo(out, &info));
    EXPECT_EQ(GetStdHandle(5), INVALID_HANDLE_VALUE);
}

TEST(FileTimes, DrivePathMapsToItsDirectoryAndGivesTheDosDate) {
    char tmpl[] = "/tmp/drive_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    std::ofstream(dir + "/BSCFILES.TXT") << "x";
    struct tm when = {};
    when.tm_year = 2003 - 1900;
    when.tm_mon = 4; // May
    when.tm_mday = 17;
    when.tm_hour = 13;
    when.tm_min = 45;
    when.tm_sec = 31;
    // timegm reads the fields as UTC, so the DOS values expected below do not depend on the
    // machine's time zone.
    const time_t t = timegm(&when);
    struct utimbuf times = {t, t};
    ASSERT_EQ(utime((dir + "/BSCFILES.TXT").c_str(), &times), 0);

    // Without the variable the drive has no directory, which is reported as a missing path. A
    // missing file on a mapped drive gives ERROR_FILE_NOT_FOUND instead.
    unsetenv("SORRELIN_DRIVE_X");
    EXPECT_EQ(CreateFileA("x:\\BSCFILES.TXT", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));

    setenv("SORRELIN_DRIVE_X", dir.c_str(), 1);
    // The drive letter works in either case and with either slash. The directory sub is never
    // created, so sub/.. has to be folded in the text of the path, and extra .. steps stop at the
    // drive's root.
    for (const char* name : {"x:\\BSCFILES.TXT", "X:/sub/../BSCFILES.TXT", "x:\\..\\..\\BSCFILES.TXT"}) {
        HANDLE h = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
        FILETIME write;
        ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &write));
        WORD date = 0, time = 0;
        ASSERT_TRUE(FileTimeToDosDateTime(&write, &date, &time));
        // The date packs years since 1980, month and day: 23 << 9 | 5 << 5 | 17 is 11953.
        EXPECT_EQ(date, (2003 - 1980) << 9 | 5 << 5 | 17);
        // DOS time counts seconds in twos, so 31 seconds is stored as 15 and the odd second is
        // lost.
        EXPECT_EQ(time, 13 << 11 | 45 << 5 | 15);
        EXPECT_TRUE(CloseHandle(h));
    }
    EXPECT_EQ(CreateFileA("x:\\missing.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    unsetenv("SORRELIN_DRIVE_X");

    FILETIME early{0, 0}; // 1601: before DOS dates
    WORD d, tm;
    EXPECT_FALSE(FileTimeToDosDateTime(&early, &d, &tm));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    std::filesystem::remove_all(dir);
}

TEST(FileTimes, LocalTimeAddsTheZoneOffset) {
    const char* old = getenv("TZ");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards old
    // serves only to tell an unset TZ from an empty one.
    std::string saved = old ? old : "";
    setenv("TZ", "UTC-2", 1); // two hours east
    tzset();
    FILETIME utc{0x12345678u, 0x01D00000u}, local;
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    // File times count 100 ns units, so two hours is 72,000,000,000, more than 32 bits hold. The
    // halves are joined first so that a carry between them is counted.
    const unsigned long long a = (unsigned long long)utc.dwHighDateTime << 32 | utc.dwLowDateTime;
    const unsigned long long b = (unsigned long long)local.dwHighDateTime << 32 | local.dwLowDateTime;
    EXPECT_EQ(b - a, 2ULL * 3600 * 10000000);
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(GlobalMemory, BlocksAreZeroedLockedAndFreedOnceAndCounted) {
    // Blocks may already be live, so the counts are compared with this starting value.
    const int live = SorrelinGlobalCount();
    HGLOBAL movable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 8);
    ASSERT_NE(movable, nullptr);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(SorrelinGlobalCount(), live + 2);
    auto* p = static_cast<unsigned char*>(GlobalLock(movable));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void*>(p), movable); // a handle, not the address
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(p[i], 0) << i;
    // The second lock returns the same address and raises the lock count to two.
    EXPECT_EQ(GlobalLock(movable), p);
    EXPECT_TRUE(GlobalUnlock(movable)); // still locked once
    // The planted 123 proves that the last unlock itself writes ERROR_SUCCESS. Both that unlock
    // and one too many return false, so only the error code tells them apart.
    SetLastError(123);
    EXPECT_FALSE(GlobalUnlock(movable));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(GlobalUnlock(movable));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
    EXPECT_EQ(GlobalLock(fixed), fixed); // a fixed block's handle is its address
    // GlobalFree returns null on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(movable), nullptr);
    EXPECT_EQ(GlobalFree(movable), movable); // a second free is refused
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalLock(movable), nullptr);
    EXPECT_EQ(GlobalFree(fixed), nullptr);
    EXPECT_EQ(GlobalAlloc(0x8000, 4), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Back at the start: neither the refused second free nor the refused allocation changed the
    // count.
    EXPECT_EQ(SorrelinGlobalCount(), live);
}
