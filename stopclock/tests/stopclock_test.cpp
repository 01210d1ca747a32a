// The stopwatch and the timer tree, timed by a set performance counter and
// switched by registry values in a store of each test's own.
#include "dtimemgr.h"
#include "stopwatch.h"

#include "exported_classes.h"
#include "scratch.h"
#include "sorrelin/win32/console.h"
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/registry.h"
#include "sorrelin/win32/system_testing.h"
#include "sorrelin/win32/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utime.h>

namespace {

// Checks the stopwatch directly and the timer tree through its C interface. The tests set the
// performance counter to chosen readings, so elapsed times are exact and whole output tables can
// be compared as text. Tree tests share a fixture that gives each its own registry store and
// output file: they write the switches, open the outputs, run timers, then close the file and read
// it back. The library's state is process-wide, so the fixture resets it after each test.
constexpr LONGLONG second = 1000000000; // ticks per second of the counter

using sorrelin_test::read_file;

void at(LONGLONG ticks) {
    SorrelinSetPerformanceCounter(ticks);
}

// Each test has its own store, its own output file, and ends with the
// outputs closed and the tree cleared.
class Timing : public ::testing::Test, protected sorrelin_test::ScratchDir {
  protected:
    std::string out;
    // The private store is selected before the registry is reopened, so that the switches written
    // later land there.
    void SetUp() override {
        make("stopclock_test");
        out = dir + "/timing.txt";
        use_own_registry();
        ASSERT_EQ(SorrelinReopenRegistry(), ERROR_SUCCESS);
    }
    // The outputs close first so that nothing TimeClear reports reaches them. TIMING_ON is written
    // before TimeClear because TimeClear is what reads it, which leaves timing off for the next
    // test. The directory is removed after the file in it is closed.
    void TearDown() override {
        TimeCloseOStream();
        set_dword("TIMING_ON", 0);
        TimeClear();
        SorrelinClearPerformanceCounter();
        remove();
    }
    // Creating the key also opens an existing one, so this can be called repeatedly. A failed
    // ASSERT leaves only this function; the calling test goes on.
    static void set_value(const char* name, DWORD type, const void* data, DWORD size) {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvendel\\Penmark\\DEBUG", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static void set_dword(const char* name, DWORD v) { set_value(name, REG_DWORD, &v, sizeof v); }
    // Timing on, output to the file only.
    void open_file_output() {
        // The switches have to be in place first, because TimeOpenOStream reads them once, when
        // called.
        set_dword("TIMING_ON", 1);
        set_dword("TIMING_FILE", 1);
        TimeOpenOStream(out.c_str());
    }
    // Closing flushes the buffered text, so the file is complete when it is read.
    std::string close_and_read() {
        TimeCloseOStream();
        return read_file(out);
    }
};

} // namespace

// Takes the built library, the include directory and the export macro, so a marked declaration
// without a symbol, or a symbol without a marked declaration, shows up here.
TEST(ExportedInterface, DynamicSymbolsEqualDeclaredInterface) {
    sorrelin_test::expect_exports_equal_interface(STOPCLOCK_LIBRARY_FILE, STOPCLOCK_INCLUDE_DIR,
                                                  "STOPCLOCK_API");
}

TEST(StopWatch, SumsTicksAcrossTheHigh32Bits) {
    StopWatch w;
    // The reading goes from 16 ticks below 2^32 to 16 above it, so the difference is 32 only if
    // both halves of the counter take part.
    at(0xFFFFFFF0LL);
    w.StartTimer();
    EXPECT_EQ(w.m_bRunning, 1);
    at(0x100000010LL);
    EXPECT_EQ(w.StopTimer(), 32.0);
    at(5 * second);
    w.StartTimer();
    at(7 * second);
    EXPECT_EQ(w.StopTimer(), 2.0 * second);
    EXPECT_EQ(w.GetCount(), 2);
    EXPECT_EQ(w.m_bRunning, 0);
    // The second pair adds 2 seconds to the 32 ticks, which are 32e-9 seconds at this rate.
    EXPECT_DOUBLE_EQ(w.GetElapsedTime(), 2.0 + 32e-9);
    // Checked after GetElapsedTime, which fills in the rate.
    EXPECT_EQ(StopWatch::m_frequency, double(second));

    StopWatch copy;
    copy = w;
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.m_start.QuadPart, 5 * second);

    ::testing::internal::CaptureStdout();
    w.Print("parse", GetStdHandle(STD_OUTPUT_HANDLE));
    w.Print("unseen", nullptr);
    StopWatch never;
    // Covers a null label, printed as blanks, and a count of 0, where the average is given as 0
    // instead of being divided.
    never.Print(nullptr, GetStdHandle(STD_OUTPUT_HANDLE));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "| parse                |      2 |          2.000000 |          1.000000 |\n"
              "|                      |      0 |          0.000000 |          0.000000 |\n");

    // The time returned is the one from before the reset; the checks below see the cleared values.
    EXPECT_DOUBLE_EQ(w.ResetElapsedTime(), 2.0 + 32e-9);
    EXPECT_EQ(w.GetCount(), 0);
    EXPECT_EQ(w.GetElapsedTime(), 0.0);
    SorrelinClearPerformanceCounter();
}

TEST_F(Timing, TablesAreIndentedOrMergedByName) {
    open_file_output();
    at(0);
    // Outer runs from 0 to 3 seconds. Inner runs inside it from 0.5 to 1.5 and from 2 to 2.25, so
    // one timer collects 1.25 seconds over two starts, an average of 0.625.
    TimeStartTimer("Outer");
    at(second / 2);
    TimeStartTimer("Inner");
    at(3 * second / 2);
    TimeStopTimer("Inner");
    at(2 * second);
    TimeStartTimer("Inner");
    at(9 * second / 4);
    TimeStopTimer("Inner");
    at(3 * second);
    TimeStopTimer("Outer");
    // Outer has stopped, so this Inner is a separate timer at the top level, with 0.5 seconds of
    // its own.
    TimeStartTimer("Inner");
    at(7 * second / 2);
    TimeStopTimer("Inner");
    at(4 * second);
    // Other and Deep both start at 4 seconds and stop at 5, so each shows 1 second.
    TimeStartTimer("Other");
    TimeStartTimer("Deep");
    at(5 * second);
    TimeStopTimer("Other"); // stops Deep implicitly, without a message
    // The two Inner timers keep separate rows here. Deep's label would be "--Deep"; the mark takes
    // its first character, giving "?-Deep".
    TimePrintIndented("--");
    // Rows with equal names are merged: Inner has 2 + 1 starts and 1.25 + 0.5 = 1.75 seconds, an
    // average of 0.583333.
    TimePrint();
    EXPECT_EQ(close_and_read(),
              "\n"
              "LABEL                          |  COUNT |             TOTAL |           AVERAGE\n"
              "Outer                          |      1 |          3.000000 |          3.000000\n"
              "--Inner                        |      2 |          1.250000 |          0.625000\n"
              "Inner                          |      1 |          0.500000 |          0.500000\n"
              "Other                          |      1 |          1.000000 |          1.000000\n"
              "?-Deep                         |      1 |          1.000000 |          1.000000\n"
              "\n"
              "Timers with ? were stopped implicitly\n"
              "This is usually due to an early return which avoided the _time_stop\n"
              "\n"
              "LABEL                          |  COUNT |             TOTAL |           AVERAGE\n"
              "Outer                          |      1 |          3.000000 |          3.000000\n"
              "Inner                          |      3 |          1.750000 |          0.583333\n"
              "Other                          |      1 |          1.000000 |          1.000000\n"
              "Deep                           |      1 |          1.000000 |          1.000000\n");
}

TEST_F(Timing, UnmatchedStopsAreReported) {
    open_file_output();
    at(0);
    TimeStopTimer("Lone");
    TimeStartTimer("A");
    // A is the outermost timer and does not match, so the search ends there with the two-line
    // message.
    TimeStopTimer("B"); // A stops; no timer runs afterwards
    TimeComment("after\n");
    // The failed stop already ended A, so this one finds no timer running.
    TimeStopTimer("A");
    EXPECT_EQ(close_and_read(), "No timer active while trying to stop timer \"Lone\"\n"
                                "Timer could not find timer \"B\"\n"
                                "Check that start and stop have the same name\n"
                                "after\n"
                                "No timer active while trying to stop timer \"A\"\n");
}

TEST_F(Timing, NamesCountByTheirFirst25CharactersAndIndentsAreShort) {
    open_file_output();
    at(0);
    // Only the letters A to Y are stored; the remaining five characters are dropped.
    TimeStartTimer("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    TimeStartTimer("child");
    TimeStopTimer("child");
    TimeStopTimer("ABCDEFGHIJKLMNOPQRSTUVWXYqqqqq"); // the same first 25
    // This name has exactly 25 characters and finds the timer made above, which is why its row
    // shows a count of 2.
    TimeStartTimer("ABCDEFGHIJKLMNOPQRSTUVWXY");
    TimeStopTimer("ABCDEFGHIJKLMNOPQRSTUVWXY");
    // Left running on purpose: the table then opens with the warning, and the row counts the start
    // while the total is still 0.
    TimeStartTimer("open");
    TimePrintIndented("12345678"); // 8 characters: "." instead
    EXPECT_EQ(close_and_read(),
              "Warning:  some timers are still running\n"
              "\n"
              "LABEL                          |  COUNT |             TOTAL |           AVERAGE\n"
              "ABCDEFGHIJKLMNOPQRSTUVWXY      |      2 |          0.000000 |          0.000000\n"
              ".child                         |      1 |          0.000000 |          0.000000\n"
              "open                           |      1 |          0.000000 |          0.000000\n");
}

TEST_F(Timing, ClearingARunningTimerReportsBothLines) {
    open_file_output();
    at(0);
    TimeStartTimer("busy");
    // Two lines result: one because a timer is current, the other because the current list is
    // still that timer's children after the tree is deleted.
    TimeClear();
    TimePrint();             // no timers left: nothing
    TimeStartTimer("after"); // the top level is current again
    TimeStopTimer("after");
    // The only timer is at the top level, so no indent appears in the row.
    TimePrintIndented(nullptr);
    EXPECT_EQ(close_and_read(),
              "dtimemgr - TimeClear deleted running timer: busy\n"
              "dtimemgr search_list problem\n"
              "\n"
              "LABEL                          |  COUNT |             TOTAL |           AVERAGE\n"
              "after                          |      1 |          0.000000 |          0.000000\n");
}

TEST_F(Timing, SwitchesReadAsDwordOrDecimalText) {
    // Each case is a stored form of TIMING_ON and whether it should switch timing on. The text
    // "12" takes three bytes with its terminator and is read, while "12345" takes six and counts
    // as 0, as does text that is not a number.
    struct Case {
        const char* what;
        DWORD type;
        std::string data;
        bool on;
    } cases[] = {
        {"dword 1", REG_DWORD, std::string("\1\0\0\0", 4), true},
        {"dword 0", REG_DWORD, std::string(4, '\0'), false},
        {"text 1", REG_SZ, std::string("1\0", 2), true},
        {"text 0", REG_SZ, std::string("0\0", 2), false},
        // Text set without its terminator gets one, as on the platform:
        // four digits become five bytes, more than are read.
        {"four digits, no terminator", REG_SZ, "1234", false},
        {"two digits, no terminator", REG_SZ, "12", true},
        {"longer than 4 bytes", REG_SZ, std::string("12345\0", 6), false},
        {"not a number", REG_SZ, std::string("on\0", 3), false},
        {"binary", REG_BINARY, std::string("\1\0\0\0", 4), false},
    };
    for (const auto& c : cases) {
        // The file is opened in every case, so only TIMING_ON decides whether a row appears.
        set_dword("TIMING_FILE", 1);
        set_value("TIMING_ON", c.type, c.data.data(), DWORD(c.data.size()));
        // Clears the timers of the previous case as well, so the count is 1 each time timing is
        // on.
        TimeOpenOStream(out.c_str());
        at(0);
        TimeStartTimer("t");
        TimeStopTimer("t");
        TimePrint();
        const std::string text = close_and_read();
        // The match covers the padded name and its count, so leftover or repeated timers would not
        // pass.
        EXPECT_EQ(text.find("t                              |      1 |") != std::string::npos, c.on)
            << c.what;
    }
    // A missing key, and a missing value, read as 0.
    HKEY key;
    // The parent key is opened because a key is deleted by its name under an open one.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Orvendel\\Penmark", 0, KEY_ALL_ACCESS, &key), 0);
    ASSERT_EQ(RegDeleteKeyA(key, "DEBUG"), 0);
    RegCloseKey(key);
    // The cases above left this file behind, and the check at the end needs it to be absent.
    std::filesystem::remove(out);
    TimeOpenOStream(out.c_str());
    TimeComment("unseen");
    TimeCloseOStream();
    EXPECT_FALSE(std::filesystem::exists(out)) << "TIMING_FILE missing: no file";
}

TEST_F(Timing, ConsoleOutputGoesToStandardOutput) {
    set_dword("TIMING_ON", 1);
    set_dword("TIMING_CONSOLE", 1);
    // The console is taken before the capture starts, so its kept handle has to write to wherever
    // standard output leads at that moment. The null path means no file.
    TimeOpenOStream(nullptr);
    ::testing::internal::CaptureStdout();
    TimeComment("to the console\n");
    TimeStopTimer("x");
    const std::string text = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(text, "to the console\nNo timer active while trying to stop timer \"x\"\n");
    // The switch takes effect only at the next TimeOpenOStream.
    set_dword("TIMING_CONSOLE", 0);
    TimeOpenOStream(nullptr); // releases it
    ::testing::internal::CaptureStdout();
    TimeComment("lost\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(Timing, BuildDateLineOnceUntilClosed) {
    // This directory stands in for drive X, where the build file is looked up.
    const std::string drive = dir + "/drive";
    std::filesystem::create_directory(drive);
    const std::string build = drive + "/BSCFILES.TXT";
    std::ofstream(build) << "build";
    const char* old_tz = getenv("TZ");
    // Copied because setenv may invalidate the pointer getenv returned; later that pointer is only
    // tested for null.
    const std::string saved_tz = old_tz ? old_tz : "";
    // The file time is set in UTC, so a local zone could otherwise move the printed date.
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("SORRELIN_DRIVE_X", drive.c_str(), 1);
    struct Case {
        int year, month, day;
        const char* line;
    } cases[] = {
        {1997, 12, 5, "\n***** Testing on build dated: 12/5/97 *****\n"},
        {2003, 5, 17, "\n***** Testing on build dated: 5/17/2003 *****\n"},
    };
    for (const auto& c : cases) {
        // tm counts years from 1900 and months from 0, so December 1997 is year 97, month 11. Noon
        // keeps the time well away from a change of date.
        struct tm when = {};
        when.tm_year = c.year - 1900;
        when.tm_mon = c.month - 1;
        when.tm_mday = c.day;
        when.tm_hour = 12;
        const time_t t = timegm(&when);
        struct utimbuf times = {t, t};
        ASSERT_EQ(utime(build.c_str(), &times), 0);
        // Closing at the end of each pass allows the line to be written again, so the second date
        // appears too.
        open_file_output();
        TimeCommentBuildInfo();
        TimeCommentBuildInfo();              // once only
        EXPECT_EQ(close_and_read(), c.line); // an x86-64 processor has no machine line
    }
    // Without the mapping the build file is not found, and nothing is written.
    unsetenv("SORRELIN_DRIVE_X");
    open_file_output();
    TimeCommentBuildInfo();
    EXPECT_EQ(close_and_read(), "") << "no build file";
    // Puts back the earlier zone, or its absence, for the tests that follow; tzset makes the
    // runtime take it up.
    if (old_tz)
        setenv("TZ", saved_tz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(Timing, UnloadClosesTheOutputsWithTheStoreStillUsable) {
    set_dword("TIMING_ON", 1);
    set_dword("TIMING_FILE", 1);
    const std::string command =
        std::string(STOPCLOCK_UNLOAD_WRITER) + " '" + STOPCLOCK_LIBRARY_FILE + "' '" + out + "'";
    // A separate program loads and unloads the library, and exits with 0 only if the file is
    // complete by then. The quotes keep paths with spaces whole.
    EXPECT_EQ(std::system(command.c_str()), 0);
    // The program leaves a timer running, yet no message about it appears, because unloading
    // closes the outputs before clearing the tree.
    EXPECT_EQ(read_file(out), "written before unload\n");
}
