// The read side: the kit's buffers handed to the client as self-contained
// records, with what belongs together gathered into one chain.
#include "detail.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

AdHdrVars g_read_hdr;
int64_t g_id; // id handed out by the last read: the chain's first entity, not what the kit read last

enum { END = -1, BROKEN = -2, NOMEM = -3 };

// Kit answer of an entity read as the layer's code: end or a damaged file.
int read_code(int kit_rc) {
    return kit_rc == 1 ? END : BROKEN;
}

AdEntRec* new_record() {
    return static_cast<AdEntRec*>(std::calloc(1, sizeof(AdEntRec)));
}

// The kit's current entity into rec: header, body and extended data; every
// pointer that does not belong to the entity is cleared.
int take_current(int32_t file, AdEntRec* rec) {
    AdXdataItem* items = nullptr;
    int32_t n = 0, cap = 0;
    if (adk_cur_header()->xdata_flag) {
        AdXdataItem it;
        int rc;
        while ((rc = adk_rd_xdata_next(file, &it)) == 0) {
            if (n == cap) {
                // room for 10 at first, then half as much again: steps of 10
                // alone would copy a long array over and over
                int32_t more = cap < 20 ? 10 : cap / 2;
                void* grown =
                    cap > INT32_MAX - more
                        ? nullptr
                        : std::realloc(items, sizeof(AdXdataItem) * static_cast<size_t>(cap + more));
                if (!grown) {
                    std::free(items);
                    return NOMEM;
                }
                items = static_cast<AdXdataItem*>(grown);
                cap += more;
            }
            items[n++] = it;
        }
        if (rc < 0) {
            std::free(items);
            return BROKEN;
        }
    }
    rec->hdr = *adk_cur_header();
    rec->body = *adk_cur_body();
    rec->xdata_count = n;
    rec->xdata = items;
    rec->knots = rec->weights = rec->points = nullptr;
    rec->solid_text = nullptr;
    rec->next = nullptr;
    return 0;
}

// Appends the kit's current entity as a new record after *tail.
int chain_current(int32_t file, AdEntRec*& tail) {
    AdEntRec* r = new_record();
    if (!r) return NOMEM;
    int rc = take_current(file, r);
    if (rc != 0) {
        std::free(r);
        return rc;
    }
    tail->next = r;
    tail = r;
    return 0;
}

// The members of a POLYLINE (its VERTEXes) or of an INSERT whose attributes
// follow (its ATTRIBs), chained after rec up to the SEQEND, which is not kept.
int sequence_chain(int32_t file, AdEntRec* rec, int member) {
    AdEntRec* tail = rec;
    for (;;) {
        int64_t at = adk_rd_tell(file);
        int rc = adk_rd_entity_next(file);
        if (rc == 1) return 0; // ends without its SEQEND
        if (rc != 0) return BROKEN;
        int t = adk_cur_header()->enttype;
        if (t == ADK_SEQEND) return 0;
        if (t != member) {
            // the chain ends here; that entity comes with the next read
            return adk_rd_seek(file, at) == 0 ? 0 : BROKEN;
        }
        if ((rc = chain_current(file, tail)) != 0) return rc;
    }
}

int mtext_chain(int32_t file, AdEntRec* rec) {
    AdEntRec* tail = rec;
    while (tail->body.mtext.more) {
        int64_t at = adk_rd_tell(file);
        int rc = adk_rd_entity_next(file);
        if (rc == 1) return 0;
        if (rc != 0) return BROKEN;
        if (adk_cur_header()->enttype != ADK_MTEXT) return adk_rd_seek(file, at) == 0 ? 0 : BROKEN;
        if ((rc = chain_current(file, tail)) != 0) return rc;
    }
    return 0;
}

int mline_chain(int32_t file, AdEntRec* rec) {
    AdEntRec* tail = rec;
    AdkEntHeader head = rec->hdr;
    head.xdata_flag = 0;
    for (int v = 0; v < rec->body.mline.nvertices; ++v) {
        AdkMlineVertex vx;
        int rc = adk_rd_mline_vertex(file, &vx);
        if (rc != 0) return BROKEN;
        AdkMlineParams dropped;
        while ((rc = adk_rd_mline_params(file, &dropped)) == 0) {
        }
        if (rc < 0) return BROKEN;
        AdEntRec* r = new_record();
        if (!r) return NOMEM;
        r->hdr = head;
        r->body.mlinevertex = vx;
        tail->next = r;
        tail = r;
    }
    return 0;
}

int spline_arrays(int32_t file, AdEntRec* rec) {
    const AdkSpline& s = rec->body.spline;
    if (s.nctrl < 0 || s.nknots < 0 || s.nfit < 0) return BROKEN;
    // the kit's counts are of the values it holds, so these sizes are real data
    if (s.nctrl > 0) {
        size_t c = static_cast<size_t>(s.nctrl);
        if (s.nknots > 0 &&
            !(rec->knots = static_cast<double*>(std::calloc(static_cast<size_t>(s.nknots), sizeof(double)))))
            return NOMEM;
        if (!(rec->points = static_cast<double*>(std::calloc(c, 3 * sizeof(double))))) return NOMEM;
        if ((s.flags & 4) && !(rec->weights = static_cast<double*>(std::calloc(c, sizeof(double)))))
            return NOMEM;
        for (int32_t i = 0; i < s.nknots; ++i)
            if (adk_rd_spline_knot(file, i, &rec->knots[i]) != 0) return BROKEN;
        for (int32_t i = 0; i < s.nctrl; ++i)
            if (adk_rd_spline_ctrl(file, i, &rec->points[3 * i]) != 0) return BROKEN;
        if (rec->weights)
            for (int32_t i = 0; i < s.nctrl; ++i)
                if (adk_rd_spline_weight(file, i, &rec->weights[i]) != 0) return BROKEN;
    } else if (s.nfit > 0) {
        if (!(rec->points =
                  static_cast<double*>(std::calloc(static_cast<size_t>(s.nfit), 3 * sizeof(double)))))
            return NOMEM;
        for (int32_t i = 0; i < s.nfit; ++i)
            if (adk_rd_spline_fit(file, i, &rec->points[3 * i]) != 0) return BROKEN;
    }
    return 0;
}

// Reads a modeller line of any length into buf.
int solid_line(int32_t file, std::string& buf) {
    for (size_t size = 4096;; size *= 2) {
        buf.resize(size);
        int rc = adk_rd_solid_line(file, buf.data(), size);
        if (rc >= 0) {
            buf.resize(rc == 0 ? std::strlen(buf.c_str()) : 0);
            return rc;
        }
        if (size >= (size_t(1) << 26)) return -1;
    }
}

int solid_text(int32_t file, AdEntRec* rec) {
    std::string line;
    size_t lines = 0, bytes = 0;
    int rc;
    if (adk_rd_solid_rewind(file) != 0) return BROKEN;
    while ((rc = solid_line(file, line)) == 0)
        ++lines, bytes += line.size();
    if (rc < 0) return BROKEN;
    if (lines == 0) return 0;
    char* text = static_cast<char*>(std::malloc(bytes + lines));
    if (!text) return NOMEM;
    rec->solid_text = text;
    if (adk_rd_solid_rewind(file) != 0) return BROKEN;
    size_t at = 0, seen = 0;
    while (seen < lines && (rc = solid_line(file, line)) == 0) {
        if (at + line.size() + 1 > bytes + lines) return BROKEN;
        std::memcpy(text + at, line.data(), line.size());
        at += line.size();
        text[at++] = ++seen < lines ? '\n' : '\0';
    }
    if (seen != lines) {
        text[0] = 0;
        return BROKEN; // the second pass did not give what the first counted
    }
    return 0;
}

// What follows a successful kit read of one entity: the record and what the
// kind gathers.
int gather_kind(int32_t file, const int64_t** id, AdEntRec* rec);

// No exception leaves the library: a modeller line that finds no memory is -3.
int gather(int32_t file, const int64_t** id, AdEntRec* rec) {
    try {
        return gather_kind(file, id, rec);
    } catch (const std::bad_alloc&) {
        return NOMEM;
    }
}

int gather_kind(int32_t file, const int64_t** id, AdEntRec* rec) {
    if (adk_cur_header()->enttype == ADK_ENDBLK) return 1;
    int rc = take_current(file, rec);
    if (rc != 0) return rc;
    g_id = rec->hdr.id;
    if (id) *id = &g_id;
    switch (rec->hdr.enttype) {
    case ADK_POLYLINE:
        return sequence_chain(file, rec, ADK_VERTEX);
    case ADK_INSERT:
        return rec->body.insert.attribsfollow ? sequence_chain(file, rec, ADK_ATTRIB) : 0;
    case ADK_SPLINE:
        return spline_arrays(file, rec);
    case ADK_MLINE:
        return mline_chain(file, rec);
    case ADK_MTEXT:
        return mtext_chain(file, rec);
    case ADK_SOLID3D:
        return solid_text(file, rec);
    default:
        return 0;
    }
}

} // namespace

extern "C" {

int ad_rdOpenFile(const char* path, int32_t* file) {
    if (!path || !file) return -3;
    AdHdrVars hdr;
    int32_t h = adk_rd_open(path, &hdr);
    if (h == 0) return -1;
    for (int a = 0; a < 3; ++a)
        if (hdr.extmin[a] > 1e19 && hdr.extmax[a] < -1e19) hdr.extmin[a] = -1e20, hdr.extmax[a] = 1e20;
    g_read_hdr = hdr;
    *file = h;
    return 0;
}

int ad_rdCloseFile(int32_t file) {
    return adk_rd_close(file) == 0 ? 0 : -1;
}

int ad_rdGetHdrVar(int32_t, AdHdrVars** hdr) {
    if (!hdr) return -3;
    *hdr = &g_read_hdr;
    return 0;
}

int ad_rdGetTbl(int32_t file, int32_t type, int32_t* count, AdTblRec*** entries) {
    if (!count || !entries) return -3;
    *count = 0;
    *entries = nullptr;
    if (type < 0 || type > 8) return 0;
    int32_t n = 0;
    if (adk_rd_table_begin(file, type, &n) != 0 || n < 0) return -1;
    if (n == 0) return 0;
    auto** array = static_cast<AdTblRec**>(std::calloc(static_cast<size_t>(n), sizeof(AdTblRec*)));
    if (!array) return -3;
    auto drop = [&](int32_t made, int code) {
        for (int32_t k = 0; k < made; ++k)
            std::free(array[k]);
        std::free(array);
        return code;
    };
    for (int32_t k = 0; k < n; ++k) {
        array[k] = static_cast<AdTblRec*>(std::calloc(1, sizeof(AdTblRec)));
        if (!array[k]) return drop(k, -3);
        if (adk_rd_table_next(file, array[k]) != 0) return drop(k + 1, -1);
        if (type == ADK_TBL_MLINESTYLE) {
            AdkMlstyleElement dropped;
            int rc;
            while ((rc = adk_rd_mlstyle_element(file, &dropped)) == 0) {
            }
            if (rc < 0) return drop(k + 1, -1);
        }
    }
    *count = n;
    *entries = array;
    return 0;
}

int ad_rdInitGetNextBlock(int32_t file) {
    return adk_rd_blocks_begin(file) == 0 ? 0 : -1;
}

int ad_rdGetNextBlock(int32_t file, AdBlockRec** block) {
    if (!block) return -3;
    *block = nullptr;
    if (adk_rd_block_count(file) <= 0) return -1;
    AdkBlockHeader hdr;
    int rc = adk_rd_block_next(file, &hdr);
    if (rc == 1) return -1; // the counter has reached the file's blocks
    if (rc != 0) return -2;
    if (hdr.layout) return 0;
    auto* b = static_cast<AdBlockRec*>(std::calloc(1, sizeof(AdBlockRec)));
    if (!b) return -3;
    b->hdr = hdr;
    if (adk_rd_block_entities(file) != 0) {
        std::free(b);
        return -2;
    }
    AdBlockNode** tail = &b->entities;
    for (;;) {
        AdEntRec* rec = new_record();
        rc = rec ? ad_rdGetNext(file, nullptr, rec) : -3;
        if (rc == 0) {
            auto* node = static_cast<AdBlockNode*>(std::calloc(1, sizeof(AdBlockNode)));
            if (!node) {
                ad_genFreeEntLst(rec);
                rc = -3;
            } else {
                node->first = rec;
                *tail = node;
                tail = &node->next;
                continue;
            }
        } else {
            ad_genFreeEntLst(rec);
        }
        break;
    }
    adk_rd_block_end(file);
    if (rc != 1) {
        ad_genFreeBlock(b); // a block whose entities failed is not handed out
        return rc == -1 ? -2 : rc;
    }
    *block = b;
    return 0;
}

int ad_rdInitGetNext(int32_t file) {
    return adk_rd_entities_begin(file) == 0 ? 0 : -1;
}

int ad_rdGetNext(int32_t file, const int64_t** id, AdEntRec* rec) {
    if (!rec) return -3;
    int rc = adk_rd_entity_next(file);
    if (rc != 0) return adk_rd_tell(file) < 0 ? -1 : read_code(rc); // an unknown handle is no damaged file
    return gather(file, id, rec);
}

int ad_rdGetObjById(int32_t file, int64_t id, AdEntRec* rec) {
    if (!rec) return -3;
    int64_t at = adk_rd_tell(file);
    if (at < 0) return -1;
    int rc = adk_rd_entity_by_id(file, id) == 0 ? gather(file, nullptr, rec) : -1;
    adk_rd_seek(file, at); // the walk of ad_rdGetNext goes on where it was
    return rc;
}

} // extern "C"
