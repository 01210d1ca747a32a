/* liblog: one process-wide log file that a client opens, writes text to and
   closes; an open file is closed when the library unloads. One thread at a
   time. */
#ifndef SORRELIN_LOG_H
#define SORRELIN_LOG_H

#if defined(__GNUC__)
#define LOG_API __attribute__((visibility("default")))
#else
#define LOG_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the log file with fopen when none is open; nothing when one is.
   path in; mode in (fopen's mode). A failure leaves no file open
   (LoggingOn tells). */
LOG_API void OpenLogFile(char* path, char* mode);

/* Writes text unchanged to the open file (buffered); nothing when no file
   is open. text in. */
LOG_API void WriteLogFile(char* text);

/* Closes the open file, if any. */
LOG_API void CloseLogFile(void);

/* Returns 1 when a log file is open, else 0. */
LOG_API int LoggingOn(void);

#ifdef __cplusplus
}
#endif

#endif
