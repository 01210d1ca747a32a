// CTime over the C library's local time.
#include "sorrelin/mfc.h"

namespace {
// Converts between calendar fields in local time and a time_t, with a process-wide override that
// can hold the current time at a fixed moment. Each getter breaks the stored time down afresh and
// shifts the C library's field to the calendar's numbering.
bool g_testing_set = false;
// Counts only while g_testing_set is true, since 0 is itself a valid time.
time_t g_testing_time = 0;

time_t local_moment(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Lets mktime decide whether daylight saving applies at that moment.
    t.tm_isdst = -1;
    return std::mktime(&t);
}
} // namespace

CTime::CTime(int year, int month, int day, int hour, int minute, int second)
    : m_time(local_moment(year, month, day, hour, minute, second)) {}

CTime PASCAL CTime::GetCurrentTime() {
    return CTime(g_testing_set ? g_testing_time : std::time(nullptr));
}

std::tm CTime::local() const {
    std::tm t{};
    localtime_r(&m_time, &t);
    return t;
}

int CTime::GetYear() const {
    return local().tm_year + 1900;
}
int CTime::GetMonth() const {
    return local().tm_mon + 1;
}
int CTime::GetDay() const {
    return local().tm_mday;
}
int CTime::GetHour() const {
    return local().tm_hour;
}
int CTime::GetMinute() const {
    return local().tm_min;
}
int CTime::GetSecond() const {
    return local().tm_sec;
}
int CTime::GetDayOfWeek() const {
    // tm_wday counts from Sunday as 0, so Sunday is 1 and Saturday 7.
    return local().tm_wday + 1;
}

BOOL SorrelinSetCurrentTime(int year, int month, int day, int hour, int minute, int second) {
    const time_t t = local_moment(year, month, day, hour, minute, second);
    // mktime reports failure as -1; any override already in force then stays.
    if (t == static_cast<time_t>(-1)) return FALSE;
    g_testing_time = t;
    g_testing_set = true;
    return TRUE;
}

void SorrelinClearCurrentTime() {
    g_testing_set = false;
}
