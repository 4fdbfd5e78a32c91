// Dates in the order of the user's system with the month names of the program's language.
#include "services/utils/locale_texts.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

// The cases show the rule: a system locale that speaks the language is used as it is (de on de_AT
// stays de_AT, en on en_GB stays en_GB, and en on C stays C). Otherwise the language gets one
// fixed country, de_DE for de or en_US for en.
TEST(LocaleTexts, TheLanguagesLocaleIsTheSystemsWhereItSpeaksThatLanguage)
{
    const struct {
        const char *language;
        const char *system;
        const char *locale;
    } cases[] = {
        {"de", "C", "de_DE"},    {"en", "C", "C"},         {"en", "en_GB", "en_GB"},
        {"de", "de_AT", "de_AT"}, {"de", "en_US", "de_DE"}, {"en", "de_DE", "en_US"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(locale_texts::language_locale(QString::fromLatin1(c.language), QLocale(QString::fromLatin1(c.system)))
                      .name(),
                  QString::fromLatin1(c.locale))
            << c.language << " on " << c.system;
}

// On a C system the text reads "day month-abbreviation year" with the month name from the words
// locale, such as "Jän." for de_AT in January. On any other system the system's short date order
// wins, so de_DE words on en_US give 12/13/26.
TEST(LocaleTexts, ClockInTheSystemsOrderWithTheMonthNamesOfTheLanguage)
{
    const struct {
        const char *words;
        const char *system;
        QDate date;
        const char *clock;
    } cases[] = {
        {"C", "C", QDate(2026, 12, 13), "13 Dec 2026 09:41:45"},
        {"de_DE", "C", QDate(2026, 12, 13), "13 Dez. 2026 09:41:45"},
        {"de_AT", "C", QDate(2026, 1, 5), "5 Jän. 2026 09:41:45"},
        {"de_DE", "de_DE", QDate(2026, 12, 13), "13.12.26 09:41:45"},
        {"de_DE", "en_US", QDate(2026, 12, 13), "12/13/26 09:41:45"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(locale_texts::clock(QDateTime(c.date, QTime(9, 41, 45)), QLocale(QString::fromLatin1(c.words)),
                                      QLocale(QString::fromLatin1(c.system))),
                  QString::fromUtf8(c.clock))
            << c.words << " on " << c.system;
}
