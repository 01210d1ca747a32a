/* Element records, codes and per-file data of libdgnxfer.
 *
 * Stored forms referred to below: "hi-lo" is a 32-bit integer stored as two
 * little-endian 16-bit words, high word first; "as stored" fields keep the
 * file's bytes unchanged; "VAX D" / "VAX F" are VAX D_floating (8 bytes) and
 * F_floating (4 bytes) reals, held in the records as double / float. Word n
 * of an element is the 16-bit word at byte 2n. Points are three int32
 * (x, y, z); elements of a 2-D file store two and read back with z = 0.
 * Angles are int32 in 1/360000 degree. */
#ifndef DGNXFER_RECORDS_H
#define DGNXFER_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define DGNXFER_API __attribute__((visibility("default")))
#else
#define DGNXFER_API
#endif

#ifdef __cplusplus
#define DGNXFER_BEGIN_DECLS extern "C" {
#define DGNXFER_END_DECLS }
#define DGNXFER_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#define DGNXFER_BEGIN_DECLS
#define DGNXFER_END_DECLS
#define DGNXFER_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif

DGNXFER_BEGIN_DECLS

/* Status codes. */
enum {
    DGNX_OK = 0,               /* success */
    DGNX_BADARG = 1,           /* bad argument, not found, wrong first element, no memory */
    DGNX_OPENFAIL = 2,         /* file cannot be opened */
    DGNX_ENDOFDESIGN = 3,      /* end-of-file word read */
    DGNX_READERR = 4,          /* read error */
    DGNX_PREMATUREEOF = 5,     /* file ends inside an element */
    DGNX_WRITEERR = 6,         /* write error */
    DGNX_CLOSEERR = 7,         /* close error */
    DGNX_SEEDNOTTYPE9 = 8,     /* seed's first element is not type 9 */
    DGNX_SEEKERR = 9,          /* seek failure */
    DGNX_SEEDNOTCELLLIB = 10,  /* seed cell library's first element is not type 5 */
    DGNX_SHORTCOLORTBL = 13,   /* colour-table file shorter than 768 bytes */
    DGNX_ASSOCUNSUPPORTED = 15 /* association point not supported */
};

/* Element types. */
enum {
    DGNX_CELL_DEF = 1,
    DGNX_CELL = 2,
    DGNX_LINE = 3,
    DGNX_LINESTRING = 4,
    DGNX_TYPE5 = 5,
    DGNX_SHAPE = 6,
    DGNX_TEXT_NODE = 7,
    DGNX_TYPE8 = 8,
    DGNX_TYPE9 = 9,
    DGNX_TYPE10 = 10,
    DGNX_CURVE = 11,
    DGNX_CPLXSTR = 12,
    DGNX_CONIC = 13,
    DGNX_CPLXSHAPE = 14,
    DGNX_ELLIPSE = 15,
    DGNX_ARC = 16,
    DGNX_TEXT = 17,
    DGNX_SURF = 18,
    DGNX_SOLID = 19,
    DGNX_POLE = 21,
    DGNX_POINT_STRING = 22,
    DGNX_CONE = 23,
    DGNX_BSPSURHDR = 24,
    DGNX_SURFBOU = 25,
    DGNX_SURFKNO = 26,
    DGNX_BSPCURHDR = 27,
    DGNX_BSPWEI = 28,
    DGNX_DIMENSION = 33,
    DGNX_SHARCELLDEF = 34,
    DGNX_SHARCELLINST = 35,
    DGNX_MULTILINE = 36,
    DGNX_ATTRIBUTE = 37,
    DGNX_MICROSTATIONELM = 66,
    DGNX_RASTERHDR = 87,
    DGNX_RASTERCOMP = 88,
    DGNX_RASTER = 90
};

/* Sizes of the stored element and of the record's fixed areas. */
enum {
    DGNX_MAX_ELEM_WORDS = 768,  /* longest element read: words to follow <= 766 */
    DGNX_MAX_ATTR_BYTES = 1500, /* attribute area of a record */
    DGNX_MAX_POINTS = 187,      /* points of one list: a 2-D element of 768 words */
    DGNX_MAX_PAIRS = 187,       /* (u, v) pairs of a type 25 element */
    DGNX_MAX_VALUES = 375,      /* int32 values of a type 26 or 28 element */
    DGNX_MAX_TEXT_BYTES = 1020  /* characters and enter-data bytes of a text */
};

/* Locate filter flags of DgnxLocateCriteria.filter. */
enum {
    DGNX_LOCATE_RANGE = 0x0002,
    DGNX_LOCATE_CLASS = 0x0004,
    DGNX_LOCATE_LEVEL = 0x0010,
    DGNX_LOCATE_TYPE = 0x0100
};

/* Colour table: entry 0 is the first stored triple, entry i (1-255) colour i - 1. */
typedef struct DgnxColorTable {
    uint8_t count; /* colours in use; 255 when full */
    uint8_t red[256];
    uint8_t green[256];
    uint8_t blue[256];
} DgnxColorTable;

/* Locate criteria; bit n of byte n / 8 of a mask selects class, level or type n. */
typedef struct DgnxLocateCriteria {
    int32_t range[6]; /* low x, y, z, high x, y, z */
    uint16_t filter;  /* DGNX_LOCATE_* flags; 0 = every element passes */
    uint8_t reserved[6];
    uint8_t class_mask[2]; /* classes 0-15 */
    uint8_t level_mask[8]; /* levels 0-63 */
    uint8_t type_mask[10]; /* types 0-79 */
} DgnxLocateCriteria;

/* One view of the design-file header. */
typedef struct DgnxViewRecord {
    int16_t flags;     /* bit 10: level symbology on in this view */
    int32_t stored[2]; /* as stored */
    int32_t origin[3];
    int32_t delta[3];
    double rotation[9]; /* row by row */
    double conversion;
    int32_t value;
} DgnxViewRecord;

/* Decoded body of the type 9 (design-file header) element. */
typedef struct DgnxType9Body {
    double uor_conversion;   /* bytes 152-159 */
    int32_t scale[3];        /* first value, subunits per master unit, units per subunit */
    int32_t stored1120;      /* bytes 1120-1123 as stored */
    int32_t range[6];        /* bytes 1216-1239 */
    double global_origin[3]; /* bytes 1240-1263 */
    int16_t value1188;
    uint8_t bytes[7];        /* bytes 1202, 1203, 1205, 1207, 1534, 1209, 1535 */
    DgnxViewRecord views[8]; /* bytes 46-989 */
    uint8_t reserved[16];
} DgnxType9Body;

/* Header fields shared by DgnxElem and DgnxType9, in record order. */
#define DGNX_ELEM_HEADER_FIELDS                                                                              \
    int32_t attr_len;                       /* attribute bytes held, 0-1500 */                               \
    uint8_t attr_data[DGNX_MAX_ATTR_BYTES]; /* linkages as stored */                                         \
    uint8_t level;                          /* bits 0-5 level, bit 7 complex */                              \
    uint8_t type;                           /* bits 0-6 type, bit 7 deleted */                               \
    uint16_t words_to_follow;                                                                                \
    int32_t range[6]; /* low x, y, z, high x, y, z */                                                        \
    int16_t graphic_group;                                                                                   \
    int16_t attr_index;                                                                                      \
    uint16_t properties; /* bits 0-3 class, 0x0800 attributes */                                             \
    uint16_t symbology;  /* bits 0-2 style, 3-7 weight, 8-15 colour */

/* The header fields of an element record, laid out as the first fields of
   DgnxElem. */
typedef struct DgnxElemHeader {
    DGNX_ELEM_HEADER_FIELDS
} DgnxElemHeader;

/* The design-file header as the per-file data keeps it: the first bytes of
   the DgnxElem of the type 9 element. */
typedef struct DgnxType9 {
    DGNX_ELEM_HEADER_FIELDS
    DgnxType9Body body;
} DgnxType9;

/* Association pattern (linkage kind 4 and multi-line association items).
   The stored form holds only the fields whose flags are set. */
typedef struct DgnxAssocPattern {
    int32_t lead; /* multi-line items only */
    int16_t flags;
    int16_t value;
    double d[6]; /* flags 0x01, 0x02, 0x04, 0x08, 0x40, 0x10 */
    int32_t v20; /* flags 0x20 */
    int16_t value2;
    int32_t v0800[4]; /* flags 0x0800, as stored */
    int32_t stored;   /* as stored */
    int32_t v1000[2]; /* flags 0x1000, as stored */
    uint8_t reserved[36];
} DgnxAssocPattern;

/* Text-parameter linkage. */
typedef struct DgnxTextParam {
    int16_t flags;
    int32_t value; /* flags bit 3 */
    double scaled; /* flags bit 0; stored x 1638400 */
} DgnxTextParam;

struct DgnxElem;

/* (u, v) boundary of a B-spline surface. */
typedef struct DgnxBoundary {
    int16_t num_points;
    int32_t (*points)[2];
} DgnxBoundary;

/* Rule line of a surface or solid. */
typedef struct DgnxRuleLine {
    int16_t last_boundary;
    int16_t previous;
    struct DgnxElem* record;
} DgnxRuleLine;

/* Bodies by type. */
typedef struct DgnxCellDefBody {
    uint8_t stored[40];
    int16_t value;
} DgnxCellDefBody; /* 1 */

typedef struct DgnxCellBody { /* 2 */
    int32_t stored[4];
    int32_t range_low[3];
    int32_t range_high[3];
    int32_t matrix[9]; /* row by row, 1.0 is about 214748 */
    int32_t origin[3];
    int16_t dimension; /* file dimension value, 0 or 3 */
} DgnxCellBody;

typedef struct DgnxLineBody {
    int32_t start[3];
    int32_t end[3];
} DgnxLineBody; /* 3 */

typedef struct DgnxPointListBody { /* 4, 6, 11, 13, 21 */
    int16_t num_points;            /* clamped to the points the element holds */
    int32_t points[DGNX_MAX_POINTS][3];
} DgnxPointListBody;

typedef struct DgnxType5Level0Body {
    int32_t stored;
    int16_t value;
    double d[2];
    int32_t v[2];
    uint8_t block[20]; /* when the stored word 18 is 1 */
    int32_t points[2][3];
} DgnxType5Level0Body;

typedef struct DgnxColorTableBody { /* 5 level 1 */
    int16_t screen_flag;
    DgnxColorTable table;
    int16_t value;
    char name[64];
} DgnxColorTableBody;

typedef struct DgnxType5Level3Body {
    uint8_t stored[20];
    int32_t stored2[2];
    int16_t value;
    int32_t v[6];
    double d[10];
    int32_t last;
} DgnxType5Level3Body;

typedef struct DgnxType5Level4Body {
    uint8_t stored[24];
    int32_t stored2;
    double d[42];
    int16_t w200[7];
    int32_t stored3[4];
    int16_t w215;
    int16_t w216[63];
    int16_t w279;
    uint8_t tail[768];
} DgnxType5Level4Body;

typedef struct DgnxViewGroupBody { /* 5 level 9, 66 level 5 */
    uint8_t stored[152];
    int32_t v94[3];
    double d[10];
    int32_t v140[3];
    uint8_t stored2[196];
    int32_t value;
    int16_t count; /* clamped */
    int32_t values[260];
} DgnxViewGroupBody;

typedef struct DgnxBundleBody { /* 5 level 10 */
    int16_t value;              /* bits 0-11 of word 14 */
    int16_t mode;               /* bits 12-15 of word 14 */
    union {
        struct {
            int32_t num_bytes;
            uint8_t bytes[1506];
        } raw; /* mode 0 */
        struct {
            int16_t count;
            float values[376];
        } floats; /* mode 1, value 0 */
    } u;
} DgnxBundleBody;

typedef struct DgnxTextNodeBody { /* 7 */
    int32_t stored;               /* words 18-19 */
    int32_t node_number;          /* words 20-21 as stored: the first 16 bits are the node number */
    int16_t value;
    int32_t v[3];
    int32_t rotation[4]; /* 2-D: the angle in the first */
    int32_t origin[3];
} DgnxTextNodeBody;

/* Type 10 (level symbology) element, as this library reads it: it has no
   range, graphic group or attributes; byte 24 holds the override switches
   (bit 0 clear: style override, bit 1: weight override, bit 2: colour
   override) and words 14-77 the symbology of levels 0-63 (entry 0 unused),
   each laid out like the element symbology word. A shorter element leaves
   the missing entries 0. */
typedef struct DgnxLevelSymbologyBody {
    uint8_t switches; /* byte 24 */
    uint8_t reserved;
    uint16_t symbology[64];
} DgnxLevelSymbologyBody;

typedef struct DgnxComplexHeaderBody { /* 12, 14: words 18-19 as stored */
    int16_t num_words;
    int16_t num_elements;
} DgnxComplexHeaderBody;

typedef struct DgnxArcBody { /* 15, 16 */
    int32_t start_angle;     /* 0 for an ellipse */
    int32_t sweep_angle;     /* 129600000 for an ellipse */
    double primary_axis;
    double secondary_axis;
    int32_t rotation[4]; /* quaternion; 2-D: the angle in the first */
    double origin[3];    /* z = 0 in 2-D */
} DgnxArcBody;

typedef struct DgnxTextBody { /* 17 */
    uint8_t font;
    uint8_t justification;
    int32_t length_mult;
    int32_t height_mult;
    int32_t rotation[4];
    int32_t origin[3];
    uint8_t num_chars;                 /* clamped to the element */
    uint8_t num_enter;                 /* enter-data fields, clamped to the element */
    uint8_t text[DGNX_MAX_TEXT_BYTES]; /* characters, then 3 bytes per field */
} DgnxTextBody;

typedef struct DgnxSurfaceBody { /* 18, 19 */
    int16_t num_words;
    int16_t num_components;
    uint8_t surface_type;
    uint8_t bounds_minus1; /* boundary elements per boundary, less one */
    int16_t num_boundaries;
    struct DgnxElem** boundaries;
    int32_t num_rule_lines;
    int32_t rule_lines_first;
    DgnxRuleLine* rule_lines;
    struct DgnxElem* components;
} DgnxSurfaceBody;

typedef struct DgnxConeBody {
    int16_t value;
    int32_t quaternion[4];
    double d[8];
} DgnxConeBody; /* 23 */

typedef struct DgnxBsplineSurfaceBody { /* 24 */
    int32_t num_words;
    int16_t flags; /* low byte bit 6: rational */
    int16_t u_poles;
    int16_t u_knots;
    int16_t w23;
    int16_t w24;
    int16_t v_poles;
    int16_t v_knots;
    int16_t w27;
    int16_t num_boundaries;
    int32_t (*poles)[3];
    int32_t* knots;
    int32_t* weights;
    DgnxBoundary** boundaries;
} DgnxBsplineSurfaceBody;

typedef struct DgnxSurfaceBoundaryBody { /* 25 */
    int16_t number;
    int16_t num_pairs; /* clamped */
    int32_t pairs[DGNX_MAX_PAIRS][2];
} DgnxSurfaceBoundaryBody;

typedef struct DgnxValuesBody { /* 26, 28: (words to follow - 16 - attribute words) / 2 values */
    int32_t values[DGNX_MAX_VALUES];
} DgnxValuesBody;

typedef struct DgnxBsplineCurveBody { /* 27 */
    int32_t num_words;
    uint8_t flags; /* bit 6 rational, bit 7 grouped hole */
    uint8_t value;
    int16_t num_poles;
    int16_t num_knots;
    int32_t (*poles)[3];
    int32_t* knots;
    int32_t* weights;
} DgnxBsplineCurveBody;

typedef struct DgnxDimensionBody { /* 33 */
    double value;
    uint8_t stored[92]; /* bytes 44-135: byte 49 points, 50 blocks, 116-119 id */
    uint8_t points[50][20];
    uint8_t block11[8];
    uint8_t block4_6[8];
    uint8_t block3_5[8];
    uint8_t block7[4];
    uint8_t reserved[4];
    uint8_t block8[8];
    uint8_t block2[20];
    uint8_t block1[32];
    uint8_t rest[1400]; /* element bytes after the walked blocks, when points exist */
} DgnxDimensionBody;

typedef struct DgnxSharedCellBody { /* 34, 35 */
    uint8_t stored[40];
    double d[9];
    uint8_t tail[32]; /* bytes 148-179: 35 id at 12-15; 34 name at 16-31 */
} DgnxSharedCellBody;

typedef struct DgnxMultiLineBody { /* 36 */
    double d[2];
    uint8_t stored52[12]; /* bytes 55-58 (offsets 3-6): counts a, b, d, c, clamped */
    int32_t v[2];
    uint8_t stored72[12];
    int32_t value;
    uint8_t stored88[20]; /* element id at offset 16 */
    uint8_t items8[16][8];
    uint8_t points[81][16];
    uint8_t items12[105][16];
    DgnxAssocPattern assoc[25];
} DgnxMultiLineBody;

/* Type 37. The value length is the 16-bit word at bytes 150-151; bytes
   148-151 are kept as stored in reserved. A text value is a buffer from the
   runtime's malloc (length bytes, zero-terminated) that the caller frees. */
typedef struct DgnxAttributeBody {
    uint8_t stored[48]; /* bytes 36-83; word 37 (offset 38) the value kind 1-4 */
    double d[2];
    uint8_t stored2[48];
    uint8_t reserved[4];
    int32_t value_len;
    union {
        char* text;
        int16_t i16;
        int32_t i32;
        double d;
    } value;
} DgnxAttributeBody;

typedef struct DgnxViewItemsBody { /* 66 level 6 */
    int32_t stored;                /* words 18-19; word 19 the mode */
    int16_t count;                 /* clamped */
    uint8_t items[1494];
} DgnxViewItemsBody;

typedef struct DgnxType66Level7Body {
    uint8_t a[72];
    uint8_t b[160];
    uint8_t c[332];
} DgnxType66Level7Body;

typedef struct DgnxViewInfoItem {
    int32_t stored[2];
    double d[6];
    uint8_t bytes[64];
} DgnxViewInfoItem;

typedef struct DgnxViewInfoBody { /* 66 level 9 */
    double d[2];
    DgnxViewInfoItem views[8]; /* fill flag: bit 0 of stored[0] */
    int32_t t0[2];
    double t1;
    int32_t t2;
    int32_t t3;
    double t4[2];
    int32_t t5;
    int32_t t6;
    double t7;
    uint8_t t8[64];
    int16_t t9;
    int32_t t10;
    int16_t t11;
    double t12;
    uint8_t t13[24];
    double t14;
    uint8_t t15[20];
} DgnxViewInfoBody;

typedef struct DgnxRasterBody { /* 90 */
    int16_t kind;
    union {
        struct {
            int32_t v18;
            uint8_t stored42[64];
            int16_t w53, w54;
            int32_t w55;
            double d[5];
            uint8_t stored154[64];
            int16_t w109, w110;
        } header; /* kind 0 */
        struct {
            uint8_t stored[8];
            int16_t w23;
        } k1; /* kind 1 */
        struct {
            int32_t value;
            int16_t w21;
        } k2; /* kind 2 */
        struct {
            int32_t stored;
            int16_t w21;
        } k3; /* kind 3 */
        struct {
            int16_t count;
            int32_t values[374];
        } k4; /* kind 4: count pairs, clamped */
    } u;
} DgnxRasterBody;

/* The element record, allocated by the caller. */
typedef struct DgnxElem {
    DGNX_ELEM_HEADER_FIELDS
    union {
        DgnxType9Body type9;
        uint8_t raw[2 * DGNX_MAX_ELEM_WORDS]; /* raw mode: element bytes from byte 4 */
        DgnxCellDefBody cell_def;
        DgnxCellBody cell;
        DgnxLineBody line;
        DgnxPointListBody points;
        DgnxType5Level0Body t5l0;
        DgnxColorTableBody color_table;
        DgnxType5Level3Body t5l3;
        DgnxType5Level4Body t5l4;
        DgnxViewGroupBody view_group;
        DgnxBundleBody bundle;
        DgnxTextNodeBody text_node;
        DgnxLevelSymbologyBody level_symbology;
        DgnxComplexHeaderBody complex;
        DgnxArcBody arc;
        DgnxTextBody text;
        DgnxSurfaceBody surface;
        DgnxConeBody cone;
        DgnxBsplineSurfaceBody bsp_surface;
        DgnxSurfaceBoundaryBody surf_boundary;
        DgnxValuesBody values;
        DgnxBsplineCurveBody bsp_curve;
        DgnxDimensionBody dimension;
        DgnxSharedCellBody shared_cell;
        DgnxMultiLineBody multi_line;
        DgnxAttributeBody attribute;
        DgnxViewItemsBody view_items;
        DgnxType66Level7Body t66l7;
        DgnxViewInfoBody view_info;
        DgnxRasterBody raster;
    } body;
} DgnxElem;

/* Element index entry. */
typedef struct DgnxIndexEntry {
    int32_t id;       /* compared as unsigned */
    int32_t offset;   /* byte offset in the file */
    int32_t sequence; /* 0 for the first element */
} DgnxIndexEntry;

typedef struct DgnxSharedCellNode {
    char name[16];
    int32_t offset;
    struct DgnxSharedCellNode* next;
} DgnxSharedCellNode;

typedef struct DgnxGroupNode {
    int16_t group;
    int32_t count;
    struct DgnxGroupNode* next;
} DgnxGroupNode;

/* An entry of the read-position stack. */
typedef struct DgnxFileStatus {
    void* file; /* FILE* */
    int32_t offset;
    char name[1024];
} DgnxFileStatus;

/* Per-file data of the read file (and of the write file). */
typedef struct DgnxGlobalData {
    DgnxType9 type9;
    int32_t design_range[6];
    int32_t view_fill[8];
    DgnxColorTable color_table;
    int16_t level_symbology[64];
    uint8_t style_override;
    uint8_t weight_override;
    uint8_t color_override;
    int16_t color_table_present;
    int16_t level_symbology_present;
    int32_t dimension; /* 3 for 3-D, 0 for 2-D */
    DgnxLocateCriteria criteria;
    uint8_t prescan_active;
    int32_t num_elements;
    DgnxIndexEntry* index;
    int32_t index_capacity;
    int32_t max_id;
    DgnxSharedCellNode* shared_cells;
    int32_t num_groups;
    DgnxGroupNode* groups;
    int16_t max_text_node; /* write side */
    int32_t max_group;     /* write side */
} DgnxGlobalData;

/* An entry of the font table. */
typedef struct DgnxFontEntry {
    uint8_t number;
    char name[100]; /* zero-terminated */
} DgnxFontEntry;

DGNXFER_STATIC_ASSERT(sizeof(DgnxColorTable) == 769, "colour table is exchanged whole");
DGNXFER_STATIC_ASSERT(sizeof(DgnxLocateCriteria) == 52, "criteria are copied whole");
DGNXFER_STATIC_ASSERT(sizeof(DgnxAssocPattern) == 128, "multi-line association slots are 128 bytes");
DGNXFER_STATIC_ASSERT(sizeof(DgnxType9) == 2672, "type 9 prefix is copied whole");
DGNXFER_STATIC_ASSERT(offsetof(DgnxElemHeader, symbology) == offsetof(DgnxElem, symbology),
                      "the header is the start of the element record");
DGNXFER_STATIC_ASSERT(offsetof(DgnxType9, body) == offsetof(DgnxElem, body),
                      "type 9 prefix is the start of the element record");

DGNXFER_END_DECLS

#endif
