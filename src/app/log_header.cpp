/*
 * Writes the lines that open the event log: a banner with the version and build stamp, the log
 * folder, the logged-on user in two name formats, and the language folder with the translator's
 * languages, then a blank line. The lines are collected first and then added in order as normal
 * events without a category.
 */
#include "app/log_header.h"

#include "services/settings/Translator.h"
#include "services/utils/WorkingDirHandler.h"
#include "services/utils/resource_dir.h"
#include "services/utils/ZUtils.h"
#include "services/log/logFile.h"
#include "app/product_info.h"

#include <QDir>
#include <QStringList>

namespace log_header {

void write(TLogFile &log, const TWorkingDirHandler &workingDir, const TTranslator &translator)
{
    const QString built = product_info::programBuildStamp();
    const QString logFolder =
        ZFile::Get_known_Folder(workingDir.Get_working_dir_convention(), QStringLiteral("\\Orvel_IIC_Zorbit"));
    QStringList lines = {QString(), QString(),
                         QStringLiteral("----------------------       QUARNE Orvel : IIC Zorbit     Version: ") +
                             product_info::Version + QStringLiteral(" Version allows Addr 0x00(") +
                             built + QStringLiteral(") ---------------------------"),
                         QStringLiteral("Logfile : ") + QDir::toNativeSeparators(logFolder + QStringLiteral("/logs"))};
    // Each name format is asked for separately. A failed lookup logs the system's error text in
    // place of a name.
    for (int format : {int(ZUser::NameFullyQualifiedDN), int(ZUser::NameSamCompatible)}) {
        QString name;
        const int error = ZUser::GetLoggedOnUserNameEx(format, name);
        lines.append(QStringLiteral("User : ") + (error == 0 ? name : qt_error_string(error)));
    }
    QStringList languages;
    for (const TTranslator::Language &language : translator.getLanguages())
        languages.append(language.second);
    // An empty language list shows "none found", so a missing language folder is still visible in
    // the log.
    lines.append(QStringLiteral("Languages : ") + QDir::toNativeSeparators(resource_dir::languages()) + QStringLiteral(" (") +
                 (languages.isEmpty() ? QStringLiteral("none found") : languages.join(QStringLiteral(", "))) + u')');
    lines.append(QString());
    for (const QString &line : lines)
        log.addEvent(catNone, lNormal, line);
}

} // namespace log_header
