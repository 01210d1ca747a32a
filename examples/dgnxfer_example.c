/* A small client of libdgnxfer: writes a seed design file byte by byte, makes
 * a new design file from it with a line, a line string and a shape, then
 * reads that file back and prints each element's type, level, colour and
 * points in master units. Every file goes into a temporary directory that
 * is removed at the end. */
#define _POSIX_C_SOURCE 200809L /* mkdtemp */
#include <dgnxfer.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* The status codes of dgnxfer_records.h, 0 to 9. */
static const char* explain(int rc) {
    static const char* const why[] = {"success",
                                      "bad argument, not found, wrong first element or no memory",
                                      "the file cannot be opened",
                                      "the end-of-file word",
                                      "read error",
                                      "the file ends inside an element",
                                      "write error",
                                      "the file cannot be closed or renamed",
                                      "the seed does not start with a design-file header",
                                      "seek error"};
    return rc >= 0 && rc <= 9 ? why[rc] : "see dgnxfer_records.h";
}

static int failed(const char* call, int rc) {
    fprintf(stderr, "%s failed with %d: %s\n", call, rc, explain(rc));
    return 1;
}

/* The seed: a design-file header (type 9) of 768 words, the three elements
 * that make with it the four a seed holds at least (here setup elements of
 * type 8, 40 words of zeros, which readers pass over), and the end-of-file
 * word. Integers are stored "hi-lo": the high 16-bit word first, each word
 * little-endian. Master units are metres of 1000 sub-units of 10 positional
 * units, so one metre is 10000 units in the file. */
static void put_hilo(unsigned char* b, int at, int32_t v) {
    const uint32_t u = (uint32_t)v;
    b[at] = (unsigned char)(u >> 16), b[at + 1] = (unsigned char)(u >> 24);
    b[at + 2] = (unsigned char)u, b[at + 3] = (unsigned char)(u >> 8);
}

static int write_seed(const char* path) {
    unsigned char b[1536 + 3 * 80 + 2] = {0};
    b[0] = 0xC8, b[1] = DGNX_TYPE9;       /* level 8; bits 6 and 7 of the level byte: a 3-D file */
    b[2] = (766 & 0xFF), b[3] = 766 >> 8; /* words to follow */
    b[1214] = 0x40;                       /* the header's own 3-D flag, which other readers go by */
    put_hilo(b, 1108, 1);
    put_hilo(b, 1112, 1000); /* sub-units per master unit */
    put_hilo(b, 1116, 10);   /* positional units per sub-unit */
    const double origin[3] = {0, 0, 0};
    flt32_to_fltvax(3, origin, b + 1240); /* global origin, VAX D */
    for (int k = 0; k < 3; ++k) {
        unsigned char* e = b + 1536 + 80 * k;
        e[0] = 1, e[1] = 8, e[2] = 38; /* level 1, type 8, 38 words to follow */
    }
    b[sizeof b - 2] = b[sizeof b - 1] = 0xFF; /* end-of-file word */
    FILE* f = fopen(path, "wb");
    if (!f) return 0;
    const int ok = fwrite(b, 1, sizeof b, f) == sizeof b;
    return fclose(f) == 0 && ok;
}

/* Writes one element of n world points (metres) to the design file. */
static int put_element(DgnxElem* rec, int type, int level, int colour, int n, const double* world) {
    int32_t db[8][3]; /* database units */
    memset(rec, 0, sizeof *rec);
    rec->type = (uint8_t)type;
    rec->level = (uint8_t)level;
    rec->symbology = (uint16_t)(colour << 8 | 1 << 3); /* colour, weight 1, style 0 */
    int rc = DGNXtransformWorldToWriteDatabasePts(n, world, 0, &db[0][0], NULL);
    if (rc != DGNX_OK) return failed("DGNXtransformWorldToWriteDatabasePts", rc);
    if (type == DGNX_LINE) {
        memcpy(&rec->body.line, db, sizeof rec->body.line); /* start, then end */
    } else {
        rec->body.points.num_points = (int16_t)n;
        memcpy(rec->body.points.points, db, (size_t)n * sizeof db[0]);
    }
    DGNXinit_range(rec->range);
    DGNXpoints_range(n, &db[0][0], rec->range, rec->range + 3);
    rc = DGNXput_ele(rec, 0);
    return rc == DGNX_OK ? 0 : failed("DGNXput_ele", rc);
}

static int write_design(const char* seed, const char* path, DgnxElem* rec) {
    DgnxType9 header;
    int rc = DGNXcreate_dgnx_file(seed, path, &header);
    if (rc != DGNX_OK) return failed("DGNXcreate_dgnx_file", rc);
    const double line[] = {0, 0, 0, 2.5, 0, 0};
    const double zigzag[] = {0, 1, 0, 1, 2, 0, 2, 1, 0, 3, 2, 0.5};
    const double square[] = {0, 3, 0, 4, 3, 0, 4, 5, 0, 0, 5, 0, 0, 3, 0};
    int bad = put_element(rec, DGNX_LINE, 1, 3, 2, line);
    if (!bad) bad = put_element(rec, DGNX_LINESTRING, 2, 5, 4, zigzag);
    if (!bad) bad = put_element(rec, DGNX_SHAPE, 3, 1, 5, square);
    /* Closing gives the file its name; after any failure it is removed. */
    rc = DGNXwrtEofClose(&header);
    return bad ? bad : rc != DGNX_OK ? failed("DGNXwrtEofClose", rc) : 0;
}

/* The points of the element types written here, in database units. */
static int points_of(const DgnxElem* rec, int32_t (*db)[3]) {
    const int type = rec->type & 0x7F;
    if (type == DGNX_LINE) return memcpy(db, &rec->body.line, sizeof rec->body.line), 2;
    if (type != DGNX_LINESTRING && type != DGNX_SHAPE) return 0;
    memcpy(db, rec->body.points.points, (size_t)rec->body.points.num_points * sizeof db[0]);
    return rec->body.points.num_points;
}

static int print_design(const char* path, DgnxElem* rec) {
    int rc = DGNXopen_dgnx_file(path);
    if (rc != DGNX_OK) return failed("DGNXopen_dgnx_file", rc);
    printf("%s: %d-D, %d elements, %d units per master unit\n", strrchr(path, '/') + 1,
           (int)DGNX_getReadFileDim(), (int)DGNX_getReadNumElements(), (int)DGNX_getReadScaleFactor());
    while ((rc = DGNXget_ele(rec, 0)) == DGNX_OK) {
        char name[21];
        DGNXgetEntityTypeLiteral(rec, name);
        printf("%-16s level %2d  colour %3d", name, rec->level & 0x3F, rec->symbology >> 8);
        int32_t db[DGNX_MAX_POINTS][3];
        double world[DGNX_MAX_POINTS][3];
        const int n = points_of(rec, db);
        if (n > 0 && DGNXtransformReadDatabasePtsToWorld(n, &db[0][0], NULL, &world[0][0]) == DGNX_OK)
            for (int i = 0; i < n; ++i)
                printf("  (%g, %g, %g)", world[i][0], world[i][1], world[i][2]);
        printf("\n");
        DGNXfreeDgnxElem(rec); /* plain elements hold nothing, but this is the rule */
    }
    DGNXclose_dgnx_file();
    /* 3: the end-of-file word, 5: the end of the file; anything else is a fault. */
    return rc == DGNX_ENDOFDESIGN || rc == DGNX_PREMATUREEOF ? 0 : failed("DGNXget_ele", rc);
}

int main(void) {
    const char* tmp = getenv("TMPDIR");
    char dir[4096], seed[4200], path[4200];
    snprintf(dir, sizeof dir, "%s/dgnxfer_example.XXXXXX", tmp && *tmp ? tmp : "/tmp");
    if (!mkdtemp(dir)) return perror("mkdtemp"), 1;
    /* The directory (ending in "/") where the library looks for its default
       seed "seed3d.dgn" and colour tables. */
    snprintf(path, sizeof path, "%s/", dir);
    int rc = DGNX_initialize(path), status = rc != DGNX_OK ? failed("DGNX_initialize", rc) : 0;
    snprintf(seed, sizeof seed, "%s/seed3d.dgn", dir);
    snprintf(path, sizeof path, "%s/shapes.dgn", dir);
    DgnxElem* rec = calloc(1, sizeof *rec); /* some 8 KB: keep it off the stack */
    if (!status && !rec) status = failed("calloc", DGNX_BADARG);
    if (!status && !write_seed(seed)) status = (perror(seed), 1);
    if (!status) status = write_design(seed, path, rec);
    if (!status) status = print_design(path, rec);
    free(rec), DGNX_shutdown();
    remove(path), remove(seed), rmdir(dir);
    return status;
}
