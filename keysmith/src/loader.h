// Loading registry scripts: reading them line by line, writing their
// entries, and the files and directories named on the command line.
#pragma once

#include "script_line.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace keysmith {

// Writes one entry; false when it failed (the failure already printed).
using EntryWriter = std::function<bool(const RegScriptEntry& entry)>;

// Where a run prints, writes its entries and looks for file names.
struct Session {
    FILE* out = stdout;
    EntryWriter write;
    PathResolver resolve;
};

// A session on the registry and the search path, printing to out.
Session RegistrySession(FILE* out);

// Writes entry into the registry as REG_SZ, printing failures to out; the
// first failure that the store itself caused is preceded, once a run, by a
// line that says why the store cannot be used.
bool WriteEntry(const RegScriptEntry& entry, FILE* out);

// The full path the platform's search order finds for name.
std::optional<std::string> SearchFilePath(const std::string& name);

// Loads the script that in reads (path names it in messages): entries under
// HKEY_CLASSES_ROOT and HKEY_LOCAL_MACHINE at once, the others at the end.
// False when any line failed or reading failed; failed writes are printed
// and do not fail the script.
bool LoadScript(FILE* in, const std::string& path, const Session& session);

// Opens and loads one script, adding its directory and the "bin" below it
// to the search path.
bool ProcessScript(const std::string& path, const Session& session);

// A script file, or every "*.ksf" script of a directory in sorted order.
bool ProcessPath(const std::string& path, const Session& session);

// Registers the script file type for the program at modulePath; failures
// are printed only.
void RegisterFileType(const std::string& modulePath, FILE* out);

// The program's full path ("" when unknown).
std::string ModulePath();

// The working directory, whatever its length.
std::optional<std::string> WorkingDirectory();

} // namespace keysmith
