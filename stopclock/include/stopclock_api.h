/* libstopclock: export macro. */
#ifndef STOPCLOCK_API_H
#define STOPCLOCK_API_H

#if defined(__GNUC__)
/* Keeps marked declarations exported even when the default visibility is hidden. */
#define STOPCLOCK_API __attribute__((visibility("default")))
#else
#define STOPCLOCK_API
#endif

#endif
