// Class objects from test servers registered in a store of the test's own,
// under the application's key, the shared key and HKEY_CLASSES_ROOT.
#include "classmill_cache.h"
#include "classmill_server.h"

#include "sorrelin/com/hresults.h"
#include "sorrelin/com/connection.h"
#include "sorrelin/win32/messagebox.h"
#include "sorrelin/win32/testing.h"

#include "scratch.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Checks which registration names a class's server, what the cache holds on to, and how failures
// are reported. The fixture gives each test a registry store of its own and a cache for the
// application "Survey". Tests write server paths under one of three places, ask for the class
// object, and compare it and the reference and lock counts with those read straight from the
// loaded test server. TearDown leaves the cache alone, so each test ends by destroying it; one
// left over would keep its old contents and name.
constexpr CLSID class_a = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
constexpr CLSID class_b = {0x0000ABCD, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};
constexpr CLSID class_c = {0xFEDCBA98, 0x7654, 0x3210, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
const std::string text_a = "{12345678-9ABC-DEF0-0123-456789ABCDEF}";

enum Place { OwnKey, SharedKey, ClassesRoot };

// The text has 38 characters, braces included; the 39 counts the terminator, which the returned
// string leaves out.
std::string clsid_text(const CLSID& clsid) {
    WCHAR wide[39];
    EXPECT_EQ(StringFromGUID2(clsid, wide, 39), 39);
    return std::string(wide, wide + 38);
}

// The path is relative to root_of(place). "Survey" has to match the name given to InitializeCache
// in SetUp.
std::string key_of(Place place, const CLSID& clsid) {
    switch (place) {
    case OwnKey:
        return "Software\\Orvendel\\Applications\\Survey\\CLSID\\" + clsid_text(clsid);
    case SharedKey:
        return "Software\\Orvendel\\Applications\\CLSID\\" + clsid_text(clsid);
    default:
        return "CLSID\\" + clsid_text(clsid);
    }
}

HKEY root_of(Place place) { return place == ClassesRoot ? HKEY_CLASSES_ROOT : HKEY_LOCAL_MACHINE; }

// Sets the default value of the key to bytes (terminator included or not).
void set_default(HKEY root, const std::string& path, const std::string& bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                             DWORD(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

void register_server(Place place, const CLSID& clsid, const std::string& file) {
    const std::string server = place == ClassesRoot ? "\\InprocServer32" : "\\InProcServer32";
    // The added '\0' is stored as part of the value, since set_default writes exactly the bytes it
    // is given.
    set_default(root_of(place), key_of(place, clsid) + server, file + '\0');
}

// Deletes only the server subkey; the class key above it stays, so a later lookup falls through
// for want of the subkey.
void unregister_server(Place place, const CLSID& clsid) {
    const std::string server = place == ClassesRoot ? "\\InprocServer32" : "\\InProcServer32";
    EXPECT_EQ(RegDeleteKeyA(root_of(place), (key_of(place, clsid) + server).c_str()), ERROR_SUCCESS);
}

// A loaded test server's class object and its counters.
struct Server {
    IClassFactory* factory;
    long* refs;
    long* locks;
    // dlopen of a file already loaded gives the same module, so these counters are the ones the
    // cache's calls change. The module is never closed here, which keeps the pointers valid to the
    // end of the test.
    explicit Server(const char* file) {
        void* module = dlopen(file, RTLD_NOW);
        EXPECT_NE(module, nullptr);
        auto get = reinterpret_cast<IClassFactory* (*)(long**, long**)>(dlsym(module, "TestServerFactory"));
        factory = get(&refs, &locks);
    }
};

class ClassCache : public ::testing::Test, protected sorrelin_test::ScratchDir {
  protected:
    void SetUp() override {
        make("classcache");
        // Must come before the registry is reopened, or the test would write to the store opened
        // earlier.
        use_own_registry();
        ASSERT_EQ(SorrelinReopenRegistry(), ERROR_SUCCESS);
        ASSERT_EQ(InitializeCache("Survey"), S_OK);
        EXPECT_EQ(InitializeCache("Other"), S_OK); // keeps Survey
    }
    void TearDown() override {
        remove();
        SorrelinReopenRegistry();
    }
};

} // namespace

TEST_F(ClassCache, TheFirstKeyThatOpensNamesTheServer) {
    Server first(FIRST_SERVER_FILE), second(SECOND_SERVER_FILE), third(THIRD_SERVER_FILE);
    register_server(OwnKey, class_a, FIRST_SERVER_FILE);
    register_server(SharedKey, class_a, SECOND_SERVER_FILE);
    register_server(ClassesRoot, class_a, THIRD_SERVER_FILE);
    EXPECT_EQ(key_of(OwnKey, class_a), "Software\\Orvendel\\Applications\\Survey\\CLSID\\" + text_a);
    // Each step removes the key that answered the step before, so the next place in order must
    // answer. The first step removes nothing, and its removed_before is not used.
    const struct {
        Place removed_before;
        Server* answers;
    } steps[] = {{ClassesRoot, &first}, {OwnKey, &second}, {SharedKey, &third}};
    for (const auto& step : steps) {
        if (step.answers != &first) unregister_server(step.removed_before, class_a);
        void* out = nullptr;
        ASSERT_EQ(YCoGetClassObject(&class_a, CLSCTX_ALL, nullptr, &IID_IClassFactory, &out, FALSE), S_OK);
        EXPECT_EQ(out, step.answers->factory);
        // The one reference is the one in out; the factory pointer held by Server is not counted.
        EXPECT_EQ(*step.answers->refs, 1);
        EXPECT_EQ(*step.answers->locks, 0); // not cached
        static_cast<IUnknown*>(out)->Release();
    }
    EXPECT_EQ(DestroyCache(), S_OK);
}

TEST_F(ClassCache, CachedClassesOutliveTheirKeysUntilDestroyCache) {
    Server first(FIRST_SERVER_FILE), second(SECOND_SERVER_FILE), third(THIRD_SERVER_FILE);
    const struct {
        Place place;
        const CLSID* clsid;
        Server* server;
        const char* file;
    } classes[] = {{OwnKey, &class_a, &first, FIRST_SERVER_FILE},
                   {SharedKey, &class_b, &second, SECOND_SERVER_FILE},
                   {ClassesRoot, &class_c, &third, THIRD_SERVER_FILE}};
    for (const auto& c : classes) {
        register_server(c.place, *c.clsid, c.file);
        void* out = nullptr;
        ASSERT_EQ(YCoGetClassObject(c.clsid, CLSCTX_INPROC_SERVER, nullptr, &IID_IUnknown, &out, TRUE), S_OK);
        static_cast<IUnknown*>(out)->Release();
        // With the key gone, the calls below can be answered only from the cache.
        unregister_server(c.place, *c.clsid);
        // out is already released, so the remaining reference and lock are the cache's.
        EXPECT_EQ(*c.server->refs, 1);
        EXPECT_EQ(*c.server->locks, 1);
        // A hit asks the cached class object for the interface wanted.
        ASSERT_EQ(YCoGetClassObject(c.clsid, CLSCTX_INPROC_SERVER, nullptr, &IID_IClassFactory, &out, TRUE), S_OK);
        EXPECT_EQ(out, c.server->factory);
        static_cast<IUnknown*>(out)->Release();
        // A non-null start value shows that the failing call itself clears out.
        out = &out;
        EXPECT_EQ(YCoGetClassObject(c.clsid, CLSCTX_INPROC_SERVER, nullptr, &IID_IDispatch, &out, TRUE),
                  E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(*c.server->refs, 1);
    }
    EXPECT_EQ(DestroyCache(), S_OK);
    for (const auto& c : classes) {
        EXPECT_EQ(*c.server->refs, 0);
        EXPECT_EQ(*c.server->locks, 0);
    }
    SorrelinSetMessageBoxAnswers(nullptr, 0);
    EXPECT_EQ(DestroyCache(), E_FAIL);
    ASSERT_EQ(SorrelinMessageBoxCount(), 1);
    const char *caption = nullptr, *text = nullptr;
    // Starts at 1 because MB_OK is 0: the check below passes only if the style was really written.
    UINT style = 1;
    ASSERT_TRUE(SorrelinGetMessageBox(0, &caption, &text, &style, nullptr));
    EXPECT_STREQ(text, "DestroyCache can be called only once");
    EXPECT_EQ(style, UINT(MB_OK));
}

TEST_F(ClassCache, ServersThatCannotAnswerCacheNothing) {
    const std::string first = FIRST_SERVER_FILE;
    // The last three values mark the limit of 512 bytes with the terminator. "/" and 510 letters
    // make 511 characters, which fit with their '\0', so only loading fails; 511 letters fill all
    // 512 bytes and leave no room for one.
    const struct {
        std::string value; // the server key's default value, as stored
        HRESULT expected;
    } cases[] = {
        {"/nonexistent/server.so" + std::string(1, '\0'), E_ACCESSDENIED},
        {BORROWING_LIBRARY_FILE + std::string(1, '\0'), E_UNEXPECTED},
        {first, S_OK}, // stored without its terminator
        {"/" + std::string(510, 'x') + '\0', E_ACCESSDENIED},
        {"/" + std::string(511, 'x'), E_FAIL}, // no room for the terminator
        {"/" + std::string(600, 'x') + '\0', E_FAIL},
    };
    Server server(FIRST_SERVER_FILE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.substr(0, 40));
        // The shared key's path holds no application name, so the cases that run after
        // DestroyCache below still find it.
        set_default(HKEY_LOCAL_MACHINE, key_of(SharedKey, class_a) + "\\InProcServer32", c.value);
        void* out = &out;
        EXPECT_EQ(YCoGetClassObject(&class_a, CLSCTX_INPROC_SERVER, nullptr, &IID_IClassFactory, &out, TRUE),
                  c.expected);
        if (c.expected == S_OK) {
            EXPECT_EQ(out, server.factory);
            // out is still held here: destroying the cache takes back its lock, while the caller's
            // reference stays good until the Release below.
            EXPECT_EQ(DestroyCache(), S_OK);
            EXPECT_EQ(*server.locks, 0);
            static_cast<IUnknown*>(out)->Release();
        } else {
            EXPECT_EQ(out, nullptr);
        }
    }
    EXPECT_EQ(*server.refs, 0);
    void* out = &out;
    // class_b is registered nowhere in this store, so the last resort, the standard registration,
    // gives the error.
    EXPECT_EQ(YCoGetClassObject(&class_b, CLSCTX_INPROC_SERVER, nullptr, &IID_IClassFactory, &out, TRUE),
              REGDB_E_CLASSNOTREG);
    // class_a still has its unreadable path, which would give E_FAIL; E_INVALIDARG shows that the
    // context is refused before the path is read.
    EXPECT_EQ(YCoGetClassObject(&class_a, CLSCTX_LOCAL_SERVER, nullptr, &IID_IClassFactory, &out, TRUE),
              E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(DestroyCache(), S_OK); // the implicit cache of the calls after the first destruction
}

TEST_F(ClassCache, ALongestApplicationNameFallsBackToTheSharedKey) {
    // The cache from SetUp has to go first, since InitializeCache changes nothing while one
    // exists.
    ASSERT_EQ(DestroyCache(), S_OK);
    ASSERT_EQ(InitializeCache(std::string(1100, 'n').c_str()), S_OK);
    Server second(SECOND_SERVER_FILE);
    register_server(SharedKey, class_a, SECOND_SERVER_FILE);
    void* out = nullptr;
    ASSERT_EQ(YCoGetClassObject(&class_a, CLSCTX_INPROC_SERVER, nullptr, &IID_IClassFactory, &out, FALSE), S_OK);
    EXPECT_EQ(out, second.factory);
    static_cast<IUnknown*>(out)->Release();
    HKEY key = nullptr;
    // Creating the server subkey also created the class key above it, and that is the key opened
    // here.
    EXPECT_EQ(YGetCLSIDKey(&class_a, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(DestroyCache(), S_OK);
}

TEST_F(ClassCache, ClassKeysOpenInOrder) {
    // The key's own address serves as a marker, to show that a failed call leaves the output
    // untouched.
    HKEY key = reinterpret_cast<HKEY>(&key);
    EXPECT_EQ(YGetCLSIDKey(&class_b, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, reinterpret_cast<HKEY>(&key));
    // Runs from the last place tried to the first, so each new key must win over those already
    // there. The default values are the enum numbers, read back as "2", "1" and "0".
    const Place places[] = {ClassesRoot, SharedKey, OwnKey};
    for (Place place : places) {
        set_default(root_of(place), key_of(place, class_a), std::to_string(int(place)) + '\0');
        ASSERT_EQ(YGetCLSIDKey(&class_a, &key), ERROR_SUCCESS);
        char value[8] = "";
        DWORD size = sizeof value;
        EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
                  ERROR_SUCCESS);
        EXPECT_STREQ(value, std::to_string(int(place)).c_str());
        RegCloseKey(key);
    }
    EXPECT_EQ(DestroyCache(), S_OK);
}

TEST_F(ClassCache, ClassmillServesItsOwnClasses) {
    register_server(ClassesRoot, CLSID_YEnumLPIID, CLASSMILL_LIBRARY_FILE);
    register_server(ClassesRoot, CLSID_StdInterfaceMap, CLASSMILL_LIBRARY_FILE);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(CLSID_YEnumLPIID, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    IUnknown* enumerator = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IYEnumLPIID, reinterpret_cast<void**>(&enumerator)), S_OK);
    EXPECT_EQ(factory->Release(), 0u);
    // The factory is gone, so the enumerator alone holds the server through object_count.
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(enumerator->Release(), 0u);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);

    IStdInterfaceMap* map = nullptr;
    // Passing TRUE leaves the factory locked in the cache, so the server stays in use after the
    // map is released.
    ASSERT_EQ(YCoCreateInstance(&CLSID_StdInterfaceMap, nullptr, CLSCTX_INPROC_SERVER, &IID_IStdInterfaceMap,
                                reinterpret_cast<void**>(&map), TRUE),
              S_OK);
    EXPECT_EQ(map->IsEmpty(), S_OK);
    EXPECT_EQ(map->Release(), 0u);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE); // the cache's lock
    EXPECT_EQ(DestroyCache(), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}
