// The lines that open the event log on every run: program and build, log folder, user, and the
// language folder with the translator's languages (so a technician sees where they are looked for).
#pragma once

class TLogFile;
class TTranslator;
class TWorkingDirHandler;

namespace log_header {

void write(TLogFile &log, const TWorkingDirHandler &workingDir, const TTranslator &translator);

} // namespace log_header
