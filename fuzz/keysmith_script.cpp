// The script loader on any bytes: lines read, parsed and ordered as in a
// run, every entry handed to a writer that keeps nothing.
#include "fuzz_input.h"

#include "loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::MemoryFile in(data, size);
    std::FILE* script = in.stream();
    std::FILE* out = std::fopen("/dev/null", "w");
    if (!out) std::abort();
    keysmith::Session session;
    session.out = out;
    session.write = [](const keysmith::RegScriptEntry&) { return true; };
    // Half the file names are found, so that both roads are taken.
    session.resolve = [](const std::string& name) -> std::optional<std::string> {
        if (!name.empty() && (name.front() & 1)) return "/fuzz/" + name;
        return std::nullopt;
    };
    keysmith::LoadScript(script, "fuzz.ksf", session);
    std::fclose(out);
    std::fclose(script);
    return 0;
}
