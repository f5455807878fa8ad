// The user's locale, for the few texts that people read: log dates and times
// and the decimal point of file sizes. Protocol numbers never go through here.
#pragma once

#include <ctime>
#include <string>

// Takes the date, time and number forms from the environment (LANG, LC_*)
// while the program's own C locale stays in force for everything else.
void InitUserLocale();

std::string LocalShortDate(std::time_t t);  // like strftime %x in the user's locale
std::string LocalLongTime(std::time_t t);   // like strftime %X in the user's locale
char LocaleDecimalPoint();                  // '.' until InitUserLocale finds another
