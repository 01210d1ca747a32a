/* Test hooks of the DWG/DXF kit. */
#ifndef SORRELIN_AUTODIRECT_TESTING_H
#define SORRELIN_AUTODIRECT_TESTING_H

#include "sorrelin/autodirect/records.h"

SORRELIN_AUTODIRECT_BEGIN

/* The n-th kit write call from now on fails (n <= 0: none). Every adk_wrt_
   call but the handle calls counts, the close included. */
SORRELIN_AUTODIRECT_API void adk_testing_fail_write(int32_t n);

/* The n-th entity read (adk_rd_entity_next, adk_rd_entity_by_id) from now on
   fails (n <= 0: none). */
SORRELIN_AUTODIRECT_API void adk_testing_fail_read(int32_t n);

SORRELIN_AUTODIRECT_END

#endif
