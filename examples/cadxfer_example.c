/* A small client of libcadxfer: writes a DXF drawing of two layers, a line,
 * a circle, a text and a polyline, copies it to an AC1009 (R12) DWG file and
 * that back to DXF, and prints what each file holds. The files go into a
 * temporary directory that is removed at the end. */
#define _POSIX_C_SOURCE 200809L /* mkdtemp */
#include <cadxfer.h>

#include <sorrelin/autodirect.h> /* adk_last_error: why the kit refused */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* 0 success; -1 failure or the end; -2 a damaged file; -3 no record or no memory. */
static int failed(const char* call, int rc) {
    fprintf(stderr, "%s failed with %d: %s\n", call, rc, rc == -3 ? "no memory" : adk_last_error());
    return 1;
}

static AdEntRec* entity(int16_t type, const char* layer, int16_t colour) {
    AdEntRec* rec = calloc(1, sizeof *rec);
    if (!rec) return NULL;
    rec->hdr.enttype = type;
    rec->hdr.color = colour; /* 256: by layer */
    rec->hdr.layerindex = rec->hdr.ltypeindex = -1;
    snprintf(rec->hdr.layer, sizeof rec->hdr.layer, "%s", layer);
    return rec;
}

/* The drawing as entity chains: a polyline is one chain of its vertices. */
static int make_drawing(AdEntRec* chains[4]) {
    AdEntRec* line = chains[0] = entity(ADK_LINE, "WALLS", 256);
    AdEntRec* circle = chains[1] = entity(ADK_CIRCLE, "0", 3);
    AdEntRec* text = chains[2] = entity(ADK_TEXT, "0", 256);
    AdEntRec* pline = chains[3] = entity(ADK_POLYLINE, "WALLS", 256);
    if (!line || !circle || !text || !pline) return 0;
    /* Points are x, y, z; calloc made them (0, 0, 0). */
    line->body.line.end[0] = 10;
    circle->body.circle.center[0] = circle->body.circle.center[1] = 5, circle->body.circle.radius = 2.5;
    text->body.text.pt[0] = 1, text->body.text.pt[1] = 8, text->body.text.height = 0.5,
    text->body.text.xscale = 1;
    snprintf(text->body.text.text, sizeof text->body.text.text, "Sorrelin");
    snprintf(text->body.text.style, sizeof text->body.text.style, "STANDARD");
    AdEntRec* last = pline;
    for (int i = 0; i < 3 && last; ++i, last = last->next)
        if ((last->next = entity(ADK_VERTEX, "WALLS", 256)))
            last->next->body.vertex.pt[0] = 2.0 * i, last->next->body.vertex.pt[1] = i % 2;
    return last != NULL;
}

static void print_chain(const AdEntRec* rec) {
    char* name = NULL;
    if (ad_genGetEntName(*rec, &name) != 0) return; /* a type without a name */
    printf("  %-10s layer %-6s colour %3d", name, rec->hdr.layer, rec->hdr.color);
    free(name);
    const AdkEntBody* b = &rec->body;
    const int16_t type = rec->hdr.enttype;
    if (type == ADK_LINE)
        printf("  (%g, %g) to (%g, %g)", b->line.start[0], b->line.start[1], b->line.end[0], b->line.end[1]);
    if (type == ADK_CIRCLE)
        printf("  centre (%g, %g) radius %g", b->circle.center[0], b->circle.center[1], b->circle.radius);
    if (type == ADK_TEXT) printf("  \"%s\" at (%g, %g)", b->text.text, b->text.pt[0], b->text.pt[1]);
    for (rec = type == ADK_POLYLINE ? rec->next : NULL; rec; rec = rec->next) /* its vertices */
        printf("  (%g, %g)", rec->body.vertex.pt[0], rec->body.vertex.pt[1]);
    printf("\n");
}

static int write_dxf(const char* path) {
    AdEntRec* chains[4] = {0};
    int32_t f = 0, rc = 0;
    AdTblRec zero = {.tabletype = ADK_TBL_LAYER, .name = "0", .u.layer = {.color = 7, .ltype = "CONTINUOUS"}};
    AdTblRec walls = {
        .tabletype = ADK_TBL_LAYER, .name = "WALLS", .u.layer = {.color = 1, .ltype = "CONTINUOUS"}};
    AdTblRec* layers[] = {&zero, &walls};
    rc = make_drawing(chains) ? ad_wrtOpenFile(path, &f, AD_KIND_DXF) : -3;
    /* Each step runs only when the one before it succeeded. */
    if (!rc && (rc = ad_wrtPutHdrVar(f, NULL, AD_KIND_DXF)) == 0 &&
        (rc = ad_wrtDxfInitTableSection(f)) == 0 &&
        (rc = ad_wrtPutTbl(f, AD_KIND_DXF, ADK_TBL_LAYER, 2, layers)) == 0 &&
        (rc = ad_wrtDxfEndSection(f)) == 0)
        rc = ad_wrtInitEntitySection(f);
    for (int i = 0; i < 4 && !rc; ++i)
        rc = ad_wrtPutThis(f, chains[i]);
    if (f && ad_wrtCloseFile(f) != 0 && !rc) rc = -1; /* nothing appears at path after a failure */
    for (int i = 0; i < 4; ++i)
        ad_genFreeEntLst(chains[i]);
    return rc ? failed("writing the DXF drawing", rc) : 0;
}

/* Prints what the file at in holds and, with out, writes it there as kind. */
static int copy(const char* in, const char* out, int32_t kind) {
    int32_t r = 0, w = 0, rc = ad_rdOpenFile(in, &r);
    if (rc != 0) return failed("ad_rdOpenFile", rc);
    AdHdrVars* hdr = NULL; /* the library's, replaced by the next open */
    ad_rdGetHdrVar(r, &hdr);
    printf("%s (%s):\n", strrchr(in, '/') + 1, hdr->acadver);
    if (out && (rc = ad_wrtOpenFile(out, &w, kind)) == 0 && (rc = ad_wrtPutHdrVar(w, hdr, kind)) == 0 &&
        kind >= AD_KIND_DXF)
        rc = ad_wrtDxfInitTableSection(w);
    for (int32_t type = ADK_TBL_APPID; type <= ADK_TBL_VPORT && !rc; ++type) { /* R12 has no MLINESTYLE */
        int32_t n = 0;
        AdTblRec** entries = NULL; /* each entry and the array are ours to free */
        rc = ad_rdGetTbl(r, type, &n, &entries);
        for (int32_t i = 0; i < n && type == ADK_TBL_LAYER; ++i)
            printf("  layer %s colour %d\n", entries[i]->name, entries[i]->u.layer.color);
        if (!rc && w) rc = ad_wrtPutTbl(w, kind, type, n, entries);
        for (int32_t i = 0; i < n; ++i)
            free(entries[i]);
        free(entries);
    }
    if (!rc && w && kind >= AD_KIND_DXF) rc = ad_wrtDxfEndSection(w);
    /* This drawing has no block definitions: ad_rdGetNextBlock and
       ad_wrtPutBlockSection would copy them here, before the entities. */
    if (!rc && w) rc = ad_wrtInitEntitySection(w);
    if (!rc) rc = ad_rdInitGetNext(r);
    for (int got = 0; !rc && got == 0;) {
        AdEntRec* rec = calloc(1, sizeof *rec); /* a null rec gives -3 */
        if ((got = ad_rdGetNext(r, NULL, rec)) == 0) {
            print_chain(rec);
            if (w) rc = ad_wrtPutThis(w, rec);
        } else if (got != -1) { /* -1: after the last entity */
            rc = got;
        }
        ad_genFreeEntLst(rec);
    }
    ad_rdCloseFile(r);
    if (w && ad_wrtCloseFile(w) != 0 && !rc) rc = -1;
    return rc ? failed(out ? "copying the drawing" : "reading the drawing", rc) : 0;
}

int main(void) {
    const char* tmp = getenv("TMPDIR");
    char dir[4096], dxf[4200], dwg[4200], back[4200];
    snprintf(dir, sizeof dir, "%s/cadxfer_example.XXXXXX", tmp && *tmp ? tmp : "/tmp");
    if (!mkdtemp(dir)) return perror("mkdtemp"), 1;
    snprintf(dxf, sizeof dxf, "%s/drawing.dxf", dir), snprintf(dwg, sizeof dwg, "%s/drawing.dwg", dir);
    snprintf(back, sizeof back, "%s/back.dxf", dir);
    /* One use for reading and one for writing: the first starts the kit. */
    int status = ad_genInitRead() != 0 || ad_genInitWrite() != 0 ? failed("starting the kit", -1) : 0;
    if (!status) status = write_dxf(dxf);
    if (!status) status = copy(dxf, dwg, AD_KIND_DWG);
    if (!status) status = copy(dwg, back, AD_KIND_DXF);
    if (!status) status = copy(back, NULL, 0);
    ad_genQuitWrite(), ad_genQuitRead();
    remove(back), remove(dwg), remove(dxf), rmdir(dir);
    return status;
}
