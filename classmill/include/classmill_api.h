/* libclassmill: export macro and C linkage brackets. */
#ifndef CLASSMILL_API_H
#define CLASSMILL_API_H

#define CLASSMILL_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define CLASSMILL_BEGIN_DECLS extern "C" {
#define CLASSMILL_END_DECLS }
#else
#define CLASSMILL_BEGIN_DECLS
#define CLASSMILL_END_DECLS
#endif

#endif
