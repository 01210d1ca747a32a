// The report functions: the sinks of the flag word, the Abort/Retry/Ignore
// prompt, HRESULT names and the class-creation diagnosis from the registry.
#include "groundwork_report.h"

#include "sorrelin/com/hresults.h"
#include "sorrelin/win32/console.h"
#include "sorrelin/win32/messagebox.h"
#include "sorrelin/win32/registry.h"
#include "sorrelin/win32/system_testing.h"
#include "sorrelin/win32/testing.h"

#include "scratch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using sorrelin_test::read_file;

// One recorded message box. The strings are copies, so a test can go on calling report functions
// without depending on the recorder's pointers.
struct Box {
    std::string caption, text;
    UINT style;
    int answer;
};

// Reads the recorded boxes by index, in the recorder's order, so that tests can check both how
// many were shown and which came first.
std::vector<Box> boxes() {
    std::vector<Box> out;
    for (int i = 0; i < SorrelinMessageBoxCount(); ++i) {
        const char *caption, *text;
        // Zeroes style and answer before the recorder fills them in.
        Box b{};
        SorrelinGetMessageBox(i, &caption, &text, &b.style, &b.answer);
        b.caption = caption;
        b.text = text;
        out.push_back(b);
    }
    return out;
}

// Queues the buttons that coming prompts will be answered with, first entry first. An empty list
// passes a count of 0 and so leaves no answer queued.
void answer(std::initializer_list<int> answers) {
    std::vector<int> a(answers);
    SorrelinSetMessageBoxAnswers(a.data(), int(a.size()));
}

// The Abort/Retry/Ignore prompt must carry exactly these flags; the plain info box has MB_OK
// instead, which tells the two kinds apart in the tests.
constexpr UINT ask_style = MB_ABORTRETRYIGNORE | MB_ICONHAND | MB_TASKMODAL | MB_SETFOREGROUND;

// Each test logs to a file of its own and leaves the flag word 0.
class Reports : public ::testing::Test, protected sorrelin_test::ScratchDir {
  protected:
    std::string log;
    void SetUp() override {
        // Must come first: it sets up the scratch directory that dir names, and the log path is
        // built from it.
        make("reports_test");
        log = dir + "/debug.dat";
        // Points the log into the scratch directory before any message is written, so no test
        // writes to a log file elsewhere.
        HRSetLogFilename(log.c_str());
        use_own_registry();
        // The registry is opened again after use_own_registry, so that the test works on its own
        // store rather than on one opened earlier in the process.
        ASSERT_EQ(SorrelinReopenRegistry(), ERROR_SUCCESS);
        answer({});
    }
    void TearDown() override {
        // Silences the sinks first, then moves the log to another name so that the old file is
        // closed before remove deletes the directory.
        HRSetLogErrFlags(0);
        HRSetLogFilename((dir + "/closed").c_str()); // closes the log file
        answer({});
        remove();
    }
};

} // namespace

TEST_F(Reports, FlagWordZeroIsSilent) {
    HRSetLogErrFlags(0);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    // With no sink the logger reports 0 characters, while the assertion and fatal error calls
    // return 1, the same value a Retry answer gives, without asking anyone.
    EXPECT_EQ(HRlogerror("hello %d\n", 1), 0);
    EXPECT_EQ(HRassert("x", "f.cpp", 1), 1);
    EXPECT_EQ(HRfatalerr(E_FAIL, "x", "f.cpp", 1), 1);
    EXPECT_EQ(RCfatalerr(CLSID{}, 1, E_FAIL, "f.cpp", 1), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(boxes().empty());
    // The log file is created by the first message and not by setting its name, so with the flag
    // word 0 it must not exist at all.
    EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(Reports, EachSinkDeliversTheMessage) {
    const std::string message = "value 7 of text\n";
    // The file sink returns the characters written.
    HRSetLogErrFlags(0x01);
    // The count includes the newline: "value 7 of text" is 15 characters, so 16 are returned.
    EXPECT_EQ(HRlogerror("value %d of %s\n", 7, "text"), int(message.size()));
    EXPECT_EQ(read_file(log), message);

    // The bits are tried one at a time: 0x01 is the file, 0x02 the message box, 0x04 stderr and
    // 0x08 the console, which arrives on stdout.
    HRSetLogErrFlags(0x02);
    ::testing::internal::CaptureStderr();
    // The result counts characters written to the file only, so it is 0 although the box was
    // shown. The captured stderr text is dropped without a check.
    EXPECT_EQ(HRlogerror("value %d of %s\n", 7, "text"), 0);
    ::testing::internal::GetCapturedStderr();
    auto shown = boxes();
    // An ASSERT, because the lines below index shown[0] and would read past the end of an empty
    // vector.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "DEBUG info");
    EXPECT_EQ(shown[0].text, message);
    EXPECT_EQ(shown[0].style, UINT(MB_OK));

    HRSetLogErrFlags(0x04);
    ::testing::internal::CaptureStderr();
    // The text must reach stderr unchanged, with no prefix and no second newline.
    HRlogerror("value %d of %s\n", 7, "text");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), message);

    HRSetLogErrFlags(0x08);
    ::testing::internal::CaptureStdout();
    HRlogerror("value %d of %s\n", 7, "text");
    // A second message must follow the first on the same output, with nothing put between them.
    HRlogerror("again\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), message + "again\n");
    // The console it allocated is 35 x 11 with its window inside, titled.
    CONSOLE_SCREEN_BUFFER_INFO info;
    char title[32];
    // The result 1 shows that a console was allocated by the sink; the size, window and title are
    // then read from it.
    ASSERT_EQ(SorrelinGetConsole(&info, title, sizeof title), 1);
    EXPECT_EQ(info.dwSize.X, 35);
    EXPECT_EQ(info.dwSize.Y, 11);
    EXPECT_EQ(info.srWindow.Left, 0);
    EXPECT_EQ(info.srWindow.Top, 0);
    // Window edges are inclusive, so a window that covers all 35 columns ends at 34, and one that
    // covers all 11 rows ends at 10.
    EXPECT_EQ(info.srWindow.Right, 34);
    EXPECT_EQ(info.srWindow.Bottom, 10);
    EXPECT_STREQ(title, "DEBUG info");
    // The file still holds just the message of the first step, so none of the three later sinks
    // wrote to it as well.
    EXPECT_EQ(read_file(log), message) << "the file sink was off";
}

TEST_F(Reports, AssertionsLogWithoutTheBoxAndAskUnlessTold) {
    // 0x11 is the file sink 0x01 together with 0x10, the bit that tells the calls not to ask.
    // Without an answer to act on, they return 0.
    HRSetLogErrFlags(0x11);
    EXPECT_EQ(HRassert("x > 0", "calc.cpp", 42), 0);
    // The message has two spaces between the line number and the condition, and ends in a newline
    // that the caller did not supply.
    EXPECT_EQ(read_file(log), "Assertion Failed: File calc.cpp, Line 42.  x > 0\n");
    EXPECT_TRUE(boxes().empty());
    // The call must hand back the flag word as it was, with the 0x10 bit still set.
    EXPECT_EQ(HRGetLogErrFlags(), 0x11);

    HRSetLogErrFlags(0x02);
    // The answers are used up in this order: Retry goes to HRassert, which returns 1, and Ignore
    // to HRfatalerr, which returns 0.
    answer({IDRETRY, IDIGNORE});
    ::testing::internal::CaptureStderr();
    // A null condition is reported as empty text, so the message ends in two spaces and a newline.
    EXPECT_EQ(HRassert(nullptr, "calc.cpp", 7), 1);
    EXPECT_EQ(HRfatalerr(E_NOINTERFACE, "no way", "calc.cpp", 8), 0);
    ::testing::internal::GetCapturedStderr();
    // The box sink is on but must stay quiet for these messages, as the prompt already shows them;
    // the check makes sure that its bit is still set afterwards.
    EXPECT_EQ(HRGetLogErrFlags(), 0x02);
    auto shown = boxes();
    // With the box bit set, showing each message through the sink as well would give four boxes
    // instead of two.
    ASSERT_EQ(shown.size(), 2u) << "no DEBUG info box for either";
    EXPECT_EQ(shown[0].caption, "Assertion Failed!");
    EXPECT_EQ(shown[0].text, "Assertion Failed: File calc.cpp, Line 7.  \n");
    EXPECT_EQ(shown[0].style, ask_style);
    EXPECT_EQ(shown[1].caption, "Fatal Error");
    // The fatal error text puts the code in hex and its facility and name, as HRtoString gives
    // them, before the file and line.
    EXPECT_EQ(shown[1].text,
              "Fatal Error 0x80004002 ([FACILITY_NULL] E_NOINTERFACE): File calc.cpp, Line 8.  no way\n");
}

TEST_F(Reports, AbortEndsTheProcess) {
    // The statement runs in a child process, so the abort does not end the test run. If HRassert
    // came back, the exit(0) after it would end the child normally and the test would fail. The
    // 0x10 bit is off, so the prompt is asked and gets the Abort answer.
    EXPECT_EXIT(
        {
            HRSetLogErrFlags(0x04);
            answer({IDABORT});
            HRassert("fatal", "f.cpp", 1);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGABRT), "");
}

TEST_F(Reports, DebugBreakTraps) {
    // A trap with no debugger attached kills the process, so this too needs a child process to
    // watch.
    EXPECT_EXIT(HRDebugBreak(), ::testing::KilledBySignal(SIGTRAP), "");
}

TEST_F(Reports, MessagesAreCutAt1023CharactersAndPercentSignsStay) {
    HRSetLogErrFlags(0x11);
    // Far longer than the message limit, so the cut must happen while the text is formatted and
    // not just at the sink.
    const std::string big(3000, 'a');
    // The result is the length after the cut, 1023, and not the 3000 characters the full text
    // would have.
    EXPECT_EQ(HRlogerror("%s", big.c_str()), 1023);
    // A new file, so that reading it back gives the assertion message alone and its size can be
    // compared directly.
    HRSetLogFilename((dir + "/second.dat").c_str());
    EXPECT_EQ(HRassert(big.c_str(), "f.cpp", 1), 0);
    const std::string cut = read_file(dir + "/second.dat");
    // The limit covers the whole message: the "Assertion Failed" prefix uses up part of the 1023
    // characters and the condition gets the rest.
    EXPECT_EQ(cut.size(), 1023u);
    // Searching backwards from position 0 can only match at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(cut.rfind("Assertion Failed: File f.cpp, Line 1.  aaa", 0), 0u);

    HRSetLogFilename((dir + "/third.dat").c_str());
    // The condition and the file name are data, not formats. If the finished message were
    // formatted a second time, %s and %n would take arguments that nobody passed, and %n would
    // even write through one.
    HRassert("100% %s %n", "dir%d/f%s.cpp", 3);
    HRerr(E_FAIL, "%x", "%n.cpp", 4);
    // The first argument is the function name and the second the file, so both places are tried
    // with a percent sign.
    HRprologue("%s", "%n", 5);
    EXPECT_EQ(read_file(dir + "/third.dat"),
              "Assertion Failed: File dir%d/f%s.cpp, Line 3.  100% %s %n\n"
              "Error 0x80004005 ([FACILITY_NULL] E_FAIL): File %n.cpp, Line 4.  %x\n"
              "%s %n(5): Entering...\n");
}

TEST_F(Reports, TracesAndErrorsHaveTheirFormats) {
    HRSetLogErrFlags(0x01);
    HRprologue("Load", "doc.cpp", 10);
    // An empty function name here and a null one two lines below must give the same result: the
    // name and the space after it are both left out.
    HRprologue("", "doc.cpp", 11);
    HRepilogue("Load", "doc.cpp", 12, E_OUTOFMEMORY);
    // S_OK also shows the width of the hr field, which is padded to eight digits: 0x00000000.
    HRepilogue(nullptr, "doc.cpp", 13, S_OK);
    // The code 0x80040105 has no name of its own, so the text shows its group, DRAGDROP. The
    // result is only checked to be positive, since the exact text is compared below.
    EXPECT_GT(HRerr(0x80040105, nullptr, "doc.cpp", 14), 0);
    EXPECT_EQ(read_file(log), "Load doc.cpp(10): Entering...\n"
                              "doc.cpp(11): Entering...\n"
                              "Load doc.cpp(12): Exiting... hr=0x8007000e\n"
                              "doc.cpp(13): Exiting... hr=0x00000000\n"
                              "Error 0x80040105 ([FACILITY_ITF] DRAGDROP): File doc.cpp, Line 14.  \n");
}

TEST_F(Reports, LogFileNameChangesStartTheNewFileAfresh) {
    HRSetLogErrFlags(0x01);
    HRlogerror("one\n");
    // If the same name opened the file again, it would start afresh and "one" would be lost; the
    // check below expects both lines.
    HRSetLogFilename(log.c_str()); // the same name: the file stays open
    // A null name is ignored: the current file stays in use and "two" still lands in it.
    HRSetLogFilename(nullptr);
    HRlogerror("two\n");
    EXPECT_EQ(read_file(log), "one\ntwo\n");

    const std::string other = dir + "/other.dat";
    // Leaves text in the file beforehand. The temporary stream is closed at the end of this
    // statement, so the text is on disk before the log takes the name over.
    std::ofstream(other) << "old contents\n";
    HRSetLogFilename(other.c_str());
    EXPECT_STREQ(HRGetLogFilename(), other.c_str());
    HRlogerror("three\n");
    // Only the new line is left, so a file taken over by a change of name is emptied and not
    // appended to.
    EXPECT_EQ(read_file(other), "three\n");

    // One character over the limit of 1023. Such a name is refused whole rather than cut, and the
    // previous one stays.
    const std::string too_long(1024, 'n');
    HRSetLogFilename(too_long.c_str());
    EXPECT_STREQ(HRGetLogFilename(), other.c_str());
    // Fills the path up to exactly 1023 characters: with a directory of 30, the slash makes 31 and
    // 992 letters follow. Nothing is logged under this name; the test only reads it back.
    const std::string longest = dir + "/" + std::string(1023 - dir.size() - 1, 'n');
    HRSetLogFilename(longest.c_str());
    EXPECT_STREQ(HRGetLogFilename(), longest.c_str());

    // The name itself is accepted, as it is short enough; the failure shows only when a message
    // needs the file.
    HRSetLogFilename((dir + "/no/such/dir.dat").c_str());
    EXPECT_EQ(HRlogerror("lost\n"), 0) << "a file that cannot be opened drops the message";
    HRSetLogFilename(log.c_str());
    // One failed open must not disable the sink for good: with a usable name again, the five
    // characters of "four" and its newline are written.
    EXPECT_EQ(HRlogerror("four\n"), 5);
}

namespace {

// One code written down twice, as the macro the headers declare and as a plain number, so a wrong
// declaration and a wrong name lookup are caught separately.
struct Code {
    HRESULT declared;
    uint32_t value;
    // The facility text to expect. It does not follow the facility number in every case: the
    // 0x8007 codes, such as E_ACCESSDENIED, are expected to say FACILITY_NULL.
    const char* facility;
    // The name as text, which must match the spelling of the macro in the first column.
    const char* name;
};

// Each name with its value by hand, against the declarations and the names.
const Code codes[] = {
    {S_OK, 0x00000000, "FACILITY_NULL", "S_OK"},
    {S_FALSE, 0x00000001, "FACILITY_NULL", "S_FALSE"},
    {E_NOTIMPL, 0x80004001, "FACILITY_NULL", "E_NOTIMPL"},
    {E_NOINTERFACE, 0x80004002, "FACILITY_NULL", "E_NOINTERFACE"},
    {E_POINTER, 0x80004003, "FACILITY_NULL", "E_POINTER"},
    {E_ABORT, 0x80004004, "FACILITY_NULL", "E_ABORT"},
    {E_FAIL, 0x80004005, "FACILITY_NULL", "E_FAIL"},
    {CO_E_INIT_TLS, 0x80004006, "FACILITY_NULL", "CO_E_INIT_TLS"},
    {CO_E_INIT_SHARED_ALLOCATOR, 0x80004007, "FACILITY_NULL", "CO_E_INIT_SHARED_ALLOCATOR"},
    {CO_E_INIT_MEMORY_ALLOCATOR, 0x80004008, "FACILITY_NULL", "CO_E_INIT_MEMORY_ALLOCATOR"},
    {CO_E_INIT_CLASS_CACHE, 0x80004009, "FACILITY_NULL", "CO_E_INIT_CLASS_CACHE"},
    {CO_E_INIT_RPC_CHANNEL, 0x8000400A, "FACILITY_NULL", "CO_E_INIT_RPC_CHANNEL"},
    {CO_E_INIT_TLS_SET_CHANNEL_CONTROL, 0x8000400B, "FACILITY_NULL", "CO_E_INIT_TLS_SET_CHANNEL_CONTROL"},
    {CO_E_INIT_TLS_CHANNEL_CONTROL, 0x8000400C, "FACILITY_NULL", "CO_E_INIT_TLS_CHANNEL_CONTROL"},
    {CO_E_INIT_UNACCEPTED_USER_ALLOCATOR, 0x8000400D, "FACILITY_NULL", "CO_E_INIT_UNACCEPTED_USER_ALLOCATOR"},
    {CO_E_INIT_SCM_MUTEX_EXISTS, 0x8000400E, "FACILITY_NULL", "CO_E_INIT_SCM_MUTEX_EXISTS"},
    {CO_E_INIT_SCM_FILE_MAPPING_EXISTS, 0x8000400F, "FACILITY_NULL", "CO_E_INIT_SCM_FILE_MAPPING_EXISTS"},
    {CO_E_INIT_SCM_MAP_VIEW_OF_FILE, 0x80004010, "FACILITY_NULL", "CO_E_INIT_SCM_MAP_VIEW_OF_FILE"},
    {CO_E_INIT_SCM_EXEC_FAILURE, 0x80004011, "FACILITY_NULL", "CO_E_INIT_SCM_EXEC_FAILURE"},
    {CO_E_INIT_ONLY_SINGLE_THREADED, 0x80004012, "FACILITY_NULL", "CO_E_INIT_ONLY_SINGLE_THREADED"},
    {E_UNEXPECTED, 0x8000FFFF, "FACILITY_NULL", "E_UNEXPECTED"},
    {E_ACCESSDENIED, 0x80070005, "FACILITY_NULL", "E_ACCESSDENIED"},
    {E_HANDLE, 0x80070006, "FACILITY_NULL", "E_HANDLE"},
    {E_OUTOFMEMORY, 0x8007000E, "FACILITY_NULL", "E_OUTOFMEMORY"},
    {E_INVALIDARG, 0x80070057, "FACILITY_NULL", "E_INVALIDARG"},
    {RPC_E_CALL_REJECTED, 0x80010001, "FACILITY_RPC", "RPC_E_CALL_REJECTED"},
    {RPC_E_CALL_CANCELED, 0x80010002, "FACILITY_RPC", "RPC_E_CALL_CANCELED"},
    {RPC_E_CANTPOST_INSENDCALL, 0x80010003, "FACILITY_RPC", "RPC_E_CANTPOST_INSENDCALL"},
    {RPC_E_CANTCALLOUT_INASYNCCALL, 0x80010004, "FACILITY_RPC", "RPC_E_CANTCALLOUT_INASYNCCALL"},
    {RPC_E_CANTCALLOUT_INEXTERNALCALL, 0x80010005, "FACILITY_RPC", "RPC_E_CANTCALLOUT_INEXTERNALCALL"},
    {RPC_E_CONNECTION_TERMINATED, 0x80010006, "FACILITY_RPC", "RPC_E_CONNECTION_TERMINATED"},
    {RPC_E_SERVER_DIED, 0x80010007, "FACILITY_RPC", "RPC_E_SERVER_DIED"},
    {RPC_E_CLIENT_DIED, 0x80010008, "FACILITY_RPC", "RPC_E_CLIENT_DIED"},
    {RPC_E_INVALID_DATAPACKET, 0x80010009, "FACILITY_RPC", "RPC_E_INVALID_DATAPACKET"},
    {RPC_E_CANTTRANSMIT_CALL, 0x8001000A, "FACILITY_RPC", "RPC_E_CANTTRANSMIT_CALL"},
    {RPC_E_CLIENT_CANTMARSHAL_DATA, 0x8001000B, "FACILITY_RPC", "RPC_E_CLIENT_CANTMARSHAL_DATA"},
    {RPC_E_CLIENT_CANTUNMARSHAL_DATA, 0x8001000C, "FACILITY_RPC", "RPC_E_CLIENT_CANTUNMARSHAL_DATA"},
    {RPC_E_SERVER_CANTMARSHAL_DATA, 0x8001000D, "FACILITY_RPC", "RPC_E_SERVER_CANTMARSHAL_DATA"},
    {RPC_E_SERVER_CANTUNMARSHAL_DATA, 0x8001000E, "FACILITY_RPC", "RPC_E_SERVER_CANTUNMARSHAL_DATA"},
    {RPC_E_INVALID_DATA, 0x8001000F, "FACILITY_RPC", "RPC_E_INVALID_DATA"},
    {RPC_E_INVALID_PARAMETER, 0x80010010, "FACILITY_RPC", "RPC_E_INVALID_PARAMETER"},
    {RPC_E_CANTCALLOUT_AGAIN, 0x80010011, "FACILITY_RPC", "RPC_E_CANTCALLOUT_AGAIN"},
    {RPC_E_SERVER_DIED_DNE, 0x80010012, "FACILITY_RPC", "RPC_E_SERVER_DIED_DNE"},
    {RPC_E_SYS_CALL_FAILED, 0x80010100, "FACILITY_RPC", "RPC_E_SYS_CALL_FAILED"},
    {RPC_E_OUT_OF_RESOURCES, 0x80010101, "FACILITY_RPC", "RPC_E_OUT_OF_RESOURCES"},
    {RPC_E_ATTEMPTED_MULTITHREAD, 0x80010102, "FACILITY_RPC", "RPC_E_ATTEMPTED_MULTITHREAD"},
    {RPC_E_NOT_REGISTERED, 0x80010103, "FACILITY_RPC", "RPC_E_NOT_REGISTERED"},
    {RPC_E_FAULT, 0x80010104, "FACILITY_RPC", "RPC_E_FAULT"},
    {RPC_E_SERVERFAULT, 0x80010105, "FACILITY_RPC", "RPC_E_SERVERFAULT"},
    {RPC_E_CHANGED_MODE, 0x80010106, "FACILITY_RPC", "RPC_E_CHANGED_MODE"},
    {RPC_E_INVALIDMETHOD, 0x80010107, "FACILITY_RPC", "RPC_E_INVALIDMETHOD"},
    {RPC_E_DISCONNECTED, 0x80010108, "FACILITY_RPC", "RPC_E_DISCONNECTED"},
    {RPC_E_RETRY, 0x80010109, "FACILITY_RPC", "RPC_E_RETRY"},
    {RPC_E_SERVERCALL_RETRYLATER, 0x8001010A, "FACILITY_RPC", "RPC_E_SERVERCALL_RETRYLATER"},
    {RPC_E_SERVERCALL_REJECTED, 0x8001010B, "FACILITY_RPC", "RPC_E_SERVERCALL_REJECTED"},
    {RPC_E_INVALID_CALLDATA, 0x8001010C, "FACILITY_RPC", "RPC_E_INVALID_CALLDATA"},
    {RPC_E_CANTCALLOUT_ININPUTSYNCCALL, 0x8001010D, "FACILITY_RPC", "RPC_E_CANTCALLOUT_ININPUTSYNCCALL"},
    {RPC_E_WRONG_THREAD, 0x8001010E, "FACILITY_RPC", "RPC_E_WRONG_THREAD"},
    {RPC_E_THREAD_NOT_INIT, 0x8001010F, "FACILITY_RPC", "RPC_E_THREAD_NOT_INIT"},
    {RPC_E_UNEXPECTED, 0x8001FFFF, "FACILITY_RPC", "RPC_E_UNEXPECTED"},
    {DISP_E_UNKNOWNINTERFACE, 0x80020001, "FACILITY_DISPATCH", "DISP_E_UNKNOWNINTERFACE"},
    {DISP_E_MEMBERNOTFOUND, 0x80020003, "FACILITY_DISPATCH", "DISP_E_MEMBERNOTFOUND"},
    {DISP_E_PARAMNOTFOUND, 0x80020004, "FACILITY_DISPATCH", "DISP_E_PARAMNOTFOUND"},
    {DISP_E_TYPEMISMATCH, 0x80020005, "FACILITY_DISPATCH", "DISP_E_TYPEMISMATCH"},
    {DISP_E_UNKNOWNNAME, 0x80020006, "FACILITY_DISPATCH", "DISP_E_UNKNOWNNAME"},
    {DISP_E_NONAMEDARGS, 0x80020007, "FACILITY_DISPATCH", "DISP_E_NONAMEDARGS"},
    {DISP_E_BADVARTYPE, 0x80020008, "FACILITY_DISPATCH", "DISP_E_BADVARTYPE"},
    {DISP_E_EXCEPTION, 0x80020009, "FACILITY_DISPATCH", "DISP_E_EXCEPTION"},
    {DISP_E_OVERFLOW, 0x8002000A, "FACILITY_DISPATCH", "DISP_E_OVERFLOW"},
    {DISP_E_BADINDEX, 0x8002000B, "FACILITY_DISPATCH", "DISP_E_BADINDEX"},
    {DISP_E_UNKNOWNLCID, 0x8002000C, "FACILITY_DISPATCH", "DISP_E_UNKNOWNLCID"},
    {DISP_E_ARRAYISLOCKED, 0x8002000D, "FACILITY_DISPATCH", "DISP_E_ARRAYISLOCKED"},
    {DISP_E_BADPARAMCOUNT, 0x8002000E, "FACILITY_DISPATCH", "DISP_E_BADPARAMCOUNT"},
    {DISP_E_PARAMNOTOPTIONAL, 0x8002000F, "FACILITY_DISPATCH", "DISP_E_PARAMNOTOPTIONAL"},
    {DISP_E_BADCALLEE, 0x80020010, "FACILITY_DISPATCH", "DISP_E_BADCALLEE"},
    {DISP_E_NOTACOLLECTION, 0x80020011, "FACILITY_DISPATCH", "DISP_E_NOTACOLLECTION"},
    {TYPE_E_BUFFERTOOSMALL, 0x80028016, "FACILITY_DISPATCH", "TYPE_E_BUFFERTOOSMALL"},
    {TYPE_E_INVDATAREAD, 0x80028018, "FACILITY_DISPATCH", "TYPE_E_INVDATAREAD"},
    {TYPE_E_UNSUPFORMAT, 0x80028019, "FACILITY_DISPATCH", "TYPE_E_UNSUPFORMAT"},
    {TYPE_E_REGISTRYACCESS, 0x8002801C, "FACILITY_DISPATCH", "TYPE_E_REGISTRYACCESS"},
    {TYPE_E_LIBNOTREGISTERED, 0x8002801D, "FACILITY_DISPATCH", "TYPE_E_LIBNOTREGISTERED"},
    {TYPE_E_UNDEFINEDTYPE, 0x80028027, "FACILITY_DISPATCH", "TYPE_E_UNDEFINEDTYPE"},
    {TYPE_E_QUALIFIEDNAMEDISALLOWED, 0x80028028, "FACILITY_DISPATCH", "TYPE_E_QUALIFIEDNAMEDISALLOWED"},
    {TYPE_E_INVALIDSTATE, 0x80028029, "FACILITY_DISPATCH", "TYPE_E_INVALIDSTATE"},
    {TYPE_E_WRONGTYPEKIND, 0x8002802A, "FACILITY_DISPATCH", "TYPE_E_WRONGTYPEKIND"},
    {TYPE_E_ELEMENTNOTFOUND, 0x8002802B, "FACILITY_DISPATCH", "TYPE_E_ELEMENTNOTFOUND"},
    {TYPE_E_AMBIGUOUSNAME, 0x8002802C, "FACILITY_DISPATCH", "TYPE_E_AMBIGUOUSNAME"},
    {TYPE_E_NAMECONFLICT, 0x8002802D, "FACILITY_DISPATCH", "TYPE_E_NAMECONFLICT"},
    {TYPE_E_UNKNOWNLCID, 0x8002802E, "FACILITY_DISPATCH", "TYPE_E_UNKNOWNLCID"},
    {TYPE_E_DLLFUNCTIONNOTFOUND, 0x8002802F, "FACILITY_DISPATCH", "TYPE_E_DLLFUNCTIONNOTFOUND"},
    {TYPE_E_BADMODULEKIND, 0x800288BD, "FACILITY_DISPATCH", "TYPE_E_BADMODULEKIND"},
    {TYPE_E_SIZETOOBIG, 0x800288C5, "FACILITY_DISPATCH", "TYPE_E_SIZETOOBIG"},
    {TYPE_E_DUPLICATEID, 0x800288C6, "FACILITY_DISPATCH", "TYPE_E_DUPLICATEID"},
    {TYPE_E_INVALIDID, 0x800288CF, "FACILITY_DISPATCH", "TYPE_E_INVALIDID"},
    {TYPE_E_TYPEMISMATCH, 0x80028CA0, "FACILITY_DISPATCH", "TYPE_E_TYPEMISMATCH"},
    {TYPE_E_OUTOFBOUNDS, 0x80028CA1, "FACILITY_DISPATCH", "TYPE_E_OUTOFBOUNDS"},
    {TYPE_E_IOERROR, 0x80028CA2, "FACILITY_DISPATCH", "TYPE_E_IOERROR"},
    {TYPE_E_CANTCREATETMPFILE, 0x80028CA3, "FACILITY_DISPATCH", "TYPE_E_CANTCREATETMPFILE"},
    {TYPE_E_CANTLOADLIBRARY, 0x80029C4A, "FACILITY_DISPATCH", "TYPE_E_CANTLOADLIBRARY"},
    {TYPE_E_INCONSISTENTPROPFUNCS, 0x80029C83, "FACILITY_DISPATCH", "TYPE_E_INCONSISTENTPROPFUNCS"},
    {TYPE_E_CIRCULARTYPE, 0x80029C84, "FACILITY_DISPATCH", "TYPE_E_CIRCULARTYPE"},
    {STG_E_INVALIDFUNCTION, 0x80030001, "FACILITY_STORAGE", "STG_E_INVALIDFUNCTION"},
    {STG_E_FILENOTFOUND, 0x80030002, "FACILITY_STORAGE", "STG_E_FILENOTFOUND"},
    {STG_E_PATHNOTFOUND, 0x80030003, "FACILITY_STORAGE", "STG_E_PATHNOTFOUND"},
    {STG_E_TOOMANYOPENFILES, 0x80030004, "FACILITY_STORAGE", "STG_E_TOOMANYOPENFILES"},
    {STG_E_ACCESSDENIED, 0x80030005, "FACILITY_STORAGE", "STG_E_ACCESSDENIED"},
    {STG_E_INVALIDHANDLE, 0x80030006, "FACILITY_STORAGE", "STG_E_INVALIDHANDLE"},
    {STG_E_INSUFFICIENTMEMORY, 0x80030008, "FACILITY_STORAGE", "STG_E_INSUFFICIENTMEMORY"},
    {STG_E_INVALIDPOINTER, 0x80030009, "FACILITY_STORAGE", "STG_E_INVALIDPOINTER"},
    {STG_E_NOMOREFILES, 0x80030012, "FACILITY_STORAGE", "STG_E_NOMOREFILES"},
    {STG_E_DISKISWRITEPROTECTED, 0x80030013, "FACILITY_STORAGE", "STG_E_DISKISWRITEPROTECTED"},
    {STG_E_SEEKERROR, 0x80030019, "FACILITY_STORAGE", "STG_E_SEEKERROR"},
    {STG_E_WRITEFAULT, 0x8003001D, "FACILITY_STORAGE", "STG_E_WRITEFAULT"},
    {STG_E_READFAULT, 0x8003001E, "FACILITY_STORAGE", "STG_E_READFAULT"},
    {STG_E_SHAREVIOLATION, 0x80030020, "FACILITY_STORAGE", "STG_E_SHAREVIOLATION"},
    {STG_E_LOCKVIOLATION, 0x80030021, "FACILITY_STORAGE", "STG_E_LOCKVIOLATION"},
    {STG_E_FILEALREADYEXISTS, 0x80030050, "FACILITY_STORAGE", "STG_E_FILEALREADYEXISTS"},
    {STG_E_INVALIDPARAMETER, 0x80030057, "FACILITY_STORAGE", "STG_E_INVALIDPARAMETER"},
    {STG_E_MEDIUMFULL, 0x80030070, "FACILITY_STORAGE", "STG_E_MEDIUMFULL"},
    {STG_E_ABNORMALAPIEXIT, 0x800300FA, "FACILITY_STORAGE", "STG_E_ABNORMALAPIEXIT"},
    {STG_E_INVALIDHEADER, 0x800300FB, "FACILITY_STORAGE", "STG_E_INVALIDHEADER"},
    {STG_E_INVALIDNAME, 0x800300FC, "FACILITY_STORAGE", "STG_E_INVALIDNAME"},
    {STG_E_UNKNOWN, 0x800300FD, "FACILITY_STORAGE", "STG_E_UNKNOWN"},
    {STG_E_UNIMPLEMENTEDFUNCTION, 0x800300FE, "FACILITY_STORAGE", "STG_E_UNIMPLEMENTEDFUNCTION"},
    {STG_E_INVALIDFLAG, 0x800300FF, "FACILITY_STORAGE", "STG_E_INVALIDFLAG"},
    {STG_E_INUSE, 0x80030100, "FACILITY_STORAGE", "STG_E_INUSE"},
    {STG_E_NOTCURRENT, 0x80030101, "FACILITY_STORAGE", "STG_E_NOTCURRENT"},
    {STG_E_REVERTED, 0x80030102, "FACILITY_STORAGE", "STG_E_REVERTED"},
    {STG_E_CANTSAVE, 0x80030103, "FACILITY_STORAGE", "STG_E_CANTSAVE"},
    {STG_E_OLDFORMAT, 0x80030104, "FACILITY_STORAGE", "STG_E_OLDFORMAT"},
    {STG_E_OLDDLL, 0x80030105, "FACILITY_STORAGE", "STG_E_OLDDLL"},
    {STG_E_SHAREREQUIRED, 0x80030106, "FACILITY_STORAGE", "STG_E_SHAREREQUIRED"},
    {STG_E_NOTFILEBASEDSTORAGE, 0x80030107, "FACILITY_STORAGE", "STG_E_NOTFILEBASEDSTORAGE"},
    {STG_E_EXTANTMARSHALLINGS, 0x80030108, "FACILITY_STORAGE", "STG_E_EXTANTMARSHALLINGS"},
    {STG_S_CONVERTED, 0x00030200, "FACILITY_STORAGE", "STG_S_CONVERTED"},
    {CO_E_CLASS_CREATE_FAILED, 0x80080001, "FACILITY_WINDOWS", "CO_E_CLASS_CREATE_FAILED"},
    {CO_E_SCM_ERROR, 0x80080002, "FACILITY_WINDOWS", "CO_E_SCM_ERROR"},
    {CO_E_SCM_RPC_FAILURE, 0x80080003, "FACILITY_WINDOWS", "CO_E_SCM_RPC_FAILURE"},
    {CO_E_BAD_PATH, 0x80080004, "FACILITY_WINDOWS", "CO_E_BAD_PATH"},
    {CO_E_SERVER_EXEC_FAILURE, 0x80080005, "FACILITY_WINDOWS", "CO_E_SERVER_EXEC_FAILURE"},
    {CO_E_OBJSRV_RPC_FAILURE, 0x80080006, "FACILITY_WINDOWS", "CO_E_OBJSRV_RPC_FAILURE"},
    {MK_E_NO_NORMALIZED, 0x80080007, "FACILITY_WINDOWS", "MK_E_NO_NORMALIZED"},
    {CO_E_SERVER_STOPPING, 0x80080008, "FACILITY_WINDOWS", "CO_E_SERVER_STOPPING"},
    {MEM_E_INVALID_ROOT, 0x80080009, "FACILITY_WINDOWS", "MEM_E_INVALID_ROOT"},
    {MEM_E_INVALID_LINK, 0x80080010, "FACILITY_WINDOWS", "MEM_E_INVALID_LINK"},
    {MEM_E_INVALID_SIZE, 0x80080011, "FACILITY_WINDOWS", "MEM_E_INVALID_SIZE"},
    {CTL_E_ILLEGALFUNCTIONCALL, 0x800A0005, "FACILITY_CONTROL", "CTL_E_ILLEGALFUNCTIONCALL"},
    {CTL_E_OVERFLOW, 0x800A0006, "FACILITY_CONTROL", "CTL_E_OVERFLOW"},
    {CTL_E_OUTOFMEMORY, 0x800A0007, "FACILITY_CONTROL", "CTL_E_OUTOFMEMORY"},
    {CTL_E_DIVISIONBYZERO, 0x800A000B, "FACILITY_CONTROL", "CTL_E_DIVISIONBYZERO"},
    {CTL_E_OUTOFSTRINGSPACE, 0x800A000E, "FACILITY_CONTROL", "CTL_E_OUTOFSTRINGSPACE"},
    {CTL_E_OUTOFSTACKSPACE, 0x800A001C, "FACILITY_CONTROL", "CTL_E_OUTOFSTACKSPACE"},
    {CTL_E_BADFILENAMEORNUMBER, 0x800A0034, "FACILITY_CONTROL", "CTL_E_BADFILENAMEORNUMBER"},
    {CTL_E_FILENOTFOUND, 0x800A0035, "FACILITY_CONTROL", "CTL_E_FILENOTFOUND"},
    {CTL_E_BADFILEMODE, 0x800A0036, "FACILITY_CONTROL", "CTL_E_BADFILEMODE"},
    {CTL_E_FILEALREADYOPEN, 0x800A0037, "FACILITY_CONTROL", "CTL_E_FILEALREADYOPEN"},
    {CTL_E_DEVICEIOERROR, 0x800A0039, "FACILITY_CONTROL", "CTL_E_DEVICEIOERROR"},
    {CTL_E_FILEALREADYEXISTS, 0x800A003A, "FACILITY_CONTROL", "CTL_E_FILEALREADYEXISTS"},
    {CTL_E_BADRECORDLENGTH, 0x800A003B, "FACILITY_CONTROL", "CTL_E_BADRECORDLENGTH"},
    {CTL_E_DISKFULL, 0x800A003D, "FACILITY_CONTROL", "CTL_E_DISKFULL"},
    {CTL_E_BADRECORDNUMBER, 0x800A003F, "FACILITY_CONTROL", "CTL_E_BADRECORDNUMBER"},
    {CTL_E_BADFILENAME, 0x800A0040, "FACILITY_CONTROL", "CTL_E_BADFILENAME"},
    {CTL_E_TOOMANYFILES, 0x800A0043, "FACILITY_CONTROL", "CTL_E_TOOMANYFILES"},
    {CTL_E_DEVICEUNAVAILABLE, 0x800A0044, "FACILITY_CONTROL", "CTL_E_DEVICEUNAVAILABLE"},
    {CTL_E_PERMISSIONDENIED, 0x800A0046, "FACILITY_CONTROL", "CTL_E_PERMISSIONDENIED"},
    {CTL_E_DISKNOTREADY, 0x800A0047, "FACILITY_CONTROL", "CTL_E_DISKNOTREADY"},
    {CTL_E_PATHFILEACCESSERROR, 0x800A004B, "FACILITY_CONTROL", "CTL_E_PATHFILEACCESSERROR"},
    {CTL_E_PATHNOTFOUND, 0x800A004C, "FACILITY_CONTROL", "CTL_E_PATHNOTFOUND"},
    {CTL_E_INVALIDPATTERNSTRING, 0x800A005D, "FACILITY_CONTROL", "CTL_E_INVALIDPATTERNSTRING"},
    {CTL_E_INVALIDUSEOFNULL, 0x800A005E, "FACILITY_CONTROL", "CTL_E_INVALIDUSEOFNULL"},
    {CTL_E_INVALIDFILEFORMAT, 0x800A0141, "FACILITY_CONTROL", "CTL_E_INVALIDFILEFORMAT"},
    {CTL_E_INVALIDPROPERTYVALUE, 0x800A017C, "FACILITY_CONTROL", "CTL_E_INVALIDPROPERTYVALUE"},
    {CTL_E_INVALIDPROPERTYARRAYINDEX, 0x800A017D, "FACILITY_CONTROL", "CTL_E_INVALIDPROPERTYARRAYINDEX"},
    {CTL_E_SETNOTSUPPORTEDATRUNTIME, 0x800A017E, "FACILITY_CONTROL", "CTL_E_SETNOTSUPPORTEDATRUNTIME"},
    {CTL_E_SETNOTSUPPORTED, 0x800A017F, "FACILITY_CONTROL", "CTL_E_SETNOTSUPPORTED"},
    {CTL_E_NEEDPROPERTYARRAYINDEX, 0x800A0181, "FACILITY_CONTROL", "CTL_E_NEEDPROPERTYARRAYINDEX"},
    {CTL_E_SETNOTPERMITTED, 0x800A0183, "FACILITY_CONTROL", "CTL_E_SETNOTPERMITTED"},
    {CTL_E_GETNOTSUPPORTEDATRUNTIME, 0x800A0189, "FACILITY_CONTROL", "CTL_E_GETNOTSUPPORTEDATRUNTIME"},
    {CTL_E_GETNOTSUPPORTED, 0x800A018A, "FACILITY_CONTROL", "CTL_E_GETNOTSUPPORTED"},
    {CTL_E_PROPERTYNOTFOUND, 0x800A01A6, "FACILITY_CONTROL", "CTL_E_PROPERTYNOTFOUND"},
    {CTL_E_INVALIDCLIPBOARDFORMAT, 0x800A01CC, "FACILITY_CONTROL", "CTL_E_INVALIDCLIPBOARDFORMAT"},
    {CTL_E_INVALIDPICTURE, 0x800A01E1, "FACILITY_CONTROL", "CTL_E_INVALIDPICTURE"},
    {CTL_E_PRINTERERROR, 0x800A01E2, "FACILITY_CONTROL", "CTL_E_PRINTERERROR"},
    {CTL_E_CANTSAVEFILETOTEMP, 0x800A02DF, "FACILITY_CONTROL", "CTL_E_CANTSAVEFILETOTEMP"},
    {CTL_E_SEARCHTEXTNOTFOUND, 0x800A02E8, "FACILITY_CONTROL", "CTL_E_SEARCHTEXTNOTFOUND"},
    {CTL_E_REPLACEMENTSTOOLONG, 0x800A02EA, "FACILITY_CONTROL", "CTL_E_REPLACEMENTSTOOLONG"},
    {OLE_E_OLEVERB, 0x80040000, "FACILITY_ITF", "OLE_E_OLEVERB"},
    {OLE_E_ADVF, 0x80040001, "FACILITY_ITF", "OLE_E_ADVF"},
    {OLE_E_ENUM_NOMORE, 0x80040002, "FACILITY_ITF", "OLE_E_ENUM_NOMORE"},
    {OLE_E_ADVISENOTSUPPORTED, 0x80040003, "FACILITY_ITF", "OLE_E_ADVISENOTSUPPORTED"},
    {OLE_E_NOCONNECTION, 0x80040004, "FACILITY_ITF", "OLE_E_NOCONNECTION"},
    {OLE_E_NOTRUNNING, 0x80040005, "FACILITY_ITF", "OLE_E_NOTRUNNING"},
    {OLE_E_NOCACHE, 0x80040006, "FACILITY_ITF", "OLE_E_NOCACHE"},
    {OLE_E_BLANK, 0x80040007, "FACILITY_ITF", "OLE_E_BLANK"},
    {OLE_E_CLASSDIFF, 0x80040008, "FACILITY_ITF", "OLE_E_CLASSDIFF"},
    {OLE_E_CANT_GETMONIKER, 0x80040009, "FACILITY_ITF", "OLE_E_CANT_GETMONIKER"},
    {OLE_E_CANT_BINDTOSOURCE, 0x8004000A, "FACILITY_ITF", "OLE_E_CANT_BINDTOSOURCE"},
    {OLE_E_STATIC, 0x8004000B, "FACILITY_ITF", "OLE_E_STATIC"},
    {OLE_E_PROMPTSAVECANCELLED, 0x8004000C, "FACILITY_ITF", "OLE_E_PROMPTSAVECANCELLED"},
    {OLE_E_INVALIDRECT, 0x8004000D, "FACILITY_ITF", "OLE_E_INVALIDRECT"},
    {OLE_E_WRONGCOMPOBJ, 0x8004000E, "FACILITY_ITF", "OLE_E_WRONGCOMPOBJ"},
    {OLE_E_INVALIDHWND, 0x8004000F, "FACILITY_ITF", "OLE_E_INVALIDHWND"},
    {OLE_E_NOT_INPLACEACTIVE, 0x80040010, "FACILITY_ITF", "OLE_E_NOT_INPLACEACTIVE"},
    {OLE_E_CANTCONVERT, 0x80040011, "FACILITY_ITF", "OLE_E_CANTCONVERT"},
    {OLE_E_NOSTORAGE, 0x80040012, "FACILITY_ITF", "OLE_E_NOSTORAGE"},
    {DV_E_FORMATETC, 0x80040064, "FACILITY_ITF", "DV_E_FORMATETC"},
    {DV_E_DVTARGETDEVICE, 0x80040065, "FACILITY_ITF", "DV_E_DVTARGETDEVICE"},
    {DV_E_STGMEDIUM, 0x80040066, "FACILITY_ITF", "DV_E_STGMEDIUM"},
    {DV_E_STATDATA, 0x80040067, "FACILITY_ITF", "DV_E_STATDATA"},
    {DV_E_LINDEX, 0x80040068, "FACILITY_ITF", "DV_E_LINDEX"},
    {DV_E_TYMED, 0x80040069, "FACILITY_ITF", "DV_E_TYMED"},
    {DV_E_CLIPFORMAT, 0x8004006A, "FACILITY_ITF", "DV_E_CLIPFORMAT"},
    {DV_E_DVASPECT, 0x8004006B, "FACILITY_ITF", "DV_E_DVASPECT"},
    {DV_E_DVTARGETDEVICE_SIZE, 0x8004006C, "FACILITY_ITF", "DV_E_DVTARGETDEVICE_SIZE"},
    {DV_E_NOIVIEWOBJECT, 0x8004006D, "FACILITY_ITF", "DV_E_NOIVIEWOBJECT"},
    {OLE_S_USEREG, 0x00040000, "FACILITY_ITF", "OLE_S_USEREG"},
    {OLE_S_STATIC, 0x00040001, "FACILITY_ITF", "OLE_S_STATIC"},
    {OLE_S_MAC_CLIPFORMAT, 0x00040002, "FACILITY_ITF", "OLE_S_MAC_CLIPFORMAT"},
    {DRAGDROP_E_NOTREGISTERED, 0x80040100, "FACILITY_ITF", "DRAGDROP_E_NOTREGISTERED"},
    {DRAGDROP_E_ALREADYREGISTERED, 0x80040101, "FACILITY_ITF", "DRAGDROP_E_ALREADYREGISTERED"},
    {DRAGDROP_E_INVALIDHWND, 0x80040102, "FACILITY_ITF", "DRAGDROP_E_INVALIDHWND"},
    {DRAGDROP_S_DROP, 0x00040100, "FACILITY_ITF", "DRAGDROP_S_DROP"},
    {DRAGDROP_S_CANCEL, 0x00040101, "FACILITY_ITF", "DRAGDROP_S_CANCEL"},
    {DRAGDROP_S_USEDEFAULTCURSORS, 0x00040102, "FACILITY_ITF", "DRAGDROP_S_USEDEFAULTCURSORS"},
    {CLASS_E_NOAGGREGATION, 0x80040110, "FACILITY_ITF", "CLASS_E_NOAGGREGATION"},
    {CLASS_E_CLASSNOTAVAILABLE, 0x80040111, "FACILITY_ITF", "CLASS_E_CLASSNOTAVAILABLE"},
    {DATA_S_SAMEFORMATETC, 0x00040130, "FACILITY_ITF", "DATA_S_SAMEFORMATETC"},
    {VIEW_E_DRAW, 0x80040140, "FACILITY_ITF", "VIEW_E_DRAW"},
    {VIEW_S_ALREADY_FROZEN, 0x00040140, "FACILITY_ITF", "VIEW_S_ALREADY_FROZEN"},
    {REGDB_E_READREGDB, 0x80040150, "FACILITY_ITF", "REGDB_E_READREGDB"},
    {REGDB_E_WRITEREGDB, 0x80040151, "FACILITY_ITF", "REGDB_E_WRITEREGDB"},
    {REGDB_E_KEYMISSING, 0x80040152, "FACILITY_ITF", "REGDB_E_KEYMISSING"},
    {REGDB_E_INVALIDVALUE, 0x80040153, "FACILITY_ITF", "REGDB_E_INVALIDVALUE"},
    {REGDB_E_CLASSNOTREG, 0x80040154, "FACILITY_ITF", "REGDB_E_CLASSNOTREG"},
    {REGDB_E_IIDNOTREG, 0x80040155, "FACILITY_ITF", "REGDB_E_IIDNOTREG"},
    {CACHE_E_NOCACHE_UPDATED, 0x80040170, "FACILITY_ITF", "CACHE_E_NOCACHE_UPDATED"},
    {CACHE_S_FORMATETC_NOTSUPPORTED, 0x00040170, "FACILITY_ITF", "CACHE_S_FORMATETC_NOTSUPPORTED"},
    {CACHE_S_SAMECACHE, 0x00040171, "FACILITY_ITF", "CACHE_S_SAMECACHE"},
    {CACHE_S_SOMECACHES_NOTUPDATED, 0x00040172, "FACILITY_ITF", "CACHE_S_SOMECACHES_NOTUPDATED"},
    {OLEOBJ_E_NOVERBS, 0x80040180, "FACILITY_ITF", "OLEOBJ_E_NOVERBS"},
    {OLEOBJ_E_INVALIDVERB, 0x80040181, "FACILITY_ITF", "OLEOBJ_E_INVALIDVERB"},
    {OLEOBJ_S_INVALIDVERB, 0x00040180, "FACILITY_ITF", "OLEOBJ_S_INVALIDVERB"},
    {OLEOBJ_S_CANNOT_DOVERB_NOW, 0x00040181, "FACILITY_ITF", "OLEOBJ_S_CANNOT_DOVERB_NOW"},
    {OLEOBJ_S_INVALIDHWND, 0x00040182, "FACILITY_ITF", "OLEOBJ_S_INVALIDHWND"},
    {INPLACE_E_NOTUNDOABLE, 0x800401A0, "FACILITY_ITF", "INPLACE_E_NOTUNDOABLE"},
    {INPLACE_E_NOTOOLSPACE, 0x800401A1, "FACILITY_ITF", "INPLACE_E_NOTOOLSPACE"},
    {INPLACE_S_TRUNCATED, 0x000401A0, "FACILITY_ITF", "INPLACE_S_TRUNCATED"},
    {CONVERT10_E_OLESTREAM_GET, 0x800401C0, "FACILITY_ITF", "CONVERT10_E_OLESTREAM_GET"},
    {CONVERT10_E_OLESTREAM_PUT, 0x800401C1, "FACILITY_ITF", "CONVERT10_E_OLESTREAM_PUT"},
    {CONVERT10_E_OLESTREAM_FMT, 0x800401C2, "FACILITY_ITF", "CONVERT10_E_OLESTREAM_FMT"},
    {CONVERT10_E_OLESTREAM_BITMAP_TO_DIB, 0x800401C3, "FACILITY_ITF", "CONVERT10_E_OLESTREAM_BITMAP_TO_DIB"},
    {CONVERT10_E_STG_FMT, 0x800401C4, "FACILITY_ITF", "CONVERT10_E_STG_FMT"},
    {CONVERT10_E_STG_NO_STD_STREAM, 0x800401C5, "FACILITY_ITF", "CONVERT10_E_STG_NO_STD_STREAM"},
    {CONVERT10_E_STG_DIB_TO_BITMAP, 0x800401C6, "FACILITY_ITF", "CONVERT10_E_STG_DIB_TO_BITMAP"},
    {CONVERT10_S_NO_PRESENTATION, 0x000401C0, "FACILITY_ITF", "CONVERT10_S_NO_PRESENTATION"},
    {CLIPBRD_E_CANT_OPEN, 0x800401D0, "FACILITY_ITF", "CLIPBRD_E_CANT_OPEN"},
    {CLIPBRD_E_CANT_EMPTY, 0x800401D1, "FACILITY_ITF", "CLIPBRD_E_CANT_EMPTY"},
    {CLIPBRD_E_CANT_SET, 0x800401D2, "FACILITY_ITF", "CLIPBRD_E_CANT_SET"},
    {CLIPBRD_E_BAD_DATA, 0x800401D3, "FACILITY_ITF", "CLIPBRD_E_BAD_DATA"},
    {CLIPBRD_E_CANT_CLOSE, 0x800401D4, "FACILITY_ITF", "CLIPBRD_E_CANT_CLOSE"},
    {MK_E_CONNECTMANUALLY, 0x800401E0, "FACILITY_ITF", "MK_E_CONNECTMANUALLY"},
    {MK_E_EXCEEDEDDEADLINE, 0x800401E1, "FACILITY_ITF", "MK_E_EXCEEDEDDEADLINE"},
    {MK_E_NEEDGENERIC, 0x800401E2, "FACILITY_ITF", "MK_E_NEEDGENERIC"},
    {MK_E_UNAVAILABLE, 0x800401E3, "FACILITY_ITF", "MK_E_UNAVAILABLE"},
    {MK_E_SYNTAX, 0x800401E4, "FACILITY_ITF", "MK_E_SYNTAX"},
    {MK_E_NOOBJECT, 0x800401E5, "FACILITY_ITF", "MK_E_NOOBJECT"},
    {MK_E_INVALIDEXTENSION, 0x800401E6, "FACILITY_ITF", "MK_E_INVALIDEXTENSION"},
    {MK_E_INTERMEDIATEINTERFACENOTSUPPORTED, 0x800401E7, "FACILITY_ITF",
     "MK_E_INTERMEDIATEINTERFACENOTSUPPORTED"},
    {MK_E_NOTBINDABLE, 0x800401E8, "FACILITY_ITF", "MK_E_NOTBINDABLE"},
    {MK_E_NOTBOUND, 0x800401E9, "FACILITY_ITF", "MK_E_NOTBOUND"},
    {MK_E_CANTOPENFILE, 0x800401EA, "FACILITY_ITF", "MK_E_CANTOPENFILE"},
    {MK_E_MUSTBOTHERUSER, 0x800401EB, "FACILITY_ITF", "MK_E_MUSTBOTHERUSER"},
    {MK_E_NOINVERSE, 0x800401EC, "FACILITY_ITF", "MK_E_NOINVERSE"},
    {MK_E_NOSTORAGE, 0x800401ED, "FACILITY_ITF", "MK_E_NOSTORAGE"},
    {MK_E_NOPREFIX, 0x800401EE, "FACILITY_ITF", "MK_E_NOPREFIX"},
    {MK_E_ENUMERATION_FAILED, 0x800401EF, "FACILITY_ITF", "MK_E_ENUMERATION_FAILED"},
    {MK_S_REDUCED_TO_SELF, 0x000401E2, "FACILITY_ITF", "MK_S_REDUCED_TO_SELF"},
    {MK_S_ME, 0x000401E4, "FACILITY_ITF", "MK_S_ME"},
    {MK_S_HIM, 0x000401E5, "FACILITY_ITF", "MK_S_HIM"},
    {MK_S_US, 0x000401E6, "FACILITY_ITF", "MK_S_US"},
    {MK_S_MONIKERALREADYREGISTERED, 0x000401E7, "FACILITY_ITF", "MK_S_MONIKERALREADYREGISTERED"},
    {CO_E_NOTINITIALIZED, 0x800401F0, "FACILITY_ITF", "CO_E_NOTINITIALIZED"},
    {CO_E_ALREADYINITIALIZED, 0x800401F1, "FACILITY_ITF", "CO_E_ALREADYINITIALIZED"},
    {CO_E_CANTDETERMINECLASS, 0x800401F2, "FACILITY_ITF", "CO_E_CANTDETERMINECLASS"},
    {CO_E_CLASSSTRING, 0x800401F3, "FACILITY_ITF", "CO_E_CLASSSTRING"},
    {CO_E_IIDSTRING, 0x800401F4, "FACILITY_ITF", "CO_E_IIDSTRING"},
    {CO_E_APPNOTFOUND, 0x800401F5, "FACILITY_ITF", "CO_E_APPNOTFOUND"},
    {CO_E_APPSINGLEUSE, 0x800401F6, "FACILITY_ITF", "CO_E_APPSINGLEUSE"},
    {CO_E_ERRORINAPP, 0x800401F7, "FACILITY_ITF", "CO_E_ERRORINAPP"},
    {CO_E_DLLNOTFOUND, 0x800401F8, "FACILITY_ITF", "CO_E_DLLNOTFOUND"},
    {CO_E_ERRORINDLL, 0x800401F9, "FACILITY_ITF", "CO_E_ERRORINDLL"},
    {CO_E_WRONGOSFORAPP, 0x800401FA, "FACILITY_ITF", "CO_E_WRONGOSFORAPP"},
    {CO_E_OBJNOTREG, 0x800401FB, "FACILITY_ITF", "CO_E_OBJNOTREG"},
    {CO_E_OBJISREG, 0x800401FC, "FACILITY_ITF", "CO_E_OBJISREG"},
    {CO_E_OBJNOTCONNECTED, 0x800401FD, "FACILITY_ITF", "CO_E_OBJNOTCONNECTED"},
    {CO_E_APPDIDNTREG, 0x800401FE, "FACILITY_ITF", "CO_E_APPDIDNTREG"},
    {CO_E_RELEASED, 0x800401FF, "FACILITY_ITF", "CO_E_RELEASED"},
    {CONNECT_E_NOCONNECTION, 0x80040200, "FACILITY_ITF", "CONNECT_E_NOCONNECTION"},
    {CONNECT_E_ADVISELIMIT, 0x80040201, "FACILITY_ITF", "CONNECT_E_ADVISELIMIT"},
    {CONNECT_E_CANNOTCONNECT, 0x80040202, "FACILITY_ITF", "CONNECT_E_CANNOTCONNECT"},
    {CONNECT_E_OVERRIDDEN, 0x80040203, "FACILITY_ITF", "CONNECT_E_OVERRIDDEN"},
};

// HRtoString puts two terminated strings one after the other in the buffer: the facility, then the
// name. This splits them into a pair.
std::pair<std::string, std::string> names_of(HRESULT hr) {
    char buffer[256];
    // Filled with a letter so that a string the function failed to write shows up as a run of x
    // and is not mistaken for an empty one.
    std::memset(buffer, 'x', sizeof buffer);
    HRtoString(hr, sizeof buffer, buffer);
    // The name starts one past the terminator of the facility: "FACILITY_RPC" is 12 characters, so
    // its terminator is at 12 and the name starts at 13.
    return {buffer, buffer + std::strlen(buffer) + 1};
}

} // namespace

TEST(HRtoString, EveryNamedCodeGivesItsFacilityAndName) {
    for (const auto& c : codes) {
        // Checks the declared constant against the number. The cast to unsigned is needed because
        // failure codes have the top bit set and are negative as an HRESULT.
        EXPECT_EQ(uint32_t(c.declared), c.value) << c.name;
        // The lookup uses the number and not the declared constant, so a wrong declaration cannot
        // hide a wrong name.
        EXPECT_EQ(names_of(HRESULT(c.value)), std::make_pair(std::string(c.facility), std::string(c.name)));
    }
}

TEST(HRtoString, RangesGroupsAndUnknownCodes) {
    // Codes without a name of their own. The facility is in the bits above the low 16: 0x800A0001
    // has 10 there and 0x80050001 has 5. Within facility 4 an unlisted code may still get the name
    // of its range: 0x80040105 falls among the drag and drop codes and gives DRAGDROP, while
    // 0x80040165 falls in no range and gives an empty name.
    struct Case {
        uint32_t hr;
        const char *facility, *name;
    } cases[] = {
        {0x80040105, "FACILITY_ITF", "DRAGDROP"}, // in a range, not listed
        {0x80040165, "FACILITY_ITF", ""},         // between ranges
        {0x80040125, "FACILITY_ITF", "MARSHAL"},  // a range without names
        {0x800401FF, "FACILITY_ITF", "CO_E_RELEASED"},
        {0x80040300, "FACILITY_ITF", ""},     // past every range
        {0x800A0001, "FACILITY_CONTROL", ""}, // facility 10, not listed
        {0x80070002, "FACILITY_NULL", ""},    // facility 7, not listed
        {0x80050001, "", ""},                 // facility 5
        {0x80090001, "", ""},
        {0x00000002, "FACILITY_NULL", ""},
    };
    // The pair is compared as a whole, so an unknown code must give an empty name next to its
    // facility, and an unknown facility must leave both strings empty.
    for (auto c : cases)
        EXPECT_EQ(names_of(HRESULT(c.hr)), std::make_pair(std::string(c.facility), std::string(c.name)))
            << std::hex << c.hr;
}

TEST(HRtoString, WritesNothingPastSize) {
    // E_NOINTERFACE: "FACILITY_NULL" (13) and "E_NOINTERFACE" (13).
    struct Case {
        // The size passed to HRtoString, terminators included. The full result needs 13 + 1 + 13 +
        // 1 = 28 bytes, so the sizes below cut it at different places.
        int size;
        // The strings are built with an explicit length because they contain terminators. At 14
        // the facility just fits and there is no room for a second string; at 15 the second is
        // present but empty; at 17 it holds "E_" and its terminator.
        std::string want; // the bytes written, terminators included
    } cases[] = {
        {0, ""},
        {1, std::string(1, '\0')},
        {2, std::string("F\0", 2)},
        {14, std::string("FACILITY_NULL\0", 14)},
        {15, std::string("FACILITY_NULL\0\0", 15)},
        {17, std::string("FACILITY_NULL\0E_\0", 17)},
        {28, std::string("FACILITY_NULL\0E_NOINTERFACE\0", 28)},
    };
    for (const auto& c : cases) {
        char buffer[40];
        // The marker appears in none of the expected results, so a byte that was written can be
        // told from one that was left alone.
        std::memset(buffer, '#', sizeof buffer);
        HRtoString(E_NOINTERFACE, c.size, buffer);
        // Compares raw bytes and not C strings, so that the position of each terminator counts
        // too. For size 0 both sides are empty.
        EXPECT_EQ(std::string(buffer, size_t(c.size)), c.want) << c.size;
        // Each byte from size to the end of the buffer must still hold the marker; for size 0 that
        // is the whole buffer. The first changed byte stops the test.
        for (size_t i = size_t(c.size); i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], '#') << c.size << " at " << i;
    }
    // Exactly enough room for two terminators, so the array has no slack at all.
    char two[2] = {'#', '#'};
    HRtoString(0x80050001, 2, two); // unknown facility: two empty strings
    EXPECT_EQ(std::string(two, 2), std::string("\0\0", 2));
}

namespace {

// The binary form handed to RCfatalerr. Each byte differs from the others, so a swapped field or
// byte order would show in the text.
const CLSID clsid = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
// The same id as registry text. The last eight bytes are split: 01 23 form the fourth group and
// the other six the fifth.
const char* const clsid_text = "{12345678-9ABC-DEF0-0123-456789ABCDEF}";
// The path as the diagnosis prints it, with the root key spelled out. The registry calls take the
// root as a handle instead and use the shorter path in the test below.
const std::string key_path = std::string("HKEY_CLASSES_ROOT\\CLSID\\") + clsid_text;

// Sets the default value of HKEY_CLASSES_ROOT\path to size bytes of data.
void set_default(const std::string& path, const char* data, DWORD size) {
    HKEY key;
    // Creates the key if it is missing, together with the keys above it, and opens it if it
    // exists. A case can therefore set a class and then a key below it in any order.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // The size is stored as given and not worked out from the text, so a caller can leave the
    // terminator out on purpose.
    ASSERT_EQ(RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

// The usual form: adds 1 to the length so that the terminator is stored with the text, as a REG_SZ
// value normally has it.
void set_default(const std::string& path, const char* text) {
    set_default(path, text, DWORD(std::strlen(text) + 1));
}

} // namespace

TEST_F(Reports, ClassCreationDiagnosisFromTheRegistry) {
    // Relative to HKEY_CLASSES_ROOT, as set_default expects it; key_path is the same key with the
    // root written in front.
    const std::string cls = std::string("CLSID\\") + clsid_text;
    // One state of the registry and the sentence RCfatalerr should find for it. The cases follow
    // the order of the search: the CLSID key, the class, then the server keys that the context
    // asks for.
    struct Case {
        const char* what;
        // Run by the loop once the case's own empty store is open; filling the registry any
        // earlier would put the keys into another store.
        std::function<void()> registry;
        // The class context bits: 1 asks for an in-process server, 2 for an in-process handler and
        // 4 for a local server. With 0 no server key is looked up, and the diagnosis says so.
        DWORD context;
        // Just the reason. The loop adds the common start of the message with the code, file and
        // line.
        std::string diagnosis;
    } cases[] = {
        {"no CLSID key", [] {}, 1, "HKEY_CLASSES_ROOT\\CLSID not found in registry"},
        {"class missing", [] { set_default("CLSID\\{00000000-0000-0000-0000-000000000000}", "other"); }, 1,
         key_path + " not found in registry"},
        {"server file missing",
         [&] {
             // The default value of the class key is its readable name, which the diagnosis
             // repeats in brackets as (Widget).
             set_default(cls, "Widget");
             // The key exists but names a file that cannot be found, which must be reported
             // differently from a missing key.
             set_default(cls + "\\InprocServer32", "nosuch_server.dll");
         },
         1,
         "Unable to find key value nosuch_server.dll defined as InprocServer32 in " + key_path + " (Widget)"},
        {"older key name, file found",
         [&] {
             set_default(cls, "Widget");
             // Uses the key name without 32 and a file that exists but is no server library. The
             // lookup must accept the older name, and the blame moves from finding the file to
             // loading it.
             set_default(cls + "\\InprocServer", "/bin/sh");
         },
         1,
         "Key value /bin/sh defined as InprocServer found in " + key_path + " (Widget) but unable to load"},
        {"context zero", [&] { set_default(cls, "Widget"); }, 0,
         "Unable to construct object defined in " + key_path + " (Widget).  dwClsCtx is zero."},
        {"no handler", [&] { set_default(cls, "Widget"); }, 2,
         key_path + "\\InprocHandler[32] not found in registry (Widget)"},
        {"handler missing, local server next",
         [&] {
             set_default(cls, "Widget");
             // The context is 2 | 4 = 6, but there is no handler key. That alone must not end the
             // search: the local server is tried next, and its missing file is what gets reported.
             set_default(cls + "\\LocalServer32", "nosuch.exe");
         },
         2 | 4, "Unable to find key value nosuch.exe defined as LocalServer32 in " + key_path + " (Widget)"},
        {"percent signs and an unterminated name",
         [&] {
             // Stores the four characters of 50%s and no terminator, so the reader has to end the
             // string itself by the stored size. The percent sign must also come through
             // unformatted.
             set_default(cls, "50%s", 4);
             set_default(cls + "\\InprocServer32", "%n%d.dll");
         },
         1, "Unable to find key value %n%d.dll defined as InprocServer32 in " + key_path + " (50%s)"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A fresh store for each case, so keys of an earlier one cannot be found. The counter goes
        // up here: the first case uses registry0.db and, below, rc1.dat.
        const std::string store = dir + "/registry" + std::to_string(n++) + ".db";
        setenv("SORRELIN_REGISTRY", store.c_str(), 1);
        // The variable is set first and the registry reopened after it, so that the new store is
        // used. If this fails, going on would fill the wrong store, hence the ASSERT.
        ASSERT_EQ(SorrelinReopenRegistry(), ERROR_SUCCESS) << c.what;
        c.registry();
        const std::string file = dir + "/rc" + std::to_string(n) + ".dat";
        // A log file for each case, so the comparison below sees one message and nothing left from
        // the case before.
        HRSetLogFilename(file.c_str());
        // The file sink without the prompt, so the calls return 0 and wait for no answer.
        HRSetLogErrFlags(0x11);
        EXPECT_EQ(RCfatalerr(clsid, c.context, REGDB_E_CLASSNOTREG, "make.cpp", 9), 0) << c.what;
        // Compares the whole file: the code passed in must appear with its facility and name,
        // followed by the reason found in the registry and one newline.
        EXPECT_EQ(read_file(file),
                  "Fatal Error 0x80040154 ([FACILITY_ITF] REGDB_E_CLASSNOTREG): File make.cpp, "
                  "Line 9.  " +
                      c.diagnosis + "\n")
            << c.what;
    }
}
