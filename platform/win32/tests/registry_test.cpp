// The registry store: names without case, the store readable by sqlite3,
// dispositions, sizes, rights, and what several processes do to it.
#include "test_util.h"

#include <csignal>
#include <random>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

using namespace win32test;

namespace {

using Registry = RegistryFile;

// Opens or makes a key and hands its handle to the caller, who must close it with RegCloseKey. A
// failure is reported with EXPECT, because the ASSERT macros can't be used in a function that
// returns a value. The test therefore goes on after a failure, and k starts as null so that the
// result is defined if the call doesn't set it.
HKEY create(HKEY root, const char* path, DWORD* disposition = nullptr, REGSAM access = KEY_ALL_ACCESS) {
    HKEY k = nullptr;
    EXPECT_EQ(
        RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &k, disposition),
        ERROR_SUCCESS)
        << path;
    return k;
}



} // namespace

TEST_F(Registry, NamesAreCaseInsensitiveAndKeepTheirCase) {
    DWORD disp = 0;
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Demo", &disp);
    EXPECT_EQ(disp, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    ASSERT_EQ(set_text(k, "Level", "3"), ERROR_SUCCESS);
    // The sqlite3 query below expects one row with the name "Level" and the later data, so the
    // second write must replace the first and leave its spelling alone.
    ASSERT_EQ(set_text(k, "LEVEL", "4"), ERROR_SUCCESS); // the same value
    RegCloseKey(k);
    // Both parts of the path differ in case from the first call, so each level has to be found by
    // its folded name for the whole to count as opened.
    HKEY again = create(HKEY_CURRENT_USER, "SOFTWARE\\demo", &disp);
    EXPECT_EQ(disp, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    char data[16];
    DWORD size = sizeof data, type = 0;
    ASSERT_EQ(RegQueryValueExA(again, "level", nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // The size counts the terminator: '4' and its zero, the 3400 that the query below shows in
    // hex.
    EXPECT_EQ(size, 2u);
    EXPECT_STREQ(data, "4");
    RegCloseKey(again);
    // The store holds the names as first written, readable by the sqlite3 program.
    EXPECT_EQ(sql(path, "SELECT k.name, v.name, v.type, hex(v.data) FROM keys k JOIN vals v ON v.key = k.id"),
              "Demo|Level|1|3400\n");
    // The parent is row 2, the root of HKEY_CURRENT_USER, because "Software" lies directly below
    // it. It is still spelled as in the first call, although the second wrote it in capitals.
    EXPECT_EQ(sql(path, "SELECT name FROM keys WHERE parent = 2"), "Software\n");
    // user_version is SQLite's header field for the application's own number, and a new store must
    // carry 1 there.
    EXPECT_EQ(sql(path, "PRAGMA user_version"), "1\n");
}

TEST_F(Registry, AnsiTextIsStoredAsUtf8AndReadBack) {
    HKEY k = create(HKEY_CURRENT_USER, "Caf\xE9"); // é in 1252
    // The empty value name is the key's default value, which RegQueryValueA reads further down.
    ASSERT_EQ(set_text(k, "", "na\xEFve"), ERROR_SUCCESS);
    // Two columns hold the name: the text as given and a capital form to match on. The single byte
    // E9 becomes C3 A9 in UTF-8, and its capital C9 becomes C3 89, so folding reaches beyond
    // ASCII.
    EXPECT_EQ(sql(path, "SELECT name, fold FROM keys WHERE parent = 2"), "Caf\xC3\xA9|CAF\xC3\x89\n");
    char data[16];
    LONG size = sizeof data;
    // The lookup uses the capital byte C9 for a key made with E9, and it succeeds only if the
    // argument is folded in the same way as the stored name.
    ASSERT_EQ(RegQueryValueA(HKEY_CURRENT_USER, "CAF\xC9", data, &size), ERROR_SUCCESS);
    EXPECT_STREQ(data, "na\xEFve");
    // Five characters and the terminator, counted in the caller's code page. The UTF-8 form would
    // need one byte more for the ï.
    EXPECT_EQ(size, 6);
    RegCloseKey(k);
}

TEST_F(Registry, SizesAndMissingValues) {
    HKEY k = create(HKEY_LOCAL_MACHINE, "Sizes");
    const DWORD v = 0x01020304;
    ASSERT_EQ(RegSetValueExA(k, "n", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
    ASSERT_EQ(set_text(k, "s", "hello"), ERROR_SUCCESS);
    DWORD size = 0;
    // Without a data buffer the call only reports the size: "hello" and its terminator make 6.
    // This is how a caller learns how much to allocate.
    EXPECT_EQ(RegQueryValueExA(k, "s", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
    char small[3];
    size = sizeof small;
    // Three bytes can't hold six. The call fails, but it still sets size to the full length, so
    // the caller can try again with a larger buffer.
    EXPECT_EQ(RegQueryValueExA(k, "s", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    DWORD got = 0, type = 0;
    size = sizeof got;
    // The value was written as "n" and is read as "N". A DWORD must come back with its number and
    // its type unchanged.
    EXPECT_EQ(RegQueryValueExA(k, "N", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);
    EXPECT_EQ(got, v);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(RegQueryValueExA(k, "absent", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A buffer without a size is refused, since the call couldn't know how much it may write.
    EXPECT_EQ(RegQueryValueExA(k, "s", nullptr, nullptr, reinterpret_cast<BYTE*>(small), nullptr),
              ERROR_INVALID_PARAMETER);
    // A key without a default value reads as an empty text.
    char text[8] = "x";
    LONG tsize = sizeof text;
    // A null subkey means the key of the handle itself. Text starts as "x" to show that the call
    // writes the empty string, whose size of 1 is the terminator alone.
    EXPECT_EQ(RegQueryValueA(k, nullptr, text, &tsize), ERROR_SUCCESS);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(tsize, 1);
    RegCloseKey(k);
    HKEY none;
    // The parent exists and only the last part is missing. Opening must not make it.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Sizes\\Absent", 0, KEY_READ, &none), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, ReadHandlesRefuseWritesAndKeysWithSubkeysStay) {
    // One call makes all three levels. The handle is closed at once because the rest of the test
    // works by path.
    RegCloseKey(create(HKEY_CURRENT_USER, "A\\B\\C"));
    HKEY ro;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_READ, &ro), ERROR_SUCCESS);
    EXPECT_EQ(set_text(ro, "v", "x"), ERROR_ACCESS_DENIED);
    // The path exists below A, so the refusal comes from the rights of the handle and not from a
    // missing key.
    EXPECT_EQ(RegDeleteKeyA(ro, "B\\C"), ERROR_ACCESS_DENIED);
    RegCloseKey(ro);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A\\B"), ERROR_ACCESS_DENIED); // B has C
    // Keys go from the leaf upwards: once C is gone, B has no subkeys and the same delete that
    // failed above succeeds below.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A\\B\\C"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A\\B\\C"), ERROR_FILE_NOT_FOUND);
    // Deleting folds names too: "a\b" removes the key made as "A\B".
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "a\\b"), ERROR_SUCCESS);
    EXPECT_EQ(sql(path, "SELECT count(*) FROM keys"), "5\n"); // four roots and A
}

TEST_F(Registry, ValuesAreDeletedByNameWithoutCaseAndOnlyWithTheRightToSet) {
    HKEY k = create(HKEY_CURRENT_USER, "V");
    ASSERT_EQ(set_text(k, "Value00", "a"), ERROR_SUCCESS);
    ASSERT_EQ(set_text(k, "", "default"), ERROR_SUCCESS);
    HKEY ro;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "V", 0, KEY_READ, &ro), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(ro, "Value00"), ERROR_ACCESS_DENIED);
    RegCloseKey(ro);
    // The name is given in another case. The second delete, with the original spelling, then finds
    // nothing, which shows that this one removed the value itself.
    EXPECT_EQ(RegDeleteValueA(k, "VALUE00"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(k, "Value00"), ERROR_FILE_NOT_FOUND);
    // With no type, data or size to fill, the query only asks whether the value exists.
    EXPECT_EQ(RegQueryValueExA(k, "Value00", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(k, nullptr), ERROR_SUCCESS); // the default value
    EXPECT_EQ(sql(path, "SELECT count(*) FROM vals"), "0\n");
    // The key is deleted while k is still open on it. From here the two errors differ: an open
    // handle gives ERROR_KEY_DELETED, and the same handle gives ERROR_INVALID_HANDLE once it is
    // closed.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(k, "x"), ERROR_KEY_DELETED);
    RegCloseKey(k);
    EXPECT_EQ(RegDeleteValueA(k, "x"), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, HandlesToDeletedKeysAndBadPathsAndHandles) {
    HKEY k = create(HKEY_CURRENT_USER, "Gone");
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Gone"), ERROR_SUCCESS);
    EXPECT_EQ(set_text(k, "v", "x"), ERROR_KEY_DELETED);
    DWORD size = 0;
    // Reading through the old handle reports the deleted key and not a missing value, so callers
    // can tell the two apart.
    EXPECT_EQ(RegQueryValueExA(k, "v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    // Ids are never reused: a key made again is another key.
    HKEY again = create(HKEY_CURRENT_USER, "Gone");
    EXPECT_EQ(set_text(k, "v", "x"), ERROR_KEY_DELETED);
    RegCloseKey(again);
    // A handle outlives its key and must still be closed. Closing succeeds once, and the second
    // attempt finds no such handle.
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
    HKEY bad;
    // A backslash at the front, or two in the middle, would name a key with an empty name, so both
    // are refused. Backslashes at the end are allowed, as a later test shows.
    EXPECT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, "\\Lead", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &bad, nullptr),
        ERROR_BAD_PATHNAME);
    EXPECT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, "a\\\\b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &bad, nullptr),
        ERROR_BAD_PATHNAME);
    HKEY same;
    // An empty path on a root gives back the root handle itself and no new one, so there is
    // nothing to close here.
    EXPECT_EQ(RegOpenKeyA(HKEY_USERS, "", &same), ERROR_SUCCESS);
    EXPECT_EQ(same, HKEY_USERS);
}

TEST_F(Registry, SqlInNamesAndDataIsOnlyText) {
    // Pasted into a statement, this text would end the string literal and start a statement of its
    // own. It serves as key name, value name and data, so all three have to reach SQLite as plain
    // text.
    const char* evil = "x'); DROP TABLE keys; --";
    HKEY k = create(HKEY_CURRENT_USER, evil);
    ASSERT_EQ(set_text(k, evil, evil), ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_EQ(sql(path, "SELECT count(*) FROM keys"), "5\n"); // the roots and the one key
    char data[64];
    LONG size = sizeof data;
    // The text was stored under the value name, not as the default value, so the default still
    // reads as empty. The key is found again by its odd name.
    ASSERT_EQ(RegQueryValueA(HKEY_CURRENT_USER, evil, data, &size), ERROR_SUCCESS);
    EXPECT_STREQ(data, "");
}

TEST_F(Registry, StringDataGetsTheTerminatorItsSizeLeftOut) {
    HKEY k = create(HKEY_CURRENT_USER, "Text");
    // The length of 5 leaves out the terminator. REG_SZ data gets a zero added, 68656C6C6F00 in
    // the store, while the same bytes as REG_BINARY stay five long.
    ASSERT_EQ(RegSetValueExA(k, "short", 0, REG_SZ, reinterpret_cast<const BYTE*>("hello"), 5),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k, "bin", 0, REG_BINARY, reinterpret_cast<const BYTE*>("hello"), 5),
              ERROR_SUCCESS);
    EXPECT_EQ(sql(path, "SELECT name, hex(data) FROM vals ORDER BY name"),
              "bin|68656C6C6F\nshort|68656C6C6F00\n");
    char data[8];
    DWORD size = 5; // one short of the terminated text
    EXPECT_EQ(RegQueryValueExA(k, "short", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    // Unterminated text in the store (another writer's) is terminated in a
    // buffer with room for it; its size stays what is stored.
    sql(path, "INSERT INTO vals SELECT key, 'raw', 'RAW', 1, X'6869' FROM vals WHERE name = 'short'");
    // The filler shows which bytes the call writes: an 'x' left in place was not touched.
    std::memset(data, 'x', sizeof data);
    size = sizeof data;
    EXPECT_EQ(RegQueryValueExA(k, "raw", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size),
              ERROR_SUCCESS);
    // The two stored bytes are reported even though a third, the terminator, is written. A caller
    // that trusts the size must not count on it to include the zero.
    EXPECT_EQ(size, 2u);
    // 'h', 'i', the added zero, and then the filler: one byte is added and nothing beyond it
    // changes.
    EXPECT_EQ(std::string(data, 4), std::string("hi\0x", 4));
    std::memset(data, 'x', sizeof data);
    // The buffer is exactly as long as the stored data, so there is no room for a terminator. The
    // call still succeeds, and the third byte must stay 'x'.
    size = 2;
    EXPECT_EQ(RegQueryValueExA(k, "raw", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(data, 3), "hix");
    // A missing value has no size.
    size = 77;
    EXPECT_EQ(RegQueryValueExA(k, "absent", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size),
              ERROR_FILE_NOT_FOUND);
    // The 77 put in beforehand shows that the call itself sets the size to zero, even with a
    // buffer given.
    EXPECT_EQ(size, 0u);
    RegCloseKey(k);
}

TEST_F(Registry, PathsRightsAndResultsAsCallersOfThePlatformExpect) {
    // Trailing backslashes name the key before them.
    DWORD disp = 0;
    HKEY made = create(HKEY_CURRENT_USER, "Software\\Test\\\\", &disp);
    EXPECT_EQ(disp, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    ASSERT_EQ(set_text(made, "v", "1"), ERROR_SUCCESS);
    // One and two backslashes at the end must both lead to the key made above, for opening as well
    // as for creating.
    for (const char* trailing : {"Software\\Test\\", "Software\\Test\\\\"}) {
        HKEY k = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, trailing, 0, KEY_READ, &k), ERROR_SUCCESS) << trailing;
        DWORD size = 0;
        // Finding "v" shows that the handle is on Test itself and not on a child with an empty
        // name.
        EXPECT_EQ(RegQueryValueExA(k, "v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS) << trailing;
        RegCloseKey(k);
        RegCloseKey(create(HKEY_CURRENT_USER, trailing, &disp));
        EXPECT_EQ(disp, static_cast<DWORD>(REG_OPENED_EXISTING_KEY)) << trailing;
    }
    // Four roots, Software and Test: the backslashes at the end made no further rows.
    EXPECT_EQ(sql(path, "SELECT count(*) FROM keys"), "6\n");

    // Failed opens and creates leave no handle behind.
    HKEY const junk = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1234));
    // The handle is set to a junk value before each call, so a null afterwards shows that the
    // failing call cleared it.
    HKEY out = junk;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Absent", 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(out, nullptr);
    out = junk;
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Absent", &out), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(out, nullptr);
    out = junk;
    // An empty path returns the given handle only if that handle is valid. Junk must not be passed
    // back as a success.
    EXPECT_EQ(RegOpenKeyA(junk, "", &out), ERROR_INVALID_HANDLE);
    EXPECT_EQ(out, nullptr);
    out = junk;
    EXPECT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, "\\Lead", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
        ERROR_BAD_PATHNAME);
    EXPECT_EQ(out, nullptr);

    // Any valid handle may create below its key; reading and writing still
    // need their rights.
    HKEY notify = nullptr, sub = nullptr, wr = nullptr, rd = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_NOTIFY, &notify), ERROR_SUCCESS);
    // KEY_NOTIFY includes neither reading nor writing, yet the create succeeds, and the new handle
    // gets the full access it asked for regardless of its parent's.
    EXPECT_EQ(RegCreateKeyExA(notify, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0, KEY_WRITE, &wr), ERROR_SUCCESS);
    DWORD size = 0;
    // KEY_WRITE doesn't include the right to query, so even asking for a size is refused.
    EXPECT_EQ(RegQueryValueExA(wr, "v", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0, KEY_READ, &rd), ERROR_SUCCESS);
    EXPECT_EQ(set_text(rd, "v", "2"), ERROR_ACCESS_DENIED);

    // "" deletes the key itself; the roots stay.
    EXPECT_EQ(RegDeleteKeyA(sub, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteKeyA(sub, ""), ERROR_SUCCESS);
    EXPECT_EQ(set_text(sub, "v", "x"), ERROR_KEY_DELETED);
    HKEY gone;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Sub", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(notify, ""), ERROR_ACCESS_DENIED); // KEY_NOTIFY may not delete
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
    // The handle sub is closed like the others although its key is deleted, since the handle
    // remains until it is closed.
    for (HKEY k : {notify, sub, wr, rd, made})
        RegCloseKey(k);
    EXPECT_EQ(sql(path, "SELECT count(*) FROM keys"), "6\n");
}

TEST_F(Registry, NamesAndDepthBeyondThePlatformsLimitsAreRefusedBeforeAnyWrite) {
    // Builds a path of the given number of levels, so deep(3) is D\D\D. All depths share the same
    // prefix.
    auto deep = [](int levels) {
        std::string p = "D";
        for (int i = 1; i < levels; ++i)
            p += "\\D";
        return p;
    };
    // This key lies 256 levels down and is the starting point for the cases that pass the limit
    // only when the depth above the handle is counted.
    HKEY half = create(HKEY_CURRENT_USER, deep(256).c_str());
    HKEY value_key = create(HKEY_CURRENT_USER, "Values");
    // Taken after the setup and before the refused calls. The same two counts are compared
    // afterwards, so a call that made some levels before failing would show.
    const std::string before = sql(path, "SELECT count(*) FROM keys; SELECT count(*) FROM vals");
    // The helpers return the result code and close what they open, so a case below is just a label
    // and a number.
    auto make = [](HKEY root, const std::string& sub) {
        HKEY k = nullptr;
        const LONG rc =
            RegCreateKeyExA(root, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
        if (rc == ERROR_SUCCESS) RegCloseKey(k);
        return rc;
    };
    auto open = [](HKEY root, const std::string& sub) {
        HKEY k = nullptr;
        const LONG rc = RegOpenKeyExA(root, sub.c_str(), 0, KEY_READ, &k);
        if (rc == ERROR_SUCCESS) RegCloseKey(k);
        return rc;
    };
    auto set = [&](const std::string& name) {
        return RegSetValueExA(value_key, name.c_str(), 0, REG_DWORD,
                              reinterpret_cast<const BYTE*>("\1\0\0\0"), 4);
    };
    const std::string e_acute(256, '\xE9'); // one character each, two bytes in the store
    struct Case {
        const char* what;
        LONG got;
    };
    // The calls run while this array is being filled, in the order written, and the loop below
    // only looks at their results. A handle 256 deep plus 257 levels makes 513, one too many, just
    // like 513 levels in a single path.
    const Case refused[] = {
        {"a key name of 256 characters", make(HKEY_CURRENT_USER, std::string(256, 'k'))},
        {"a key name of 256 two-byte characters", make(HKEY_CURRENT_USER, e_acute)},
        {"such a name deep in a path", make(HKEY_CURRENT_USER, "New\\" + std::string(256, 'k'))},
        {"513 levels", make(HKEY_CURRENT_USER, deep(513))},
        {"257 levels below a key 256 deep", make(half, deep(257))},
        {"100000 levels", make(HKEY_CURRENT_USER, deep(100000))},
        {"opening a name of 256 characters", open(HKEY_CURRENT_USER, std::string(256, 'k'))},
        {"a value name of 16384 characters", set(std::string(16384, 'v'))},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(c.got, ERROR_INVALID_PARAMETER) << c.what;
    }
    EXPECT_EQ(sql(path, "SELECT count(*) FROM keys; SELECT count(*) FROM vals"), before);
    // These calls do write, so they must come after the comparison of the counts. The limits are
    // 255 characters for a key name, 512 levels and 16383 characters for a value name. The 255
    // accented characters take 510 bytes in the store and still pass: characters count, not bytes.
    const Case accepted[] = {
        {"a key name of 255 characters", make(HKEY_CURRENT_USER, std::string(255, 'k'))},
        {"a key name of 255 two-byte characters", make(HKEY_CURRENT_USER, e_acute.substr(1))},
        {"512 levels", make(HKEY_CURRENT_USER, deep(512))},
        {"256 levels below a key 256 deep", make(half, deep(256))},
        {"a value name of 16383 characters", set(std::string(16383, 'v'))},
    };
    for (const Case& c : accepted) {
        EXPECT_EQ(c.got, ERROR_SUCCESS) << c.what;
    }
    RegCloseKey(half);
    RegCloseKey(value_key);
}

TEST_F(Registry, TwoProcessesCreatingKeysAtOnceMakeEachOnce) {
    const int kKeys = 60;
    int pipes[2][2];
    pid_t kids[2];
    for (int c = 0; c < 2; ++c) {
        ASSERT_EQ(pipe(pipes[c]), 0);
        // Each child makes the shared keys in the same order as the other, so both compete for the
        // same names, and a set of its own in between. It leaves with _exit, so the test program's
        // own cleanup doesn't run a second time in the child.
        kids[c] = fork();
        if (kids[c] == 0) {
            close(pipes[c][0]);
            std::string created;
            for (int i = 0; i < kKeys; ++i) {
                DWORD disp = 0;
                HKEY k;
                const std::string shared = "Shared\\K" + std::to_string(i);
                const std::string own = "Own" + std::to_string(c) + "\\K" + std::to_string(i);
                if (RegCreateKeyExA(HKEY_CURRENT_USER, shared.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    &k, &disp) != ERROR_SUCCESS)
                    _exit(2);
                // One digit for each shared key: '1' if this process made it, '0' if the other was
                // first.
                created += disp == REG_CREATED_NEW_KEY ? '1' : '0';
                RegCloseKey(k);
                // Nobody else writes below this child's own key, so anything but a new key is a
                // failure. The exit codes 2, 3 and 4 tell which step went wrong.
                if (RegCreateKeyExA(HKEY_CURRENT_USER, own.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    &k, &disp) != ERROR_SUCCESS ||
                    disp != REG_CREATED_NEW_KEY)
                    _exit(3);
                RegCloseKey(k);
            }
            if (write(pipes[c][1], created.data(), created.size()) != static_cast<ssize_t>(created.size()))
                _exit(4);
            _exit(0);
        }
        // The parent must give up its write end, or the read loop below would wait for ever. Doing
        // it before the next fork also keeps the second child from inheriting the first pipe's
        // write end.
        close(pipes[c][1]);
    }
    std::string made[2];
    for (int c = 0; c < 2; ++c) {
        char buf[256];
        ssize_t n;
        // Reads until the child has closed its end by exiting, and only then waits for its status.
        while ((n = read(pipes[c][0], buf, sizeof buf)) > 0)
            made[c].append(buf, static_cast<size_t>(n));
        close(pipes[c][0]);
        int status = 0;
        waitpid(kids[c], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << c << " status " << status;
    }
    // Both strings must be complete before they are indexed. A short one ends the test here.
    ASSERT_EQ(made[0].size(), static_cast<size_t>(kKeys));
    ASSERT_EQ(made[1].size(), static_cast<size_t>(kKeys));
    // The two digits for a key must add up to 1: a sum of 2 means both processes believe they made
    // it, and 0 means neither does.
    for (int i = 0; i < kKeys; ++i)
        EXPECT_EQ((made[0][i] - '0') + (made[1][i] - '0'), 1) << "key " << i;
    // Four roots, Shared, Own0, Own1 and three times kKeys children.
    EXPECT_EQ(sql(path, "SELECT count(*) FROM keys"), std::to_string(7 + 3 * kKeys) + "\n");
}

TEST_F(Registry, AKilledWriterLosesNoCommittedKey) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t kid = fork();
    if (kid == 0) {
        close(fds[0]);
        // The loop has no end of its own: the child writes keys until it is killed, so the kill
        // can fall anywhere in its work.
        for (int i = 0;; ++i) {
            HKEY k;
            const std::string name = "Kill\\K" + std::to_string(i);
            if (RegCreateKeyExA(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                                nullptr))
                _exit(2);
            set_text(k, "v", name);
            RegCloseKey(k);
            const char done = 'k';
            // The byte is sent only after the calls for the key and its value have returned, so
            // each byte the parent reads stands for one finished key.
            if (write(fds[1], &done, 1) != 1) _exit(3);
        }
    }
    // With its own write end closed, the parent sees the end of the pipe if the child dies early
    // and doesn't hang.
    close(fds[1]);
    char c;
    int committed = 0;
    while (committed < 40 && read(fds[0], &c, 1) == 1)
        ++committed;
    // SIGKILL can't be caught, so the child has no chance to finish a transaction or close the
    // store. The wait makes sure that it is gone before the file is checked.
    kill(kid, SIGKILL);
    waitpid(kid, nullptr, 0);
    close(fds[0]);
    EXPECT_EQ(sql(path, "PRAGMA integrity_check"), "ok\n");
    // Opens the store afresh, so the reads below start from what the killed process left in the
    // files.
    ASSERT_EQ(SorrelinReopenRegistry(), ERROR_SUCCESS);
    // Only the keys counted through the pipe are checked. The child may have got further, and
    // nothing is claimed about those keys.
    for (int i = 0; i < committed; ++i) {
        char data[32];
        DWORD size = sizeof data;
        HKEY k;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, ("Kill\\K" + std::to_string(i)).c_str(), 0, KEY_READ, &k),
                  ERROR_SUCCESS)
            << i;
        EXPECT_EQ(RegQueryValueExA(k, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size),
                  ERROR_SUCCESS);
        RegCloseKey(k);
    }
}

TEST_F(Registry, AValueWrittenInAStaticDestructorIsReadByTheNextProcess) {
    // std::system returns after the program has ended, so its static destructors have run by the
    // time the value is read.
    ASSERT_EQ(std::system(WIN32_STATIC_WRITER), 0);
    char data[32];
    DWORD size = sizeof data;
    HKEY k;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "static", 0, KEY_READ, &k), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(k, "value", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(data, "written late");
    RegCloseKey(k);
}

TEST_F(Registry, NewStoreFileIsPrivate) {
    HKEY k = create(HKEY_CURRENT_USER, "P");
    RegCloseKey(k);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits. What remains must be read and write for the owner and
    // nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Registry, DamagedStoresAreRefusedOrReadSafely) {
    // Twenty values of 50 to 69 characters give the damage below some content to hit.
    for (int i = 0; i < 20; ++i) {
        HKEY k = create(HKEY_CURRENT_USER, ("Fuzz\\K" + std::to_string(i)).c_str());
        set_text(k, "v", std::string(50 + i, 'x'));
        RegCloseKey(k);
    }
    const std::string good = scratch("good.db");
    setenv("SORRELIN_REGISTRY", good.c_str(), 1);
    ASSERT_EQ(SorrelinReopenRegistry(), ERROR_SUCCESS); // closes the first store, folding in its log
    std::filesystem::copy_file(path, good, std::filesystem::copy_options::overwrite_existing);
    const std::string bytes = read_file(good);
    // The fixed seed makes each run damage the same bytes, so a failure can be repeated.
    std::mt19937 rng(5);
    const std::string damaged = scratch("damaged.db");
    for (int round = 0; round < 120; ++round) {
        std::string s = bytes;
        // Changes one to eight bytes at random places. About one round in six also cuts the file
        // short, possibly to nothing.
        for (int n = 1 + static_cast<int>(rng() % 8); n; --n)
            s[rng() % s.size()] = static_cast<char>(rng());
        if (rng() % 6 == 0) s.resize(rng() % s.size());
        // SQLite keeps its log and shared memory in files beside the database. Those of the
        // previous round must go, or they could be applied to the new file.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(damaged + suffix);
        write_file(damaged, s);
        // The reopen takes the store's path from this variable, so it has to be set before the
        // call.
        setenv("SORRELIN_REGISTRY", damaged.c_str(), 1);
        const LONG opened = SorrelinReopenRegistry();
        if (opened != ERROR_SUCCESS) {
            // Only these two errors are acceptable. Where the file is judged corrupt, its bytes
            // must also be just as they were written.
            EXPECT_TRUE(opened == ERROR_REGISTRY_CORRUPT || opened == ERROR_REGISTRY_IO_FAILED) << opened;
            if (opened == ERROR_REGISTRY_CORRUPT) {
                EXPECT_EQ(read_file(damaged), s); // refused and untouched
            }
            continue;
        }
        for (int i = 0; i < 20; ++i) {
            HKEY k;
            // The store opened, but the damage may still have hit this key, so one that can't be
            // opened is skipped.
            if (RegOpenKeyExA(HKEY_CURRENT_USER, ("Fuzz\\K" + std::to_string(i)).c_str(), 0, KEY_READ, &k))
                continue;
            char data[128];
            DWORD size = sizeof data;
            // The result is ignored, since damaged data may fail to read. What has to hold is that
            // the reported size stays within the buffer of 128 bytes.
            RegQueryValueExA(k, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
            EXPECT_LE(size, sizeof data);
            RegCloseKey(k);
        }
    }
    // Puts the process back on the undamaged store, since the path and the open store belong to
    // the whole process.
    setenv("SORRELIN_REGISTRY", path.c_str(), 1);
    EXPECT_EQ(SorrelinReopenRegistry(), ERROR_SUCCESS);
}
