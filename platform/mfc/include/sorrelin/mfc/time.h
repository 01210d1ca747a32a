// CTime: a moment in seconds since 1970 (UTC), read in local time.
#pragma once

#include "api.h"

#include <ctime>

class SORRELIN_MFC_API CTime {
  public:
    CTime() = default;
    explicit CTime(time_t time) : m_time(time) {}
    // The moment of local date and time (in; month 1 to 12); -1 when it
    // cannot be represented.
    CTime(int year, int month, int day, int hour, int minute, int second);

    // Now: the testing clock's moment when one is set, else the system's.
    static CTime PASCAL GetCurrentTime();

    time_t GetTime() const { return m_time; }
    // Local time: year, month 1 to 12, day 1 to 31, hour, minute, second, and
    // day of week 1 (Sunday) to 7.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;

  private:
    std::tm local() const;
    time_t m_time = 0;
};

// Testing: makes GetCurrentTime answer the moment of local date and time
// (in) until SorrelinClearCurrentTime. FALSE for a moment that cannot be
// represented.
SORRELIN_MFC_API BOOL SorrelinSetCurrentTime(int year, int month, int day, int hour, int minute, int second);
SORRELIN_MFC_API void SorrelinClearCurrentTime();
