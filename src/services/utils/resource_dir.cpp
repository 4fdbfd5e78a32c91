/*
 * Picks the resource folder by probing the file system: a languages/ folder beside the executable
 * wins, then the program's share folder of a bin/ prefix when it exists, else the executable's own
 * folder.
 */
#include "services/utils/resource_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace resource_dir {

QString for_executable(const QString &exeDir)
{
    const QString beside = QDir::cleanPath(exeDir);
    if (QFileInfo(QDir(beside).filePath(QStringLiteral("languages"))).isDir())
        return beside;
    // Only a bin/ folder has a prefix whose share/ is the program's.
    if (QFileInfo(beside).fileName() == QLatin1String("bin")) {
        // For /usr/bin this gives the program's folder under /usr/share.
        const QString shared = QDir::cleanPath(beside + QStringLiteral("/../share/orvel-i2c-zorbit"));
        if (QFileInfo(shared).isDir())
            return shared;
    }
    return beside;
}

QString of_program()
{
    return for_executable(QCoreApplication::applicationDirPath());
}

QString languages()
{
    return QDir(of_program()).filePath(QStringLiteral("languages"));
}

} // namespace resource_dir
