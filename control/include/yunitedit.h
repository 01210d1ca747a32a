// YUnitEdit: an edit field that holds one value with a unit of measure (a
// distance, an angle or a plain scalar), read and shown through the units
// library; YDistanceEdit, YAngleEdit and YScalarEdit fix the unit type.
// Dialog templates use the window classes "YUnitEdit", "YDistanceEdit",
// "YAngleEdit" and "YScalarEdit"; code creates the fields as edit controls
// (CEdit::Create). The parent hears, each with wParam the field's id and
// lParam 0: WM_UNITLOCK when a typed entry was accepted (or Enter or Tab
// came in a field not typed into), WM_UNITUNLOCK when the text became
// empty, WM_UNITINVALID when a typed entry was rejected (the old value is
// shown again, with a standard beep when the text was unreadable, and the
// focus stays in the field). An entry read but held to the unit type's
// range is accepted.
#pragma once

#include "control_api.h"
#include "sorrelin/unitbook.h"

#define WM_UNITLOCK 0x1026
#define WM_UNITUNLOCK 0x1027
#define WM_UNITINVALID 0x1028

// m_nDisplayMode's flags.
#define UDM_DEFAULTFORMAT 1 // show in the library's default format of the type, not m_format
#define UDM_DEFAULTUNITS 2  // read and show in the library's default units, not m_nLocalUnits

class CONTROL_API YUnitEdit : public CEdit {
    DECLARE_DYNCREATE(YUnitEdit)
  public:
    // A distance field: display mode 3, the library's default units and
    // format of the type, value 0.0, case not significant.
    YUnitEdit();
    // As YUnitEdit() for unit type (in: 1 distance, 2 angle, 58 scalar).
    explicit YUnitEdit(unsigned unitType);
    ~YUnitEdit() override;

    // Makes type (in) the field's unit type: value 0.0, not modified, the
    // library's default units and format of the type. Result: the
    // library's GetUnitName result for the type (0 for an unknown type).
    int SetUnitType(unsigned unitType);
    unsigned GetUnitType();

    // The value: when the text was typed into, it is read first (a text
    // that does not read keeps the old value, with a standard beep); the
    // value is shown again in every case. Throws GMemoryException when
    // memory runs out (the library's defaults stay as they were).
    double GetValue();
    // Makes value (in) the field's value and shows it; the modified flag
    // is kept.
    void SetValue(double value);

    // The field's own units (in): a null primary changes nothing; a null
    // secondary makes the secondary 345 (none) and keeps the tertiary;
    // otherwise the secondary, and the tertiary or 345 when it is null.
    void SetLocalUnits(unsigned* primary, unsigned* secondary, unsigned* tertiary);
    // The field's units into the pointers (out) that are not null.
    void GetLocalUnits(unsigned* primary, unsigned* secondary, unsigned* tertiary);
    // The field's own format (in, copied whole) and a copy of it.
    void SetLocalFormat(tagUnitbookFormat& format);
    tagUnitbookFormat GetLocalFormat();

    virtual int Parse();
    // Tells the parent (WM_COMMAND, wParam the id, lParam the field) and
    // beeps unless it answers -1. The library never calls it.
    virtual void OnBadInput();
    virtual void Display();
    virtual void SetUnitDisplayMode(unsigned mode);
    virtual unsigned GetUnitDisplayMode();
    void SetCaseSensitive(int caseSensitive);
    int GetCaseSensitive();

    // Key messages are offered to the parent's and its parent's objects
    // first; Enter or Tab going down then validates the text.
    BOOL PreTranslateMessage(MSG* msg) override;

    // The window class "YUnitEdit" (CS_GLOBALCLASS | CS_DBLCLKS), a copy
    // of the system's "edit": nonzero when it is registered with the
    // library's procedure afterwards. UnregisterControlClass removes it
    // for the framework's current instance (UnregisterClassA's result).
    static int RegisterControlClass();
    static int UnregisterControlClass();
    // The default constructor run in memory (in).
    static void PASCAL Construct(void* memory);

    // Parse: the window text read through the library with the field's
    // units (unless UDM_DEFAULTUNITS) into m_dValue; 0 (m_dValue kept,
    // m_bModified cleared) for unreadable text, else the library's result.
    int m_bModified;  // the text may differ from the value shown
    double m_dValue;  // in the library's base units
    unsigned m_nUnitType;
    unsigned m_nDisplayMode; // UDM_ flags, 3 after construction
    int m_bCaseSensitive;
    tagUnitbookFormat m_format;
    unsigned m_nLocalUnits[3];

  protected:
    // WM_UNITLOCK (lock (in) nonzero) or WM_UNITUNLOCK to the parent.
    void SendLockingMessage(int lock);
    // Reads typed text: 1 when it was accepted (WM_UNITLOCK) or there was
    // nothing to read (WM_UNITLOCK only when explicitRequest (in) is
    // nonzero), 0 when it was rejected (WM_UNITINVALID, the focus taken
    // back).
    int ValidateString(int explicitRequest);

    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg void OnChar(UINT character, UINT repeat, UINT flags);
    afx_msg void OnLButtonDblClk(UINT keys, CPoint point);
    afx_msg LRESULT OnClear(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

  private:
    // ParseUnit with the field's units installed as the library's
    // defaults of type (in) for the call, put back on every path.
    int ParseText(unsigned unitType, GUserText& text, double* value, unsigned* unit);
    void Init(int loadDefaults);
};

// A distance field (window class "YDistanceEdit", CS_GLOBALCLASS).
class CONTROL_API YDistanceEdit : public YUnitEdit {
    DECLARE_DYNCREATE(YDistanceEdit)
  public:
    YDistanceEdit();
    ~YDistanceEdit() override;
    static int RegisterControlClass();
    static int UnregisterControlClass();
    static void PASCAL Construct(void* memory);
};

// An angle field (window class "YAngleEdit", CS_GLOBALCLASS).
class CONTROL_API YAngleEdit : public YUnitEdit {
    DECLARE_DYNCREATE(YAngleEdit)
  public:
    YAngleEdit();
    ~YAngleEdit() override;
    static int RegisterControlClass();
    static int UnregisterControlClass();
    static void PASCAL Construct(void* memory);
};

// A plain scalar field (window class "YScalarEdit", CS_GLOBALCLASS).
class CONTROL_API YScalarEdit : public YUnitEdit {
    DECLARE_DYNCREATE(YScalarEdit)
  public:
    YScalarEdit();
    ~YScalarEdit() override;
    static int RegisterControlClass();
    static int UnregisterControlClass();
    static void PASCAL Construct(void* memory);
};
