/* Export macro and linkage of libsorrelin_com.so. */
#ifndef SORRELIN_COM_API_H
#define SORRELIN_COM_API_H

#define SORRELIN_COM_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define SORRELIN_COM_BEGIN extern "C" {
#define SORRELIN_COM_END }
#else
#define SORRELIN_COM_BEGIN
#define SORRELIN_COM_END
#endif

#endif
