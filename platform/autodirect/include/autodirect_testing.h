/* Test hooks of the DWG/DXF kit. */
#ifndef AUTODIRECT_TESTING_H
#define AUTODIRECT_TESTING_H

#include "autodirect_records.h"

ADK_BEGIN_DECLS

/* The n-th kit write call from now on fails (n <= 0: none). Every adk_wrt_
   call but the handle calls counts, the close included. */
ADK_API void adk_testing_fail_write(int32_t n);

/* The n-th entity read (adk_rd_entity_next, adk_rd_entity_by_id) from now on
   fails (n <= 0: none). */
ADK_API void adk_testing_fail_read(int32_t n);

ADK_END_DECLS

#endif
