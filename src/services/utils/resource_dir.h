// Where the program's languages/ and images/ folders are: beside the executable in the build tree
// (and in older installations), else <prefix>/share/orvel-i2c-zorbit for a program installed in
// <prefix>/bin. Reads the file system only; any thread.
#pragma once

#include <QString>

namespace resource_dir {

// The folder holding languages/ and images/ for an executable in `exeDir`. Beside the executable
// when nothing else is found, so that messages name the place looked at first.
QString for_executable(const QString &exeDir);
// The same for the running program.
QString of_program();
// Its languages/ folder.
QString languages();

} // namespace resource_dir
