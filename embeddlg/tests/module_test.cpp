// The library loaded as a host loads it (a copy built from the same objects
// with a probe of its resource handle): EMBEDDLG.VLT attached once at load
// and freed at unload, a language folder first, and without the resource
// library no dialog at all, not even the host's own template 101.
#include "dialog_fixture.h"
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/files.h"
#include "sorrelin/win32/resources.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using namespace embeddlg_test;

// Holds one dlopen reference for its lifetime, so the scope of a Loaded decides when the library
// may unload. Symbols are looked up by name at the moment of the call and used unchecked, which is
// why the tests assert that library is not null first.
struct Loaded {
    void* library = dlopen(EMBEDDLG_PROBE_FILE, RTLD_NOW | RTLD_LOCAL);
    HINSTANCE resources() const {
        return reinterpret_cast<HINSTANCE (*)()>(dlsym(library, "ProbeResourceHandle"))();
    }
    template <class R> R call(const char* name) const { return reinterpret_cast<R (*)()>(dlsym(library, name))(); }
    int insert(InsertObjectOptions* o) const {
        return reinterpret_cast<int (*)(InsertObjectOptions*)>(dlsym(library, "EmbeddlgInsertObject"))(o);
    }
    ~Loaded() {
        if (library) dlclose(library);
    }
};

struct Module : DialogTest {
    fs::path dir;
    void SetUp() override {
        DialogTest::SetUp();
        // Cleared so that the locale of the shell running the tests cannot pick a language folder;
        // a test that wants one sets LANG itself.
        for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG"})
            unsetenv(v);
        dir = fs::path(EMBEDDLG_SCRATCH) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Has to be set before a Loaded is constructed, because the library attaches its resources
        // while it loads.
        setenv("SORRELIN_RESOURCE_PATH", dir.c_str(), 1);
    }
    // Compiles script (in) to file (in) under the test's folder.
    void compile(const std::string& script, const fs::path& file) {
        fs::create_directories((dir / file).parent_path());
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the compiler reads it.
        std::ofstream(dir / "script.rc") << script;
        const std::string command =
            std::string(EMBEDDLG_RESCOMP) + " " + (dir / "script.rc").string() + " " + (dir / file).string();
        // A failed ASSERT here leaves only compile; the calling test goes on.
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static std::string shipped_script() {
        std::ifstream in(EMBEDDLG_SCRIPT);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(Module, LoadingAttachesOnceALanguageFolderWinsAndUnloadingFrees) {
    std::string german = shipped_script();
    const std::string caption = "CAPTION \"Insert Object\"";
    ASSERT_NE(german.find(caption), std::string::npos);
    german.replace(german.find(caption), caption.size(), "CAPTION \"Objekt einf\\u00FCgen\"");
    compile(shipped_script(), "EMBEDDLG.VLT");
    compile(german, "de/EMBEDDLG.VLT");
    setenv("LANG", "de_DE.UTF-8", 1);
    // Declared outside the block so that the handle's value outlives the library and can be tried
    // after the unload.
    HINSTANCE res = nullptr;
    {
        Loaded l;
        ASSERT_NE(l.library, nullptr) << dlerror();
        res = l.resources();
        ASSERT_NE(res, nullptr);
        {
            Loaded again; // the same library: started once
            EXPECT_EQ(again.resources(), res);
        }
        EXPECT_EQ(l.resources(), res);
        Record r;
        std::string title;
        // Queued before insert, which does not return until the dialog has ended; by then there
        // would be no window left to ask for its title.
        then([&] {
            char buf[64] = "";
            GetWindowTextA(dialog(), buf, sizeof buf);
            title = buf;
        });
        key(VK_ESCAPE);
        const HINSTANCE host = AfxGetResourceHandle();
        EXPECT_EQ(l.insert(&r.options), 0);
        pump(); // Escape's release
        EXPECT_EQ(AfxGetResourceHandle(), host);
        EXPECT_EQ(title, "Objekt einf\xFCgen");
    }
    // FreeLibrary fails because unloading has already released the handle. A success here would
    // mean that a reference had leaked.
    EXPECT_FALSE(FreeLibrary(res));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Module, WithoutTheResourceLibraryTheHostsTemplateDoesNotRun) {
    compile("DIALOG 101 0 0 40 20 STYLE WS_POPUP { CONTROL 1 \"button\" WS_VISIBLE 0 0 20 10 \"OK\" }\n",
            "host.vlt");
    const HMODULE own = LoadLibraryExA((dir / "host.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(own, nullptr);
    const HINSTANCE host = AfxGetResourceHandle();
    // With this handle current, a lookup that fell back to the host's resources would find
    // template 101 and run it.
    AfxSetResourceHandle(own);
    {
        Loaded l;
        ASSERT_NE(l.library, nullptr) << dlerror();
        EXPECT_EQ(l.resources(), nullptr);
        Record r, before;
        EXPECT_EQ(l.insert(&r.options), 0);
        // A second, untouched Record is the reference: equal bytes show that the refused call
        // wrote nothing to the caller's options.
        EXPECT_EQ(std::memcmp(&r.options, &before.options, sizeof r.options), 0);
        EXPECT_EQ(AfxGetResourceHandle(), own);
        EXPECT_EQ(GetActiveWindow(), nullptr);
    }
    // Put back before own is freed, so the current handle does not name a released module.
    AfxSetResourceHandle(host);
    FreeLibrary(own);
}

TEST_F(Module, AnEndedLibraryHandsOutNoFreedResourcesAndAttachesAgainAtItsNextStart) {
    compile(shipped_script(), "EMBEDDLG.VLT");
    Loaded l;
    ASSERT_NE(l.library, nullptr) << dlerror();
    const HINSTANCE first = l.resources();
    ASSERT_NE(first, nullptr);
    // Ends the application object while l still holds its dlopen reference, so the code stays
    // loaded and can be called afterwards.
    l.call<int>("ProbeExitInstance");
    EXPECT_EQ(l.resources(), nullptr);
    EXPECT_FALSE(FreeLibrary(first)); // freed once, by the end
    Record r, before;
    EXPECT_EQ(l.insert(&r.options), 0);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(std::memcmp(&r.options, &before.options, sizeof r.options), 0);
    ASSERT_TRUE(l.call<BOOL>("ProbeInitInstance"));
    ASSERT_NE(l.resources(), nullptr);
    // insert returns 0 both for a cancelled dialog and for none at all, so only this flag tells
    // the two apart.
    bool ran = false;
    then([&] {
        ran = dialog() != nullptr;
        key(VK_ESCAPE);
    });
    EXPECT_EQ(l.insert(&r.options), 0);
    pump();
    EXPECT_TRUE(ran);
}

} // namespace
