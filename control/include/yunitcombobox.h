// YUnitComboBox: a drop-down combo box whose edit part holds one value
// with a unit of measure, read and shown as in YUnitEdit, and whose list
// keeps values entered before; the list can be saved under a registry key
// and loaded again. YDistanceComboBox, YAngleComboBox and YScalarComboBox
// fix the unit type; YWeightComboBox offers nine fixed line weights in
// millimetres. Dialog templates use the window classes of the same names.
// The parent hears WM_UNITLOCK, WM_UNITUNLOCK and WM_UNITINVALID as from a
// unit edit (wParam the id, lParam 0). The box validates on the loss of
// the focus, on Enter (also in a dialog), and when an item is picked; it
// handles its own notifications only under a parent that is a framework
// window (which reflects them to it).
#pragma once

#include "control_api.h"
#include "sorrelin/unitbook.h"
#include "yunitedit.h"

// Window style bit: an accepted typed value joins the list.
#define YCBS_ADDTOLIST 0x1000

class CONTROL_API YUnitComboBox : public CComboBox {
    DECLARE_DYNCREATE(YUnitComboBox)
  public:
    // A distance box: display mode 3, the library's default units and
    // format of the type, value 0.0, case not significant.
    YUnitComboBox();
    // As YUnitComboBox() for unit type (in: 1 distance, 2 angle, 58
    // scalar).
    explicit YUnitComboBox(unsigned unitType);
    ~YUnitComboBox() override;

    // As YUnitEdit's members of the same names, on the edit part's text.
    int SetUnitType(unsigned unitType);
    unsigned GetUnitType();
    double GetValue();
    void SetValue(double value);
    void SetLocalUnits(unsigned* primary, unsigned* secondary, unsigned* tertiary);
    void GetLocalUnits(unsigned* primary, unsigned* secondary, unsigned* tertiary);
    void SetLocalFormat(tagUnitbookFormat& format);
    tagUnitbookFormat GetLocalFormat();
    virtual void Display();
    virtual void SetUnitDisplayMode(unsigned mode);
    virtual unsigned GetUnitDisplayMode();
    virtual int Parse();
    virtual void OnBadInput();
    void SetCaseSensitive(int caseSensitive);
    int GetCaseSensitive();

    // Writes the list's items (at most maximum (in), -1 for all) under
    // HKEY_CURRENT_USER\key (in)\ValueField<id>: "Value00", "Value01", ...
    // (REG_SZ with the terminator; three digits from 100 on) and then
    // "ValueCount" (REG_DWORD), removing values beyond the count. 0, or 1
    // when something could not be written; the key then still holds a
    // readable list, the old one where it could be put back.
    int SaveValues(const char* key, int maximum);
    // Adds the items saved under key (in) (at most maximum (in); negative:
    // all) that the list lacks, empty ones skipped. 0; 1 when the key or a
    // sound count (REG_DWORD, 4 bytes) is missing, or at the first value
    // that is missing, not REG_SZ or longer than 255 characters (the items
    // before it stay added).
    int LoadValues(const char* key, int maximum);

    // Key messages are offered to the parent's and its parent's objects
    // first; Enter going down validates; a double click in the edit part
    // selects all of it.
    BOOL PreTranslateMessage(MSG* msg) override;

    // The window class "YUnitComboBox" (CS_GLOBALCLASS | CS_DBLCLKS), a
    // copy of the system's "combobox": nonzero when it is registered with
    // the library's procedure afterwards. UnregisterControlClass removes
    // it for the framework's current instance.
    static int RegisterControlClass();
    static int UnregisterControlClass();
    static void PASCAL Construct(void* memory);

    int m_bModified;
    double m_dValue;
    unsigned m_nUnitType;
    unsigned m_nDisplayMode;
    int m_bCaseSensitive;
    tagUnitbookFormat m_format;
    unsigned m_nLocalUnits[3];
    int m_bEnlargeList; // the list is still to grow by 150 pixels at its first drop

  protected:
    void SendLockingMessage(int lock);
    // Appends text (in) unless it is empty or an item equals it without
    // case.
    void AddStringToLB(const char* text);
    // Reads typed text: accepted (WM_UNITLOCK, added to the list under
    // YCBS_ADDTOLIST) or rejected (WM_UNITINVALID, the focus taken back);
    // untyped text with explicitRequest (in) nonzero is added to the list
    // and locked.
    void ValidateString(int explicitRequest);
    // The edit part changed: empty, WM_UNITUNLOCK; else modified.
    void OnClear();
    // The box's own notifications: a picked item is read, the loss of the
    // focus validates, typing marks the text modified.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Empty text; the selection field as high as the parent's font's A
    // plus min(A, S) / 2, S the system font's height. Result 1.
    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    DECLARE_MESSAGE_MAP()

  private:
    int ParseText(unsigned unitType, GUserText& text, double* value, unsigned* unit);
    void Init(int loadDefaults);
    int SaveList(const char* key, int maximum);
};

// A distance box (window class "YDistanceComboBox", CS_GLOBALCLASS).
class CONTROL_API YDistanceComboBox : public YUnitComboBox {
    DECLARE_DYNCREATE(YDistanceComboBox)
  public:
    YDistanceComboBox();
    ~YDistanceComboBox() override;
    static int RegisterControlClass();
    static int UnregisterControlClass();
    static void PASCAL Construct(void* memory);
};

// An angle box (window class "YAngleComboBox", CS_GLOBALCLASS).
class CONTROL_API YAngleComboBox : public YUnitComboBox {
    DECLARE_DYNCREATE(YAngleComboBox)
  public:
    YAngleComboBox();
    ~YAngleComboBox() override;
    static int RegisterControlClass();
    static int UnregisterControlClass();
    static void PASCAL Construct(void* memory);
};

// A plain scalar box (window class "YScalarComboBox", CS_GLOBALCLASS).
class CONTROL_API YScalarComboBox : public YUnitComboBox {
    DECLARE_DYNCREATE(YScalarComboBox)
  public:
    YScalarComboBox();
    ~YScalarComboBox() override;
    static int RegisterControlClass();
    static int UnregisterControlClass();
    static void PASCAL Construct(void* memory);
};

// A line-weight box (window class "YWeightComboBox", CS_GLOBALCLASS): the
// nine weights of the resource library, shown in millimetres with two
// decimals; typed values never join the list.
class CONTROL_API YWeightComboBox : public YUnitComboBox {
    DECLARE_DYNCREATE(YWeightComboBox)
  public:
    YWeightComboBox();
    ~YWeightComboBox() override;
    // The weights and their units for a box attached to an existing
    // window. Result 1.
    int Init();
    static int RegisterControlClass();
    static int UnregisterControlClass();
    static void PASCAL Construct(void* memory);

  protected:
    // The base's creation (-1 stops it), then the weights. Result 0.
    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    DECLARE_MESSAGE_MAP()
};
