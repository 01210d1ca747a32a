// Localised resource libraries: the user's language folder first, then
// the plain file, along the resource path and then beside the module.
#include "sorrelin/polyglot.h"
#include "sorrelin/win32/environment.h"
#include "sorrelin/win32/files.h"
#include "sorrelin/win32/resources.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Finds and opens a resource file by trying a list of folders and, within each, the language
// subfolders before the plain file. The first file that loads ends the search, so a plain file in
// an earlier folder beats a translated one in a later folder. The environment is read again on
// every call and nothing is kept between calls.
std::string getenv_string(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The user's languages, most specific first: "de_DE.UTF-8@euro" gives
// "de_DE" and "de".
std::vector<std::string> languages() {
    std::string value;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        value = getenv_string(var);
        if (!value.empty()) break;
    }
    const size_t cut = value.find_first_of(".@");
    if (cut != std::string::npos) value.resize(cut);
    std::vector<std::string> out;
    // The value becomes a folder name in a path, so one with a slash or ".." gives no languages
    // and only plain files are tried.
    if (value.empty() || value == "C" || value == "POSIX" || value.find('/') != std::string::npos ||
        value.find("..") != std::string::npos)
        return out;
    out.push_back(value);
    const size_t under = value.find('_');
    if (under != std::string::npos && under > 0) out.push_back(value.substr(0, under));
    return out;
}

std::vector<std::string> directories(HINSTANCE module) {
    std::vector<std::string> dirs;
    const std::string path = getenv_string("SORRELIN_RESOURCE_PATH");
    // Empty entries are skipped: "a::b" gives "a" and "b". At the last entry end is path.size(),
    // so start passes it and the loop stops.
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) dirs.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    char own[4096];
    const DWORD n = module ? GetModuleFileNameA(module, own, sizeof own) : 0;
    // A result that fills the buffer may be a cut path, so it is not used.
    if (n > 0 && n < sizeof own) {
        std::string p(own, n);
        const size_t slash = p.rfind('/');
        // A module at "/app" gives "/", as the text before the slash would be empty.
        dirs.push_back(slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash));
    }
    return dirs;
}

} // namespace

HINSTANCE AttachLocaleResDLL(HINSTANCE module, const char* file, int, int, int) {
    if (!file || !*file) return nullptr;
    const auto langs = languages();
    for (const std::string& dir : directories(module)) {
        for (const std::string& lang : langs)
            if (HMODULE m = LoadLibraryExA((dir + "/" + lang + "/" + file).c_str(), nullptr,
                                           LOAD_LIBRARY_AS_DATAFILE))
                return m;
        if (HMODULE m = LoadLibraryExA((dir + "/" + file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) return m;
    }
    return nullptr;
}
