/* libcadxfer: DWG and DXF files read and written entity by entity through
 * the DWG/DXF kit (libsorrelin_autodirect).
 *
 * Results: 0 success; -1 end of the entities or blocks, or failure; 1 from
 * ad_rdGetNext at the end of a block; -2 the kit failed in the middle of a
 * read (the file is damaged, not at its end); -3 a missing record or a
 * failed allocation. Records are allocated with the runtime's calloc; what
 * the reader hangs on them is released with ad_genFreeEntLst and
 * ad_genFreeBlock, table arrays and entity-type names with free. One
 * process-wide state; call from one thread. */
#ifndef CADXFER_H
#define CADXFER_H

#include <stdint.h>

#include "sorrelin/autodirect/records.h"

#if defined(__GNUC__)
#define CADXFER_API __attribute__((visibility("default")))
#else
#define CADXFER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* File kinds of ad_wrtOpenFile: 10-12 DWG, 100-102 DXF, all of version
   AC1009; 11 and 101 write as 10 and 100 do, 12 and 102 take the header's
   extents from the entities written. */
enum { AD_KIND_DWG = 10, AD_KIND_DWG_EXTENTS = 12, AD_KIND_DXF = 100, AD_KIND_DXF_EXTENTS = 102 };

typedef AdkHeaderVars AdHdrVars;  /* header variables (2024 bytes) */
typedef AdkTableEntry AdTblRec;   /* one symbol-table entry (1336 bytes) */
typedef AdkXdataItem AdXdataItem; /* one extended-data item (264 bytes) */

/* Entity record: the kit's header and body and what the reader gathers for
   it. A chain is a first record and the records after it through next
   (polyline vertices, multi-line vertices, continued MTEXT). */
typedef struct AdEntRec {
    AdkEntHeader hdr; /* type code first */
    AdkEntBody body;  /* layout named for the type */
    int32_t xdata_count;
    AdXdataItem* xdata;    /* xdata_count items */
    double* knots;         /* SPLINE: body.spline.nknots */
    double* weights;       /* rational SPLINE: one per control point */
    double* points;        /* SPLINE: nctrl control points, or without them nfit fit points (x, y, z) */
    char* solid_text;      /* 3DSOLID: its lines joined by line feeds; null without lines */
    struct AdEntRec* next; /* next record of the chain */
    uint8_t reserved[4];
} AdEntRec;

typedef struct AdBlockNode {
    AdEntRec* first; /* one entity chain */
    struct AdBlockNode* next;
} AdBlockNode;

/* Block: the kit's header (byte 34 marks a layout block) and its chains. */
typedef struct AdBlockRec {
    AdkBlockHeader hdr;
    AdBlockNode* entities;
} AdBlockRec;

/* ---- General ------------------------------------------------------------- */

/* Counts one use of the library for reading; the first use of either
   direction starts the kit. Installs the DWG and DXF readers. Returns 0; -1
   when the kit cannot start (the use is not counted). */
CADXFER_API int ad_genInitRead(void);

/* Counts one use for writing; the first use of either direction starts the
   kit. Returns 0; -1 when the kit cannot start (the use is not counted). */
CADXFER_API int ad_genInitWrite(void);

/* End one use; the last stops the kit (closing its files). Without a use
   counted they do nothing. Return 0. */
CADXFER_API int ad_genQuitRead(void);
CADXFER_API int ad_genQuitWrite(void);

/* Returns -1 always. */
CADXFER_API int ad_genFileOk(void);

/* Name of rec's type code ("ADLine" for 1 ... "ADMline" for 31; 18 has
   none). rec in (by value); name out: a new text the caller frees with
   free. Returns 0; 1 for a code without a name (name untouched); -3 for a
   null name or no memory. */
CADXFER_API int ad_genGetEntName(AdEntRec rec, char** name);

/* Frees a chain: each record's extended data, weights, knots, points and
   solid text, then the record itself (all from calloc). first in (may be
   null). Returns 0. */
CADXFER_API int ad_genFreeEntLst(AdEntRec* first);

/* Frees a block: every chain (ad_genFreeEntLst), every node, then the
   block. block in (may be null). Returns 0. */
CADXFER_API int ad_genFreeBlock(AdBlockRec* block);

/* ---- Reading ------------------------------------------------------------- */

/* Opens a DXF file (ASCII or binary) or an AC1009 DWG file for reading and
   reads its header variables. Extents an
   empty drawing states (minimum above 1e19 and maximum below -1e19 on an
   axis) become -1e20 and 1e20 on that axis. path in; file out (handle).
   Returns 0; -1 when the kit cannot open it (not started, unreadable,
   malformed or damaged, a DWG file of another version, a name over 32
   characters; the reason is the
   kit's adk_last_error); -3 for a null argument. */
CADXFER_API int ad_rdOpenFile(const char* path, int32_t* file);

/* Closes a read file. file in. Returns 0; -1 for an unknown handle. */
CADXFER_API int ad_rdCloseFile(int32_t file);

/* Header variables of the last file opened for reading, owned by the
   library and replaced by the next open. file in (not used); hdr out.
   Returns 0; -3 for a null hdr. */
CADXFER_API int ad_rdGetHdrVar(int32_t file, AdHdrVars** hdr);

/* Entries of a table (type 0 APPID, 1 DIMSTYLE, 2 LTYPE, 3 LAYER, 4 STYLE,
   5 UCS, 6 VIEW, 7 VPORT, 8 MLINESTYLE). file in; type in; count out: the
   entries present; entries out: count pointers to new AdTblRec (null when
   count is 0), the caller frees each and the array with free. A type
   outside 0-8 gives count 0 and a null array. Returns 0; -1 for an unknown
   handle or a kit failure; -3 for a null argument or no memory (count 0,
   null array). */
CADXFER_API int ad_rdGetTbl(int32_t file, int32_t type, int32_t* count, AdTblRec*** entries);

/* Positions before the first block definition. file in. Returns 0; -1 for
   an unknown handle. */
CADXFER_API int ad_rdInitGetNextBlock(int32_t file);

/* Next block definition with its entity chains (each read as ad_rdGetNext
   reads them, up to its ENDBLK). file in; block out: a new record the
   caller frees with ad_genFreeBlock; null for a layout block (passed over,
   its entities come with the entity section). Returns 0; -1 after the last
   block; for a block whose entities fail, the failure code of ad_rdGetNext
   (the block is freed, block null). -3 for a null block. */
CADXFER_API int ad_rdGetNextBlock(int32_t file, AdBlockRec** block);

/* Positions before the first entity of the entity section. file in.
   Returns 0; -1 for an unknown handle. */
CADXFER_API int ad_rdInitGetNext(int32_t file);

/* Reads the next entity chain into rec: header, body, extended data; a
   POLYLINE with its VERTEX records and an INSERT whose attributes follow
   with its ATTRIB records (the SEQEND is not kept; another entity or the
   end ends the chain and comes next); a SPLINE with its arrays; an
   MLINE with a record per vertex (body.mlinevertex); an MTEXT with its
   continuation records; a 3DSOLID with its text. Pointers of rec not
   filled are cleared. file in; id out (may be null): the address of the
   entity's id, valid until the next read; rec out (calloc'ed by the caller,
   freed with ad_genFreeEntLst). Returns 0; 1 at an ENDBLK (rec unchanged);
   -1 after the last entity or for an unknown file; -2 when the kit fails in
   the middle (what is chained stays on rec); -3 for a null rec (nothing
   read) or no memory. */
CADXFER_API int ad_rdGetNext(int32_t file, const int64_t** id, AdEntRec* rec);

/* Reads the entity with the id ad_rdGetNext gave, gathered as ad_rdGetNext
   gathers it; the position of ad_rdGetNext is kept. file in; id in; rec out.
   Returns as ad_rdGetNext; -1 when no entity has the id. */
CADXFER_API int ad_rdGetObjById(int32_t file, int64_t id, AdEntRec* rec);

/* ---- Writing ------------------------------------------------------------- */

/* Creates a file of a kind (10-12 DWG, 100-102 DXF; R12 DXF text with six
   decimals), written to a temporary file and put at the path at a successful
   close. Takes the kit's first handle as the header's $HANDSEED. path in;
   file out; kind in. Returns 0; -1 for another kind or when the kit cannot
   create it (nothing is created); -3 for a null argument. */
CADXFER_API int ad_wrtOpenFile(const char* path, int32_t* file, int32_t kind);

/* Finishes and closes a write file. file in. Returns 0; -1 when it or any
   write before it failed: then nothing appears at the path. */
CADXFER_API int ad_wrtCloseFile(int32_t file);

/* Copies the write header variables (defaults after an open). dest out
   (2024 bytes). Returns 0; -3 for a null dest. */
CADXFER_API int ad_wrtGetDefHdrVar(AdHdrVars* dest);

/* Writes the header variables: src (in, may be null for the kit's
   defaults) replaces the write header variables. file in; kind in: the
   file's kind. Returns 0; -1 for a bad kind or a failed write. */
CADXFER_API int ad_wrtPutHdrVar(int32_t file, const AdHdrVars* src, int32_t kind);

/* DXF: starts the TABLES section. file in. Returns 0; -1 on failure. */
CADXFER_API int ad_wrtDxfInitTableSection(int32_t file);

/* Writes a table: its entries in array order (each taken as of the type
   given), for DXF kinds followed by its ENDTAB. An entry the file cannot
   hold (a text longer than its DWG field, a non-finite real, a text
   without its end) is refused, the reason in the kit's adk_last_error, and
   the others are written; a DWG line type's description is cut to 48
   characters. file in; kind in; type in (0-7); count in; entries in.
   Returns 0; -1 for a type outside 0-7, a bad kind or count, a refused
   entry or a failed write; -3 for a null array or entry. */
CADXFER_API int ad_wrtPutTbl(int32_t file, int32_t kind, int32_t type, int32_t count, AdTblRec** entries);

/* DXF: ends the section begun last. file in. Returns 0; -1 on failure. */
CADXFER_API int ad_wrtDxfEndSection(int32_t file);

/* Writes the BLOCKS section: each block's header, its chains
   (ad_wrtPutThis) and an ENDBLK; for DWG kinds every header ahead of the
   blocks. file in; kind in; count in; blocks in. Returns 0; -1 when any
   write failed or a chain was refused (the other blocks are still
   written); -3 for a null array or block. */
CADXFER_API int ad_wrtPutBlockSection(int32_t file, int32_t kind, int32_t count, AdBlockRec** blocks);

/* Starts the entity section. file in. Returns 0; -1 on failure. */
CADXFER_API int ad_wrtInitEntitySection(int32_t file);

/* Writes a chain, each record with a fresh handle: header fields (type,
   colour, layer and line-type indices, paper space, extrusion when set,
   extended-data flag, layer and line-type names), body and extended data.
   An INSERT chain writes its attributes-follow flag as whether it holds
   ATTRIBs. A SEQEND closes a POLYLINE chain and an INSERT chain with
   ATTRIBs, after its last record (the chain's own SEQEND, else one made
   from the last record's header); SEQEND records of other chains, or a
   second one, are not written. A chain with a record the writer cannot hold (a kind
   R12 lacks, a non-finite real, a text without its end; for DWG kinds also
   a colour outside 0-256, a SHAPE not named by its number 0-255, an INSERT
   or DIMENSION of a block not written) is refused whole. DWG kinds add
   layers, line types, text styles, dimension styles and applications that
   the entities name and the tables lack, with default values.
   file in; first in. Returns 0; -1 for a null or refused chain or a failed
   write; -3 for extended data counted but missing. */
CADXFER_API int ad_wrtPutThis(int32_t file, AdEntRec* first);

/* Does nothing. Returns 0. */
CADXFER_API int ad_wrtPutAll(void);

#ifdef __cplusplus
}
#endif

#endif
