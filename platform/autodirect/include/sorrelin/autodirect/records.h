/* Records of the DWG/DXF kit (libsorrelin_autodirect): fixed layouts with no
 * pointers, so they can be copied byte for byte. Texts are NUL-terminated in
 * the drawing's code page; a name holds at most 32 characters. Points are
 * three doubles (x, y, z); angles are in degrees unless a field says
 * otherwise. */
#ifndef SORRELIN_AUTODIRECT_RECORDS_H
#define SORRELIN_AUTODIRECT_RECORDS_H

#include <stdint.h>

#if defined(__GNUC__)
#define SORRELIN_AUTODIRECT_API __attribute__((visibility("default")))
#else
#define SORRELIN_AUTODIRECT_API
#endif

#ifdef __cplusplus
#define SORRELIN_AUTODIRECT_BEGIN extern "C" {
#define SORRELIN_AUTODIRECT_END }
#define SORRELIN_AUTODIRECT_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#define SORRELIN_AUTODIRECT_BEGIN
#define SORRELIN_AUTODIRECT_END
#define SORRELIN_AUTODIRECT_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif

SORRELIN_AUTODIRECT_BEGIN

enum { ADK_NAME_SIZE = 33, ADK_TEXT_SIZE = 256, ADK_MTEXT_CHUNK = 250 };

/* Entity type codes. */
enum {
    ADK_LINE = 1,
    ADK_POINT = 2,
    ADK_CIRCLE = 3,
    ADK_SHAPE = 4,
    ADK_ELLIPSE = 5,
    ADK_SPLINE = 6,
    ADK_TEXT = 7,
    ADK_ARC = 8,
    ADK_TRACE = 9,
    ADK_REGION = 10,
    ADK_SOLID = 11,
    ADK_BLOCK = 12,
    ADK_ENDBLK = 13,
    ADK_INSERT = 14,
    ADK_ATTDEF = 15,
    ADK_ATTRIB = 16,
    ADK_SEQEND = 17,
    ADK_POLYLINE = 19,
    ADK_VERTEX = 20,
    ADK_LINE3D = 21,
    ADK_FACE3D = 22,
    ADK_DIMENSION = 23,
    ADK_VIEWPORT = 24,
    ADK_SOLID3D = 25,
    ADK_RAY = 26,
    ADK_XLINE = 27,
    ADK_MTEXT = 28,
    ADK_LEADER = 29,
    ADK_TOLERANCE = 30,
    ADK_MLINE = 31
};

/* Table types. */
enum {
    ADK_TBL_APPID = 0,
    ADK_TBL_DIMSTYLE = 1,
    ADK_TBL_LTYPE = 2,
    ADK_TBL_LAYER = 3,
    ADK_TBL_STYLE = 4,
    ADK_TBL_UCS = 5,
    ADK_TBL_VIEW = 6,
    ADK_TBL_VPORT = 7,
    ADK_TBL_MLINESTYLE = 8,
    ADK_TBL_COUNT = 9
};

/* Entity header, common to every kind. */
typedef struct AdkEntHeader {
    int16_t enttype;    /* type code */
    int16_t color;      /* colour number: 0 by block, 256 by layer */
    int32_t layerindex; /* position of the layer in the LAYER table read, -1 unknown */
    int32_t ltypeindex; /* position of the line type in the LTYPE table read, -1 unknown */
    int16_t paperspace; /* 1: in paper space */
    int16_t spare0;
    double extrusion[3]; /* taken when extrusion_set is non-zero, else (0, 0, 1) */
    int16_t extrusion_set;
    uint8_t xdata_flag; /* non-zero: extended data follows the entity */
    uint8_t spare1[2];
    char layer[ADK_NAME_SIZE];
    char ltype[ADK_NAME_SIZE]; /* empty: by layer */
    uint8_t spare2;
    uint8_t handle[8]; /* big-endian; all zero when the file gave none */
    int64_t id;        /* the kit's own number of the entity in the open file, from 1 */
    uint8_t reserved[40];
} AdkEntHeader;
SORRELIN_AUTODIRECT_STATIC_ASSERT(sizeof(AdkEntHeader) == 168, "entity header is 168 bytes");

typedef struct AdkLine {
    double start[3], end[3], thickness;
} AdkLine; /* also LINE3D */
typedef struct AdkPoint {
    double pt[3], thickness, xangle;
} AdkPoint;
typedef struct AdkCircle {
    double center[3], radius, thickness;
} AdkCircle;
typedef struct AdkArc {
    double center[3], radius, startangle, endangle, thickness;
} AdkArc;
typedef struct AdkShape {
    double pt[3], size, rotation, xscale, oblique, thickness;
    char name[ADK_NAME_SIZE];
} AdkShape;
typedef struct AdkEllipse {
    double center[3], majoraxis[3], ratio, startparam, endparam; /* parameters in radians */
} AdkEllipse;
/* Counts are those of the arrays the kit holds; the kit hands out the values
   one at a time (adk_rd_spline_*). */
typedef struct AdkSpline {
    double normal[3], knottol, ctrltol, fittol, starttan[3], endtan[3];
    int16_t flags; /* bit 1 closed, 2 periodic, 4 rational, 8 planar */
    int16_t degree;
    int32_t nknots, nctrl, nfit;
} AdkSpline;
/* TEXT, and with tag and prompt ATTDEF and ATTRIB. */
typedef struct AdkText {
    double pt[3], alignpt[3], height, rotation, xscale, oblique, thickness;
    int16_t genflags, halign, valign;
    int16_t attflags; /* ATTDEF, ATTRIB: 1 invisible, 2 constant, 4 verify, 8 preset */
    int16_t fieldlen;
    char style[ADK_NAME_SIZE];
    char text[ADK_TEXT_SIZE]; /* value, or the default of an ATTDEF */
    char tag[ADK_NAME_SIZE];
    char prompt[ADK_TEXT_SIZE];
} AdkText;
/* TRACE, SOLID and 3DFACE. */
typedef struct AdkFace {
    double corner[4][3], thickness;
    int16_t invisible;
} AdkFace;
/* REGION and 3DSOLID: the modeller data comes as lines (adk_rd_solid_line). */
typedef struct AdkSolid3d {
    int32_t nlines;
    int16_t version;
} AdkSolid3d;
typedef struct AdkBlockEnt {
    double base[3];
    int16_t flags;
    char name[ADK_NAME_SIZE];
} AdkBlockEnt;
typedef struct AdkInsert {
    uint8_t attribsfollow; /* first byte: ATTRIBs and a SEQEND follow */
    char name[ADK_NAME_SIZE];
    double pt[3], scale[3], rotation, colspacing, rowspacing;
    int16_t cols, rows;
} AdkInsert;
typedef struct AdkPolyline {
    double elevation[3]; /* z is the polyline's elevation */
    double startwidth, endwidth, thickness;
    int16_t flags; /* 1 closed, 8 3-D, 16 mesh, 64 face mesh, 128 line-type pattern */
    int16_t mcount, ncount, msmooth, nsmooth, curvetype;
} AdkPolyline;
typedef struct AdkVertex {
    double pt[3], startwidth, endwidth, bulge, tangent;
    int16_t flags;
    int16_t index[4]; /* face vertices of a face mesh */
} AdkVertex;
typedef struct AdkDimension {
    double defpt[3], textmid[3], pt12[3], pt13[3], pt14[3], pt15[3], pt16[3];
    double angle, leaderlen, extrotation, textrotation;
    int16_t dimtype;
    char block[ADK_NAME_SIZE];
    char style[ADK_NAME_SIZE];
    char text[ADK_TEXT_SIZE];
} AdkDimension;
typedef struct AdkViewport {
    double center[3], width, height;
    int16_t status, vpid;
} AdkViewport;
typedef struct AdkRay {
    double pt[3], dir[3];
} AdkRay; /* also XLINE */
/* Text past ADK_MTEXT_CHUNK bytes comes as continuation records: each MTEXT
   record but the last of a text has more set. */
typedef struct AdkMtext {
    double pt[3], xdir[3], height, width, rotation, linespacing;
    int16_t attach, direction, more;
    char style[ADK_NAME_SIZE];
    char text[ADK_MTEXT_CHUNK + 1];
} AdkMtext;
enum { ADK_LEADER_MAX_POINTS = 40 };
typedef struct AdkLeader {
    double pt[ADK_LEADER_MAX_POINTS][3];
    double textheight, textwidth;
    int16_t npoints, arrowhead, pathtype, creation;
    char style[ADK_NAME_SIZE];
} AdkLeader;
typedef struct AdkTolerance {
    double pt[3], xdir[3];
    char style[ADK_NAME_SIZE];
    char text[ADK_TEXT_SIZE];
} AdkTolerance;
/* Its vertices come from adk_rd_mline_vertex, each followed by the
   parameters of every line of the style (adk_rd_mline_params). */
typedef struct AdkMline {
    double start[3], normal[3], scale;
    int16_t justification, flags, nvertices, nlines;
    char style[ADK_NAME_SIZE];
} AdkMline;
typedef struct AdkMlineVertex {
    double pt[3], dir[3], miter[3];
} AdkMlineVertex;
enum { ADK_MLINE_MAX_PARAMS = 16 };
typedef struct AdkMlineParams {
    int16_t nseg, nfill;
    double seg[ADK_MLINE_MAX_PARAMS], fill[ADK_MLINE_MAX_PARAMS];
} AdkMlineParams;

/* Entity body: the layout named for the header's type code. */
typedef union AdkEntBody {
    AdkLine line;
    AdkPoint point;
    AdkCircle circle;
    AdkArc arc;
    AdkShape shape;
    AdkEllipse ellipse;
    AdkSpline spline;
    AdkText text;
    AdkFace face;
    AdkSolid3d solid3d;
    AdkBlockEnt block;
    AdkInsert insert;
    AdkPolyline polyline;
    AdkVertex vertex;
    AdkDimension dimension;
    AdkViewport viewport;
    AdkRay ray;
    AdkMtext mtext;
    AdkLeader leader;
    AdkTolerance tolerance;
    AdkMline mline;
    AdkMlineVertex mlinevertex; /* records chained after an MLINE */
    uint8_t bytes[1152];
} AdkEntBody;
SORRELIN_AUTODIRECT_STATIC_ASSERT(sizeof(AdkEntBody) == 1152, "entity body is 1152 bytes");

/* One extended-data group. code 1001 starts an application (text is its
   name); strings (1000, 1003, 1005 handle as hex) in text; 1004 binary in
   bytes with its length; 1010-1033 points; 1040-1042 reals; 1070 int16;
   1071 int32; 1002 "{" or "}" in text. */
typedef struct AdkXdataItem {
    int16_t code;
    int16_t spare;
    int32_t length; /* bytes of a binary chunk */
    union {
        char text[ADK_TEXT_SIZE];
        uint8_t bytes[ADK_TEXT_SIZE];
        double point[3];
        double real;
        int16_t i16;
        int32_t i32;
    } value;
} AdkXdataItem;
SORRELIN_AUTODIRECT_STATIC_ASSERT(sizeof(AdkXdataItem) == 264, "extended-data item is 264 bytes");

typedef struct AdkLtypeEntry {
    char description[ADK_TEXT_SIZE];
    double patternlen, dash[12];
    int16_t alignment, ndashes;
} AdkLtypeEntry;
typedef struct AdkLayerEntry {
    int16_t color;
    char ltype[ADK_NAME_SIZE];
} AdkLayerEntry; /* colour < 0: off */
typedef struct AdkStyleEntry {
    double height, width, oblique, lastheight;
    int16_t genflags;
    char font[ADK_TEXT_SIZE];
    char bigfont[ADK_TEXT_SIZE];
} AdkStyleEntry;
typedef struct AdkUcsEntry {
    double origin[3], xdir[3], ydir[3];
} AdkUcsEntry;
typedef struct AdkViewEntry {
    double center[2], height, width, dir[3], target[3], lens, front, back, twist;
    int16_t mode;
} AdkViewEntry;
typedef struct AdkVportEntry {
    double lowerleft[2], upperright[2], center[2], snapbase[2], snapspacing[2], gridspacing[2];
    double dir[3], target[3], height, aspect, lens, front, back, snaprotation, twist;
    int16_t mode, circlezoom, fastzoom, ucsicon, snapon, gridon, snapstyle, snapisopair;
} AdkVportEntry;
typedef struct AdkDimstyleEntry {
    double dimscale, dimasz, dimexo, dimdli, dimexe, dimtxt, dimcen, dimtsz;
    int16_t dimtad, dimtih, dimtoh, dimclrd, dimclre, dimclrt;
    char dimpost[ADK_NAME_SIZE];
    char dimblk[ADK_NAME_SIZE];
} AdkDimstyleEntry;
typedef struct AdkMlinestyleEntry {
    double startangle, endangle;
    int16_t fillcolor, nelements; /* the elements come from adk_rd_mlstyle_element */
    char description[ADK_TEXT_SIZE];
} AdkMlinestyleEntry;
typedef struct AdkMlstyleElement {
    double offset;
    int16_t color;
    char ltype[ADK_NAME_SIZE];
} AdkMlstyleElement;

/* One symbol-table entry. */
typedef struct AdkTableEntry {
    int16_t tabletype; /* ADK_TBL_* */
    int16_t flags;
    char name[ADK_NAME_SIZE];
    uint8_t spare[3];
    union {
        AdkLtypeEntry ltype;
        AdkLayerEntry layer;
        AdkStyleEntry style;
        AdkUcsEntry ucs;
        AdkViewEntry view;
        AdkVportEntry vport;
        AdkDimstyleEntry dimstyle;
        AdkMlinestyleEntry mlinestyle;
        uint8_t bytes[1296];
    } u;
} AdkTableEntry;
SORRELIN_AUTODIRECT_STATIC_ASSERT(sizeof(AdkTableEntry) == 1336, "table entry is 1336 bytes");

/* Block header. */
typedef struct AdkBlockHeader {
    char name[ADK_NAME_SIZE];
    uint8_t spare0;
    uint8_t layout; /* byte 34: model or paper space layout, its entities come with the entity section */
    uint8_t spare1;
    int16_t flags; /* 1 anonymous, 2 attributes, 4 external, 8 overlay */
    uint8_t spare2[2];
    double base[3];
    char xrefpath[80];
    char layer[ADK_NAME_SIZE];
    uint8_t reserved[7];
} AdkBlockHeader;
SORRELIN_AUTODIRECT_STATIC_ASSERT(sizeof(AdkBlockHeader) == 184, "block header is 184 bytes");

/* Header variables. */
typedef struct AdkHeaderVars {
    char acadver[8];   /* $ACADVER, e.g. "AC1009" */
    char codepage[16]; /* $DWGCODEPAGE, e.g. "ANSI_1252" */
    double insbase[3], extmin[3], extmax[3], limmin[2], limmax[2];
    double ltscale, textsize, pdsize, tracewid, angbase;
    uint8_t handseed[8]; /* $HANDSEED, big-endian */
    int16_t handling;    /* $HANDLING */
    int16_t cecolor, orthomode, fillmode, pdmode, lunits, luprec, aunits, auprec, tilemode, measurement;
    int16_t angdir, attmode;
    char clayer[ADK_NAME_SIZE];
    char celtype[ADK_NAME_SIZE];
    char textstyle[ADK_NAME_SIZE];
    char dimstyle[ADK_NAME_SIZE];
    uint8_t reserved[1685];
} AdkHeaderVars;
SORRELIN_AUTODIRECT_STATIC_ASSERT(sizeof(AdkHeaderVars) == 2024, "header record is 2024 bytes");

SORRELIN_AUTODIRECT_END

#endif
