// CDateControl: a date field of the day's name, then day, month and year
// in the locale's order. The date stays between 1 January 1970 and 31
// December 2069 under SetDate, typing and year steps; steps through the
// day-name field may leave that range. After each step by Up, Down or the
// spin button the parent hears FCN_CHANGED; typing sends nothing. Only the
// digits '0' to '9' are typed into day, month and year (others beep with
// MB_ICONEXCLAMATION); in the day-name field a letter moves the date on to
// the next day whose name begins with it.
#pragma once

#include "cfieldcontrol.h"

enum DateField { dfDay = 0, dfMonth = 1, dfYear = 2, dfDayOfWeek = 3 };

class CONTROL_API CDateControl : public CFieldControl {
  public:
    // Today's local date (CTime::GetCurrentTime), or month, day and year
    // (in, held as SetDate holds them); the locale's settings.
    CDateControl();
    CDateControl(int month, int day, int year);
    ~CDateControl() override;

    // Stores the date (in): the year held to 1970..2069, the month to
    // 1..12, the day to 1..the month's length; redraws a visible window.
    void SetDate(int month, int day, int year);
    void GetDate(int& month, int& day, int& year);

    DateField GetFocusField();
    // Takes the input focus and selects field (in).
    void SetFocusField(DateField field);

    // The locale's full name of day index (in, 0 Sunday to 6 Saturday)
    // into out (out; empty on failure). Result: 1, or 0 when it cannot be
    // read (also for an index outside 0..6).
    int GetDayOfWeekString(int dayIndex, CString& out);
    // 1 for 1 January.
    int GetDayOfYear();
    // 0 Sunday to 6 Saturday.
    int GetDayOfWeek();
    // Gregorian rule.
    static int IsLeap(int year);
    // The day number of the date, 1 January of year 1 being day 1.
    long Date2Long();
    // The date (out) of day number (in), as Date2Long counts.
    static void Long2Date(long dayNumber, int& month, int& day, int& year);

    // Copies each setting through its pointer (out) unless null.
    void GetDisplaySettings(CString* separator, int* monthLeadingZero, int* dayLeadingZero, int* century,
                            int* dateOrder);
    // Stores each setting given (in; null keeps it); a date order (0
    // month-day-year, 1 day-month-year, 2 year-month-day; another value is
    // ignored) orders the fields after the day name; the selected position
    // stays; lays the window out again.
    void SetSettings(const char* separator, int* monthLeadingZero, int* dayLeadingZero, int* century,
                     int* dateOrder);
    // The locale's LOCALE_SDATE ("/" when unread), IMONLZERO, IDAYLZERO,
    // ICENTURY and IDATE (0 when unread), through SetSettings.
    void SetSettingsFromRegistry();

    CSize CalcFixedLayout() override;
    void DoPaint(CDC* dc) override;

  protected:
    CRect GetFieldRect(int index);
    void RecalcLayout();
    // A day at or above the month's length becomes that length.
    void ValidateDay();
    // Steps the selected field by step (in), then FCN_CHANGED; false when
    // the parent destroyed the control.
    bool AdjustDate(int step);

    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT character, UINT repeat, UINT flags);
    afx_msg LRESULT OnSetFont(WPARAM font, LPARAM);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnSpin(NMHDR* notify, LRESULT* result);

    int m_nDay;
    int m_nMonth;
    int m_nYear;
    CSize m_sizeDayName;
    CSize m_sizeNumber;
    DateField m_fieldOrder[4];
    int m_nFieldCount;
    CString m_strSeparator;
    int m_bDayLeadingZero;
    int m_bMonthLeadingZero;
    int m_bCentury;
    int m_nDateOrder;

    DECLARE_MESSAGE_MAP()

  private:
    void Init();
    void MoveDays(long days);
};
