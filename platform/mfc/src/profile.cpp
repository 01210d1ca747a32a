// The application's profile in the registry: one key per section under
// HKEY_CURRENT_USER\Software\<registry key>\<profile name>.
#include "sorrelin/mfc/app.h"

#include <string>

// Stores an application's settings as registry values, opening the keys anew for each read or
// write. SetRegistryKey must run first, as without a registry key the section lookup fails: reads
// then return the caller's default and writes return FALSE. GetAppRegistryKey opens the
// application's key, GetSectionKey the section below it, and the profile methods work on one value
// there and close the key.
void CWinApp::SetRegistryKey(LPCSTR key) {
    m_strRegistryKey = key ? key : "";
    // Points into the string member, so it holds only while that member is left unchanged.
    m_pszRegistryKey = m_strRegistryKey;
    // The profile is named after the application, else the program's stem.
    if (!m_pszProfileName || !*m_pszProfileName) {
        // A missing or empty application name gives the literal used here; a profile name set
        // earlier is not replaced.
        m_strProfileName = m_pszAppName && *m_pszAppName ? m_pszAppName : "Application";
        m_pszProfileName = m_strProfileName;
    }
}

HKEY CWinApp::GetAppRegistryKey() {
    if (!m_pszRegistryKey || !*m_pszRegistryKey || !m_pszProfileName) return nullptr;
    const std::string path = std::string("Software\\") + m_pszRegistryKey + "\\" + m_pszProfileName;
    HKEY key = nullptr;
    // Creates whatever levels are missing, so even a read can leave new keys behind. The caller
    // closes the returned key.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

HKEY CWinApp::GetSectionKey(LPCSTR section) {
    if (!section) return nullptr;
    HKEY app = GetAppRegistryKey();
    if (!app) return nullptr;
    HKEY key = nullptr;
    if (RegCreateKeyExA(app, section, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        key = nullptr;
    // The section key stays valid without its parent, so only that one is left for the caller to
    // close.
    RegCloseKey(app);
    return key;
}

UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int def) {
    HKEY key = GetSectionKey(section);
    if (!key) return static_cast<UINT>(def);
    DWORD type = 0, value = 0, size = sizeof value;
    const LONG e = RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    // A value of another type or size counts as absent. An int written as -1 comes back as
    // 0xFFFFFFFF, which converts to -1 again.
    return e == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value ? value : static_cast<UINT>(def);
}

BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int value) {
    HKEY key = GetSectionKey(section);
    if (!key) return FALSE;
    const DWORD v = static_cast<DWORD>(value);
    const LONG e = RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    RegCloseKey(key);
    return e == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR def) {
    CString text(def ? def : "");
    HKEY key = GetSectionKey(section);
    if (!key) return text;
    DWORD type = 0, size = 0;
    // This first query only asks for the type and the size in bytes.
    if (RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        // The extra zero byte ends the text when the stored value lacks a terminator. "abc" stored
        // as 3 bytes gets a buffer of 4.
        std::string buffer(size + 1, '\0');
        DWORD got = size;
        // The type is tested again because the value may change between the two queries; if this
        // one fails the default stays.
        if (RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &got) ==
                ERROR_SUCCESS &&
            type == REG_SZ)
            text = buffer.c_str(); // a stored terminator or not
    }
    RegCloseKey(key);
    return text;
}

BOOL CWinApp::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) {
    HKEY key = GetSectionKey(section);
    if (!key) return FALSE;
    LONG e;
    // A null value removes the entry, and removing one that does not exist gives FALSE. An empty
    // string is stored as a value.
    if (!value)
        e = RegDeleteValueA(key, entry);
    else
        e = RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                           static_cast<DWORD>(std::char_traits<char>::length(value) + 1));
    RegCloseKey(key);
    return e == ERROR_SUCCESS;
}
