/* libdgnxfer: MicroStation DGN design files and cell libraries read and
 * written element by element.
 * One process-wide state; call from one thread. */
#ifndef DGNXFER_H
#define DGNXFER_H

#include "dgnxfer_records.h"

DGNXFER_BEGIN_DECLS

/* ---- Number encodings ------------------------------------------------- */

/* Converts n VAX D values (8 bytes each, as stored) to doubles. A zero
   exponent (also a dirty zero or reserved operand) gives 0.
   n in (by value); vax in (n x 8 bytes); out out (n doubles). Returns 0. */
DGNXFER_API int fltvax_to_flt32(int32_t n, const void* vax, double* out);

/* Converts n doubles to VAX D (as stored). 0.0, -0.0, NaN and magnitudes
   below the VAX range give all zeros; magnitudes above it (and infinities)
   give the largest VAX magnitude with the value's sign.
   n in; in in (n doubles); vax out (n x 8 bytes). */
DGNXFER_API void flt32_to_fltvax(int32_t n, const double* in, void* vax);

/* Converts n VAX F values (4 bytes each, as stored) to floats; a zero
   exponent gives 0. n in; vax in; out out (n floats). Returns 0. */
DGNXFER_API int UTFVaxTo32(int32_t n, const void* vax, float* out);

/* Converts n floats to VAX F (as stored), with the range rules of
   flt32_to_fltvax. n in; in in (n floats); vax out (n x 4 bytes). Returns 0. */
DGNXFER_API int UTF32ToFVax(int32_t n, const float* in, void* vax);

/* Swaps the 16-bit halves of w / 2 32-bit values (hi-lo <-> native).
   src in; dst out (may equal src); w in: word count (odd last word not
   copied; nothing for w <= 0). */
DGNXFER_API void DGNXswap_words(const void* src, void* dst, int32_t w);

/* Toggles bit 31 of n int32 in place. values in/out; n in. */
DGNXFER_API void DGNXunsign_sign_int(int32_t* values, int32_t n);

/* Packs the first *count characters of text as RAD50, three a word, into
   (*count + 2) / 3 words; positions past the count or past the text's end
   pack as 0. count in (by address); text in; words out. */
DGNXFER_API void DGNXascii_to_rad50(const int32_t* count, const char* text, uint16_t* words);

/* Unpacks *nwords RAD50 words into 3 x *nwords characters (codes outside the
   table give a blank), then ends the text after its last letter, digit, '$'
   or '.'. nwords in (by address); words in; text out (3 x *nwords + 1
   bytes). Returns 3 x *nwords (0 for n <= 0 or null arguments). */
DGNXFER_API int32_t DGNXrad50_to_ascii(const int32_t* nwords, const uint16_t* words, char* text);

/* ---- Matrices, points and ranges -------------------------------------- */

/* Builds the 3 x 3 rotation matrix (row by row) of a quaternion (w, x, y, z)
   scaled by 2147483647. q in (4 int32); m out (9 doubles). Returns m. */
DGNXFER_API double* DGNXquaternion_to_matrix(const int32_t* q, double* m);

/* Inverse of DGNXquaternion_to_matrix. m in (9 doubles; null: identity);
   q out (4 int32). */
DGNXFER_API void DGNXmatrix_to_quaternion(const double* m, int32_t* q);

/* dim 3: as DGNXquaternion_to_matrix; otherwise the 2 x 2 block
   [[q0, q1], [q2, q3]] / 2147483647 with 1 at [2][2]. q in; dim in; m out. */
DGNXFER_API void DGNXdimension_quaternion_to_matrix(const int32_t* q, int32_t dim, double* m);

/* Cell matrix to reals: each value x 4.6566e-6. in in (9 int32); out out (9 doubles). */
DGNXFER_API void DGNXcell_matrix_to_real_world(const int32_t* in, double* out);

/* Rotation about z: [[cos, -sin, 0], [sin, cos, 0], [0, 0, 1]].
   angle in (radians); m out (9 doubles). */
DGNXFER_API void DGNXmatrix_from_angle(double angle, double* m);

/* n x n identity. n in; m out (n x n doubles). */
DGNXFER_API void DGNXidmx(int32_t n, double* m);

/* Splits m into column lengths and the matrix of unit columns (a zero column
   stays zero). m in; rot out (9 doubles); scale out (3 doubles). Returns 0. */
DGNXFER_API int DGNXget_matrix_n_scale(const double* m, double* rot, double* scale);

/* out = M x p + offset for n points; in and out may be the same array.
   n in; m in (null: identity); offset in (null: 0); in in; out out.
   Returns 1 when m and offset are both null or n <= 0, else 0. */
DGNXFER_API int DGNXxform_points(int32_t n, const double* m, const double* offset, const double* in,
                                 double* out);

/* Intersects a x + b y + c = 0 and d x + e y + f = 0. a-f in; x, y out.
   Returns 1 when |a e - b d| < 1e-6 (x, y untouched), else 0. */
DGNXFER_API int DGNXintersect_two_lines(double a, double b, double c, double d, double e, double f, double* x,
                                        double* y);

/* Affine map that swaps p1 and p2 (x, y) about origin o and keeps o fixed.
   p1, p2 in (3 doubles); origin in (null: (0, 0)); m out (9 doubles, may be
   null); offset out (3 doubles, may be null). Returns 1 when a line
   intersection fails, else 0. */
DGNXFER_API int DGNXflip_two_points_matrix(const double* p1, const double* p2, const double* origin,
                                           double* m, double* offset);

/* Rounds n doubles: (value + 0.5) truncated towards zero, clamped to the
   int32 range (NaN gives 0). n in; in in; out out. */
DGNXFER_API void DGNXdbls_to_ints(int32_t n, const double* in, int32_t* out);

/* n int32 to doubles. n in; in in; out out. */
DGNXFER_API void DGNXints_to_dbls(int32_t n, const int32_t* in, double* out);

/* Empty range: low 2147483647, high -2147483648. range out (6 int32). */
DGNXFER_API void DGNXinit_range(int32_t* range);

/* Widens dst to hold src. src in (6 int32); dst in/out (6 int32). */
DGNXFER_API void DGNXaccumulate_range(const int32_t* src, int32_t* dst);

/* Per-axis minimum and maximum of n points. n in; points in (n x 3 int32);
   low out, high out (3 int32 each; untouched for n <= 0 or null points). */
DGNXFER_API void DGNXpoints_range(int32_t n, const int32_t* points, int32_t* low, int32_t* high);

/* 1 when range b lies inside range a on all axes, else 0. a in; b in. */
DGNXFER_API int DGNXis_within_range(const int32_t* a, const int32_t* b);

/* Fills n int32 with value. n in; values out; value in. */
DGNXFER_API void DGNXinit_ints(int32_t n, int32_t* values, int32_t value);

/* Fills n doubles with value. n in; values out; value in. */
DGNXFER_API void DGNXinit_dbls(int32_t n, double* values, double value);

/* Removes leading and trailing blanks in place. text in/out. Returns the new
   length + 1; 0 for null or all-blank text (then left as it was). */
DGNXFER_API int32_t DGNXstring_strip(char* text);

/* Upper-cases text in place (nothing for null). text in/out. */
DGNXFER_API void DGNX_2upper(char* text);

/* Point that an association refers to, computed from the element with the
   given id in the read file. id in; b in: value; c in: association code
   (kind in bits 24-31); point out (3 int32). Returns 0; 1 for a null output,
   an unknown kind, a target of the wrong type or an index out of its points;
   4 when the element cannot be read; 15 for kinds 2 and 5 and for a text
   origin whose justification is not 2 (the origin is still written).
   Linear (kind 1) with a numerator n: the point lies on segment
   (v + n / d, v + n / d + 1) at fraction (n mod d) / d. Multi-line (kind 4)
   with coincident points gives point k. */
DGNXFER_API int DGNXgetPointFromAssocInfo(int32_t id, int32_t b, int32_t c, int32_t* point);

/* ---- Element format ---------------------------------------------------- */

/* Finds a linkage in the record's attribute data. record in; kind in: 1 element
   id, 2, 3 text parameters, 4 association, 5; pos out: byte offset of the
   linkage data in attr_data. Returns 0, or 1 when there are no attributes or
   no such linkage. */
DGNXFER_API int DGNX_analyzeLinkage(const DgnxElem* record, int32_t kind, int32_t* pos);

/* Appends a linkage to an attribute buffer: buffer in/out, an int32 byte count
   followed by DGNX_MAX_ATTR_BYTES bytes (&record->attr_len); kind in: 2 (data:
   an int16) or 3 (data: a DgnxTextParam); data in. Returns 0 when appended;
   1 for other kinds, null arguments, a bad count, or a linkage that would
   pass the attribute area (nothing appended). */
DGNXFER_API int DGNX_putLinkage(int32_t* buffer, int32_t kind, const void* data);

/* Text parameters of a type 7 or 17 record. record in; param out. Returns 1
   for other types, no attributes or null arguments, else the code of the
   kind 3 search; on 0 the fields that flags select are filled. */
DGNXFER_API int DGNXparse_text_param(const DgnxElem* record, DgnxTextParam* param);

/* Association pattern of the record's kind 4 linkage. record in; pattern out.
   Returns 1 without attributes, else the code of the search; on 0 the fields
   present by the flags are filled (the rest 0). */
DGNXFER_API int DGNXparse_assoc_pattern(const DgnxElem* record, DgnxAssocPattern* pattern);

/* Name of the record's type ("DGNX_LINE"...). record in; name out (21 bytes).
   Returns 0, or 1 for null arguments or an unnamed type (name then ""). */
DGNXFER_API int DGNXgetEntityTypeLiteral(const DgnxElem* record, char* name);

/* ---- Library state and reading ----------------------------------------- */

/* Closes an open read file, discards unfinished write files (removing what
   they wrote; an existing file of the same name keeps its content), clears
   all state and builds the default paths
   dir + "color.tbl", "color_w.tbl", "seed3d.dgn". dir in (must end with a
   separator). Returns 0; 1 for null or a path longer than 255 characters
   (state untouched). */
DGNXFER_API int DGNX_initialize(const char* dir);

/* Frees the font table. */
DGNXFER_API void DGNX_shutdown(void);

/* Opens path as the read file (closing a previous one), pre-scans it
   (index, design range, colour table, level symbology, view fill flags,
   shared cells, groups) and rewinds it. path in. Returns 0; 1 for null or a
   path longer than 1023 characters, or a first element that is not type 9
   (the file stays open); 2 when it cannot be opened (previous state kept);
   9 when the seek back fails. */
DGNXFER_API int DGNXopen_dgnx_file(const char* path);

/* Closes the read file, frees its index and lists, clears its data and drops
   the read-position entries that refer to it. Returns 0. */
DGNXFER_API int DGNXclose_dgnx_file(void);

/* Reads the next stored element of stream into buffer as stored, skipping
   deleted elements and elements longer than 768 words. buffer out (1536
   bytes); stream in (FILE*). Returns 0, 3 at the end-of-file word, 5 at the
   end of the file, 4 on a read error (1 for null arguments). */
DGNXFER_API int DGNXread_one_ele(void* buffer, void* stream);

/* Decodes the header and attribute data of the element last read by the
   library into record. record in/out. Returns the attribute length (0 for
   a null record). */
DGNXFER_API int32_t DGNXcp_common_hdr(DgnxElem* record);

/* Reads on until an element passes the locate criteria and decodes it into
   record (zero-filled first). record out; raw in: non-zero copies the body
   as stored and returns every type. Returns 0, 1 (null record or no memory
   for the index), 3, 4 or 5. */
DGNXFER_API int DGNXget_ele(DgnxElem* record, int32_t raw);

/* Copies the locate criteria in. criteria in (null: no filter). */
DGNXFER_API void DGNXlocate_load(const DgnxLocateCriteria* criteria);

/* DGNXget_ele at a byte offset; the read position is restored. offset in;
   raw in; record out. Returns 1 for a null record or negative offset, 9 on a
   seek failure, else the code of DGNXget_ele. */
DGNXFER_API int DGNXat_offset_get_ele(int32_t offset, int32_t raw, DgnxElem* record);

/* Reads the element with an element id (by_id non-zero) or sequence number
   through the index. key in; by_id in; unused in; raw in; record out.
   Returns 1 for a null record or no matching entry, else as
   DGNXat_offset_get_ele. */
DGNXFER_API int DGNXget_ele_from_id(int32_t key, int32_t by_id, int32_t unused, int32_t raw,
                                    DgnxElem* record);

/* Pushes the read file, its position and name. Returns 0, 1 without a read
   file or memory. */
DGNXFER_API int DGNXpush_file_status(void);

/* Restores and removes the newest pushed position. Returns 0; 1 when the
   stack is empty; 9 when the seek fails. */
DGNXFER_API int DGNXpop_file_status(void);

/* Byte offset of the read file (-1 without one). */
DGNXFER_API int32_t DGNXget_r_byte_offset(void);

/* Rewinds the read file. */
DGNXFER_API void DGNXfrewind_r(void);

/* Seeks the read file to an absolute offset. offset in. Returns 0, or
   non-zero on failure or without a read file. */
DGNXFER_API int DGNXfseek_r(int32_t offset);

/* Releases what the library hangs on a record; plain records hold nothing.
   record in. */
DGNXFER_API void DGNXfreeDgnxElem(DgnxElem* record);

/* Copies the read file's DgnxType9. dst out. Returns dst (null for null). */
DGNXFER_API DgnxType9* DGNX_getReadType9(DgnxType9* dst);

/* Copies the read file's DgnxGlobalData (its pointers stay the library's).
   dst out. Returns dst (null for null). */
DGNXFER_API DgnxGlobalData* DGNX_getReadGlobalData(DgnxGlobalData* dst);

/* Copies the design range. range out (6 int32). Returns 1 for null, else 0. */
DGNXFER_API int DGNX_getReadDgnRange(int32_t* range);

/* 3 for a 3-D read file, 2 for a 2-D one. */
DGNXFER_API int32_t DGNX_getReadFileDim(void);

/* Number of elements counted by the pre-scan. */
DGNXFER_API int32_t DGNX_getReadNumElements(void);

/* Subunits per master unit x units per subunit of the type 9 element. */
DGNXFER_API int32_t DGNX_getReadScaleFactor(void);

/* Byte offset of the first shared cell definition named name (16 bytes
   compared, up to name's end). name in; offset out. Returns 0, or 1 for null
   arguments or no match. */
DGNXFER_API int DGNX_getReadSharedCellOffset(const char* name, int32_t* offset);

/* Number of distinct non-zero graphic groups of graphic elements. */
DGNXFER_API int32_t DGNXgetNumberOfGroups(void);

/* Group numbers and element counts, in order first seen. groups out (int16
   per group); counts out (int32 per group). Returns 0, or 1 for null
   arguments or no groups. */
DGNXFER_API int DGNXgetGroupInfo(int16_t* groups, int32_t* counts);

/* Increments the largest element id seen and returns it. */
DGNXFER_API int32_t DGNX_getReadNextAssocId(void);

/* World coordinates of n points: (p - global origin) / scale factor; in a
   2-D read file z is 0 whatever the z origin. n in; ipts in (n int32
   triples) or dpts in (n double triples): exactly one non-null; out out (n
   double triples). Returns 0; 1 for a wrong choice of inputs, a null output
   or a scale factor of 0. */
DGNXFER_API int DGNXtransformReadDatabasePtsToWorld(int32_t n, const int32_t* ipts, const double* dpts,
                                                    double* out);

/* ---- Colour tables ------------------------------------------------------ */

/* Reads a 768-byte colour-table file into table (count 255). path in; table
   out. Returns 0; 1 when it cannot be opened (or null arguments); 13 when
   it is shorter than 768 bytes (table unchanged). */
DGNXFER_API int DGNXreadColorTableFile(const char* path, DgnxColorTable* table);

/* Copies the read file's colour table. dst out (769 bytes). Returns 0; 1
   without a colour table or for null. */
DGNXFER_API int DGNX_getReadColorTable(DgnxColorTable* dst);

/* Writes the 256 triples of table (entries 0-255) as a 768-byte colour-table
   file. path in; table in (by value). Returns 0; 1 for a null path or when
   the file cannot be created; 6 when writing fails, 7 when closing it fails
   (an existing file at path is then left as it was). */
DGNXFER_API int DGNXcreateColorTableFile(const char* path, DgnxColorTable table);

/* Copies the write file's colour table. dst out (769 bytes). Returns 0; 1
   without a colour table or for null. */
DGNXFER_API int DGNX_getWriteColorTable(DgnxColorTable* dst);

/* Colour number of an RGB value in the write colour table: the entry that
   equals it; else, while the table has room, a new entry (written with the
   table when the design file is closed); else the nearest entry (every
   channel difference no greater than the best's; of equal ones the last).
   0 without a write colour table. red, green, blue in; number out.
   Returns 0, 1 for a null output. */
DGNXFER_API int DGNX_getWriteColorNumberFromRGB(int32_t red, int32_t green, int32_t blue, int32_t* number);

/* ---- Level symbology, view fill flags and fonts of the read file ------- */

/* Copies the level symbology of levels 1-63. dst out (63 int16). Returns 0;
   1 when the read file has none or for null. */
DGNXFER_API int DGNX_getReadLevelSymbology(int16_t* dst);

/* Symbology of an element as a view shows it: when the view has level
   symbology on (bit 10 of its flags in the read file's header), the style,
   colour and weight whose overrides are on come from the element's level.
   header in (by value: the record's first fields); view in (1-8);
   symbology out. Returns 0; 1 for a null output or another view. */
DGNXFER_API int DGNX_getReadElementSymbologyOverrides(DgnxElemHeader header, int32_t view, int16_t* symbology);

/* Fill flag (1 or 0) of a view 1-8 of the read file; 0 for another view. */
DGNXFER_API int32_t DGNX_getReadViewFillMode(int32_t view);

/* Loads the fonts of the font resource files named in list, separated by
   ';' (each name stripped of blanks), into the font table; fonts of several
   calls accumulate until DGNX_shutdown. list in/out: each ';' becomes a
   terminating zero. Returns the result of the last file that could be
   opened: 0, or 1 when its structure is not the expected one or the table
   cannot grow (fonts found before stay); 1 when none opened or for null. */
DGNXFER_API int DGNX_initRscFiles(char* list);

/* Name of the first font with a number. number in; name out (100 bytes).
   Returns 0; 1 when there is none or for null. */
DGNXFER_API int DGNXget_fontName(int32_t number, char* name);

/* Number of the first font whose name equals name (case-sensitive).
   name in; number out. Returns 0; 1 when there is none or for null. */
DGNXFER_API int DGNXget_fontNumber(const char* name, int32_t* number);

/* ---- Writing ------------------------------------------------------------ */

/* A new file is written under a temporary name beside it and takes its name
   only when it is closed without a failure: an existing file of that name
   keeps its content until then, and a file whose creation, writing or
   closing failed is removed. One design file and one cell library are
   written at a time; one of them is the current write file. */

/* Creates a design file as a copy of a seed design file: the seed's colour
   table (type 5 level 1) is held back and written at closing; without one
   the write colour-table file "color_w.tbl" is read. A seed holds at least
   four elements and may end after any later one, with or without its
   end-of-file word. The new file becomes the current write file.
   seed in (null or unopenable: the default seed "seed3d.dgn"); path in;
   type9 out (may be null): the seed's decoded header. Returns 0; 1 for a
   bad or empty path (longer than 1023 characters), a path that names the
   seed, the read file or the other write file, an open write design file,
   or a file that cannot be created; 2 when no seed opens; 3 when the seed
   ends before its fourth element; 4 or 5 when the seed cannot be read; 6
   on a write failure; 8 when the seed's first element is not type 9 or too
   short for the header the close patches. */
DGNXFER_API int DGNXcreate_dgnx_file(const char* seed, const char* path, DgnxType9* type9);

/* Creates a cell library as an exact copy of a seed cell library (deleted
   elements dropped); it is not made the current write file.
   seed in; path in. Returns 0; 1 as DGNXcreate_dgnx_file (an open write cell
   library included); 2 when the seed cannot be opened; 4 or 5 for a seed
   that cannot be read; 6 on a write failure; 10 when the seed's first
   element is not type 5 (type byte masked with 0x5F). */
DGNXFER_API int DGNXcreate_cell_lib(const char* seed, const char* path);

/* Selects the current write file: nothing changes when name is the current
   file's name; the design file when it is the design file's name; else the
   cell library. name in (null: nothing changes). */
DGNXFER_API void DGNXset_cur_w_file(const char* name);

/* Appends the record to the current write file. Decoded mode encodes the
   header (attribute data appended, its index and the properties' 0x0800 bit
   set) and the body by type; for types 5 level 3, 4, 9, 10, 26, 28, 37,
   66 and 90 the length is words_to_follow + 2 (26 and 28: minus the
   attribute words), so words_to_follow must count the element without its
   attribute data. Raw mode writes level, type, words_to_follow and
   words_to_follow x 2 body bytes as they are, for any type.
   record in (in/out: the attribute length of types 1, 10 and 5 level 10 is
   set to 0); raw in. Returns 0; 1 for a type, level or raster sub-kind
   without an encoder (9, 10, 18, 19 and types without a decoder), or a
   count (points, characters, pairs, values, items, blocks, attribute bytes,
   value length, raw words) that does not fit its slots or the 768-word
   element, non-zero fields past the element's length, or level and type
   bytes both 0xFF (the end-of-file word) (nothing written);
   6 on a write failure or without a current write file. */
DGNXFER_API int DGNXput_ele(DgnxElem* record, int32_t raw);

/* DGNXput_ele at a byte offset of the current write file; the position is
   restored. record in; offset in; raw in. Returns 9 when a seek fails (or
   there is no current write file), else the code of DGNXput_ele. */
DGNXFER_API int DGNXat_offset_put_ele(DgnxElem* record, int32_t offset, int32_t raw);

/* As DGNXat_offset_put_ele, the body always encoded as a type 5 level 10
   body (level and type bytes from the record). record in; offset in. */
DGNXFER_API int DGNXat_offset_put_bundle_ele(DgnxElem* record, int32_t offset);

/* Writes count bytes at a byte offset of the current write file and
   restores the position. offset in; bytes in; count in. Returns 0; 1 for a
   negative count or null bytes; 9 when a seek fails or without a current
   write file; 6 when not every byte could be written. */
DGNXFER_API int DGNXat_offset_wrt_buf(int32_t offset, const void* bytes, int32_t count);

/* Appends a deleted placeholder element of words words (level 0, type byte
   0x80, words to follow words - 2, zeros after). words in (2-768).
   Returns 0; 1 for another count; 6 on a write failure or without a
   current write file. */
DGNXFER_API int DGNXwrite_dummy(int32_t words);

/* Byte offset of the current write file (-1 without one). */
DGNXFER_API int32_t DGNXget_w_byte_offset(void);

/* Rewinds the current write file. */
DGNXFER_API void DGNXfrewind_w(void);

/* Seeks the current write file to an absolute offset. offset in. Returns 0,
   or non-zero on failure or without a current write file. */
DGNXFER_API int DGNXfseek_w(int32_t offset);

/* Closes the write design file: appends the write colour table (type 5
   level 1) when there is one, the end-of-file word and 5120 zero bytes,
   patches the header's scale (bytes 1108-1123) and global origin (bytes
   1240-1263; z = 0 in a 2-D file) from type9 when given, and gives the
   file its name. type9 in (may be null). Returns 0; 4 when the header
   cannot be read back; 6 when a write to the file ever failed, or without
   a write design file; 7 when flushing, closing or renaming fails. After
   a failure the file is removed. */
DGNXFER_API int DGNXwrtEofClose(const DgnxType9* type9);

/* Appends the end-of-file word to the write cell library and closes it.
   Returns 0; 6 when a write to it ever failed, or without one; 7 when
   flushing, closing or renaming fails (the file is then removed). */
DGNXFER_API int DGNXclose_cell_lib(void);

/* Words of a text element before its last two: 40 (dim 3) or 32, plus
   (characters + 3 x enter-data fields + 1) / 2. record in; dim in.
   Returns 0 for a null record. */
DGNXFER_API int32_t DGNXgetNumWordsInTextString(const DgnxElem* record, int32_t dim);

/* Copies the write file's DgnxType9 (the seed's decoded header).
   dst out. Returns dst (null for null). */
DGNXFER_API DgnxType9* DGNX_getWriteType9(DgnxType9* dst);

/* Copies the write DgnxGlobalData. dst out. Returns dst (null for null). */
DGNXFER_API DgnxGlobalData* DGNX_getWriteGlobalData(DgnxGlobalData* dst);

/* Replaces the whole write DgnxGlobalData (colour table, flags, dimension,
   counters); its pointer fields are never followed nor freed by the write
   side. src in. Returns 0, 1 for null. */
DGNXFER_API int DGNX_putWriteGlobalData(const DgnxGlobalData* src);

/* 3 for a 3-D write file, 2 otherwise. */
DGNXFER_API int32_t DGNX_getWriteFileDim(void);

/* Subunits per master unit x units per subunit of the write header. */
DGNXFER_API int32_t DGNX_getWriteScaleFactor(void);

/* Increments the largest text-node number of the write file and returns it. */
DGNXFER_API int16_t DGNX_getWriteNextTextNodeNum(void);

/* Increments the largest graphic group number of the write file and returns it. */
DGNXFER_API int32_t DGNX_getWriteNextGroupNum(void);

/* Database coordinates of n world points: p x scale factor + global origin
   of the write header. n in; world in (n double triples); form in: low byte
   non-zero gives doubles, zero gives int32 truncated towards zero; ipts
   out (n int32 triples) or dpts out (n double triples), the one the form
   chooses. Returns 0; 1 for a null input or chosen output, a scale factor
   of 0, or (int32 form) a point off the int32 range (nothing written). */
DGNXFER_API int DGNXtransformWorldToWriteDatabasePts(int32_t n, const double* world, int32_t form,
                                                     int32_t* ipts, double* dpts);

/* ---- Complex elements --------------------------------------------------- */

/* Arrays that these routines hang on a record come from the library and are
   released only by DGNXfree_complex_data. */

/* Reads the components of a B-spline curve (27), B-spline surface (24),
   surface (18) or solid (19) header and hangs them on its record; other
   types: nothing. The components are those after the header: when the
   element last read is this header (also when read by id or offset), they
   are read from its end and the read position is put back unless it was
   there; else they are read from the read position. The locate filter does
   not apply to them; each must be of its expected type with the complex bit
   set, else it is left unread.
   27: k knots (type 26, null for k = 0), n poles (type 21), n weights
   (type 28) when rational (flags bit 6). 24: ku + kv knots (one type 26),
   b boundaries (type 25 elements, those of one boundary number joined),
   nu x nv poles (a type 21 per row in v) and weights (a type 28 after each
   row) when rational (flags bit 6). 18, 19: c components (word 19), each
   decoded; pointers to the boundary elements (classes 0 and 2) and a
   rule-line entry per class 4 or 6 element; num_boundaries = boundary
   elements / (bounds_minus1 + 1); rule_lines_first the rule lines after
   the first two boundaries.
   Points of a 2-D file read with z = 0. An array is either complete or
   null: a count that is negative, beyond what its component holds (or a
   boundary above 32767 points), a missing or mismatched component or a
   failed allocation leaves it null and stops the read, later arrays not
   read. The record's array fields (and for 18, 19 its counts of
   boundaries and rule lines) are set anew: release what an earlier call
   hung on it first.
   record in/out. Returns 0; 1 for a null record, no read file, a bad count,
   a mismatched component or no memory; 3, 4 or 5 when a component cannot
   be read; 9 when a seek fails. */
DGNXFER_API int DGNXget_complex_data(DgnxElem* record);

/* Frees what DGNXget_complex_data hung on the record and sets the pointers
   to null: poles, knots and weights of 27 and 24 and the boundaries of 24
   (num_boundaries of them); the boundary-pointer array, the rule-line array
   and the component records of 18 and 19 (num_components of them, with
   their type 37 text values). Other types and null: nothing.
   record in/out. */
DGNXFER_API void DGNXfree_complex_data(DgnxElem* record);

/* Writes a B-spline curve (27) or surface (24) record with all its
   components at the current position of the current write file; each
   component takes the record's level (with the complex bit), range,
   graphic group, properties, symbology and attribute data. 27: a type 26
   with the knots when num_knots is not 0, a type 21 with the poles, a type
   28 with the weights when rational. 24: a type 26 with the u and v knots
   when there are any, each boundary i (from 1) as type 25 elements of at
   most 151 pairs numbered i (one element for an empty boundary), and per
   row in v a type 21 with u_poles poles and, when rational, a type 28 with
   their weights. Then the header's description words (words of the
   components and the header past its word 19) are stored. Other types:
   nothing written. The record is left unchanged.
   record in. Returns 0; 1 for a null record, a negative count, an array
   missing for its count, or a component that does not fit one element with
   the attribute data (3-D: 124 poles, 2-D: 187, 375 values less the
   attribute words), with nothing written; 6 when a write fails or without
   a current write file (the description words are then not stored); 9
   when the seek to store them fails. */
DGNXFER_API int DGNXput_complex_data(DgnxElem* record);

/* Whether a cell (type 2, properties bit 15 set) read by DGNXget_ele is a
   grouped hole: its components, which lie after it over word 18 - words to
   follow + 17 words, are a solid shape, ellipse, complex shape or B-spline
   curve (flags bit 7) followed by one or more holes (properties bit 15 set),
   none with properties bit 0x2000. The components are found as
   DGNXget_complex_data finds them; the locate filter does not apply and the
   read position is kept.
   record in; count out (may be null): the number of components, 0 when
   the answer is 0 after the walk (untouched for a null record, another
   type or bit 15 clear). Returns 1 or 0. */
DGNXFER_API int DGNXcellIsGroupedHole(const DgnxElem* record, int32_t* count);

DGNXFER_END_DECLS

#endif
