// The program run end to end on script files: the store read back through
// the registry and through sqlite3, the console output byte for byte, the
// message box and the exit code.
#include "program_helpers.h"

#include <chrono>
#include <functional>
#include <thread>

using namespace keysmith_test;

namespace {

using Value = std::optional<std::pair<DWORD, std::string>>;

// The terminator is part of the expected bytes, as Query returns it: Sz("3") is two bytes long.
Value Sz(const std::string& text) {
    return std::make_pair(DWORD{REG_SZ}, text + '\0');
}

std::string Processing(const fs::path& script) {
    return "\nProcessing: " + script.string() + "\n";
}

std::string CannotFind(const fs::path& path) {
    return "Error: cannot find " + path.string() + " -- registration failed\n";
}

void ExpectOneBox(const RunResult& run) {
    // This has to be an ASSERT, because the lines below index the first box.
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, "Keysmith");
    EXPECT_EQ(run.boxes[0].text, kBoxText);
    EXPECT_EQ(run.boxes[0].style, unsigned{MB_OK});
}

// Follows a successful run from the directory argument to the stored values: which files are
// picked and in what order, how values that name programs are completed, and what the program
// registers for its own script type.
TEST_F(ProgramTest, LoadsTheScriptsOfADirectoryAndRegistersTheScriptType) {
    // Blanks in the program's path and in the scripts'.
    const fs::path program = root_ / "my tools" / "keysmith";
    fs::create_directories(program.parent_path());
    fs::copy_file(KEYSMITH_PROGRAM, program);
    const fs::path dir = root_ / "scripts dir";
    // The CRLF ends here and the LF ends in A.KSF must give the same result: the value is expected
    // back as "Value" without a carriage return.
    WriteFile(dir / "b.ksf", "HKEY_USERS\\.Default\\Smith\\CamelCase=Value\r\n"
                             "HKEY_CLASSES_ROOT\\Smith.Doc\\shell\\open\\command=helper.com \"%1\"\r\n");
    WriteFile(dir / "A.KSF", "REGEDIT\n"
                             "; the Smith settings\n"
                             "HKEY_CURRENT_USER\\Software\\Smith\\Level=4\n"
                             "HKEY_LOCAL_MACHINE\\Software\\Smith\\Level=3\n"
                             "HKEY_LOCAL_MACHINE\\Software\\Smith\\Run=tool.exe -x\n");
    WriteFile(dir / "b.ksf.bak", "not a script\n");
    // Empty files are enough, since they are looked up and not run. One lies beside the scripts
    // and one in bin, and both are expected back as full paths with their arguments kept.
    WriteFile(dir / "tool.exe", "");
    WriteFile(dir / "bin" / "helper.com", "");

    Options options;
    options.program = program;
    const RunResult run = Run({dir.string()}, options);
    EXPECT_EQ(run.exitCode, 0);
    // A.KSF is matched in spite of its case and comes first although it was written second;
    // b.ksf.bak is passed over. The header and the remark print nothing.
    EXPECT_EQ(run.out, Processing(dir / "A.KSF") + Processing(dir / "b.ksf"));
    EXPECT_TRUE(run.boxes.empty());

    OpenStore();
    // The same last component is stored in two ways: under HKEY_LOCAL_MACHINE, Level is a key and
    // 3 its unnamed value, while under HKEY_CURRENT_USER, Level is the name of a value in
    // Software\Smith.
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "Software\\Smith\\Level"), Sz("3"));
    EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Smith", "Level"), Sz("4"));
    EXPECT_EQ(Query(HKEY_USERS, ".Default\\Smith", "CamelCase"), Sz("Value"));
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "Software\\Smith\\Run"), Sz((dir / "tool.exe").string() + " -x"));
    EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "Smith.Doc\\shell\\open\\command"),
              Sz((dir / "bin" / "helper.com").string() + " \"%1\""));
    // The three registration values form a chain: the extension names the type, the type has a
    // description, and its open command holds the program's path in quotes, needed because of the
    // blank in "my tools".
    EXPECT_EQ(Query(HKEY_CLASSES_ROOT, ".KSF"), Sz("keysmith"));
    EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "keysmith"), Sz("Orvendel Registry Tool"));
    EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "keysmith\\shell\\open\\command"),
              Sz("\"" + program.string() + "\" \"%1\""));

    // Key names as written, each value a terminated REG_SZ.
    EXPECT_EQ(Sql("WITH RECURSIVE p(id, path) AS (SELECT id, name FROM keys WHERE parent IN (1, 2, 3, 4) "
                  "UNION ALL SELECT k.id, p.path || '/' || k.name FROM keys k JOIN p ON k.parent = p.id) "
                  "SELECT path || ' ' || v.name || ' ' || v.type || ' ' || hex(substr(v.data, -1)) "
                  "FROM p JOIN vals v ON v.key = p.id ORDER BY path, v.name"),
              ".Default/Smith CamelCase 1 00\n"
              ".KSF  1 00\n"
              "Smith.Doc/shell/open/command  1 00\n"
              "Software/Smith Level 1 00\n"
              "Software/Smith/Level  1 00\n"
              "Software/Smith/Run  1 00\n"
              "keysmith  1 00\n"
              "keysmith/shell/open/command  1 00\n");
}

// Five paths, four of them with a failure: the messages keep the order of the arguments, and
// however many failures there are, the run ends with exit code 1 and a single box.
TEST_F(ProgramTest, ReportsEveryFailureAndGoesOnToTheNextPath) {
    const fs::path missing = root_ / "missing.ksf", holder = root_ / "holder", empty = root_ / "empty",
                   bad = root_ / "bad.ksf", good = root_ / "good.ksf";
    // A directory whose name matches *.ksf: it is found by the pattern but cannot be loaded as a
    // script.
    fs::create_directories(holder / "sub.ksf");
    fs::create_directories(empty);
    // The directory is not quite empty, so the error about *.ksf shows that other files do not
    // count.
    WriteFile(empty / "notes.txt", "");
    // The second line fails for its lower-case root and the third because nowhere.exe is not
    // found. The lines around them must still be stored.
    WriteFile(bad, "HKEY_LOCAL_MACHINE\\Software\\Bad\\Before=1\n"
                   "hkey_local_machine\\Software\\Bad\\Lower=1\r\n"
                   "HKEY_LOCAL_MACHINE\\Software\\Bad\\Run=nowhere.exe -x\n"
                   "HKEY_LOCAL_MACHINE\\Software\\Bad\\After=1\n");
    WriteFile(good, "HKEY_LOCAL_MACHINE\\Software\\Good=1\n");

    const RunResult run =
        Run({missing.string(), holder.string(), empty.string(), bad.string(), good.string()});
    EXPECT_EQ(run.exitCode, 1);
    // The failed lookup gives two messages, first the lookup's own and then the line that held it.
    // The echoed lower-case line has lost its carriage return.
    EXPECT_EQ(run.out, CannotFind(missing) + CannotFind(holder / "sub.ksf") + CannotFind(empty / "*.ksf") +
                           Processing(bad) +
                           "Error: cannot parse...\n\thkey_local_machine\\Software\\Bad\\Lower=1\n"
                           "Error: no path to nowhere.exe -x\n"
                           "Error parsing:\n\tHKEY_LOCAL_MACHINE\\Software\\Bad\\Run=nowhere.exe -x\n" +
                           Processing(good));
    ExpectOneBox(run);

    OpenStore();
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "Software\\Bad\\Before"), Sz("1"));
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "Software\\Bad\\After"), Sz("1"));
    // An entry whose program is not found is left out, not stored with the value as written.
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "Software\\Bad\\Run"), std::nullopt);
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "Software\\Good"), Sz("1"));
}

TEST_F(ProgramTest, AStoreThatCannotBeUsedIsSaidOnceFirstAndFailsNoScript) {
    const fs::path quiet = root_ / "quiet.ksf", script = root_ / "keys.ksf";
    // This script has no entries, so key errors in its run can come only from the registration.
    WriteFile(quiet, "REGEDIT\n; nothing to write\n");
    WriteFile(script, "HKEY_CURRENT_USER\\Software\\Smith\\Level=4\nHKEY_LOCAL_MACHINE\\Software\\Smith=1\n");
    // Registration is tried in spite of the unusable store, and each of its three keys reports its
    // own failure before the first script is processed.
    const std::string registration = "Error opening key: .KSF\n"
                                     "Error opening key: keysmith\n"
                                     "Error opening key: keysmith\\shell\\open\\command\n";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"a directory", [&] { fs::create_directories(store_); }, "access is denied"},
        {"a file of text", [&] { WriteFile(store_, "not a database\n"); },
         "the file is not a registry store"},
        {"another program's database",
         [&] {
             // The tables have the names that the store's queries use but other columns, so
             // matching names are not enough for the file to be accepted.
             const std::string make =
                 std::string(KEYSMITH_SQLITE3) + " '" + store_.string() +
                 "' 'CREATE TABLE keys(a); CREATE TABLE vals(b); PRAGMA user_version = 1;'";
             ASSERT_EQ(std::system(make.c_str()), 0);
         },
         "the file is not a registry store"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // The case before may have left a directory or a file here, and make needs the path free.
        fs::remove_all(store_, ec);
        c.make();
        // Stays empty for the directory case, which turns off the comparison at the end of the
        // loop.
        const std::string before = fs::is_regular_file(store_) ? ReadFile(store_) : "";
        const std::string said = "Error: the registry store cannot be used: " + c.why + "\n";

        const RunResult clean = Run({quiet.string()});
        EXPECT_EQ(clean.exitCode, 0);
        EXPECT_EQ(clean.out, said + registration + Processing(quiet));
        EXPECT_TRUE(clean.boxes.empty());

        // Writes that fail are printed; the script and the run do not fail.
        const RunResult refused = Run({script.string()});
        EXPECT_EQ(refused.exitCode, 0);
        // Both messages name the same key: Level is split off as a value name under
        // HKEY_CURRENT_USER, while Software\Smith is the whole key under HKEY_LOCAL_MACHINE.
        EXPECT_EQ(refused.out, said + registration + Processing(script) +
                                   "Error opening key: Software\\Smith\n"
                                   "Error opening key: Software\\Smith\n");
        EXPECT_TRUE(refused.boxes.empty());
        if (!before.empty()) {
            // A file that is not a store must come through both runs byte for byte as it was.
            EXPECT_EQ(ReadFile(store_), before);
        }
    }
}

TEST_F(ProgramTest, ALineOfTenMegabytesIsOneErrorEchoedShort) {
    const fs::path script = root_ / "long.ksf";
    // 10 << 20 is 10,485,760 characters of value on one line.
    const std::string huge = "HKEY_LOCAL_MACHINE\\Software\\Huge=" + std::string(10 << 20, 'v');
    WriteFile(script, huge + "\nHKEY_LOCAL_MACHINE\\Software\\After=1\n");
    const RunResult run = Run({script.string()});
    EXPECT_EQ(run.exitCode, 1);
    // The echo stops after 80 characters: the 33 up to and including the equals sign, then 47 of
    // the v's. A single message also shows that the rest of the long line is not taken for further
    // lines.
    EXPECT_EQ(run.out, Processing(script) + "Error: cannot parse...\n\t" + huge.substr(0, 80) + "...\n");
    ExpectOneBox(run);
    OpenStore();
    // Reading has to pick up again exactly at the next line for this value to be there.
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "Software\\After"), Sz("1"));
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "Software\\Huge"), std::nullopt);
}

TEST_F(ProgramTest, WithoutArgumentsLoadsTheWorkingDirectoryWhateverItsLength) {
    // Longer than twice the module path's first buffer.
    fs::path deep = work_;
    // Each turn adds 201 characters, a separator and a name of 200. From a work_ of 40 characters,
    // six turns give 1246. One name of that length would break the 255-byte limit that common file
    // systems set for a component.
    while (deep.string().size() < 1200)
        deep /= std::string(200, 'd');
    WriteFile(deep / "here.ksf", "HKEY_LOCAL_MACHINE\\Software\\Here=1\n");
    Options options;
    options.cwd = deep;
    const RunResult run = Run({}, options);
    EXPECT_EQ(run.exitCode, 0);
    // With no argument the script is still printed with its full path, so the whole working
    // directory has to be fetched uncut.
    EXPECT_EQ(run.out, Processing(deep / "here.ksf"));
    OpenStore();
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "Software\\Here"), Sz("1"));
}

// Neither argument has the case of the names on disk, and both lead to the one script, which is
// loaded twice without a failure.
TEST_F(ProgramTest, TakesPathsThatDifferInCaseAsThePlatformDoes) {
    WriteFile(root_ / "Scripts" / "Setup.ksf", "HKEY_LOCAL_MACHINE\\Software\\Case=1\n");
    const RunResult run = Run({(root_ / "SCRIPTS").string(), (root_ / "scripts" / "SETUP.KSF").string()});
    EXPECT_EQ(run.exitCode, 0);
    // For a directory, its own part is printed as given and the file name as found on disk; a file
    // given by name is printed wholly as given.
    EXPECT_EQ(run.out,
              Processing(root_ / "SCRIPTS" / "Setup.ksf") + Processing(root_ / "scripts" / "SETUP.KSF"));
}

TEST_F(ProgramTest, AWorkingDirectoryThatIsGoneFailsTheRun) {
    const fs::path gone = root_ / "gone";
    fs::create_directories(gone);
    Options options;
    options.cwd = gone;
    // The directory must exist until the child has entered it; Start then removes it from within
    // the child.
    options.removeCwd = true;
    const RunResult run = Run({}, options);
    // 1 is the program's own failure; 127 would mean that the child did not get as far as starting
    // it.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "Error: cannot get working directory -- registration failed\n");
    ExpectOneBox(run);
}

// Gives count lines with numbers of five digits, so that K00299 can be asked for by name. Apart
// from name a line takes 43 characters, which leaves room for a name of up to 84; snprintf would
// cut a longer one and lose the line end.
std::string ManyEntries(const std::string& name, int count) {
    std::string script;
    char line[128];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "HKEY_LOCAL_MACHINE\\Software\\%s\\K%05d=v%05d\n", name.c_str(), i,
                      i);
        script += line;
    }
    return script;
}

TEST_F(ProgramTest, TwoRunsAtOnceOnOneStoreBothSucceed) {
    const int count = 300;
    WriteFile(root_ / "one.ksf", ManyEntries("One", count) + "HKEY_CURRENT_USER\\Software\\One\\V=1\n");
    WriteFile(root_ / "two.ksf", ManyEntries("Two", count) + "HKEY_CURRENT_USER\\Software\\Two\\V=2\n");
    // Both children are started before either is waited for, so their writes can overlap. Finish
    // goes by pid, so it does not matter which ends first.
    const pid_t one = Start({(root_ / "one.ksf").string()});
    const pid_t two = Start({(root_ / "two.ksf").string()});
    EXPECT_EQ(Finish(one).exitCode, 0);
    EXPECT_EQ(Finish(two).exitCode, 0);
    // Counts the values that begin with a small v, 600 in all. The registration values and the two
    // entries V=1 and V=2 begin otherwise and stay out.
    EXPECT_EQ(Sql("SELECT count(*) FROM vals WHERE CAST(data AS TEXT) GLOB 'v*'"),
              std::to_string(2 * count) + "\n");
    OpenStore();
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "Software\\One\\K00299"), Sz("v00299"));
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "Software\\Two\\K00000"), Sz("v00000"));
    EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\One", "V"), Sz("1"));
    EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Two", "V"), Sz("2"));
}

// The run is killed with SIGKILL, which a process cannot catch, so nothing is tidied up. What is
// in the store must then be the first entries of the script without a gap, and a second run must
// bring it to the full number.
TEST_F(ProgramTest, AKilledRunLeavesAPrefixOfTheScriptThatASecondRunCompletes) {
    const int count = 10000;
    const fs::path script = root_ / "long.ksf";
    WriteFile(script, ManyEntries("Kill", count));
    const pid_t pid = Start({script.string()});
    // Killed once it has written something.
    bool finished = false;
    // With WNOHANG waitpid gives 0 while the child runs and its pid once it has ended. That call
    // also reaps it, after which the pid must be neither killed nor waited for again.
    while (!(finished = waitpid(pid, nullptr, WNOHANG) == pid)) {
        // The query is unchecked because the store may not exist yet; its empty output then counts
        // as 0. Registration accounts for three values, so 20 means that entries of the script
        // have been written.
        if (std::atoi(Sql("SELECT count(*) FROM vals", false).c_str()) >= 20) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!finished) {
        kill(pid, SIGKILL);
        // Waits until the process is really gone, so that nothing writes while the store is
        // examined.
        waitpid(pid, nullptr, 0);
    }

    EXPECT_EQ(Sql("PRAGMA integrity_check"), "ok\n");
    // Keys in the order created, each with its value but perhaps the last.
    const std::string rows = Sql("SELECT k.name || '=' || coalesce(v.data, '') FROM keys k "
                                 "LEFT JOIN vals v ON v.key = k.id WHERE k.parent = "
                                 "(SELECT id FROM keys WHERE name = 'Kill') ORDER BY k.id");
    std::istringstream in(rows);
    int n = 0;
    char expected[32];
    for (std::string row; std::getline(in, row); ++n) {
        std::snprintf(expected, sizeof expected, "K%05d=v%05d", n, n);
        // A row that differs may only be the key alone, the first 7 characters of "K00412=v00412",
        // and no row may follow it. The break skips ++n, so n counts the complete entries.
        if (row != expected) {
            EXPECT_EQ(row, std::string(expected).substr(0, 7)) << "only the last key may lack its value";
            EXPECT_FALSE(std::getline(in, row)) << "after " << n;
            break;
        }
    }
    // Fails if the script was finished before the kill, since the test would then have shown
    // nothing about an interrupted run.
    EXPECT_LT(n, count) << "killed before the end";
    EXPECT_GT(n, 0);

    const RunResult second = Run({script.string()});
    EXPECT_EQ(second.exitCode, 0);
    // Exactly count values means that the entries of the first run were written over and not added
    // a second time.
    EXPECT_EQ(Sql("SELECT count(*) FROM vals WHERE CAST(data AS TEXT) GLOB 'v*'"),
              std::to_string(count) + "\n");
}

} // namespace
