// The product's version and build texts shown by the splash window, the about box and the
// window's --version and --help. Widget-free; pure functions.
#pragma once

#include "services/utils/program_version.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

namespace product_info {

inline const QString Version = program_version::text();

// The locale's long time format without its time-zone part (clock time as the user reads it).
QString longTimeFormat(const QLocale &locale);
// The file's modification date and time: the locale's short date, a blank, the long time.
// Empty when the file does not exist.
QString buildStamp(const QString &fileName, const QLocale &locale = QLocale());
// The same in the formats of `system` with the month names of `words`.
QString buildStamp(const QString &fileName, const QLocale &words, const QLocale &system);
// The same for the running program file, with the month names of `words`.
QString programBuildStamp(const QLocale &words = QLocale());

// What the window prints instead of starting for its command line `arguments` (without the
// program's name): the version for --version, the usage for --help or -h, whichever comes first;
// nothing for any other command line, which starts the window.
std::optional<QString> command_line_reply(const QStringList &arguments);

} // namespace product_info
