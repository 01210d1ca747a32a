// The process-wide log file: open once, write unchanged, close at exit.
#include "logfile.h"

#include "exported_symbols.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using sorrelin_test::read_file;

class LogFile : public ::testing::Test, protected sorrelin_test::ScratchDir {
  protected:
    void SetUp() override { make("log_test"); }
    void TearDown() override {
        // The log is process-wide, so a file left open, as FailedOpenLeavesLoggingOff does, would
        // turn the next test's OpenLogFile into a no-op.
        CloseLogFile();
        remove();
    }
    std::string path(const char* name) const { return dir + "/" + name; }
};

// A writable array, since OpenLogFile takes char* and a string literal does not convert to that in
// C++.
char mode_w[] = "w";

} // namespace

TEST(ExportedInterface, DynamicSymbolsEqualDeclaredNames) {
    sorrelin_test::expect_exports_equal_declarations(LOG_LIBRARY_FILE, LOG_INCLUDE_DIR, "LOG_API");
}

TEST_F(LogFile, SecondOpenKeepsTheFirstFileAndTextIsWrittenUnchanged) {
    std::string first = path("first.log"), second = path("second.log");
    // The conversions would be expanded or misread if the text were ever passed as a printf
    // format.
    char text[] = "100% done %s %d\n";
    char none[] = "before\n";
    WriteLogFile(none); // no file open: dropped
    EXPECT_EQ(LoggingOn(), 0);
    OpenLogFile(first.data(), mode_w);
    ASSERT_EQ(LoggingOn(), 1);
    OpenLogFile(second.data(), mode_w);
    WriteLogFile(text);
    CloseLogFile();
    EXPECT_EQ(LoggingOn(), 0);
    EXPECT_EQ(read_file(first), text);
    // Mode "w" creates a missing file, so its absence shows the second call never reached fopen.
    EXPECT_FALSE(std::filesystem::exists(second));
    WriteLogFile(text); // closed again: dropped
    EXPECT_EQ(read_file(first), text);
}

TEST_F(LogFile, FailedOpenLeavesLoggingOff) {
    // fopen creates a file but not its parent directories, so this open fails.
    std::string bad = path("missing/dir/x.log");
    OpenLogFile(bad.data(), mode_w);
    EXPECT_EQ(LoggingOn(), 0);
    std::string good = path("good.log");
    OpenLogFile(good.data(), mode_w); // a later open still works
    EXPECT_EQ(LoggingOn(), 1);
}

TEST_F(LogFile, LineSurvivesAProcessThatExitsWithoutClosing) {
    std::string file = path("child.log");
    // The statement runs in a child process, so the parent's log stays closed; std::exit, unlike
    // _exit, runs destructors and flushes stdio buffers.
    EXPECT_EXIT(
        {
            OpenLogFile(file.data(), mode_w);
            char line[] = "written by the child\n";
            WriteLogFile(line);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_file(file), "written by the child\n");
}

TEST_F(LogFile, UnloadingTheLibraryClosesTheFile) {
    const std::string file = path("unload.log");
    const std::string command = std::string(LOG_UNLOAD_CHILD) + " '" + LOG_LIBRARY_FILE + "' '" + file + "'";
    // system gives a wait status, not the bare exit code: a child returning 3 (dlopen failed)
    // shows up as 768 on Linux.
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(read_file(file), "written before unload\n");
}
