// Date and time texts: in the order the user's system writes dates, with the month names of the
// program's language.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace locale_texts {

// The locale of the program's language `language` (a locale name such as "de"): the `system`'s
// own where it speaks that language (English for the C locale), so that its regional words stay.
QLocale language_locale(const QString &language, const QLocale &system = QLocale());

// The `system`'s short date format, with the month and day names of `words`.
QString short_date(const QDate &date, const QLocale &words, const QLocale &system = QLocale());

// Short date, a blank and "hh:mm:ss", as the status-bar clock.
QString clock(const QDateTime &moment, const QLocale &words, const QLocale &system = QLocale());

} // namespace locale_texts
