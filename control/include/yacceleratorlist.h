// YAcceleratorList: the shortcut keys of commands being edited, as the
// platform's accelerator entries. It names key combinations, finds
// conflicts and builds the accelerator table a frame installs.
#pragma once

#include "control_api.h"

#include "lettering.h"

static_assert(sizeof(ACCEL) == 6, "an accelerator entry is the platform's 6-byte record");

class CONTROL_API YAcceleratorList {
  public:
    // Loads the joiner (string 57608 of the resource library) and the key
    // names of Ctrl, Shift and Alt.
    YAcceleratorList();
    virtual ~YAcceleratorList();
    YAcceleratorList(const YAcceleratorList&) = delete;
    YAcceleratorList& operator=(const YAcceleratorList&) = delete;

    // The name of entry's (in) combination into text (out): the modifiers
    // in the order Ctrl, Shift, Alt and the key, joined. A character takes
    // the modifiers of the key making it; a character no key makes is named
    // by itself; a key without a name by its code.
    void KeyName(const ACCEL* entry, GUserText& text) const;
    // Appends to out (in, out) a new copy of every entry of command (in), in
    // list order; the caller deletes them. Throws CMemoryException* when
    // memory runs out (out then as it was).
    void GetCommandKeys(UINT command, CPtrArray& out) const;
    // Whether an entry has the combination of entry (in): the first one's
    // command into command (out). FNOINVERT counts for nothing; a character
    // matches a virtual key through the key making it (Shift not compared
    // then); a character no key makes matches only itself.
    BOOL FindConflict(const ACCEL* entry, WORD& command) const;
    // 2 when entry (in) conflicts (nothing added); else a copy is appended:
    // 1. Throws CMemoryException* when memory runs out (the list as it
    // was).
    int Add(const ACCEL* entry);
    // Deletes the first entry with entry's (in) command, key and flags;
    // FALSE when there is none.
    BOOL Remove(const ACCEL* entry);
    // A new accelerator table of all entries in list order (an empty one
    // for no entries); null when memory runs out.
    HACCEL BuildTable() const;

  private:
    CPtrArray m_entries;
    GUserText m_strJoiner;
    GUserText m_strCtrl;
    GUserText m_strShift;
    GUserText m_strAlt;
};
