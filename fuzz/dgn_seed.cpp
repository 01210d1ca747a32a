// The seed reading of the write side on any bytes: a design file and a cell
// library made from the bytes as their seed, closed and removed.
#include "fuzz_input.h"

#include <dgnxfer.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string out_dir;

// The output directory goes when the process ends.
struct RemoveAtExit {
    ~RemoveAtExit() {
        std::error_code ec;
        if (!out_dir.empty()) std::filesystem::remove_all(out_dir, ec);
    }
} remove_at_exit;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    DGNX_initialize("/nonexistent/");
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path base =
        std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    out_dir = (base / ("sorrelin-fuzz-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(out_dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::MemoryFile in(data, size);
    const std::string design = out_dir + "/out.dgn", library = out_dir + "/out.cel";
    DgnxType9 type9;
    if (DGNXcreate_dgnx_file(in.path(), design.c_str(), &type9) == 0) DGNXwrtEofClose(&type9);
    if (DGNXcreate_cell_lib(in.path(), library.c_str()) == 0) DGNXclose_cell_lib();
    std::remove(design.c_str());
    std::remove(library.c_str());
    return 0;
}
