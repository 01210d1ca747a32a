/* libgroundwork: export macro and C linkage brackets. */
#ifndef GROUNDWORK_API_H
#define GROUNDWORK_API_H

#if defined(__GNUC__)
#define GROUNDWORK_API __attribute__((visibility("default")))
#else
#define GROUNDWORK_API
#endif

#ifdef __cplusplus
#define GROUNDWORK_BEGIN_DECLS extern "C" {
#define GROUNDWORK_END_DECLS }
#else
#define GROUNDWORK_BEGIN_DECLS
#define GROUNDWORK_END_DECLS
#endif

#endif
