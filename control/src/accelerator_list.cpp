// YAcceleratorList: key names through the fixed layout's lookups, and the
// conflict rule between character and virtual-key entries.
#include "yacceleratorlist.h"

#include "module.h"

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr UINT kJoiner = 57608;

// The layout's name of virtual key vk, sides not told apart; its code
// when it has none. Extended keys keep their bit, so that Delete is not
// named as the number pad's key of the same scan code.
void key_text(UINT vk, GUserText& out) {
    char name[64] = "";
    const UINT scan = MapVirtualKeyA(vk, MAPVK_VK_TO_VSC_EX);
    const LONG key = static_cast<LONG>((scan & 0xFF) << 16 | ((scan & 0xFF00) == 0xE000 ? 1u << 24 : 0) | 1u << 25);
    if (GetKeyNameTextA(key, name, sizeof name) <= 0) std::snprintf(name, sizeof name, vk > 0xFF ? "0x%04X" : "0x%02X", vk);
    out = name;
}

// A copy of a, throwing CMemoryException* when memory runs out.
ACCEL* copy_of(const ACCEL& a) {
    auto* c = new (std::nothrow) ACCEL(a);
    if (!c) AfxThrowMemoryException();
    return c;
}

// A character entry as the key making it: key and modifier flags; false
// when no key makes it.
bool as_virtual_key(const ACCEL& a, WORD& key, BYTE& flags) {
    const SHORT scan = a.key <= 0xFF ? VkKeyScanA(static_cast<CHAR>(a.key)) : -1;
    if (scan == -1) return false;
    key = static_cast<WORD>(scan & 0xFF);
    flags = static_cast<BYTE>(a.fVirt | FVIRTKEY);
    if (scan & 0x100) flags |= FSHIFT;
    if (scan & 0x200) flags |= FCONTROL;
    if (scan & 0x400) flags |= FALT;
    return true;
}

bool same_combination(const ACCEL& a, const ACCEL& b) {
    const bool av = a.fVirt & FVIRTKEY, bv = b.fVirt & FVIRTKEY;
    if (av == bv) return a.key == b.key && (a.fVirt & ~3) == (b.fVirt & ~3);
    const ACCEL& character = av ? b : a;
    const ACCEL& virtual_key = av ? a : b;
    WORD key;
    BYTE flags;
    if (!as_virtual_key(character, key, flags)) return false;
    // Shift left out: a character is the same shortcut with or without it.
    const BYTE mask = static_cast<BYTE>(~3 & ~FSHIFT);
    return key == virtual_key.key && (flags & mask) == (virtual_key.fVirt & mask);
}

} // namespace

YAcceleratorList::YAcceleratorList() {
    m_strJoiner.LoadStringResource(YGetResourceHandle(), kJoiner);
    key_text(VK_CONTROL, m_strCtrl);
    key_text(VK_SHIFT, m_strShift);
    key_text(VK_MENU, m_strAlt);
}

YAcceleratorList::~YAcceleratorList() {
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
        delete static_cast<ACCEL*>(m_entries[i]);
}

void YAcceleratorList::KeyName(const ACCEL* entry, GUserText& text) const {
    text = "";
    if (!entry) return;
    BYTE flags = entry->fVirt;
    GUserText key;
    if (flags & FVIRTKEY) {
        key_text(entry->key, key);
    } else {
        WORD vk;
        BYTE translated;
        if (as_virtual_key(*entry, vk, translated)) {
            flags = translated;
            key_text(vk, key);
        } else {
            // No key makes it: the character alone, without modifiers.
            const char c[] = {static_cast<char>(entry->key & 0xFF), '\0'};
            if (entry->key > 0 && entry->key <= 0xFF) key = c;
            flags = 0;
        }
    }
    bool first = true;
    const auto part = [&](const GUserText& name) {
        if (!first) text += m_strJoiner;
        text += name;
        first = false;
    };
    if (flags & FCONTROL) part(m_strCtrl);
    if (flags & FSHIFT) part(m_strShift);
    if (flags & FALT) part(m_strAlt);
    part(key);
}

void YAcceleratorList::GetCommandKeys(UINT command, CPtrArray& out) const {
    const INT_PTR before = out.GetSize();
    try {
        for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) {
            const auto* a = static_cast<const ACCEL*>(m_entries[i]);
            if (a->cmd != command) continue;
            std::unique_ptr<ACCEL> copy(copy_of(*a));
            out.Add(copy.get());
            copy.release();
        }
    } catch (...) {
        while (out.GetSize() > before) {
            delete static_cast<ACCEL*>(out[out.GetSize() - 1]);
            out.RemoveAt(out.GetSize() - 1);
        }
        throw;
    }
}

BOOL YAcceleratorList::FindConflict(const ACCEL* entry, WORD& command) const {
    if (!entry) return FALSE;
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) {
        const auto* a = static_cast<const ACCEL*>(m_entries[i]);
        if (same_combination(*a, *entry)) {
            command = a->cmd;
            return TRUE;
        }
    }
    return FALSE;
}

int YAcceleratorList::Add(const ACCEL* entry) {
    if (!entry) return 0;
    WORD owner;
    if (FindConflict(entry, owner)) return 2;
    std::unique_ptr<ACCEL> copy(copy_of(*entry));
    m_entries.Add(copy.get());
    copy.release();
    return 1;
}

BOOL YAcceleratorList::Remove(const ACCEL* entry) {
    if (!entry) return FALSE;
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) {
        auto* a = static_cast<ACCEL*>(m_entries[i]);
        if (a->cmd == entry->cmd && a->key == entry->key && a->fVirt == entry->fVirt) {
            m_entries.RemoveAt(i);
            delete a;
            return TRUE;
        }
    }
    return FALSE;
}

HACCEL YAcceleratorList::BuildTable() const {
    try {
        std::vector<ACCEL> copies;
        copies.reserve(static_cast<size_t>(m_entries.GetSize()));
        for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
            copies.push_back(*static_cast<const ACCEL*>(m_entries[i]));
        return CreateAcceleratorTableA(copies.data(), static_cast<int>(copies.size()));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
