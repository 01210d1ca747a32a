// Shared memory, semaphores, events, waits and processes, within this
// process and with win32_peer.
#include "test_util.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

using namespace win32test;

namespace {

// Names of this test process, and the segments they leave in /dev/shm.
class Named : public ::testing::Test {
  protected:
    // The process id keeps the objects of test programs running at the same time apart, and lets
    // segments() tell this program's names from others.
    std::string tag = "w32t" + std::to_string(getpid()) + "_";
    std::string name(const std::string& n) const { return tag + n; }
    // Segment names begin with the effective user id, so this must stay equal to the prefix the
    // library uses, or segments() finds nothing.
    static std::string prefix() { return "sorrelin-obj-" + std::to_string(geteuid()) + "-"; }
    // Counts what is really left in shared memory, whichever process made it: names passed to the
    // peer carry the same tag and are listed too.
    std::vector<std::string> segments() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator("/dev/shm")) {
            const std::string n = e.path().filename().string();
            if (n.starts_with(prefix()) && n.find(tag) != std::string::npos) out.push_back(n);
        }
        return out;
    }
    // Removes what a failed test, or an object without a last close, leaves behind. The directory
    // lists names without the leading slash that shm_unlink takes.
    void TearDown() override {
        for (const auto& n : segments())
            shm_unlink(("/" + n).c_str());
    }
};

// Runs win32_peer with args.
bool start_peer(const std::string& args, PROCESS_INFORMATION& pi) {
    // The program's path is quoted so that spaces in it do not split it. The line is a std::string
    // because CreateProcessA takes a writable buffer.
    std::string line = std::string("\"") + WIN32_PEER + "\" " + args;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    // There is no thread handle and the thread id repeats the process id, so callers have only
    // hProcess to close.
    EXPECT_EQ(pi.hThread, nullptr);
    EXPECT_EQ(pi.dwProcessId, pi.dwThreadId);
    return true;
}

// A file that does not exist gives an empty list, so a peer that wrote nothing shows up as a
// mismatch in the caller's comparison.
std::vector<std::string> lines_of(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

} // namespace

TEST_F(Named, SharedMemoryIsOneBlockForEveryHandleOfItsName) {
    HANDLE a =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16204, name("block").c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    // The name exists, so the size 99 has no effect: the view of b below reaches byte 16203. Both
    // outcomes return a handle, and only the last error tells a new block from an existing one.
    HANDLE b =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 99, name("block").c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    HANDLE c = OpenFileMappingA(FILE_MAP_READ, FALSE, name("block").c_str());
    ASSERT_NE(c, nullptr);
    auto* va = static_cast<char*>(MapViewOfFileEx(a, FILE_MAP_ALL_ACCESS, 0, 0, 0, nullptr));
    auto* vb = static_cast<char*>(MapViewOfFile(b, FILE_MAP_WRITE, 0, 0, 0)); // the size as made
    const auto* vc = static_cast<const char*>(MapViewOfFile(c, FILE_MAP_READ, 0, 0, 16204));
    ASSERT_TRUE(va && vb && vc);
    EXPECT_EQ(vb[16203], 0); // zero-filled
    // Offset 16000 lies far beyond the 99 bytes b asked for, and the text with its terminator
    // takes 10 bytes, which still fit into 16204.
    std::strcpy(va + 16000, "one block");
    EXPECT_STREQ(vb + 16000, "one block");
    EXPECT_STREQ(vc + 16000, "one block");
    EXPECT_EQ(MapViewOfFile(c, FILE_MAP_WRITE, 0, 0, 0), nullptr); // opened for reading
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(segments().size(), 1u);
    // A block lives as long as any handle or view of it. Closing the handles first and unmapping
    // afterwards shows that views alone are enough, and that the last unmap removes the segment
    // and its name.
    for (HANDLE h : {a, b, c})
        EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(segments().size(), 1u); // the views hold it
    EXPECT_TRUE(UnmapViewOfFile(va));
    EXPECT_TRUE(UnmapViewOfFile(vb));
    EXPECT_TRUE(UnmapViewOfFile(vc));
    EXPECT_TRUE(segments().empty());
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, name("block").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(Named, NamesAreOneNamespaceKeptInsideTheUsersPrefix) {
    HANDLE sem = CreateSemaphoreA(nullptr, 0, 1, name("shared/../name").c_str());
    ASSERT_NE(sem, nullptr);
    ASSERT_EQ(segments().size(), 1u);
    // A slash cannot appear inside a segment name, so each becomes %2F. The dots stay, but without
    // slashes they cannot lead out of the prefix.
    EXPECT_EQ(segments()[0], prefix() + tag + "shared%2F..%2Fname");
    // Semaphores, events and mappings share their names, so asking for another kind of object
    // under a taken name fails instead of making a second one.
    EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, name("shared/../name").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, name("shared/../name").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // The 250 characters, the tag and the prefix together exceed the 255 bytes Linux allows for a
    // file name; the name is refused, not shortened.
    EXPECT_EQ(CreateSemaphoreA(nullptr, 0, 1, name(std::string(250, 'n')).c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_TRUE(CloseHandle(sem));

    // A segment that others may open is not trusted.
    const std::string foreign = "/" + prefix() + name("foreign");
    // The segment gets the exact name the library would use for "foreign", so the create call
    // below meets it instead of making its own.
    const int fd = shm_open(foreign.c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(fd, 0);
    // The process's umask may have removed permission bits when the segment was made, for example
    // 0644 to 0600, so the mode is set again explicitly.
    fchmod(fd, 0644);
    ftruncate(fd, 4096);
    close(fd);
    EXPECT_EQ(CreateSemaphoreA(nullptr, 0, 1, name("foreign").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

TEST_F(Named, SemaphoreCountsUpToItsMaximum) {
    struct Bad {
        LONG initial, maximum;
    };
    // The maximum must be at least 1 and the initial count must lie between 0 and the maximum;
    // each row breaks one of these bounds.
    for (const Bad b : {Bad{0, 0}, Bad{-1, 3}, Bad{4, 3}}) {
        EXPECT_EQ(CreateSemaphoreA(nullptr, b.initial, b.maximum, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    HANDLE s = CreateSemaphoreA(nullptr, 1, 3, name("sem").c_str());
    ASSERT_NE(s, nullptr);
    LONG before = -1;
    // The count goes from 1 to 1 + 2 = 3, the maximum, and the call reports the count before the
    // change.
    EXPECT_TRUE(ReleaseSemaphore(s, 2, &before));
    EXPECT_EQ(before, 1);
    // One more would make 4. The refused release must leave the count at 3, which the waits below
    // confirm by succeeding exactly three times.
    EXPECT_FALSE(ReleaseSemaphore(s, 1, &before));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TOO_MANY_POSTS));
    EXPECT_FALSE(ReleaseSemaphore(s, 0, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    HANDLE again = OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, name("sem").c_str());
    ASSERT_NE(again, nullptr);
    // The waits alternate between the two handles, so they can take all three counts only if both
    // refer to one semaphore.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(WaitForSingleObject(i % 2 ? s : again, 0), WAIT_OBJECT_0) << i;
    EXPECT_EQ(WaitForSingleObject(s, 20), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseSemaphore(again, 3, &before));
    EXPECT_EQ(before, 0);
    CloseHandle(s);
    CloseHandle(again);
}

TEST_F(Named, EventsResetByHandOrByTheWaitTheyEnd) {
    // The second argument selects the manual reset and the third the initial state: manual starts
    // unsignalled, automatic starts signalled.
    HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, name("manual").c_str());
    HANDLE automatic = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    ASSERT_TRUE(manual && automatic);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    // The second wait also succeeds, because a wait does not reset a manual event; only ResetEvent
    // does.
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    // The wait that succeeds takes the signal with it, so the next one times out without any
    // ResetEvent.
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
    EXPECT_FALSE(SetEvent(nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, name("never").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    CloseHandle(manual);
    CloseHandle(automatic);
}

TEST_F(Named, WaitForAnyTakesTheFirstSignalledInOrder) {
    HANDLE sem = CreateSemaphoreA(nullptr, 0, 5, nullptr);
    HANDLE e1 = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE e2 = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Objects are signalled from the last to the first. The manual events stay signalled, so each
    // new result, 2, then 1, then 0, shows that the lowest signalled index wins.
    const HANDLE all[] = {sem, e1, e2};
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 30), WAIT_TIMEOUT);
    SetEvent(e2);
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 1000), WAIT_OBJECT_0 + 2);
    SetEvent(e1);
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 1000), WAIT_OBJECT_0 + 1);
    ReleaseSemaphore(sem, 1, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 1000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 1000), WAIT_OBJECT_0 + 1); // the count was taken
    // A file handle is valid but cannot be waited on, and one such entry fails the whole call.
    HANDLE file = CreateFileA(scratch("f").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const HANDLE bad[] = {sem, file};
    EXPECT_EQ(WaitForMultipleObjects(2, bad, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForMultipleObjects(0, all, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // Waiting for all objects at once is not supported and is refused, rather than treated as a
    // wait for any.
    EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
    for (HANDLE h : {sem, e1, e2, file})
        CloseHandle(h);
}

TEST_F(Named, AnotherProcessSignalsThroughNamedObjects) {
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, name("go").c_str());
    HANDLE done = CreateSemaphoreA(nullptr, 0, 1, name("done").c_str());
    ASSERT_TRUE(go && done);
    PROCESS_INFORMATION pi{};
    // The peer gets only the two names, so the signals can reach it and come back only through the
    // shared objects.
    ASSERT_TRUE(start_peer("signal " + name("go") + " " + name("done"), pi));
    HANDLE peer = pi.hProcess;
    EXPECT_EQ(WaitForSingleObject(done, 50), WAIT_TIMEOUT); // it waits for go
    EXPECT_EQ(WaitForSingleObject(peer, 0), WAIT_TIMEOUT);
    SetEvent(go);
    // done stands before the process, so index 0 is reported even if the peer has already ended
    // when the wait looks.
    const HANDLE both[] = {done, peer};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(peer, 10000), WAIT_OBJECT_0);
    // The first wait took the only count of done, which leaves the process as the only signalled
    // entry.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0),
              WAIT_OBJECT_0 + 1); // an ended process stays signalled
    EXPECT_TRUE(CloseHandle(peer));
    CloseHandle(go);
    CloseHandle(done);
    // Holds only if the peer gave up its handles as well, since any holder would keep the
    // segments.
    EXPECT_TRUE(segments().empty());
}

TEST_F(Named, ObjectsOfAProcessThatDiedAreMadeAnew) {
    HANDLE ready = CreateSemaphoreA(nullptr, 0, 1, name("ready").c_str());
    PROCESS_INFORMATION peer{};
    ASSERT_TRUE(start_peer("hold " + name("stale") + " " + name("ready"), peer));
    // Waiting for this signal ensures that the peer has made the block before the test opens the
    // same name; without it the test might create the block first.
    ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
    HANDLE live =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name("stale").c_str());
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS)); // the peer holds it
    const char* view = static_cast<const char*>(MapViewOfFile(live, FILE_MAP_READ, 0, 0, 0));
    EXPECT_STREQ(view, "held");
    UnmapViewOfFile(view);
    // The test must give up its own view and handle here, or it would itself be a live holder
    // after the peer is killed.
    CloseHandle(live);

    // Killed, the peer never closes its handles: the block stays, but no
    // live process holds it.
    ASSERT_EQ(kill(pid_t(peer.dwProcessId), SIGKILL), 0);
    // The kill only sends the signal; the wait makes sure that the peer has ended before its
    // leftovers are examined.
    ASSERT_EQ(WaitForSingleObject(peer.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(peer.hProcess);
    // These are the block and the ready semaphore, which this process still holds.
    ASSERT_EQ(segments().size(), 2u);
    // The same call that found an existing block above must now report a new one: ERROR_SUCCESS,
    // and a first byte of 0 where "held" was.
    HANDLE fresh =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name("stale").c_str());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    view = static_cast<const char*>(MapViewOfFile(fresh, FILE_MAP_READ, 0, 0, 0));
    EXPECT_EQ(view[0], 0);
    UnmapViewOfFile(view);
    CloseHandle(fresh);
    CloseHandle(ready);
    EXPECT_TRUE(segments().empty());
}

TEST_F(Named, CommandLinesSplitByThePlatformsRules) {
    struct Case {
        const char* args;
        std::vector<std::string> expected;
    };
    // Backslashes are literal unless a quote follows. In the third row, the four before the quote
    // give two and the quote opens "d e", while a single one makes the quote itself literal.
    // Inside quotes a doubled quote stands for one, and single quotes mean nothing.
    const Case cases[] = {
        {"a  b\tc", {"a", "b", "c"}},
        {"\"two words\" x\"y z\"w", {"two words", "xy zw"}},
        {"a\\\\b \\\"q\\\" c\\\\\\\\\"d e\"", {"a\\\\b", "\"q\"", "c\\\\d e"}},
        {"\"say \"\"hi\"\"\" ''", {"say \"hi\"", "''"}},
        {"semi ; touch $HOME/x `id`", {"semi", ";", "touch", "$HOME/x", "`id`"}}, // no shell
    };
    for (const auto& c : cases) {
        const std::string out = scratch("args.txt");
        // Removed for each row, so that a peer that writes nothing cannot pass with the result of
        // the row before.
        std::filesystem::remove(out);
        PROCESS_INFORMATION pi{};
        // The path is placed in the line without quotes, so the scratch directory must not contain
        // spaces.
        ASSERT_TRUE(start_peer("args " + out + " " + c.args, pi)) << c.args;
        // The peer must have ended before its file is read, or the list could be incomplete.
        ASSERT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
        CloseHandle(pi.hProcess);
        EXPECT_EQ(lines_of(out), c.expected) << c.args;
    }
}

TEST_F(Named, ProcessesStartWithoutTheCallersDescriptorsUnlessAsked) {
    // Opened without O_CLOEXEC, since otherwise the descriptor would be closed in the new program
    // even when inheriting is asked for.
    const int open_fd = ::open("/dev/null", O_RDONLY); // inheritable
    // A number below 3 would be a standard stream, whose presence in the peer says nothing about
    // inheriting.
    ASSERT_GE(open_fd, 3);
    for (const BOOL inherit : {FALSE, TRUE}) {
        const std::string out = scratch("fds.txt");
        std::filesystem::remove(out);
        std::string line = std::string(WIN32_PEER) + " fds " + out;
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, inherit, 0, nullptr, nullptr,
                                   nullptr, &pi));
        ASSERT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
        CloseHandle(pi.hProcess);
        const auto fds = lines_of(out);
        // The peer lists its open descriptors one to a line, so the search is for the descriptor's
        // number as a whole line.
        const bool seen = std::find(fds.begin(), fds.end(), std::to_string(open_fd)) != fds.end();
        EXPECT_EQ(seen, bool(inherit));
    }
    ::close(open_fd);
}

TEST_F(Named, AProgramThatCannotStartFailsTheCall) {
    struct Case {
        const char* application;
        std::string line;
        const char* directory;
        DWORD error;
    };
    const std::string text = scratch("text");
    write_file(text, "not a program");
    // The file is made executable, so starting it fails because of its content and not because of
    // its permissions.
    chmod(text.c_str(), 0755);
    // The program may be named by the application argument or by the first word of the line, and
    // an empty line names none. In the last row the program exists and only the directory is
    // missing, which has an error of its own.
    const Case cases[] = {
        {nullptr, "no-such-program-here x", nullptr, ERROR_FILE_NOT_FOUND},
        {"/no/such/file", "x", nullptr, ERROR_FILE_NOT_FOUND},
        {nullptr, "", nullptr, ERROR_FILE_NOT_FOUND},
        {nullptr, text, nullptr, ERROR_BAD_EXE_FORMAT},
        {nullptr, std::string(WIN32_PEER) + " fds x", "/no/such/dir", ERROR_DIRECTORY},
    };
    for (const auto& c : cases) {
        // The rows are const, while the call takes a writable line, so each run gets its own copy.
        std::string line = c.line;
        PROCESS_INFORMATION pi{};
        EXPECT_FALSE(CreateProcessA(c.application, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    c.directory, nullptr, &pi))
            << c.line;
        EXPECT_EQ(GetLastError(), c.error) << c.line;
        // A failed start must leave the zeroed structure without a process handle, so there is
        // nothing to close or wait for.
        EXPECT_EQ(pi.hProcess, nullptr);
    }
}
