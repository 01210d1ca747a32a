/* Writers of the DWG/DXF kit. The kit keeps the file handles, the handle
   counter and the failure state; a writer only encodes. The DXF and the
   AC1009 DWG writer are built in; another DWG writer may register here. */
#ifndef SORRELIN_AUTODIRECT_CODEC_H
#define SORRELIN_AUTODIRECT_CODEC_H

#include <stddef.h>

#include "sorrelin/autodirect/records.h"

SORRELIN_AUTODIRECT_BEGIN

/* Each operation returns 0, or -1 on failure with a reason in the text it
   was given (NUL-terminated, at most ADK_REASON_SIZE bytes). */
enum { ADK_REASON_SIZE = 256 };
typedef struct AdkWriterOps {
    /* New writer state for a file at path (null on failure). */
    void* (*create)(const char* path, char* reason);
    int (*header)(void* w, const AdkHeaderVars* hdr, int32_t flag, char* reason);
    int (*section)(void* w, const char* name, char* reason);
    int (*end_section)(void* w, char* reason);
    int (*table_begin)(void* w, int32_t type, int32_t count, char* reason);
    /* handle: the entry's or block's own (8 bytes big-endian), from the file's counter */
    int (*table_entry)(void* w, const AdkTableEntry* entry, const uint8_t* handle, char* reason);
    int (*table_end)(void* w, char* reason);
    int (*blocks_begin)(void* w, char* reason);
    int (*block_header)(void* w, const AdkBlockHeader* block, const uint8_t* handle, char* reason);
    int (*block_headers_end)(void* w, char* reason);
    int (*block_begin)(void* w, int32_t index, char* reason);
    int (*entities_begin)(void* w, char* reason);
    /* 0 when entity would be written, -1 refused; changes nothing. */
    int (*check_entity)(void* w, const AdkEntHeader* header, const AdkEntBody* body, char* reason);
    int (*entity)(void* w, const AdkEntHeader* header, const AdkEntBody* body, const AdkXdataItem* xdata,
                  int32_t nxdata, char* reason);
    /* Completes the file; next_handle (8 bytes big-endian) is above every
       handle given out. Frees the state. */
    int (*finish)(void* w, const uint8_t* next_handle, char* reason);
    /* Drops the file unfinished and frees the state. */
    void (*abandon)(void* w);
    /* 0 when the entry would be written, -1 refused; changes nothing. May be
       null: every entry is then handed to table_entry. */
    int (*check_table_entry)(void* w, const AdkTableEntry* entry, char* reason);
} AdkWriterOps;

/* Registers the writer that adk_install_dwg_writer installs (null: the
   built-in one).
   ops in (by address, kept: must outlive its use). */
SORRELIN_AUTODIRECT_API void adk_register_dwg_writer(const AdkWriterOps* ops);

SORRELIN_AUTODIRECT_END

#endif
