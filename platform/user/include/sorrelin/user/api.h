/* Export macro and linkage of libsorrelin_user.so. */
#ifndef SORRELIN_USER_API_H
#define SORRELIN_USER_API_H

#define SORRELIN_USER_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define SORRELIN_USER_BEGIN extern "C" {
#define SORRELIN_USER_END }
#else
#define SORRELIN_USER_BEGIN
#define SORRELIN_USER_END
#endif

#endif
