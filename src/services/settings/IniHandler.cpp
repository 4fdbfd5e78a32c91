/*
 * Keeps the application's settings in one settings file through a TIniFile, with a process-wide
 * instance made on first use and dropped by release(). Typed reads turn stored text into integers,
 * booleans, reals, colours and window geometry, and return the caller's default when a value is
 * absent or does not convert; reals and colours that do not convert also go to the conversion
 * reporter. Every write goes through writeText, which catches the file's input/output error, keeps
 * its reason and reports only the first refusal. The constructor first moves a settings file from
 * beside the program and then checks once whether the file can be written.
 */
#include "services/settings/IniHandler.h"

#include "services/utils/ZUtils.h"
#include "services/settings/color_text.h"
#include "services/settings/settings_numbers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace {

const QString SettingsFileName = QStringLiteral("Orvel_IIC_Addr.ini");
const QString GeometrySection = QStringLiteral("gui");

// The function-local static holds the single instance; getInstance fills it lazily and release
// resets it, so a later getInstance builds a new handler that reads the file again.
std::unique_ptr<TIniHandler> &instance()
{
    static std::unique_ptr<TIniHandler> handler;
    return handler;
}

QString settingsFilePath(const QString &folder)
{
    return QDir(folder).filePath(SettingsFileName);
}

} // namespace

TIniHandler *TIniHandler::getInstance()
{
    if (!instance()) {
        const QString folder = ZFile::Get_known_Folder(QStringLiteral("local"), QStringLiteral("\\Orvel_IIC_Zorbit"));
        instance() = std::make_unique<TIniHandler>(folder, QCoreApplication::applicationDirPath());
    }
    return instance().get();
}

void TIniHandler::release()
{
    instance().reset();
}

TIniHandler::TIniHandler(const QString &folder, const QString &exeDir) : fFile(settingsFilePath(folder))
{
    // An older installation kept its settings beside the program; they move once.
    const QString besideExe = settingsFilePath(exeDir);
    // Comparing the two as files stops a rename when folder and exeDir name the same place.
    // QFile::rename does not overwrite, so when the folder already has a settings file the one
    // beside the program stays where it is.
    if (QFileInfo::exists(besideExe) && QFileInfo(besideExe) != QFileInfo(fFile.FileName()))
        QFile::rename(besideExe, fFile.FileName());
    // Opening a save file creates its temporary beside the file and checks the file itself,
    // as every later write does; nothing is written.
    QSaveFile probe(fFile.FileName());
    // On success fWriteProblem stays empty; cancelWriting discards the temporary, so the settings
    // file itself is untouched.
    if (probe.open(QIODevice::WriteOnly))
        probe.cancelWriting();
    else
        fWriteProblem = probe.errorString();
}

void TIniHandler::setWriteFailureReporter(WriteFailureReporter reporter)
{
    fReportWriteFailure = std::move(reporter);
    // fWriteProblemReported is shared with writeFailed, so a problem found at construction and a
    // later refused write together give one report.
    if (fReportWriteFailure && !fWriteProblem.isEmpty() && !fWriteProblemReported) {
        fWriteProblemReported = true;
        fReportWriteFailure(fFile.FileName(), fWriteProblem);
    }
}

void TIniHandler::writeFailed(const QString &reason)
{
    // The reason is replaced on every refusal even after the one report, so writeProblem() gives
    // the latest.
    fWriteProblem = reason;
    if (fReportWriteFailure && !fWriteProblemReported) {
        fWriteProblemReported = true;
        fReportWriteFailure(fFile.FileName(), reason);
    }
}

void TIniHandler::reportConversionError(const QString &key, const QString &message) const
{
    if (fReportError)
        fReportError(key, message);
}

QString TIniHandler::readText(const QString &section, const QString &key, const QString &defaultValue) const
{
    return fFile.ReadString(section, key, defaultValue);
}

void TIniHandler::writeText(const QString &section, const QString &key, const QString &value)
{
    try {
        fFile.WriteString(section, key, value);
    } catch (const EInOutError &) {
        // WriteString signals a refused write by throwing EInOutError; catching it here keeps it
        // from callers, and the reason is taken from the file's LastError.
        writeFailed(fFile.LastError());
    }
}

int TIniHandler::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    int64_t value = 0;
    // Parsing into 64 bits lets values beyond int be refused instead of wrapping: "3000000000"
    // parses but exceeds INT32_MAX, so the default is returned.
    if (!SettingsNumbers::parseInteger(readText(section, key, QString()), value) || value < INT32_MIN ||
        value > INT32_MAX)
        return defaultValue;
    return int(value);
}

void TIniHandler::writeInteger(const QString &section, const QString &key, int value)
{
    writeText(section, key, QString::number(value));
}

int TIniHandler::readClamped(const QString &section, const QString &key, int defaultValue, int low,
                             int high) const
{
    // The clamp comes after the default is substituted, so a default outside the range is clamped
    // too: stored 50 with low 0 and high 8 gives 8. std::clamp needs low not above high.
    return std::clamp(readInteger(section, key, defaultValue), low, high);
}

bool TIniHandler::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Any nonzero integer reads as true, "2" or "-1" alike; text that is not an integer gives the
    // default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniHandler::writeBool(const QString &section, const QString &key, bool value)
{
    writeText(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TIniHandler::readLenientReal(const QString &section, const QString &key, const QString &defaultText) const
{
    const QString stored = readText(section, key, defaultText);
    double value = 0;
    // An absent key yields defaultText, which is parsed here the same way as a stored value.
    if (ZString::TryToFloat(stored, value))
        return value;
    reportConversionError(key, QStringLiteral("Settings: \"%1\" in [%2] %3 is no number, default %4 used")
                                   .arg(stored, section, key, defaultText));
    return ZString::ToFloat(defaultText);
}

double TIniHandler::readLocaleReal(const QString &section, const QString &key, double defaultValue) const
{
    double value = defaultValue;
    // The parse result is not checked; value keeps defaultValue unless parsing stores a number.
    SettingsNumbers::parseLocaleReal(readText(section, key, QString()), value);
    return value;
}

void TIniHandler::writeReal(const QString &section, const QString &key, double value)
{
    writeText(section, key, SettingsNumbers::realText(value));
}

TColor TIniHandler::readColor(const QString &section, const QString &key, TColor defaultValue) const
{
    const QString stored = readText(section, key, QString());
    // Empty text counts as absent and is not reported; only non-empty text that is no colour
    // reaches the reporter.
    if (stored.isEmpty())
        return defaultValue;
    TColor color = 0;
    if (ColorText::fromText(stored, color))
        return color;
    reportConversionError(key, QStringLiteral("Settings: \"%1\" in [%2] %3 is no colour, default %4 used")
                                   .arg(stored, section, key, ColorText::toText(defaultValue)));
    return defaultValue;
}

void TIniHandler::writeColor(const QString &section, const QString &key, TColor value)
{
    writeText(section, key, ColorText::toText(value));
}

QString TIniHandler::folderSetting(const QString &section, const QString &key, const QString &subpath) const
{
    // Resolving the default also creates that folder, even when another one is stored.
    const QString folder = ZFile::Get_known_Folder(QStringLiteral("local"), subpath);
    // The stored text is returned as it is, without checking that the folder exists.
    return readText(section, key, folder);
}

TFormGeometry TIniHandler::readGeometry(const QString &className) const
{
    TFormGeometry g;
    g.left = readInteger(GeometrySection, className + QStringLiteral("_left"), -1);
    g.top = readInteger(GeometrySection, className + QStringLiteral("_top"), -1);
    g.width = readInteger(GeometrySection, className + QStringLiteral("_width"), -1);
    g.height = readInteger(GeometrySection, className + QStringLiteral("_height"), -1);
    g.state = readInteger(GeometrySection, className + QStringLiteral("_state"), -1);
    // A stored state outside 0 to 2 becomes -1, so loadForm changes no window state for it.
    if (g.state < 0 || g.state > 2)
        g.state = -1;
    return g;
}

void TIniHandler::writeGeometry(const QString &className, const TFormGeometry &g)
{
    // A minimised, maximised or unknown state writes only the state key, leaving the last stored
    // position and size as they were: state 2 writes just "_state=2".
    if (g.state == 0)
        writeNormalGeometry(className, g);
    else
        writeInteger(GeometrySection, className + QStringLiteral("_state"), g.state);
}

void TIniHandler::writeNormalGeometry(const QString &className, const TFormGeometry &g)
{
    // All five keys are written whatever their values, -1 included.
    writeInteger(GeometrySection, className + QStringLiteral("_left"), g.left);
    writeInteger(GeometrySection, className + QStringLiteral("_top"), g.top);
    writeInteger(GeometrySection, className + QStringLiteral("_width"), g.width);
    writeInteger(GeometrySection, className + QStringLiteral("_height"), g.height);
    writeInteger(GeometrySection, className + QStringLiteral("_state"), g.state);
}
