/*
 * Builds date texts that take their order from the system locale and their month and day names
 * from the program's language.
 */
#include "services/utils/locale_texts.h"

namespace locale_texts {

QLocale language_locale(const QString &language, const QLocale &system)
{
    const QLocale wanted(language);
    // The C locale counts as English: a system in en_GB with language "en" keeps en_GB, while "de"
    // gives the German locale.
    const QLocale::Language spoken = system.language() == QLocale::C ? QLocale::English : system.language();
    return spoken == wanted.language() ? system : wanted;
}

QString short_date(const QDate &date, const QLocale &words, const QLocale &system)
{
    return words.toString(date, system.dateFormat(QLocale::ShortFormat));
}

QString clock(const QDateTime &moment, const QLocale &words, const QLocale &system)
{
    return short_date(moment.date(), words, system) + u' ' + moment.toString(QStringLiteral("hh:mm:ss"));
}

} // namespace locale_texts
