// The leak report: a replay of a trace file that keeps, per object, its last
// count and where its trouble began. Every count and offset of the files is
// checked against their sizes.
#include "groundwork_containers.h"
#include "groundwork_report.h"
#include "groundwork_trace.h"
#include "trace_detail.h"

#include "sorrelin/win32/file_handles.h"
#include "sorrelin/win32/file_mapping.h"

#include <cstring>
#include <new>

namespace {

constexpr uint32_t buckets = 10007;
constexpr unsigned block_entries = 1000;
// The top bit of a record's site tells an AddRef from a release; the other 31 bits are the offset
// of its text in the string file.
constexpr uint32_t addref_mark = 0x80000000u;

struct Entry {
    Entry* next;
    uint32_t object;
    uint32_t count;
    // An aggregation of 0 stands for no trouble; otherwise it is the index of the record where the
    // count stopped adding up.
    uint32_t first, last, aggregation; // record indexes
};

// Objects by address / 16, new entries at the head of their bucket, carved
// from YPlex blocks and reused once removed.
class ObjectMap {
  public:
    // The other methods index heads without a test, so make must have succeeded before any of them
    // is called.
    Entry** heads = nullptr;
    YPlex* blocks = nullptr;
    Entry* free_list = nullptr;

    bool make() {
        heads = new (std::nothrow) Entry*[buckets]();
        return heads != nullptr;
    }
    ~ObjectMap() {
        delete[] heads;
        if (blocks) blocks->FreeDataChain();
    }
    // Dividing by 16 drops the low four bits before the spread: 0x00401230 becomes 262435, which
    // falls in bucket 2253.
    static uint32_t bucket(uint32_t object) { return (object / 16) % buckets; }
    Entry* find(uint32_t object) const {
        for (Entry* e = heads[bucket(object)]; e; e = e->next)
            if (e->object == object) return e;
        return nullptr;
    }
    // Does not look for an existing entry, so the caller must have seen find fail first. A null
    // return means no block could be had, and the map is unchanged.
    Entry* insert(const Entry& value) {
        if (!free_list) {
            YPlex* block = YPlex::Create(blocks, block_entries, sizeof(Entry));
            if (!block) return nullptr;
            auto* entries = reinterpret_cast<Entry*>(block + 1);
            // Filling from the back leaves entries[0] at the head of the free list, so a block is
            // handed out in ascending order.
            for (unsigned i = block_entries; i-- > 0;) {
                entries[i].next = free_list;
                free_list = &entries[i];
            }
        }
        Entry* e = free_list;
        // The free list must move on before the value is copied in, because the copy overwrites
        // e->next.
        free_list = e->next;
        *e = value;
        Entry*& head = heads[bucket(value.object)];
        e->next = head;
        head = e;
        return e;
    }
    void remove(uint32_t object) {
        // Walking the links rather than the entries lets the head and a middle entry be unlinked
        // the same way. An absent object changes nothing.
        for (Entry** p = &heads[bucket(object)]; *p; p = &(*p)->next)
            if ((*p)->object == object) {
                Entry* e = *p;
                *p = e->next;
                e->next = free_list;
                free_list = e;
                return;
            }
    }
    bool empty() const {
        for (uint32_t b = 0; b < buckets; ++b)
            if (heads[b]) return false;
        return true;
    }
};

// walk fills the map from the records in order, dropping objects whose count comes down to 0 as
// expected, and report prints what is left. The records and strings are borrowed from the mapped
// views, which must outlive both calls.
class Replay {
  public:
    const TraceRecord* records;
    uint32_t n;
    const char* strings;
    uint64_t strings_size;

    // The site text of a record: empty when its offset is outside the file
    // or its string runs to the end unterminated.
    const char* site(const TraceRecord& r) const {
        const uint64_t at = r.site & ~addref_mark;
        // This test must come first, as the subtraction below would wrap for an offset past the
        // end.
        if (at >= strings_size) return "";
        return std::memchr(strings + at, 0, size_t(strings_size - at)) ? strings + at : "";
    }

    // Skips the records after i that release object to 0.
    uint32_t skip_releases(uint32_t i, uint32_t object) const {
        while (i + 1 < n && records[i + 1].object == object && !(records[i + 1].site & addref_mark) &&
               records[i + 1].count == 0)
            ++i;
        return i;
    }

    // Returns false only when an entry cannot be allocated. The object of the latest records is
    // worked on in cached, and its entry in the map is out of date until store runs.
    bool walk(ObjectMap& map) const {
        bool has_current = false, dirty = false;
        Entry cached{};
        auto store = [&] {
            if (has_current && dirty)
                if (Entry* e = map.find(cached.object)) {
                    // A copy made from a fresh insert has a null next, so writing it back whole
                    // would cut off the rest of the bucket's chain.
                    Entry* next = e->next;
                    *e = cached;
                    e->next = next;
                }
            dirty = false;
        };
        for (uint32_t i = 0; i < n; ++i) {
            const TraceRecord& r = records[i];
            const bool addref = r.site & addref_mark;
            if (has_current && r.object == cached.object) {
                cached.count = r.count;
                cached.last = i;
                dirty = true;
                // An object already marked with trouble is kept here even at 0, so that the report
                // can still show it.
                if (cached.aggregation == 0 && r.count == 0) {
                    map.remove(r.object);
                    i = skip_releases(i, r.object);
                    has_current = dirty = false;
                }
                continue;
            }
            // The previous object must be written back before cached is loaded with another one.
            store();
            has_current = false;
            if (const Entry* found = map.find(r.object)) {
                cached = *found;
                // The step is unsigned, so a move the wrong way becomes huge. From a count of 2,
                // AddRef to 3 gives 1 and passes, AddRef to 5 gives 3, and a release to 3 gives
                // 0xFFFFFFFF; the last two are marked as trouble.
                const uint32_t step = addref ? r.count - cached.count : cached.count - r.count;
                if (step < 2 && r.count == 0) {
                    map.remove(r.object);
                    i = skip_releases(i, r.object);
                    continue;
                }
                if (step >= 2) cached.aggregation = i;
                cached.count = r.count;
                cached.last = i;
                dirty = has_current = true;
            } else if (r.count != 0 || addref) {
                // A history should open with an AddRef to 1. An object first seen at any other
                // count has its start outside the trace, so this record is stored as its trouble.
                const Entry e{nullptr, r.object, r.count, i, i, addref && r.count == 1 ? 0 : i};
                if (!map.insert(e)) return false;
                cached = e;
                has_current = true;
            }
        }
        // The last object in the trace has no successor to trigger its write-back.
        store();
        return true;
    }

    void report(const ObjectMap& map, int dump_level) const {
        if (map.empty()) {
            HRlogerror("NO REFERENCE COUNT Leaks Detected!!\n");
            return;
        }
        HRlogerror("\nREFERENCE COUNT Leaks Detected:\n");
        const char* last_heading = nullptr;
        for (uint32_t b = 0; b < buckets; ++b)
            for (const Entry* e = map.heads[b]; e; e = e->next) {
                const char* heading =
                    e->aggregation ? "\n  Possible Aggregation Problems:\n" : "\n  Detected Leaks:\n";
                // Compares pointers, as heading is one of two literals. Entries come in bucket
                // order, so below level 1 a heading returns each time the kind changes; from level
                // 1 it precedes each entry.
                if (heading != last_heading || dump_level >= 1) HRlogerror("%s", heading);
                last_heading = heading;
                if (e->aggregation) {
                    const TraceRecord& r = records[e->aggregation];
                    HRlogerror("\t[%d] %8X (%d) %s\n", int(r.ordinal), r.object, int(r.count), site(r));
                } else {
                    const TraceRecord& r = records[e->last];
                    HRlogerror("\t%8X (%d) %s\n", r.object, int(r.count), site(r));
                }
                if (dump_level < 2) continue;
                HRlogerror("\n\tExtended Object Trace:\n");
                // Other objects' records lie between first and last and are passed over. An
                // address used again after its removal has a new first, so its earlier life is not
                // listed.
                for (uint32_t i = e->first; i <= e->last && i < n; ++i) {
                    const TraceRecord& r = records[i];
                    if (r.object != e->object) continue;
                    HRlogerror("\t\t[%d] %s %8X (%d) %s", int(r.ordinal),
                               r.site & addref_mark ? "ADD" : "REL", r.object, int(r.count), site(r));
                    HRlogerror("\n");
                }
            }
    }
};

} // namespace

// Both file handles stay open and remain the caller's; only the mappings and views made here are
// closed.
extern "C" void trDumpTrace(HANDLE traceFile, HANDLE stringFile) {
    const uint64_t trace_size = groundwork::detail::file_size(traceFile);
    const uint64_t strings_size = groundwork::detail::file_size(stringFile);
    HANDLE trace_map = CreateFileMappingA(traceFile, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!trace_map) {
        HRlogerror("TRACE REFCNT: Unable to Create File Mapping of Trace File\n");
        return;
    }
    const auto* trace = static_cast<const unsigned char*>(MapViewOfFile(trace_map, FILE_MAP_READ, 0, 0, 0));
    if (!trace) {
        HRlogerror("TRACE REFCNT: Unable to Map View of Trace File\n");
        CloseHandle(trace_map);
        return;
    }
    HANDLE strings_map = CreateFileMappingA(stringFile, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const char* strings = nullptr;
    if (!strings_map) {
        // No return here: the trace view and its mapping still have to be released below.
        HRlogerror("TRACE REFCNT: Unable to Create File Mapping of DB File\n");
    } else {
        strings = static_cast<const char*>(MapViewOfFile(strings_map, FILE_MAP_READ, 0, 0, 0));
        if (!strings) HRlogerror("TRACE REFCNT: Unable to Map View of DB File\n");
    }
    if (strings) {
        TraceHeader header{};
        // A file shorter than the header leaves it zeroed, and the test below keeps the
        // subtraction from wrapping, so no record is read.
        if (trace_size >= sizeof header) std::memcpy(&header, trace, sizeof header);
        const uint64_t held =
            trace_size >= sizeof header ? (trace_size - sizeof header) / sizeof(TraceRecord) : 0;
        // The smaller count wins: a header claiming 500 records in a file that holds 320 gives
        // 320. A partial record at the end is dropped by the division.
        const Replay replay{reinterpret_cast<const TraceRecord*>(trace + sizeof header),
                            uint32_t(header.record_count < held ? header.record_count : held), strings,
                            strings_size};
        ObjectMap map;
        if (!map.make() || !replay.walk(map))
            HRlogerror("TRACE REFCNT: Out of memory; tracing terminated\n");
        else
            replay.report(map, groundwork::detail::trace_dump_level());
        // Only after the report, since site returns pointers into this view.
        UnmapViewOfFile(strings);
    }
    // The mapping can exist even when its view failed, so it is closed outside the block above.
    if (strings_map) CloseHandle(strings_map);
    UnmapViewOfFile(trace);
    CloseHandle(trace_map);
}
