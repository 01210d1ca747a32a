// The write side: the client's records into the kit's buffers, fresh handles,
// the closing entities (ENDBLK, SEQEND) and, for DXF, the section and table
// markers. Every kit failure is passed on as -1.
#include "detail.h"

#include <cstring>

namespace {

AdHdrVars g_write_hdr;

bool dwg_kind(int32_t kind) {
    return kind >= 10 && kind <= 12;
}
bool dxf_kind(int32_t kind) {
    return kind >= 100 && kind <= 102;
}

// The header fields a write takes from a record; the rest keep the values of
// the entity written before.
void take_header(AdkEntHeader& k, const AdkEntHeader& r) {
    k.enttype = r.enttype;
    k.color = r.color;
    k.layerindex = r.layerindex;
    k.ltypeindex = r.ltypeindex;
    k.paperspace = r.paperspace;
    k.spare0 = r.spare0;
    if (r.extrusion_set) std::memcpy(k.extrusion, r.extrusion, sizeof k.extrusion);
    k.extrusion_set = r.extrusion_set;
    k.xdata_flag = r.xdata_flag;
    std::memcpy(k.spare1, r.spare1, sizeof k.spare1);
    std::memcpy(k.layer, r.layer, sizeof k.layer);
    std::memcpy(k.ltype, r.ltype, sizeof k.ltype);
}

// Writes the kit's current header and body with a fresh handle.
int put_current(int32_t file) {
    if (adk_wrt_take_handle(file, adk_cur_header()->handle) != 0) return -1;
    return adk_wrt_entity(file) == 0 ? 0 : -1;
}

int put_record(int32_t file, const AdEntRec* r, const AdkEntBody& body) {
    take_header(*adk_cur_header(), r->hdr);
    *adk_cur_body() = body;
    if (r->xdata_count > 0) {
        if (adk_wrt_xdata_begin(file) != 0) return -1;
        for (int32_t k = 0; k < r->xdata_count; ++k)
            if (adk_wrt_xdata_item(file, &r->xdata[k]) != 0) return -1;
    }
    return put_current(file);
}

// A closing entity (SEQEND, ENDBLK): the header as the last entity left it,
// without extended data.
int put_closing(int32_t file, int16_t type) {
    adk_cur_header()->enttype = type;
    adk_cur_header()->xdata_flag = 0;
    return put_current(file);
}

} // namespace

extern "C" {

int ad_wrtOpenFile(const char* path, int32_t* file, int32_t kind) {
    if (!path || !file) return -3;
    if (dwg_kind(kind)) {
        if (adk_install_dwg_writer() != 0) return -1;
    } else if (dxf_kind(kind)) {
        if (adk_install_dxf_writer(0, 6, 1) != 0) return -1;
    } else {
        return -1;
    }
    int32_t h = adk_wrt_create(path, 4, dxf_kind(kind) ? 1 : 0, &g_write_hdr);
    if (h == 0) return -1;
    adk_wrt_initial_handle(h, g_write_hdr.handseed);
    g_write_hdr.handling = 1;
    adk_wrt_take_handle(h, adk_cur_header()->handle);
    *file = h;
    return 0;
}

int ad_wrtCloseFile(int32_t file) {
    return adk_wrt_close(file) == 0 ? 0 : -1;
}

int ad_wrtGetDefHdrVar(AdHdrVars* dest) {
    if (!dest) return -3;
    *dest = g_write_hdr;
    return 0;
}

int ad_wrtPutHdrVar(int32_t file, const AdHdrVars* src, int32_t kind) {
    if (!dwg_kind(kind) && !dxf_kind(kind)) return -1;
    if (src) {
        g_write_hdr = *src;
    } else {
        uint8_t seed[8];
        std::memcpy(seed, g_write_hdr.handseed, 8);
        adk_wrt_default_header(&g_write_hdr);
        std::memcpy(g_write_hdr.handseed, seed, 8);
    }
    int32_t flag = kind == 12 || kind == 102 ? 1 : 0;
    return adk_wrt_header(file, &g_write_hdr, flag) == 0 ? 0 : -1;
}

int ad_wrtDxfInitTableSection(int32_t file) {
    return adk_wrt_section(file, "TABLES") == 0 ? 0 : -1;
}

int ad_wrtPutTbl(int32_t file, int32_t kind, int32_t type, int32_t count, AdTblRec** entries) {
    if (type < 0 || type > 7 || count < 0 || (!dwg_kind(kind) && !dxf_kind(kind))) return -1;
    if (count > 0 && !entries) return -3;
    for (int32_t k = 0; k < count; ++k)
        if (!entries[k]) return -3;
    if (adk_wrt_table_begin(file, type, count) != 0) return -1;
    int rc = 0;
    for (int32_t k = 0; k < count; ++k) {
        AdTblRec e = *entries[k];
        e.tabletype = static_cast<int16_t>(type);
        // an entry the file cannot hold is left out; the others are written
        if (adk_wrt_table_entry(file, &e) != 0) rc = -1;
    }
    if (dxf_kind(kind) && adk_wrt_table_end(file) != 0) return -1;
    return rc;
}

int ad_wrtDxfEndSection(int32_t file) {
    return adk_wrt_end_section(file) == 0 ? 0 : -1;
}

int ad_wrtPutBlockSection(int32_t file, int32_t kind, int32_t count, AdBlockRec** blocks) {
    if (count < 0 || (!dwg_kind(kind) && !dxf_kind(kind))) return -1;
    if (count > 0 && !blocks) return -3;
    for (int32_t k = 0; k < count; ++k)
        if (!blocks[k]) return -3;
    if (adk_wrt_blocks_begin(file) != 0) return -1;
    if (dwg_kind(kind)) {
        for (int32_t k = 0; k < count; ++k)
            if (adk_wrt_block_header(file, &blocks[k]->hdr) != 0) return -1;
        if (adk_wrt_block_headers_end(file) != 0) return -1;
    }
    int rc = 0;
    for (int32_t k = 0; k < count; ++k) {
        if (adk_wrt_block_begin(file, k) != 0) return -1;
        if (dxf_kind(kind) && adk_wrt_block_header(file, &blocks[k]->hdr) != 0) return -1;
        for (AdBlockNode* n = blocks[k]->entities; n; n = n->next) {
            int r = ad_wrtPutThis(file, n->first);
            if (r != 0 && rc == 0) rc = r; // a refused chain leaves the rest of the blocks to write
        }
        std::memset(adk_cur_body(), 0, sizeof(AdkEntBody));
        if (put_closing(file, ADK_ENDBLK) != 0) return -1;
    }
    if (dxf_kind(kind) && adk_wrt_end_section(file) != 0) return -1;
    return rc;
}

int ad_wrtInitEntitySection(int32_t file) {
    if (adk_wrt_entities_begin(file) != 0) return -1;
    return adk_wrt_take_handle(file, adk_cur_header()->handle) == 0 ? 0 : -1;
}

int ad_wrtPutThis(int32_t file, AdEntRec* first) {
    if (!first) return -1;
    bool attribs = false;
    const AdEntRec* seqend = nullptr;
    for (const AdEntRec* r = first; r; r = r->next) {
        if (r->xdata_count > 0 && !r->xdata) return -3;
        attribs |= r->hdr.enttype == ADK_ATTRIB;
        if (r->hdr.enttype == ADK_SEQEND && !seqend) seqend = r;
    }
    int head = first->hdr.enttype;
    // a chain the writer cannot hold whole is not begun
    for (const AdEntRec* r = first; r; r = r->next) {
        AdkEntHeader h = *adk_cur_header();
        take_header(h, r->hdr);
        if (adk_wrt_check_entity(file, &h, &r->body) != 0) return -1;
    }
    // A SEQEND is written only right after the vertices or the attributes it
    // closes: one that closes nothing would stand alone in the file.
    for (const AdEntRec* r = first; r; r = r->next) {
        if (r->hdr.enttype == ADK_SEQEND) continue;
        AdkEntBody body = r->body;
        if (head == ADK_INSERT && r == first) body.insert.attribsfollow = attribs ? 1 : 0;
        if (put_record(file, r, body) != 0) return -1;
    }
    if (head != ADK_POLYLINE && !(head == ADK_INSERT && attribs)) return 0;
    if (seqend) return put_record(file, seqend, seqend->body);
    return put_closing(file, ADK_SEQEND);
}

int ad_wrtPutAll(void) {
    return 0;
}

} // extern "C"
