/* libgroundwork: export macro and C linkage brackets. */
#ifndef GROUNDWORK_API_H
#define GROUNDWORK_API_H

#if defined(__GNUC__)
#define GROUNDWORK_API __attribute__((visibility("default")))
/* Both arguments are parameter positions counted from 1: f is the format string, a the first
   variadic argument, so HRlogerror(format, ...) passes (1, 2). */
#define GROUNDWORK_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define GROUNDWORK_API
#define GROUNDWORK_PRINTF(f, a)
#endif

#ifdef __cplusplus
#define GROUNDWORK_BEGIN_DECLS extern "C" {
#define GROUNDWORK_END_DECLS }
#else
#define GROUNDWORK_BEGIN_DECLS
#define GROUNDWORK_END_DECLS
#endif

#endif
