/* Export macro and linkage of libsorrelin_gdi.so. */
#ifndef SORRELIN_GDI_API_H
#define SORRELIN_GDI_API_H

#define SORRELIN_GDI_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define SORRELIN_GDI_BEGIN extern "C" {
#define SORRELIN_GDI_END }
#else
#define SORRELIN_GDI_BEGIN
#define SORRELIN_GDI_END
#endif

#endif
