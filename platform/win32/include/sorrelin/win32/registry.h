/* The registry, kept in one SQLite store per user: SORRELIN_REGISTRY names
 * its file, else sorrelin/registry.db under $XDG_CONFIG_HOME or ~/.config.
 * Key and value names are case-insensitive and keep their case; key paths
 * are separated by "\". Names and string data are text of the ANSI code
 * page. Each call is one transaction: what a call wrote survives the
 * process being killed, and a busy store makes a call wait (up to 10 s),
 * not fail.
 *
 * Limits, as the platform documents them: a key name of at most 255
 * characters, a value name of at most 16,383, keys at most 512 levels below
 * their root; beyond them ERROR_INVALID_PARAMETER, before anything is
 * written.
 *
 * The store's file is used only when it is a regular file of the process's
 * user (not a symbolic link) in a directory that no other user can write;
 * else every call gives ERROR_ACCESS_DENIED, a line on stderr says why (once
 * for each refusal) and nothing is made. A file that is not a store, whole
 * schema checked, gives ERROR_REGISTRY_CORRUPT and is left byte for byte as
 * it was. A file or directory that cannot be written gives a store that is
 * read: reads work, writes give ERROR_ACCESS_DENIED. Other store failures
 * give ERROR_REGISTRY_IO_FAILED. */
#ifndef SORRELIN_WIN32_REGISTRY_H
#define SORRELIN_WIN32_REGISTRY_H

#include "api.h"
#include "types.h"

typedef DWORD REGSAM;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11

#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_OPTION_VOLATILE 0x00000001
#define REG_OPTION_OPEN_LINK 0x00000008

#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

#define DELETE 0x00010000
#define READ_CONTROL 0x00020000
#define MAXIMUM_ALLOWED 0x02000000
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x00020019
#define KEY_EXECUTE KEY_READ
#define KEY_WRITE 0x00020006
#define KEY_ALL_ACCESS 0x000F003F

SORRELIN_WIN32_BEGIN

/* Creates, or opens when it exists, key subKey (in; "" for key itself) under
 * key (in), making the keys between.
 *   reserved (in): 0. keyClass (in, may be null): the class of a new key.
 *   options (in): REG_OPTION_NON_VOLATILE or REG_OPTION_VOLATILE (kept like
 *   non-volatile keys). access (in): the new handle's rights (KEY_READ,
 *   KEY_WRITE, KEY_ALL_ACCESS, ...). security (in): unused.
 *   result (out): the handle, null on failure. disposition (out, may be
 *   null): REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
 * Any valid handle may create below its key, whatever its rights; trailing
 * "\"s name the key before them.
 * Result: ERROR_SUCCESS, ERROR_ACCESS_DENIED (a key to make in a store that
 * is only read), ERROR_KEY_DELETED, ERROR_BAD_PATHNAME (a path beginning
 * with "\" or with an empty name), ERROR_INVALID_HANDLE,
 * ERROR_INVALID_PARAMETER (also beyond the limits) or a store error. */
SORRELIN_WIN32_API LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass,
                                        DWORD options, REGSAM access, const LPSECURITY_ATTRIBUTES security,
                                        PHKEY result, LPDWORD disposition);

/* Opens subKey (in; null or "" for key itself) under key (in) with access
 * (in) into result (out; null on failure). Result: ERROR_SUCCESS,
 * ERROR_FILE_NOT_FOUND, or the errors of RegCreateKeyExA. */
SORRELIN_WIN32_API LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);

/* RegOpenKeyExA with all access; a null or empty subKey gives key itself.
 * result (out) is null on failure. */
SORRELIN_WIN32_API LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result);

/* Reads value name (in; null or "" for the default value) of key (in).
 *   reserved (in): null. type (out, may be null). data (out, may be null),
 *   size (in/out: data's size in bytes; the value's size on return; may be
 *   null only with data).
 * String data stored without its terminator is terminated in data when it
 * has room (size stays the stored size).
 * Result: ERROR_SUCCESS; ERROR_MORE_DATA when data is too small (size then
 * holds what is needed); ERROR_FILE_NOT_FOUND (size, if given, set to 0),
 * ERROR_ACCESS_DENIED (no KEY_QUERY_VALUE), ERROR_KEY_DELETED,
 * ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER or a store error. */
SORRELIN_WIN32_API LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                         LPDWORD size);

/* Reads the default value of subKey (in; null or "" for key) of key (in) as
 * a text into data (out, may be null), size (in/out) as for
 * RegQueryValueExA; a key without a default value gives "". */
SORRELIN_WIN32_API LONG RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, PLONG size);

/* Sets value name (in; null or "" for the default value) of key (in) to
 * type (in) and size (in) bytes of data (in; string data with its
 * terminator, which is added when size leaves it out). reserved (in): 0.
 * Result: ERROR_SUCCESS, ERROR_ACCESS_DENIED (no KEY_SET_VALUE, or a store
 * that is only read), ERROR_KEY_DELETED, ERROR_INVALID_HANDLE,
 * ERROR_INVALID_PARAMETER (also a name beyond the limit) or a store
 * error. */
SORRELIN_WIN32_API LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                                       DWORD size);

/* Deletes subKey (in, not null; "" for key itself) of key (in) with its
 * values. Result: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED
 * (the key has subkeys, is a root, key is a read-only handle, or the store
 * is only read), ERROR_KEY_DELETED, ERROR_INVALID_HANDLE,
 * ERROR_INVALID_PARAMETER or a store error. */
SORRELIN_WIN32_API LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);

/* Deletes value name (in; null or "" for the default value) of key (in).
 * Result: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED (no
 * KEY_SET_VALUE, or a store that is only read), ERROR_KEY_DELETED,
 * ERROR_INVALID_HANDLE or a store error. */
SORRELIN_WIN32_API LONG RegDeleteValueA(HKEY key, LPCSTR name);

/* Closes key (in); the predefined roots need no closing. Result:
 * ERROR_SUCCESS or ERROR_INVALID_HANDLE. */
SORRELIN_WIN32_API LONG RegCloseKey(HKEY key);

SORRELIN_WIN32_END

#endif
