/* The Win32 layer of this machine: every topic header. */
#ifndef SORRELIN_WIN32_H
#define SORRELIN_WIN32_H

#include "win32/types.h"
#include "win32/errors.h"
#include "win32/codepage.h"
#include "win32/crt16.h"
#include "win32/nls.h"
#include "win32/resources.h"
#include "win32/messagebox.h"
#include "win32/files.h"
#include "win32/environment.h"
#include "win32/registry.h"
#include "win32/debugging.h"
#include "win32/console.h"
#include "win32/memory.h"
#include "win32/sysinfo.h"
#include "win32/file_handles.h"
#include "win32/file_io.h"
#include "win32/file_mapping.h"
#include "win32/sync_objects.h"
#include "win32/process.h"

#endif
