// CTimeControl: a time field of hour, minute and an optional AM/PM marker,
// laid out and written as the locale's time settings say. The time is held
// in 24-hour form and is always valid (0:00 to 23:59). Before each step by
// Up, Down or the spin button the parent hears FCN_DELTAPOS (it may set
// the hour or minute itself), after it FCN_CHANGED; typing sends nothing.
// Only the digits '0' to '9' are typed into the hour and minute; in the
// marker field the first letter of the AM or PM text picks it; other
// characters beep (MB_ICONEXCLAMATION) and change nothing.
#pragma once

#include "cfieldcontrol.h"

enum TimeField { tfHour = 0, tfMinute = 1, tfMarker = 2 };

class CONTROL_API CTimeControl : public CFieldControl {
  public:
    // The current local time (CTime::GetCurrentTime), or hour and minute
    // (in, held to the valid range); the locale's settings.
    CTimeControl();
    CTimeControl(int hour, int minute);
    ~CTimeControl() override;

    // Stores hour (in, held to 0..23) and minute (in, held to 0..59);
    // redraws a visible window.
    void SetTime(int hour, int minute);
    void GetTime(int& hour, int& minute);

    TimeField GetFocusField();
    // Takes the input focus and selects field (in) when it is shown.
    void SetFocusField(TimeField field);

    // Copies each setting through its pointer (out) unless null: the AM,
    // PM and separator texts, the 24-hour clock, the hour's leading zero
    // and the marker before the time (nonzero each).
    void GetDisplaySettings(CString* am, CString* pm, CString* separator, int* is24Hour, int* leadingZero,
                            int* markerFirst);
    // Stores each setting given (in; null keeps it), orders the fields
    // (marker, hour, minute with the marker first, else hour, minute,
    // marker), selects the hour when the 24-hour clock is on and the
    // marker was selected or when no marker is shown, and lays the window
    // out again.
    void SetSettings(const char* am, const char* pm, const char* separator, int* is24Hour, int* leadingZero,
                     int* markerFirst);
    // The locale's LOCALE_S1159, S2359, STIME (texts of up to 24
    // characters; "AM", "PM", ":" when one cannot be read), ITIME, ITLZERO
    // and ITIMEMARKPOSN (0 when unread), through SetSettings.
    void SetSettingsFromRegistry();

    CSize CalcFixedLayout() override;
    void DoPaint(CDC* dc) override;

  protected:
    // The rectangle of display position index (in), client coordinates.
    CRect GetFieldRect(int index);
    // Measures the numbers and markers in the control's font, then sizes
    // the window.
    void RecalcLayout();
    // Nonzero flag (in): the morning (an hour of 12 or more loses 12); 0:
    // the afternoon (one below 12 gains 12).
    void SetAM(int flag);
    // Steps the selected field by step (in), wrapping.
    void AdjustTime(int step);
    // Whether the marker field is shown.
    int DisplayMarker();
    // FCN_DELTAPOS, then the step (or the parent's value), then
    // FCN_CHANGED; false when the parent destroyed the control.
    bool HandleScroll(BOOL up, int step);

    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT character, UINT repeat, UINT flags);
    afx_msg LRESULT OnSetFont(WPARAM font, LPARAM);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnSpin(NMHDR* notify, LRESULT* result);

    int m_nHour;
    int m_nMinute;
    CSize m_sizeMarker;
    CSize m_sizeNumber;
    TimeField m_fieldOrder[3];
    int m_nFieldCount;
    CString m_strAM;
    CString m_strPM;
    CString m_strSeparator;
    int m_b24Hour;
    int m_bLeadingZero;
    int m_nMarkerPos;

    DECLARE_MESSAGE_MAP()

  private:
    void Init();
};
