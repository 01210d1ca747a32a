// The splinemath readers run at debug level 20, so that every block they
// allocate is guarded and listed: a block still listed when an input is done
// is a leak, and a damaged guard ends the process when the block is freed.
#pragma once

#include "fuzz_input.h"

#include <splinemath.h>

#include <cstdio>
#include <cstdlib>

namespace fuzzinput {

class ListedBlocks {
  public:
    ListedBlocks() : before_((BSdbglev = 20, BSlist_al.count)) {}
    ListedBlocks(const ListedBlocks&) = delete;
    ListedBlocks& operator=(const ListedBlocks&) = delete;
    ~ListedBlocks() {
        if (BSlist_al.count != before_) {
            std::fprintf(stderr, "%d splinemath blocks left allocated\n", int(BSlist_al.count - before_));
            std::abort();
        }
    }

  private:
    int before_;
};

// Reads one record with a text reader from the bytes and frees it.
template <class Record>
int read_record(const uint8_t* data, size_t size, void (*read)(std::FILE*, Record**, int32_t*),
                BSboolean (*release)(int32_t*, Record*)) {
    ListedBlocks blocks;
    MemoryFile in(data, size);
    std::FILE* f = in.stream();
    Record* r = nullptr;
    int32_t rc = 0;
    read(f, &r, &rc);
    std::fclose(f);
    if (r) release(&rc, r);
    return 0;
}

} // namespace fuzzinput
