// The registry store under many processes, killed processes and files that
// are not ours or not where they may be trusted.
#include "test_util.h"

#include <grp.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <set>

using namespace win32test;

namespace {

namespace fs = std::filesystem;
using Registry = RegistryFile;



// The text value name of key path under HKEY_CURRENT_USER, or "-" with the
// error.
std::string read_text(const std::string& path, const std::string& name) {
    HKEY k;
    LONG rc = RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &k);
    // A leading '-' marks an error, and callers look for it in got[0]. That works because the
    // values stored by these tests do not begin with one.
    if (rc) return "-" + std::to_string(rc);
    char data[64] = {};
    // One byte of the zeroed buffer is held back, so the text stays terminated even if the stored
    // data brings no terminator.
    DWORD size = sizeof data - 1;
    rc = RegQueryValueExA(k, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(k);
    return rc ? "-" + std::to_string(rc) : std::string(data);
}

// What one writer acknowledged: value "w<writer>" of key K<key> set to seq.
struct Ack {
    // A record goes through the pipe in one write. It is far smaller than PIPE_BUF, so a writer
    // killed at that moment leaves a whole record or none.
    uint8_t key;
    uint32_t seq;
};

// Few enough keys that the writers keep meeting on the same ones.
constexpr int kKeys = 12;

// Mixed calls on keys shared by all writers, each writer with a value of
// its own in each; every successful set is reported on fd, and what the
// writer reads back of its own values must be no older than it last set.
[[noreturn]] void writer(const std::string& value_name, unsigned seed, int calls, int fd) {
    std::mt19937 rng(seed);
    uint32_t last[kKeys] = {};
    // Numbers start at 1, so 0 in last can mean that this writer has not set the key yet.
    for (uint32_t seq = 1; seq <= static_cast<uint32_t>(calls); ++seq) {
        const auto key = static_cast<uint8_t>(rng() % kKeys);
        const std::string path = "Stress\\K" + std::to_string(key);
        HKEY k;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                            nullptr))
            _exit(10);
        // Of ten draws, six set a value, three read one back, and one creates and deletes a
        // subkey. The exit codes 10 to 14 tell which step failed.
        const unsigned op = rng() % 10;
        if (op < 6) {
            if (set_text(k, value_name.c_str(), std::to_string(seq))) _exit(11);
            last[key] = seq;
            const Ack ack{key, seq};
            // The report follows the successful set, so an acknowledged value has been stored. A
            // kill between the two leaves a value newer than its last report, which the later
            // check allows for.
            if (write(fd, &ack, sizeof ack) != sizeof ack) _exit(12);
        } else if (op < 9) {
            const std::string got = read_text(path, value_name);
            const bool absent = got == "-" + std::to_string(ERROR_FILE_NOT_FOUND);
            // A missing value is right as long as this writer has set none. Otherwise the read
            // must succeed and give at least the last number set: after 7, reading 5 ends the
            // process with 13. No other writer uses this value name.
            if (absent ? last[key] != 0 : got[0] == '-' || std::stoul(got) < last[key]) _exit(13);
        } else {
            HKEY sub;
            const std::string name = "T" + value_name;
            // The subkey carries the writer's own name, so no other writer deletes it between
            // these calls. The chain stops at the first nonzero result.
            if (RegCreateKeyExA(k, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr) ||
                set_text(sub, "", "x") || RegCloseKey(sub) || RegDeleteKeyA(k, name.c_str()))
                _exit(14);
        }
        RegCloseKey(k);
    }
    // _exit skips the exit handlers and static destructors that the forked child has inherited
    // from the test program.
    _exit(0);
}

// The parent's view of one child: fd is the read end of its pipe, and last holds the highest
// number acknowledged for a key, 0 for none.
struct Writer {
    pid_t pid;
    int fd;
    std::string value_name;
    int kill_after; // acknowledged sets before SIGKILL, or -1
    int acks = 0;
    uint32_t last[kKeys] = {};
};

// Runs the writers until each ends or is killed, collecting what they
// acknowledged; false when one failed on its own.
bool run_writers(std::vector<Writer>& writers) {
    bool ok = true;
    std::vector<pollfd> fds;
    for (const Writer& w : writers)
        fds.push_back({w.fd, POLLIN, 0});
    // Counts the pipes that have not reached their end. Entries stay in both vectors, so index i
    // means the same writer in fds and writers.
    for (size_t open = writers.size(); open;) {
        if (poll(fds.data(), fds.size(), -1) < 0) return false;
        for (size_t i = 0; i < writers.size(); ++i) {
            if (fds[i].fd < 0 || !fds[i].revents) continue;
            Writer& w = writers[i];
            Ack ack;
            // One record is taken per turn. If more are waiting, the next poll returns at once.
            const ssize_t n = read(w.fd, &ack, sizeof ack);
            if (n == sizeof ack) {
                w.last[ack.key] = std::max(w.last[ack.key], ack.seq);
                // Reading goes on after the kill: records already in the pipe were acknowledged
                // and have to count. The comparison is with ==, so the signal is sent once.
                if (++w.acks == w.kill_after) kill(w.pid, SIGKILL);
                continue;
            }
            close(w.fd);
            // poll skips entries with a negative descriptor, which retires this writer without
            // moving the others.
            fds[i].fd = -1;
            --open;
            int status = 0;
            waitpid(w.pid, &status, 0);
            // Death by SIGKILL is accepted for a writer that had a kill point. The others must
            // exit with 0, and so may one that finishes before its kill arrives.
            const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && w.kill_after >= 0;
            if (!killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
                ADD_FAILURE() << w.value_name << " ended with status " << status;
                ok = false;
            }
        }
    }
    return ok;
}

Writer start_writer(const std::string& value_name, unsigned seed, int calls, int kill_after) {
    int p[2];
    EXPECT_EQ(pipe(p), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(p[0]);
        writer(value_name, seed, calls, p[1]);
    }
    // The parent has to drop its copy of the write end. Otherwise read would not see the end of
    // the pipe when the writer dies, and writers forked later would inherit the copy and hold it
    // open too.
    close(p[1]);
    return {pid, p[0], value_name, kill_after};
}

// Every acknowledged value is there, none newer than was ever written.
void expect_acknowledged(const std::vector<Writer>& writers, int calls) {
    for (const Writer& w : writers)
        for (int key = 0; key < kKeys; ++key) {
            // Nothing was acknowledged for this key, so the value may be there or not.
            if (!w.last[key]) continue;
            const std::string got = read_text("Stress\\K" + std::to_string(key), w.value_name);
            ASSERT_NE(got[0], '-') << w.value_name << " K" << key << ": " << got;
            // The stored number may be higher than the last report, since a writer can be killed
            // after its set and before its report. It may not be lower.
            EXPECT_GE(std::stoul(got), w.last[key]) << w.value_name << " K" << key;
            EXPECT_LE(std::stoul(got), static_cast<unsigned long>(calls)) << w.value_name << " K" << key;
        }
}

} // namespace

TEST_F(Registry, ConcurrentWritersLoseNoAcknowledgedValue) {
    const int calls = 300;
    std::vector<Writer> writers;
    // The seeds 100 to 107 fix the calls a writer makes; how the eight interleave is left to the
    // scheduler.
    for (int i = 0; i < 8; ++i)
        writers.push_back(start_writer("w" + std::to_string(i), 100 + i, calls, -1));
    ASSERT_TRUE(run_writers(writers));
    EXPECT_EQ(sql(path, "PRAGMA integrity_check"), "ok\n");
    expect_acknowledged(writers, calls);
}

TEST_F(Registry, WritersKilledAtRandomMomentsLoseNoAcknowledgedValue) {
    const int calls = 200, rounds = 12;
    std::mt19937 rng(33);
    std::vector<Writer> all;
    for (int round = 0; round < rounds; ++round) {
        std::vector<Writer> writers;
        for (int i = 0; i < 4; ++i) {
            // Names differ between rounds, so later writers do not overwrite what earlier ones
            // acknowledged, and the final check can cover all rounds.
            const std::string name = "r" + std::to_string(round) + "w" + std::to_string(i);
            // Some run to the end; the others die after up to 100 sets.
            const int kill_after = rng() % 5 == 0 ? -1 : static_cast<int>(rng() % 100);
            writers.push_back(start_writer(name, rng(), calls, kill_after));
        }
        ASSERT_TRUE(run_writers(writers));
        all.insert(all.end(), writers.begin(), writers.end());
    }
    EXPECT_EQ(sql(path, "PRAGMA integrity_check"), "ok\n");
    ASSERT_EQ(SorrelinReopenRegistry(), ERROR_SUCCESS);
    expect_acknowledged(all, calls);
}

TEST_F(Registry, FirstCallsOfManyProcessesOnANewStoreAllSucceed) {
    // The switch of a new store to WAL needs the file to itself; the others
    // must wait for it, not fail.
    const int rounds = 100, processes = 8;
    std::map<int, int> failures; // exit status -> count
    for (int round = 0; round < rounds; ++round) {
        const std::string fresh = scratch("race" + std::to_string(round) + ".db");
        // The side files have to go with the database: a journal or log left by an earlier run
        // could be applied to the new file.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            fs::remove(fresh + suffix);
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> kids;
        for (int i = 0; i < processes; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                close(go[1]);
                setenv("SORRELIN_REGISTRY", fresh.c_str(), 1);
                char c;
                // The pipe serves as a starting gate. Nothing is written to it, so read returns 0
                // once the last copy of the write end is closed; that is why the children close
                // theirs as well.
                if (read(go[0], &c, 1) != 0) _exit(90);
                HKEY k;
                const std::string name = "Race\\K" + std::to_string(i);
                const LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0,
                                                KEY_ALL_ACCESS, nullptr, &k, nullptr);
                // An exit status holds 8 bits and 0 means success, so an error is folded into 1 to
                // 200. ERROR_ACCESS_DENIED (5), for example, leaves as 6.
                _exit(rc == ERROR_SUCCESS ? 0 : static_cast<int>(rc % 200 + 1));
            }
            kids.push_back(pid);
        }
        close(go[0]);
        close(go[1]); // all start at once
        int failed = 0;
        for (const pid_t pid : kids) {
            int status = 0;
            waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                ++failed;
                ++failures[WIFEXITED(status) ? WEXITSTATUS(status) : -1];
            }
        }
        // The keys under Race must match the successes exactly: a call that succeeded left its
        // key, and one that failed left nothing.
        ASSERT_EQ(
            sql(fresh, "SELECT count(*) FROM keys WHERE parent = (SELECT id FROM keys WHERE name = 'Race')"),
            std::to_string(processes - failed) + "\n")
            << "round " << round;
    }
    for (const auto& [status, count] : failures)
        ADD_FAILURE() << count << " first calls ended with status " << status << " (error code % 200 + 1)";
}

TEST_F(Registry, AStoreWhoseMakerWasKilledBeforeItsJournalWentIsMadeAgain) {
    // What a process killed while making the store leaves: a file that
    // SQLite wrote to and a journal that rolls it back to nothing.
    const std::string fresh = scratch("killed.db");
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        fs::remove(fresh + suffix);
    write_file(fresh, "");
    const pid_t pid = fork();
    if (pid == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open(fresh.c_str(), &db) != SQLITE_OK) _exit(2);
        // A small cache spills the transaction into the file before commit.
        sqlite3_exec(db,
                     "PRAGMA cache_size = 2; BEGIN; CREATE TABLE keys(id); "
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                     "INSERT INTO keys SELECT randomblob(3000) FROM n;",
                     nullptr, nullptr, nullptr);
        // The transaction is still open, and SIGKILL lets no cleanup run, so the journal stays
        // beside the partly written file. The 300 rows of 3000 bytes are far more than a cache of
        // two pages can hold.
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    // These two checks prove the setup. Without a journal and spilled pages, the reopen below
    // would be tried on a plain empty file.
    ASSERT_TRUE(fs::exists(fresh + "-journal"));
    ASSERT_GT(fs::file_size(fresh), 0u);

    setenv("SORRELIN_REGISTRY", fresh.c_str(), 1);
    ASSERT_EQ(SorrelinReopenRegistry(), ERROR_SUCCESS);
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Made", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(set_text(k, "v", "1"), ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_EQ(read_text("Made", "v"), "1");
    EXPECT_EQ(sql(fresh, "PRAGMA integrity_check; PRAGMA user_version; PRAGMA journal_mode"), "ok\n1\nwal\n");
}

TEST_F(Registry, StatementsKeptAcrossCallsSurviveASchemaChangeElsewhere) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Kept", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(set_text(k, "v", "1"), ERROR_SUCCESS);
    // Creating and dropping an index leaves the same tables but changes SQLite's schema version,
    // so statements prepared before it have to be prepared again. The set and the read below must
    // succeed regardless.
    EXPECT_EQ(sql(path, "CREATE INDEX passing ON vals(type); DROP INDEX passing;"), "");
    EXPECT_EQ(set_text(k, "v", "2"), ERROR_SUCCESS);
    EXPECT_EQ(read_text("Kept", "v"), "2");
    RegCloseKey(k);
}

namespace {

// A store made through the registry holding HKCU\Software\Kept v = "kept",
// closed again (so that it is the file alone).
void make_store(const std::string& file, const std::string& back) {
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(file + suffix);
    setenv("SORRELIN_REGISTRY", file.c_str(), 1);
    ASSERT_EQ(SorrelinReopenRegistry(), ERROR_SUCCESS);
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Kept", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(set_text(k, "v", "kept"), ERROR_SUCCESS);
    RegCloseKey(k);
    // Going back to the first store closes the new one. SQLite then moves the write-ahead log into
    // the file, so callers can copy it or change its owner as a single file.
    setenv("SORRELIN_REGISTRY", back.c_str(), 1);
    ASSERT_EQ(SorrelinReopenRegistry(), ERROR_SUCCESS);
}

// What a process made of a store: its reopen, a read of Software\Kept, a set
// in it, the creation of another key, and what it printed on stderr.
struct Codes {
    // -1 stands for no result, so a child that ends before reporting fails the comparisons with
    // the expected codes.
    LONG reopen = -1, read = -1, set = -1, create = -1;
};
struct Outcome : Codes {
    std::string stderr_text;
};

constexpr uid_t kOther = 65534; // nobody

// Tries the store at file in a process of its own; as_other runs it as
// another user when the test runs as root, whom no file permission stops.
Outcome try_store(const std::string& file, bool as_other) {
    int res[2], err[2];
    EXPECT_EQ(pipe(res), 0);
    EXPECT_EQ(pipe(err), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(res[0]);
        close(err[0]);
        // Done before the registry is opened, so that its messages go into the pipe.
        dup2(err[1], 2);
        // The order matters: groups first, then the group id, the user id last. Once setuid has
        // given up root, the other two calls would be refused.
        if (as_other && geteuid() == 0 && (setgroups(0, nullptr) || setgid(kOther) || setuid(kOther)))
            _exit(3);
        setenv("SORRELIN_REGISTRY", file.c_str(), 1);
        LONG r[4];
        r[0] = SorrelinReopenRegistry();
        const std::string got = read_text("Software\\Kept", "v");
        // The result is success for the expected text, the error number that read_text put after
        // the '-', or -2 for some other text.
        r[1] = got == "kept" ? ERROR_SUCCESS : got[0] == '-' ? std::stol(got.substr(1)) : -2;
        HKEY k;
        // The set counts as failed whether opening the key for full access or writing the value is
        // refused.
        r[2] = RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Kept", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                               &k, nullptr);
        if (r[2] == ERROR_SUCCESS) {
            r[2] = set_text(k, "w", "new");
            RegCloseKey(k);
        }
        r[3] = RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                               nullptr);
        _exit(write(res[1], r, sizeof r) == sizeof r ? 0 : 4);
    }
    close(res[1]);
    close(err[1]);
    Outcome o;
    LONG r[4];
    // The codes are read first and stderr is drained afterwards, so the child's messages must fit
    // in the pipe. If they filled it, the child would block before sending its codes and both
    // sides would wait.
    if (read(res[0], r, sizeof r) == sizeof r) o.reopen = r[0], o.read = r[1], o.set = r[2], o.create = r[3];
    char buf[512];
    for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;)
        o.stderr_text.append(buf, static_cast<size_t>(n));
    close(res[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return o;
}

std::set<std::string> entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

void chown_tree(const std::string& dir) {
    // Without root the files already belong to the user who tries them, since try_store then
    // changes no user either.
    if (geteuid() != 0) return;
    ASSERT_EQ(chown(dir.c_str(), kOther, kOther), 0);
    for (const auto& e : fs::directory_iterator(dir))
        ASSERT_EQ(lchown(e.path().c_str(), kOther, kOther), 0);
}

} // namespace

// A directory of its own under the temporary one, which another user can
// enter (the build tree may not be open to others).
static std::string open_temp_dir(const char* prefix) {
    std::string dir = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    EXPECT_NE(mkdtemp(dir.data()), nullptr);
    // mkdtemp makes the directory with mode 0700. 0755 lets the other user enter but not write, so
    // the directory itself gives no cause for refusal.
    chmod(dir.c_str(), 0755);
    return dir;
}

TEST_F(Registry, FilesNotOursOrNotSafelyPlacedAreRefusedAndLeftAlone) {
    const std::string dir = open_temp_dir("registry-hostile");
    const std::string ours = dir + "/ours.db";
    make_store(ours, path);
    // The bytes of a good store, from which the cases below build copies that differ in one
    // respect.
    const std::string made = read_file(ours);
    const std::string kTables =
        "CREATE TABLE keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name TEXT NOT NULL,"
        " fold TEXT NOT NULL, class TEXT);"
        "CREATE TABLE vals(key INTEGER, name TEXT, fold TEXT, type INTEGER, data BLOB);"
        "INSERT INTO keys VALUES (2, 0, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER', NULL);";
    const LONG corrupt = ERROR_REGISTRY_CORRUPT, denied = ERROR_ACCESS_DENIED, ok = ERROR_SUCCESS;
    // make receives a path that does not exist yet and returns the name to open: the path itself,
    // a link to it, or a file in a directory made there.
    struct Case {
        const char* what;
        std::function<std::string(const std::string& at)> make; // the store's name for a file at
        Codes expect;
        bool as_other = false;
    };
    const std::vector<Case> cases = {
        {"text",
         [](const std::string& at) {
             write_file(at, "not a database, just some text\n");
             return at;
         },
         {corrupt, corrupt, corrupt, corrupt}},
        {"a database of other tables",
         [](const std::string& at) {
             sql(at, "CREATE TABLE other(x); INSERT INTO other VALUES (1);");
             return at;
         },
         {corrupt, corrupt, corrupt, corrupt}},
        {"a database without tables",
         [](const std::string& at) {
             sql(at, "PRAGMA user_version = 0; VACUUM;");
             return at;
         },
         {corrupt, corrupt, corrupt, corrupt}},
        {"tables named keys and vals of other columns",
         [](const std::string& at) {
             sql(at, "CREATE TABLE keys(a); CREATE TABLE vals(b); PRAGMA user_version = 1;");
             return at;
         },
         {corrupt, corrupt, corrupt, corrupt}},
        {"compatible columns without the keys' constraints",
         [&](const std::string& at) {
             sql(at, kTables + "PRAGMA user_version = 1;");
             return at;
         },
         {corrupt, corrupt, corrupt, corrupt}},
        {"our schema with a trigger",
         [&](const std::string& at) {
             write_file(at, made);
             // The tables and the version are those of a good store, so the trigger alone has to
             // cause the refusal.
             sql(at, "CREATE TRIGGER t AFTER INSERT ON vals BEGIN DELETE FROM keys WHERE id > 4; END;");
             return at;
         },
         {corrupt, corrupt, corrupt, corrupt}},
        {"our schema of another version",
         [&](const std::string& at) {
             write_file(at, made);
             sql(at, "PRAGMA user_version = 2;");
             return at;
         },
         {corrupt, corrupt, corrupt, corrupt}},
        {"a symbolic link to an empty file",
         [&](const std::string& at) {
             write_file(at, "");
             fs::create_symlink(at, at + ".link");
             return at + ".link";
         },
         {denied, denied, denied, denied}},
        {"a symbolic link to a store",
         [&](const std::string& at) {
             write_file(at, made);
             fs::create_symlink(at, at + ".link");
             return at + ".link";
         },
         {denied, denied, denied, denied}},
        {"a directory",
         [](const std::string& at) {
             fs::create_directory(at);
             return at;
         },
         {denied, denied, denied, denied}},
        {"no file in a directory that others can write",
         [](const std::string& at) {
             fs::create_directory(at);
             // chmod is not subject to the umask, which could strip the write bits from a mode
             // given at creation.
             chmod(at.c_str(), 0777);
             return at + "/registry.db";
         },
         {denied, denied, denied, denied}},
        {"a store in a directory that its group can write",
         [&](const std::string& at) {
             fs::create_directory(at);
             chmod(at.c_str(), 0770);
             write_file(at + "/registry.db", made);
             return at + "/registry.db";
         },
         {denied, denied, denied, denied}},
        {"a read-only store",
         [&](const std::string& at) {
             fs::create_directory(at);
             write_file(at + "/registry.db", made);
             chmod((at + "/registry.db").c_str(), 0400);
             // The store must belong to the user who tries it. A foreign owner is a ground for
             // refusal by itself and would hide the read-only case.
             chown_tree(at);
             return at + "/registry.db";
         },
         {ok, ok, denied, denied},
         true},
        {"a store in a read-only directory",
         [&](const std::string& at) {
             fs::create_directory(at);
             write_file(at + "/registry.db", made);
             chown_tree(at);
             // The write bit goes last, because the store first had to be written into the
             // directory.
             chmod(at.c_str(), 0500);
             return at + "/registry.db";
         },
         {ok, ok, denied, denied},
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string at = dir + "/case" + std::to_string(n++);
        const std::string name = c.make(at);
        // For the link cases at is the target, so comparing its bytes shows whether anything was
        // written through the link.
        const std::string watched = fs::is_directory(at) ? at + "/registry.db" : at;
        const bool had = fs::exists(watched);
        const std::string before = had ? read_file(watched) : "";
        // The listings are taken before the attempt, so a journal, log or other file left by it
        // shows up as a difference.
        const auto listed = entries(dir),
                   inside = fs::is_directory(at) ? entries(at) : std::set<std::string>{};
        const Outcome o = try_store(name, c.as_other);
        EXPECT_EQ(o.reopen, c.expect.reopen);
        EXPECT_EQ(o.read, c.expect.read);
        EXPECT_EQ(o.set, c.expect.set);
        EXPECT_EQ(o.create, c.expect.create);
        if (had) {
            EXPECT_EQ(read_file(watched), before) << "the file changed";
        }
        // Refused files get no log beside them; a store that can be read may.
        if (c.expect.reopen != ok) {
            EXPECT_EQ(entries(dir), listed);
            if (fs::is_directory(at)) {
                EXPECT_EQ(entries(at), inside);
            }
        }
        // A refused place is said once, with the name, for all four calls.
        const size_t said = o.stderr_text.find(name);
        if (c.expect.reopen == denied) {
            EXPECT_NE(said, std::string::npos) << o.stderr_text;
            EXPECT_EQ(std::count(o.stderr_text.begin(), o.stderr_text.end(), '\n'), 1) << o.stderr_text;
        }
        // Gives the owner write access again. With mode 0500, remove_all could not delete the
        // store inside unless run as root.
        if (fs::is_directory(at)) chmod(at.c_str(), 0700);
    }
    fs::remove_all(dir);
}

TEST_F(Registry, DevNullAsTheStoreIsRefusedAndGetsNoJournal) {
    // Root could create this file. One that was there before is neither blamed on the test nor
    // removed by it.
    const bool had_journal = fs::exists("/dev/null-journal");
    const Outcome o = try_store("/dev/null", false);
    EXPECT_EQ(o.reopen, ERROR_ACCESS_DENIED);
    EXPECT_EQ(o.set, ERROR_ACCESS_DENIED);
    EXPECT_NE(o.stderr_text.find("/dev/null"), std::string::npos) << o.stderr_text;
    if (!had_journal && fs::exists("/dev/null-journal")) {
        ADD_FAILURE() << "/dev/null-journal was made";
        fs::remove("/dev/null-journal");
    }
}

TEST_F(Registry, AStorePlantedByAnotherUserIsRefusedAndLeftAlone) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    const std::string dir = open_temp_dir("registry-planted");
    const std::string planted = dir + "/registry.db";
    make_store(planted, path);
    ASSERT_EQ(chown(planted.c_str(), kOther, kOther), 0);
    const std::string before = read_file(planted);
    // The attempt stays root, whom file permissions do not stop, and the store itself is a good
    // one. The refusal must therefore come from a look at the owner and not from a failed open.
    const Outcome o = try_store(planted, false);
    EXPECT_EQ(o.reopen, ERROR_ACCESS_DENIED);
    EXPECT_EQ(o.read, ERROR_ACCESS_DENIED);
    EXPECT_EQ(o.create, ERROR_ACCESS_DENIED);
    EXPECT_EQ(read_file(planted), before);
    // The single entry shows that no log or journal was put beside the refused store.
    EXPECT_EQ(entries(dir), std::set<std::string>{"registry.db"});
    fs::remove_all(dir);
}
