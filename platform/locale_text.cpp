#include "platform/locale_text.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <ctime>

namespace {

// The user's date, time and number forms; everything else stays "C".
locale_t UserLocale = static_cast<locale_t>(0);
char DecimalPoint = '.';

locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

locale_t ActiveLocale() {
    return UserLocale != static_cast<locale_t>(0) ? UserLocale : CLocale();
}

std::string FormatLocal(std::time_t t, const char* format) {
    struct tm tmv {};
    if (localtime_r(&t, &tmv) == nullptr) return {};
    char buf[256];
    locale_t loc = ActiveLocale();
    std::size_t n = loc != static_cast<locale_t>(0) ? strftime_l(buf, sizeof buf, format, &tmv, loc)
                                                    : std::strftime(buf, sizeof buf, format, &tmv);
    std::string text(buf, n);
    // The texts go into "|"-separated log lines: the separator must not appear.
    for (char& c : text) {
        if (c == '|') c = '/';
    }
    return text;
}

}  // namespace

void InitUserLocale() {
    locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return;
    // Each category separately, so that one invalid setting (say a LC_TIME
    // naming a locale that is not installed) leaves only that one at "C".
    // On failure newlocale leaves its base untouched.
    for (int mask : {LC_TIME_MASK, LC_NUMERIC_MASK}) {
        locale_t next = newlocale(mask, "", loc);
        if (next != static_cast<locale_t>(0)) loc = next;
    }
    char point = '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    // A decimal point of more than one byte cannot be written in single-byte text.
    if (radix != nullptr && std::strlen(radix) == 1 && radix[0] != '|') point = radix[0];

    locale_t old = UserLocale;
    UserLocale = loc;
    DecimalPoint = point;
    if (old != static_cast<locale_t>(0)) freelocale(old);
}

std::string LocalShortDate(std::time_t t) {
    return FormatLocal(t, "%x");
}

std::string LocalLongTime(std::time_t t) {
    return FormatLocal(t, "%X");
}

char LocaleDecimalPoint() {
    return DecimalPoint;
}
