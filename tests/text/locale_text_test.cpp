// The user-locale texts, tested in the C locale (the only one sure to exist).
#include "platform/locale_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <string>

#include "library/text/text_helpers.h"

namespace {

// Builds a local time from calendar values. tm_year counts from 1900 and tm_mon from 0, and a
// tm_isdst of -1 lets mktime decide whether daylight saving applies.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tmv{};
    tmv.tm_year = year - 1900;
    tmv.tm_mon = month - 1;
    tmv.tm_mday = day;
    tmv.tm_hour = hour;
    tmv.tm_min = minute;
    tmv.tm_sec = second;
    tmv.tm_isdst = -1;
    return std::mktime(&tmv);
}

// LC_ALL is set before InitUserLocale, so the locale it loads is C. The C forms are
// month/day/two-digit year and a 24-hour time with seconds.
TEST(LocaleText, CLocaleForms) {
    ::setenv("LC_ALL", "C", 1);
    InitUserLocale();
    std::time_t t = LocalTime(2024, 3, 7, 14, 5, 9);
    EXPECT_EQ(LocalShortDate(t), "03/07/24");
    EXPECT_EQ(LocalLongTime(t), "14:05:09");
    EXPECT_EQ(LocaleDecimalPoint(), '.');
    EXPECT_EQ(FormatSize(1234567), "1.2 MB");
}

// An unknown locale name gives the same forms and decimal point as C.
TEST(LocaleText, InvalidLocaleFallsBackToC) {
    ::setenv("LC_ALL", "xx_NO.SUCH-LOCALE", 1);
    InitUserLocale();
    std::time_t t = LocalTime(2001, 12, 31, 23, 59, 58);
    EXPECT_EQ(LocalShortDate(t), "12/31/01");
    EXPECT_EQ(LocalLongTime(t), "23:59:58");
    EXPECT_EQ(LocaleDecimalPoint(), '.');
    ::setenv("LC_ALL", "C", 1);
    // LC_ALL is put back to C so that later tests do not start under the unknown name.
    InitUserLocale();
}

// Runs under whatever locale the environment holds. A | in a date or time would add a field to any
// |-separated line that holds it.
TEST(LocaleText, NoSeparatorInDates) {
    InitUserLocale();
    std::time_t t = LocalTime(2024, 1, 2, 3, 4, 5);
    EXPECT_EQ(LocalShortDate(t).find('|'), std::string::npos);
    EXPECT_EQ(LocalLongTime(t).find('|'), std::string::npos);
}

}  // namespace
