/* libsorrelin_autodirect: the DWG/DXF kit under cadxfer.
 *
 * Reading: a file is parsed whole at open into the kit's drawing (header,
 * tables, blocks, entities); the read calls then hand it out in turn
 * into the kit's current entity buffers (adk_cur_header, adk_cur_body) and
 * into records the caller passes. Writing: the installed writer of the file's
 * kind encodes what the calls hand it; a DXF file goes to a temporary file
 * beside the target, renamed onto it when the close succeeds.
 *
 * Results: 0 success; 1 nothing more (end of a list); -1 failure. Why the
 * last open or write failed is kept as text (adk_last_error). One
 * process-wide state; call from one thread. */
#ifndef SORRELIN_AUTODIRECT_H
#define SORRELIN_AUTODIRECT_H

#include <stddef.h>

#include "sorrelin/autodirect/records.h"

SORRELIN_AUTODIRECT_BEGIN

/* ---- Kit life ----------------------------------------------------------- */

/* Starts the kit. Parameters: entity buffers, text room, handles on and
   file buffer size; kept for the codecs, any positive values serve.
   Returns 0; -1 when one is not positive or the kit already runs. */
SORRELIN_AUTODIRECT_API int adk_start(int32_t nbuffers, int32_t textroom, int32_t handles, int32_t filebuffer);

/* Stops the kit, closing every open file (a write file is abandoned). */
SORRELIN_AUTODIRECT_API void adk_stop(void);

/* 1 while the kit runs, else 0. */
SORRELIN_AUTODIRECT_API int adk_running(void);

/* Install the readers (both serve every later open) and choose the writer of the next created file: DXF with its output
   options binary (0: text, the only form written), digits after the decimal
   point (0-16) and handles (1), or DWG: the built-in AC1009 writer, or the
   one registered with adk_register_dwg_writer (sorrelin/autodirect/codec.h).
   The writer installs return 0, or -1 (the choice unchanged) for options not
   written. */
SORRELIN_AUTODIRECT_API void adk_install_dwg_reader(void);
SORRELIN_AUTODIRECT_API void adk_install_dxf_reader(void);
SORRELIN_AUTODIRECT_API int adk_install_dxf_writer(int32_t binary, int32_t digits, int32_t handles);
SORRELIN_AUTODIRECT_API int adk_install_dwg_writer(void);

/* Why the last failed open, read or write failed ("" when none). */
SORRELIN_AUTODIRECT_API const char* adk_last_error(void);

/* The kit's current entity header and body: filled by each entity read,
   read by each entity write. Never null. */
SORRELIN_AUTODIRECT_API AdkEntHeader* adk_cur_header(void);
SORRELIN_AUTODIRECT_API AdkEntBody* adk_cur_body(void);

/* ---- Reading -------------------------------------------------------------- */

/* Opens a DXF file (ASCII or binary, AC1009 to AC1032) or an AC1009 DWG
   file (its first bytes "AC10" or "AC1." mark a DWG file) and parses it
   whole into the kit's drawing; fills hdr (out, may be null). Erased
   entities of a DWG file are not delivered. Returns a file handle above 0,
   or 0 (reason in adk_last_error) when the kit does not run, the file
   cannot be read, is malformed or damaged (a checksum that does not
   verify included), or is a DWG file of another version. */
SORRELIN_AUTODIRECT_API int32_t adk_rd_open(const char* path, AdkHeaderVars* hdr);

/* Closes a read file. Returns 0; -1 for an unknown handle. */
SORRELIN_AUTODIRECT_API int adk_rd_close(int32_t file);

/* What the open passed over: entities of kinds the kit does not deliver,
   and (DXF) the extended data of one application of an entity whose groups
   were malformed, dropped from that entity, one each. */
SORRELIN_AUTODIRECT_API int32_t adk_rd_skipped(int32_t file);

/* Starts a table: count out (entries present). Returns 0; -1 for an unknown
   handle or a type outside 0-8. */
SORRELIN_AUTODIRECT_API int adk_rd_table_begin(int32_t file, int32_t type, int32_t* count);
/* Next entry of the table begun (out). Returns 0; 1 past the last. */
SORRELIN_AUTODIRECT_API int adk_rd_table_next(int32_t file, AdkTableEntry* entry);
/* Next element of the MLINESTYLE entry read last (out). Returns 0; 1 past
   its last. */
SORRELIN_AUTODIRECT_API int adk_rd_mlstyle_element(int32_t file, AdkMlstyleElement* element);

/* Number of block definitions. */
SORRELIN_AUTODIRECT_API int32_t adk_rd_block_count(int32_t file);
/* Positions before the first block. Returns 0; -1 unknown handle. */
SORRELIN_AUTODIRECT_API int adk_rd_blocks_begin(int32_t file);
/* Next block header (out). Returns 0; 1 past the last. */
SORRELIN_AUTODIRECT_API int adk_rd_block_next(int32_t file, AdkBlockHeader* block);
/* Positions the entity reads at the entities of the block read last; they
   end with its ENDBLK. Returns 0; -1 when no block was read. */
SORRELIN_AUTODIRECT_API int adk_rd_block_entities(int32_t file);
/* Ends the block read last: entity reads end until the next positioning. */
SORRELIN_AUTODIRECT_API int adk_rd_block_end(int32_t file);

/* Positions the entity reads at the first entity of the entity section
   (model and paper space). Returns 0; -1 unknown handle. */
SORRELIN_AUTODIRECT_API int adk_rd_entities_begin(int32_t file);
/* Reads the next entity into the current header and body. Returns 0; 1 at
   the end of the entities positioned at; -1 on failure. */
SORRELIN_AUTODIRECT_API int adk_rd_entity_next(int32_t file);
/* Position of the entity reads (opaque), and back to one taken before. */
SORRELIN_AUTODIRECT_API int64_t adk_rd_tell(int32_t file);
SORRELIN_AUTODIRECT_API int adk_rd_seek(int32_t file, int64_t position);
/* Reads the entity with the kit's id into the current header and body and
   positions the entity reads after it. Returns 0; -1 when no entity has it. */
SORRELIN_AUTODIRECT_API int adk_rd_entity_by_id(int32_t file, int64_t id);

/* Next extended-data item of the current entity (out). Returns 0; 1 past
   the last. */
SORRELIN_AUTODIRECT_API int adk_rd_xdata_next(int32_t file, AdkXdataItem* item);

/* The i-th knot, weight, control point or fit point of the current SPLINE
   (out). Returns 0; -1 for an index outside its array. */
SORRELIN_AUTODIRECT_API int adk_rd_spline_knot(int32_t file, int32_t i, double* knot);
SORRELIN_AUTODIRECT_API int adk_rd_spline_weight(int32_t file, int32_t i, double* weight);
SORRELIN_AUTODIRECT_API int adk_rd_spline_ctrl(int32_t file, int32_t i, double* point);
SORRELIN_AUTODIRECT_API int adk_rd_spline_fit(int32_t file, int32_t i, double* point);

/* The vertices of the current MLINE in order: each vertex (out), then for
   each line of its style the line's parameters (out). Returns 0; 1 past the
   last; -1 when asked out of that order. */
SORRELIN_AUTODIRECT_API int adk_rd_mline_vertex(int32_t file, AdkMlineVertex* vertex);
SORRELIN_AUTODIRECT_API int adk_rd_mline_params(int32_t file, AdkMlineParams* params);

/* Starts the modeller lines of the current REGION or 3DSOLID again, and
   the next line (out, NUL-terminated, at most size - 1 bytes; a longer
   line fails). Return 0; 1 past the last; -1 on failure. */
SORRELIN_AUTODIRECT_API int adk_rd_solid_rewind(int32_t file);
SORRELIN_AUTODIRECT_API int adk_rd_solid_line(int32_t file, char* line, size_t size);

/* ---- Writing ------------------------------------------------------------- */

/* Creates a file with the writer chosen last: version (4: AC1009, the only
   one), dxf (1 DXF, 0 DWG) and hdr (out: the default header variables).
   Returns a handle above 0; 0 when the kit does not run, no writer of that
   choice is installed, the version is not 4 or the file cannot be made. */
SORRELIN_AUTODIRECT_API int32_t adk_wrt_create(const char* path, int32_t version, int32_t dxf, AdkHeaderVars* hdr);

/* Default header variables (out). */
SORRELIN_AUTODIRECT_API void adk_wrt_default_header(AdkHeaderVars* hdr);

/* The file's next handle: the first the kit gives (out, 8 bytes big-endian),
   and taking one (out), which advances it. Return 0; -1 unknown handle. */
SORRELIN_AUTODIRECT_API int adk_wrt_initial_handle(int32_t file, uint8_t* handle);
SORRELIN_AUTODIRECT_API int adk_wrt_take_handle(int32_t file, uint8_t* handle);

/* Each write below returns 0, or -1 when the writer fails or refuses (then
   the file fails: later writes and the close give -1 and nothing appears at
   the path), except that a refused table entry (adk_wrt_table_entry) or
   entity (adk_wrt_entity) leaves the file sound, with the reason in
   adk_last_error. */

/* Header variables; flag 1: extents from the entities written. */
SORRELIN_AUTODIRECT_API int adk_wrt_header(int32_t file, const AdkHeaderVars* hdr, int32_t flag);
/* Section start by name ("TABLES", "BLOCKS", "ENTITIES") and end. */
SORRELIN_AUTODIRECT_API int adk_wrt_section(int32_t file, const char* name);
SORRELIN_AUTODIRECT_API int adk_wrt_end_section(int32_t file);
/* A table of a type 0-7 with its stated count, its entries (each with a
   handle of its own) and its end. An entry the file cannot hold (a text or
   name longer than its field, a non-finite real, a text without its end) is
   refused; a DWG file cuts a line type's description to its 48 bytes. */
SORRELIN_AUTODIRECT_API int adk_wrt_table_begin(int32_t file, int32_t type, int32_t count);
SORRELIN_AUTODIRECT_API int adk_wrt_table_entry(int32_t file, const AdkTableEntry* entry);
SORRELIN_AUTODIRECT_API int adk_wrt_table_end(int32_t file);
/* Blocks: the section start, each header ahead of the blocks (DWG), the end
   of those headers, a block's start by index, and its header (DXF). */
SORRELIN_AUTODIRECT_API int adk_wrt_blocks_begin(int32_t file);
SORRELIN_AUTODIRECT_API int adk_wrt_block_header(int32_t file, const AdkBlockHeader* block);
SORRELIN_AUTODIRECT_API int adk_wrt_block_headers_end(int32_t file);
SORRELIN_AUTODIRECT_API int adk_wrt_block_begin(int32_t file, int32_t index);
/* Starts the entity section. */
SORRELIN_AUTODIRECT_API int adk_wrt_entities_begin(int32_t file);
/* Extended data of the next entity: start, then each item. */
SORRELIN_AUTODIRECT_API int adk_wrt_xdata_begin(int32_t file);
SORRELIN_AUTODIRECT_API int adk_wrt_xdata_item(int32_t file, const AdkXdataItem* item);
/* 0 when the writer can write this header and body as they stand, -1 when
   it would refuse them (a kind the version cannot hold, a non-finite real, a
   text without its end). Changes nothing. */
SORRELIN_AUTODIRECT_API int adk_wrt_check_entity(int32_t file, const AdkEntHeader* header, const AdkEntBody* body);
/* Writes the current header and body with the extended data handed since
   the last entity. -1 when refused (nothing written) or failed. */
SORRELIN_AUTODIRECT_API int adk_wrt_entity(int32_t file);
/* Finishes the file: for DXF the temporary file is completed and renamed
   onto the path. Returns 0; -1 (nothing at the path) when it or any write
   before failed. The handle is gone either way. */
SORRELIN_AUTODIRECT_API int adk_wrt_close(int32_t file);

SORRELIN_AUTODIRECT_END

#endif
