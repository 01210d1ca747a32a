// The reference-count trace, end to end: the traced program "app" runs a
// scenario in a scratch directory with a registry store of its own; its
// trace files are read back here with a reader of their own, its report
// from its log file, and a stand-in monitor writes down what it was sent.
#include "groundwork_trace.h"
#include "trace_detail.h"

#include "sorrelin/win32.h"
#include "sorrelin/win32/testing.h"

#include "scratch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The Trace tests follow one path: SetUp makes a fresh scratch directory and registry store, the
// test writes the switches it needs, and run starts the driver with this environment plus the
// overrides in env and waits for its end. Only then are the trace files, the report and the
// registry read back. Tests with a monitor also wait for lines in its log, because it can end
// later than the program. The time stamp test stands apart and calls pe_time_stamp on bytes built
// in memory.
extern char** environ;

namespace {

using sorrelin_test::read_file;

struct Outcome {
    // The raw status from waitpid, to be read with the W macros; a death by signal shows here too.
    int status = -1;
    std::string out;
    std::map<int, std::string> objects; // index -> address as the report prints it
    int pid = 0;
    bool exited_ok() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// The trace file as its layout says.
struct TraceFile {
    TraceHeader header{};
    std::vector<TraceRecord> records;
    // Takes the number of records from the file size, not from record_count, so that tests can
    // compare the two: 104 bytes give (104 - 24) / 16 = 5. Bytes of an incomplete last record are
    // dropped, and only a file shorter than the header gives false.
    bool read(const std::string& path) {
        const std::string b = read_file(path);
        if (b.size() < sizeof header) return false;
        std::memcpy(&header, b.data(), sizeof header);
        records.resize((b.size() - sizeof header) / sizeof(TraceRecord));
        std::memcpy(records.data(), b.data() + sizeof header, records.size() * sizeof(TraceRecord));
        return true;
    }
};

// Clears the top bit, which marks an AddRef, before using a site as an offset: 0x80000009 becomes
// 9. An offset at or past the end gives "<outside>", so it fails a comparison instead of reading
// beyond the buffer.
std::string string_at(const std::string& strings, uint32_t offset) {
    offset &= 0x7FFFFFFFu;
    return offset < strings.size() ? std::string(strings.c_str() + offset) : "<outside>";
}

// Polls done about every 10 ms and asks once more after the deadline, in case it came true during
// the last sleep. Once done has given true it is not called again; run relies on this, since
// waitpid can collect a child only once.
bool wait_until(const std::function<bool()>& done, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

class Trace : public ::testing::Test, protected sorrelin_test::ScratchDir {
  protected:
    std::string work, log, monitor_log, empty_bin;
    // Overrides for the traced program alone; run lays them over the environment of this process.
    std::map<std::string, std::string> env;

    void SetUp() override {
        make("trace_test");
        work = dir + "/work";
        empty_bin = dir + "/bin";
        std::filesystem::create_directories(work);
        std::filesystem::create_directories(empty_bin);
        log = dir + "/debug.dat";
        monitor_log = dir + "/monitor.txt";
        use_own_registry();
        // set_switch writes through this process's registry and the driver reads the store named
        // in SORRELIN_REGISTRY; both must be the same database, or the switches would not reach
        // the driver.
        ASSERT_EQ(SorrelinReopenRegistry(), ERROR_SUCCESS);
        env["SORRELIN_REGISTRY"] = dir + "/registry.db";
        // The directory is empty, so no monitor program is found unless a test copies one there or
        // calls use_monitor.
        env["PATH"] = empty_bin;
        env["TALLYSCOPE_TEST_LOG"] = monitor_log;
    }
    void TearDown() override { remove(); }

    // Stores value as a four-byte REG_DWORD. The ASSERT macros return from this method only, so
    // after a failure here the calling test goes on, marked as failed.
    void set_switch(const char* name, DWORD value) {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvendel\\DEBUG", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // The files stay for reading; the monitor is off unless a test wants it.
    void keep_files() {
        set_switch("TRACE_AUTOCLEANUP", 0);
        set_switch("TALLYSCOPE_DOACTIVATE", 0);
    }
    // Puts the monitor on the PATH and sets how it behaves, but does not switch it on: keep_files
    // sets TALLYSCOPE_DOACTIVATE to 0, so a test that calls it has to set the switch to 1
    // afterwards.
    void use_monitor(const std::string& mode, DWORD timeout_ms) {
        env["PATH"] = std::string(GROUNDWORK_MONITOR_DIR) + ":/usr/bin:/bin";
        env["TALLYSCOPE_TEST_MODE"] = mode;
        set_switch("TALLYSCOPE_WAITTIMEOUT", timeout_ms);
    }

    // Runs program (default: the driver) in the work directory; stdin_lines
    // are fed as wanted to a driver that waits for them.
    Outcome run(std::vector<std::string> args, const std::string& program = GROUNDWORK_TRACE_DRIVER,
                const std::function<void(Outcome&, int)>& feed = nullptr) {
        Outcome r;
        // The log option goes first because the driver stops reading options at the first argument
        // without "--", which is the first event.
        std::vector<std::string> all = {program, "--log", log};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // argv points into the strings of all, so all must stay unchanged until posix_spawn has
        // returned. The same holds for envs and envp below.
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::map<std::string, std::string> vars;
        // The map lets an override replace an inherited variable instead of standing beside it.
        // The split is at the first '=', so A=b=c gives the name A and the value b=c.
        for (char** e = environ; *e; ++e) {
            const std::string s = *e;
            vars[s.substr(0, s.find('='))] = s.substr(s.find('=') + 1);
        }
        for (const auto& [k, v] : env)
            vars[k] = v;
        std::vector<std::string> envs;
        for (const auto& [k, v] : vars)
            envs.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& e : envs)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        int in[2];
        // O_CLOEXEC keeps both pipe ends from surviving into the child. The copy made on
        // descriptor 0 does not carry the flag, so the child has just its stdin and sees the end
        // of input once in[1] is closed here.
        EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
        const std::string out = dir + "/stdout.txt";
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Only the child changes directory. The trace files are expected in its working directory,
        // while the log and stdout have paths of their own under dir.
        posix_spawn_file_actions_addchdir_np(&fa, work.c_str());
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        r.pid = pid;
        // feed runs while the program is alive: r.pid is set, but r.out and r.objects are still
        // empty. Closing the pipe afterwards makes a driver that still waits for a line exit with
        // 3 instead of hanging.
        if (feed) feed(r, in[1]);
        close(in[1]);
        // WNOHANG gives 0 while the child runs, which lets the wait end after 60 seconds. The
        // child is then killed and collected with a blocking waitpid, so no process is left
        // behind.
        const bool ended = wait_until([&] { return waitpid(pid, &r.status, WNOHANG) == pid; }, 60);
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &r.status, 0);
            ADD_FAILURE() << "the traced program did not end";
        }
        r.out = read_file(out);
        std::istringstream lines(r.out);
        for (std::string l; std::getline(lines, l);)
            if (l.starts_with("object ")) {
                std::istringstream f(l.substr(7));
                int i;
                f >> i;
                // Keeps the leading spaces of the driver's %8X, because the report pads addresses
                // the same way and the tests search for this text as it is. The search from 7
                // skips the space after "object".
                r.objects[i] = l.substr(l.find(' ', 7) + 1);
            }
        return r;
    }

    // Asks the sqlite3 program instead of the registry calls, so a test sees the stored type and
    // raw bytes. The statement stands in double quotes in a shell command, so it can hold single
    // quotes but no plain double ones.
    std::string sqlite(const std::string& sql) {
        const std::string cmd =
            std::string(GROUNDWORK_SQLITE3) + " -readonly '" + dir + "/registry.db' \"" + sql + "\"";
        std::string text;
        FILE* p = popen(cmd.c_str(), "r");
        char buf[256];
        while (p && std::fgets(buf, sizeof buf, p))
            text += buf;
        if (p) pclose(p);
        return text;
    }

    // Finds the named objects of one process by the pid at the end of their names. The character
    // before the pid must be a letter: SHARED_MEM123 belongs to 123, while a name ending in M5123
    // ends in 123 too but has a digit there.
    std::vector<std::string> segments_of(int pid) const {
        std::vector<std::string> out;
        const std::string prefix = "sorrelin-obj-" + std::to_string(geteuid()) + "-";
        for (const auto& e : std::filesystem::directory_iterator("/dev/shm")) {
            const std::string n = e.path().filename().string();
            if (n.starts_with(prefix) && n.ends_with(std::to_string(pid)) &&
                std::isalpha(static_cast<unsigned char>(n[n.size() - std::to_string(pid).size() - 1])))
                out.push_back(n);
        }
        return out;
    }
    // Shared memory names outlive the processes that made them, so tests call this after their
    // checks to leave nothing behind when a check has failed.
    void remove_segments_of(int pid) const {
        for (const auto& n : segments_of(pid))
            shm_unlink(("/" + n).c_str());
    }
};

// Object 1 goes up to 1 and back to 0, object 2 appears at 2 and drops to 1, object 3 stays at 1,
// and object 4 appears at 3. The ordinals 1 to 6 in the expected records are positions in this
// list.
const std::vector<std::string> scenario = {"+1:1", "+2:2", "-2:1", "-1:0", "+3:1", "+4:3"};

} // namespace

TEST_F(Trace, FilesKeepTheFilteredEventsAndTheReportNamesTheLeaks) {
    keep_files();
    const Outcome r = run(scenario);
    ASSERT_TRUE(r.exited_ok()) << r.out;
    TraceFile t;
    ASSERT_TRUE(t.read(work + "/app.rct"));
    const std::string strings = read_file(work + "/app.rcs");
    EXPECT_EQ(std::string(t.header.magic, 4), "FERP");
    EXPECT_EQ(t.header.time_stamp, 0u); // an ELF program has no PE stamp
    EXPECT_EQ(t.header.last_ordinal, 6u);
    EXPECT_EQ(t.header.program_path, 0u);
    EXPECT_EQ(t.header.reserved, 0u);
    EXPECT_EQ(string_at(strings, 0), std::filesystem::canonical(GROUNDWORK_TRACE_DRIVER).string());
    // The empty first record, then all but the AddRef to 2 and its Release.
    ASSERT_EQ(t.header.record_count, 5u);
    ASSERT_EQ(t.records.size(), 5u);
    // The four fields joined by OR give 0 only if each of them is 0.
    EXPECT_EQ(t.records[0].object | t.records[0].ordinal | t.records[0].count | t.records[0].site, 0u);
    struct Expect {
        int object;
        uint32_t ordinal, count;
        const char* site;
        bool addref;
    };
    const Expect expect[] = {{1, 1, 1, "Obj1::AddRef(101)", true},
                             {1, 4, 0, "Obj1::Release(201)", false},
                             {3, 5, 1, "Obj3::AddRef(103)", true},
                             {4, 6, 3, "Obj4::AddRef(104)", true}};
    // Index 0 holds the empty record, hence the + 1. The addresses were printed in hex, so they
    // are turned back into numbers for the comparison.
    for (int i = 0; i < 4; ++i) {
        const TraceRecord& rec = t.records[size_t(i) + 1];
        EXPECT_EQ(std::to_string(rec.object),
                  std::to_string(std::stoul(r.objects.at(expect[i].object), nullptr, 16)));
        EXPECT_EQ(rec.ordinal, expect[i].ordinal);
        EXPECT_EQ(rec.count, expect[i].count);
        EXPECT_EQ(string_at(strings, rec.site), expect[i].site);
        EXPECT_EQ((rec.site & 0x80000000u) != 0, expect[i].addref);
    }
    const std::string report = read_file(log);
    EXPECT_NE(report.find("\nREFERENCE COUNT Leaks Detected:\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\n  Detected Leaks:\n\t" + r.objects.at(3) + " (1) Obj3::AddRef(103)\n"),
              std::string::npos)
        << report;
    // The first count seen for object 4 is already 3, which puts it under this heading instead of
    // among the leaks. The number in brackets is the ordinal of the event.
    EXPECT_NE(report.find("\n  Possible Aggregation Problems:\n\t[6] " + r.objects.at(4) +
                          " (3) Obj4::AddRef(104)\n"),
              std::string::npos)
        << report;
    // Object 1 went back to 0 and the events of object 2 were filtered out, so neither address may
    // appear.
    for (int released : {1, 2})
        EXPECT_EQ(report.find(r.objects.at(released)), std::string::npos) << report;
}

TEST_F(Trace, SwitchesChooseTheFilterAndTheDetailOfTheReport) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, DWORD>> switches;
        std::vector<std::string> events;
        uint32_t records;
        std::vector<std::string> present, absent; // "%N" stands for object N's address
    };
    // The record counts include the empty first record: six events unfiltered give 7, and three
    // equal ones give 2 because a single one is kept. In the last case the pair leaves one record,
    // not two.
    const Case cases[] = {
        {"unfiltered",
         {{"TRACE_FILTERLEVEL", 0}},
         scenario,
         7,
         {"\t[2] %2 (2) Obj2::AddRef(102)\n"},
         {"Extended"}},
        {"duplicates dropped", {}, {"+5:1", "+5:1", "+5:1"}, 2, {"\t%5 (1) Obj5::AddRef(105)\n"}, {}},
        {"event lists",
         {{"TRACE_DUMPLEVEL", 2}},
         scenario,
         7,
         {"\n\tExtended Object Trace:\n\t\t[5] ADD %3 (1) Obj3::AddRef(103)\n",
          "\t\t[2] ADD %2 (2) Obj2::AddRef(102)\n\t\t[3] REL %2 (1) Obj2::Release(202)\n"},
         {}},
        {"heading before every entry",
         {{"TRACE_DUMPLEVEL", 1}},
         {"+5:1", "+6:1"},
         3,
         {"\n  Detected Leaks:\n\t%5", "\n  Detected Leaks:\n\t%6"},
         {"Extended"}},
        {"single steps back to 0 are no aggregation",
         {},
         {"+4:3", "+5:1", "-4:2", "+6:1", "-4:1", "+7:1", "-4:0"},
         8,
         {"\t%5 (1) Obj5::AddRef(105)\n", "\t%7 (1) Obj7::AddRef(107)\n"},
         {"%4", "Aggregation"}},
        {"no leaks", {}, {"+1:1", "-1:0"}, 2, {"NO REFERENCE COUNT Leaks Detected!!\n"}, {"Leaks Detected:"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new directory and store, or the switches and files of the case before
        // would carry over.
        TearDown();
        SetUp();
        keep_files();
        for (const auto& [name, value] : c.switches)
            set_switch(name, value);
        const Outcome r = run(c.events);
        ASSERT_TRUE(r.exited_ok());
        TraceFile t;
        ASSERT_TRUE(t.read(work + "/app.rct"));
        EXPECT_EQ(t.header.record_count, c.records);
        EXPECT_EQ(t.records.size(), c.records);
        const std::string report = read_file(log);
        // Replaces the two characters "%N" by the padded address of object N. N is a single digit,
        // so only objects 0 to 9 can be named, and the loop ends because an address holds no '%'.
        auto expand = [&](std::string s) {
            for (size_t at; (at = s.find('%')) != std::string::npos;)
                s.replace(at, 2, r.objects.at(s[at + 1] - '0'));
            return s;
        };
        for (const auto& p : c.present)
            EXPECT_NE(report.find(expand(p)), std::string::npos) << expand(p) << "\n" << report;
        for (const auto& a : c.absent)
            EXPECT_EQ(report.find(expand(a)), std::string::npos) << expand(a) << "\n" << report;
    }
}

TEST_F(Trace, FilesAreNamedAfterTheProgramInTheWorkingDirectoryAndCleanedUp) {
    struct Case {
        const char* program;
        const char* stem;
    };
    // Only the last suffix is dropped: "v1.2.run" gives "v1.2", not "v1".
    for (const Case c : {Case{"app", "app"}, Case{"tool.exe", "tool"}, Case{"v1.2.run", "v1.2"}}) {
        const std::string program = dir + "/" + c.program;
        std::filesystem::copy_file(GROUNDWORK_TRACE_DRIVER, program,
                                   std::filesystem::copy_options::overwrite_existing);
        set_switch("TALLYSCOPE_DOACTIVATE", 0);
        // The three rounds share one store, so this has to undo the 1 that the round before left.
        set_switch("TRACE_AUTOCLEANUP", 0);
        ASSERT_TRUE(run({"+1:1"}, program).exited_ok());
        EXPECT_TRUE(std::filesystem::exists(work + "/" + c.stem + ".rct")) << c.program;
        // Site names follow the path in the string file; c_str() ends the comparison at the first
        // NUL.
        EXPECT_EQ(read_file(work + "/" + c.stem + ".rcs").c_str(),
                  std::filesystem::canonical(program).string());
        // By default both files go once the report is made.
        set_switch("TRACE_AUTOCLEANUP", 1);
        ASSERT_TRUE(run({"+1:1"}, program).exited_ok());
        EXPECT_FALSE(std::filesystem::exists(work + "/" + c.stem + ".rct")) << c.program;
        EXPECT_FALSE(std::filesystem::exists(work + "/" + c.stem + ".rcs")) << c.program;
        EXPECT_NE(read_file(log).find("Detected Leaks"), std::string::npos);
    }
}

TEST_F(Trace, AProgramThatNeverTracesOnlyFillsInItsTwoEndSwitches) {
    // keep_files is not called here, since its switches would show up among the values listed
    // below.
    const Outcome r = run({});
    ASSERT_TRUE(r.exited_ok());
    EXPECT_TRUE(std::filesystem::is_empty(work));
    // Type 4 is REG_DWORD, and 01000000 is the number 1 with its lowest byte first. Without a
    // WHERE clause, another value written by the program would fail the comparison.
    EXPECT_EQ(sqlite("SELECT name || '=' || type || ':' || hex(data) FROM vals ORDER BY name"),
              "TRACE_AUTOCLEANUP=4:01000000\nTRACE_AUTODUMP=4:01000000\n");
    EXPECT_EQ(read_file(log), "");
}

TEST_F(Trace, TheStopOrdinalBreaksIntoTheDebugger) {
    set_switch("TALLYSCOPE_DOACTIVATE", 0);
    const Outcome r = run({"--stop", "5", "+1:1", "+1:2", "+1:3", "+1:4", "+1:5", "+1:6"});
    ASSERT_TRUE(WIFSIGNALED(r.status)) << r.status;
    EXPECT_EQ(WTERMSIG(r.status), SIGTRAP);
    // The driver prints and flushes an event's number before reporting it, so a 5 without a 6
    // places the trap inside the fifth event.
    EXPECT_NE(r.out.find("event 5\n"), std::string::npos);
    EXPECT_EQ(r.out.find("event 6\n"), std::string::npos);
    EXPECT_EQ(sqlite("SELECT hex(data) FROM vals WHERE name = 'TRACE_STOPORDINAL'"), "05000000\n");
}

TEST_F(Trace, FailuresSwitchTheFileTraceOffWithTheirMessage) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> prepare;
        std::vector<const char*> messages;
    };
    // A directory in place of a file makes opening it fail. A link to /dev/full can be opened, but
    // writes to it fail as on a full disk, which reaches the later messages.
    const Case cases[] = {
        {"trace file cannot open",
         [](const std::string& w) { std::filesystem::create_directory(w + "/app.rct"); },
         {"TRACE REFCNT: Unable to Open Trace File; Trace Disabled!\n"}},
        {"string file cannot open",
         [](const std::string& w) { std::filesystem::create_directory(w + "/app.rcs"); },
         {"TRACE REFCNT: Unable to Open DB File; Trace Disabled!"}},
        {"program path cannot be written",
         [](const std::string& w) { std::filesystem::create_symlink("/dev/full", w + "/app.rcs"); },
         {"TRACE REFCNT: Cannot Write Trace Info; Trace Disabled!\n"}},
        {"records cannot be written",
         [](const std::string& w) { std::filesystem::create_symlink("/dev/full", w + "/app.rct"); },
         {"TRACE REFCNT: Unable to write to trace file; Trace Disabled!\n",
          "TRACE REFCNT: Unable to write to trace file; Trace File Corrupted!\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        keep_files();
        // Comes after SetUp, which makes the work directory anew, and before run, so the obstacle
        // is there when the program opens its files.
        c.prepare(work);
        const Outcome r = run(scenario);
        // Losing the trace must not change how the traced program ends.
        EXPECT_TRUE(r.exited_ok());
        const std::string report = read_file(log);
        for (const char* m : c.messages)
            EXPECT_NE(report.find(m), std::string::npos) << report;
    }
}

TEST_F(Trace, AForkedChildLeavesTheTraceToItsParent) {
    keep_files();
    // The registry store leaves its connection of before the fork to the
    // child, which the leak checker would count.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Keeps inherited options and adds a colon only if there are some: "a=1" becomes
    // "a=1:detect_leaks=0", and an empty value just "detect_leaks=0".
    env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
    const Outcome r = run({"--fork", "+1:1", "+2:1"});
    ASSERT_TRUE(r.exited_ok());
    TraceFile t;
    ASSERT_TRUE(t.read(work + "/app.rct"));
    // The empty record and the parent's two events. The child reports an AddRef of object 9
    // between them, which would raise both numbers if it reached the file.
    EXPECT_EQ(t.header.record_count, 3u);
    EXPECT_EQ(t.header.last_ordinal, 2u);
    const std::string report = read_file(log);
    EXPECT_EQ(report.find("Leaks Detected:"), report.rfind("Leaks Detected:")) << report; // one report
    EXPECT_EQ(report.find(r.objects.at(9)), std::string::npos) << report;
}

TEST_F(Trace, ASwitchOfAnotherTypeIsTakenAsItsDefaultAndLeftAlone) {
    keep_files();
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvendel\\DEBUG", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Text "0" with its NUL, two bytes. If it were taken as the number 0, filtering would be off
    // and the scenario would leave 7 records instead of 5.
    ASSERT_EQ(RegSetValueExA(key, "TRACE_FILTERLEVEL", 0, REG_SZ, reinterpret_cast<const BYTE*>("0"), 2),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_TRUE(run(scenario).exited_ok());
    TraceFile t;
    ASSERT_TRUE(t.read(work + "/app.rct"));
    EXPECT_EQ(t.header.record_count, 5u); // filtered, as by default
    // Type 1 is REG_SZ and 3000 are the two bytes stored above, so the default was not written
    // over them.
    EXPECT_EQ(sqlite("SELECT type || ':' || hex(data) FROM vals WHERE name = 'TRACE_FILTERLEVEL'"),
              "1:3000\n");
}

TEST(TraceTimeStamp, OnlyAWellFormedPeHeaderGivesAStamp) {
    // The smallest header the function accepts here: the field at 0x3C points to 0x80, where the
    // PE signature stands. The stamp follows 8 bytes later, at 0x88, after the signature and two
    // 16-bit fields.
    std::vector<unsigned char> pe(0x100, 0);
    pe[0] = 'M';
    pe[1] = 'Z';
    pe[0x3C] = 0x80;
    std::memcpy(&pe[0x80], "PE\0\0", 4);
    const uint32_t stamp = 0x5F3759DF;
    std::memcpy(&pe[0x88], &stamp, 4);
    EXPECT_EQ(groundwork::detail::pe_time_stamp(pe.data(), pe.size()), stamp);
    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
    };
    // With 0xF8 the stamp would start at 0x100, the first byte past the end, and 0xFF in the top
    // byte gives the offset 0xFF000080. Cutting at 0x8B removes the last byte of the stamp, and
    // cutting at 0x3E removes half of the offset field itself.
    const Case cases[] = {
        {"no MZ", [](auto& b) { b[0] = 'X'; }},
        {"no PE", [](auto& b) { b[0x81] = 'X'; }},
        {"e_lfanew past the end", [](auto& b) { b[0x3C] = 0xF8; }},
        {"e_lfanew huge", [](auto& b) { b[0x3F] = 0xFF; }},
        {"cut before the stamp", [](auto& b) { b.resize(0x8B); }},
        {"shorter than a DOS header", [](auto& b) { b.resize(0x3E); }},
    };
    for (const auto& c : cases) {
        auto bytes = pe;
        c.damage(bytes);
        EXPECT_EQ(groundwork::detail::pe_time_stamp(bytes.data(), bytes.size()), 0u) << c.name;
    }
}

namespace {

// One record line of the monitor's log. n counts from 1 over the whole run, while slot starts
// again at 0 after thirty records.
struct MonitorLine {
    long n;
    int slot, index, kind;
    unsigned object, count;
    int line;
    unsigned caller;
    std::string class_name, member;
};

// Skips lines of another form, so the whole log can be passed in; a garbled record line shows up
// as a missing record in the tests' counts. The object and the caller are hex, the other numbers
// decimal.
std::vector<MonitorLine> monitor_records(const std::string& text) {
    std::vector<MonitorLine> out;
    const std::regex re(
        R"(record (\d+) slot (\d+) index (-?\d+) kind (\d+) object ([0-9A-F]+) count (\d+) line (-?\d+) caller ([0-9A-F]+) class (\S*) member (\S*))");
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (!std::regex_match(l, m, re)) continue;
        out.push_back(MonitorLine{std::stol(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]),
                                  unsigned(std::stoul(m[5], nullptr, 16)), unsigned(std::stoul(m[6])),
                                  std::stoi(m[7]), unsigned(std::stoul(m[8], nullptr, 16)), m[9], m[10]});
    }
    return out;
}

// Collects the addresses in the order of the events, so that entry n can be compared with the
// monitor's record n.
std::vector<unsigned> callers_of(const std::string& out) {
    std::vector<unsigned> c;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (l.starts_with("caller ")) c.push_back(unsigned(std::stoul(l.substr(7), nullptr, 16)));
    return c;
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(Trace, TheMonitorReadsBatchesOfThirtyEventsAndNamesCutToFit) {
    keep_files();
    set_switch("TALLYSCOPE_DOACTIVATE", 1);
    use_monitor("read", 20000);
    std::vector<std::string> events;
    // k = 14 goes to object 0 and k = 15 to object 1, each with count k. The loop over the records
    // works out the same values from n.
    for (int k = 1; k <= 30; ++k)
        events.push_back("+" + std::to_string(k % 14) + ":" + std::to_string(k));
    events.push_back("+15:7"); // after the monitor released the batch
    const Outcome r = run(events);
    ASSERT_TRUE(r.exited_ok());
    ASSERT_TRUE(wait_until([&] { return has(read_file(monitor_log), "\nend\n"); }, 30))
        << read_file(monitor_log);
    const std::string text = read_file(monitor_log);
    // The last argument cannot be known here, so only its form is checked: 8 to 16 hex digits.
    const std::regex argv_line("argv Tallyscoped\\.exe " + std::to_string(r.pid) + " [0-9A-F]{8,16}\n");
    EXPECT_TRUE(std::regex_search(text, argv_line)) << text;
    EXPECT_TRUE(has(text, "\nexit_app\n")) << text;
    const auto records = monitor_records(text);
    const auto callers = callers_of(r.out);
    ASSERT_EQ(records.size(), 31u) << text;
    ASSERT_EQ(callers.size(), 31u);
    for (size_t n = 0; n < records.size(); ++n) {
        SCOPED_TRACE(n + 1);
        const MonitorLine& m = records[n];
        const int i = n == 30 ? 15 : int((n + 1) % 14);
        EXPECT_EQ(m.slot, int(n % 30));
        if (n == 30) {
            EXPECT_EQ(m.index, 0); // the 31st lands in slot 0
        } else {
            // The index may run ahead of the slot being read, but not fall behind it or leave the
            // batch of thirty.
            EXPECT_TRUE(m.index >= m.slot && m.index < 30) << m.index;
        }
        EXPECT_EQ(m.kind, 1);
        EXPECT_EQ(m.object, unsigned(std::stoul(r.objects.at(i), nullptr, 16)));
        EXPECT_EQ(m.count, n == 30 ? 7u : unsigned(n + 1));
        EXPECT_EQ(m.line, 100 + i);
        EXPECT_EQ(m.caller, callers[n]);
        EXPECT_EQ(m.class_name, n == 30 ? std::string(259, 'c') : "Obj" + std::to_string(i));
        EXPECT_EQ(m.member, n == 30 ? std::string(259, 'm') : "AddRef");
    }
    EXPECT_FALSE(has(read_file(log), "gone away"));
    EXPECT_TRUE(segments_of(r.pid).empty());
    remove_segments_of(r.pid);
}

TEST_F(Trace, AMonitorThatStopsDiesOrStallsEndsTheLinkAndTheFilesGoOn) {
    struct Case {
        const char* mode;
        DWORD timeout_ms;
        int events;
        int wait_after; // the program waits there until the monitor has written wait_for
        const char* wait_for;
        size_t records; // that the monitor read
        bool exit_app;
    };
    // stop:3 ends the link in the middle of a batch. The other two use up a whole batch first, so
    // that event 31 depends on a monitor that is dead or silent. Only the stall has a short
    // timeout, since there the wait itself has to run out; a dead monitor cannot write exit_app.
    for (const Case c : {Case{"stop:3", 20000, 6, 3, "\nstop\n", 3, true},
                         Case{"die:30", 20000, 35, 30, "\ndie\n", 30, false},
                         Case{"stall:30", 300, 35, 30, "\nrecord 30 ", 30, true}}) {
        SCOPED_TRACE(c.mode);
        TearDown();
        SetUp();
        keep_files();
        set_switch("TALLYSCOPE_DOACTIVATE", 1);
        use_monitor(c.mode, c.timeout_ms);
        std::vector<std::string> args = {"--wait-after", std::to_string(c.wait_after)};
        for (int k = 1; k <= c.events; ++k)
            args.push_back("+1:" + std::to_string(k));
        // The driver is held until the monitor has written its line. Without this, the further
        // events could come before the monitor stopped, and the number of records it read would
        // vary.
        const Outcome r = run(args, GROUNDWORK_TRACE_DRIVER, [&](Outcome&, int in) {
            EXPECT_TRUE(wait_until([&] { return has(read_file(monitor_log), c.wait_for); }, 30));
            EXPECT_EQ(write(in, "\n", 1), 1);
        });
        ASSERT_TRUE(r.exited_ok());
        EXPECT_TRUE(has(read_file(log), "After wait -  Tallyscope process gone away\n")) << read_file(log);
        if (c.exit_app) {
            EXPECT_TRUE(wait_until([&] { return has(read_file(monitor_log), "\nexit_app\nend\n"); }, 30))
                << read_file(monitor_log);
        }
        EXPECT_EQ(monitor_records(read_file(monitor_log)).size(), c.records);
        TraceFile t;
        ASSERT_TRUE(t.read(work + "/app.rct"));
        EXPECT_EQ(t.header.last_ordinal, uint32_t(c.events));
        // The count rises with each event, so none is dropped as a duplicate: 6 events give 7
        // records and 35 give 36, including those after the link was lost.
        EXPECT_EQ(t.header.record_count, uint32_t(c.events + 1));
        EXPECT_EQ(t.records.size(), size_t(c.events + 1));
        EXPECT_TRUE(segments_of(r.pid).empty());
        remove_segments_of(r.pid);
    }
}

TEST_F(Trace, TheMonitorProgramFollowsTheDebugSwitchAndItsAbsenceLeavesNothingBehind) {
    keep_files();
    set_switch("TALLYSCOPE_DOACTIVATE", 1);
    set_switch("TALLYSCOPE_USEDEBUGVERSION", 0);
    // The same monitor under the name without the "d", in the only directory on the PATH because
    // use_monitor is not called. The name in its argv line then tells which one was started.
    std::filesystem::copy_file(std::string(GROUNDWORK_MONITOR_DIR) + "/Tallyscoped.exe",
                               empty_bin + "/Tallyscope.exe");
    // The program waits until the monitor has read its event.
    Outcome r = run({"--wait-after", "1", "+1:1"}, GROUNDWORK_TRACE_DRIVER, [&](Outcome&, int in) {
        EXPECT_TRUE(wait_until([&] { return has(read_file(monitor_log), "\nrecord 1 "); }, 30));
        EXPECT_EQ(write(in, "\n", 1), 1);
    });
    ASSERT_TRUE(r.exited_ok());
    ASSERT_TRUE(wait_until([&] { return has(read_file(monitor_log), "\nend\n"); }, 30))
        << read_file(monitor_log);
    EXPECT_TRUE(has(read_file(monitor_log), "argv Tallyscope.exe " + std::to_string(r.pid) + " "));
    EXPECT_EQ(monitor_records(read_file(monitor_log)).size(), 1u);

    // The debug build is not on the path: the start fails and every named
    // object goes at once.
    set_switch("TALLYSCOPE_USEDEBUGVERSION", 1);
    r = run({"--shm", "+1:1", "-1:0", "+2:1"});
    ASSERT_TRUE(r.exited_ok());
    // The driver counts its mappings and open descriptors right after the first event, so
    // everything must be released before that first call returns.
    EXPECT_TRUE(has(r.out, "\nshm 0\n")) << r.out;
    EXPECT_TRUE(segments_of(r.pid).empty());
    TraceFile t;
    ASSERT_TRUE(t.read(work + "/app.rct"));
    // Three events of the second run alone: the file trace goes on although no monitor could be
    // started.
    EXPECT_EQ(t.header.last_ordinal, 3u);
    remove_segments_of(r.pid);
}

TEST_F(Trace, ABlockOfTheSameIdHeldElsewhereIsAnotherInstanceAndLeftAlone) {
    keep_files();
    set_switch("TALLYSCOPE_DOACTIVATE", 1);
    use_monitor("read", 20000);
    HANDLE held = nullptr;
    // The block's name contains the pid, which is known only once the program runs. The driver
    // therefore waits before its first event while a block of that name is made here.
    const Outcome r =
        run({"--wait-before", "--shm", "+1:1"}, GROUNDWORK_TRACE_DRIVER, [&](Outcome& o, int in) {
            const std::string out = dir + "/stdout.txt";
            // This is the last line the driver prints before it waits. A failed ASSERT leaves only
            // this lambda; run then closes the pipe and the driver exits with 3.
            ASSERT_TRUE(wait_until([&] { return has(read_file(out), "object 15"); }, 30));
            const std::string name = "SHARED_MEM" + std::to_string(o.pid);
            // INVALID_HANDLE_VALUE asks for a block in memory with no file behind it. The handle
            // stays open until after the run, so the program meets the name in use.
            held = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      TRACE_MONITOR_BLOCK_SIZE, name.c_str());
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(write(in, "\n", 1), 1);
        });
    ASSERT_TRUE(r.exited_ok());
    EXPECT_TRUE(has(read_file(log), "Some other Sorrelin App instance is running! Presently,unable to handle "
                                    "multiple instances"));
    EXPECT_TRUE(has(r.out, "\nshm 0\n")) << r.out; // what it opened, it closed
    // The monitor is switched on and on the PATH, so a missing log shows that it was not started.
    EXPECT_FALSE(std::filesystem::exists(monitor_log));
    TraceFile t;
    ASSERT_TRUE(t.read(work + "/app.rct"));
    EXPECT_EQ(t.header.record_count, 2u);
    // The program's end must not remove a block that this process still holds. The name goes with
    // the handle closed next.
    EXPECT_EQ(segments_of(r.pid).size(), 1u); // ours
    if (held) CloseHandle(held);
    EXPECT_TRUE(segments_of(r.pid).empty());
    remove_segments_of(r.pid);
}
