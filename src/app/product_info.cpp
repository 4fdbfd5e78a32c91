/*
 * Builds the product's version, build-time and command-line texts without any widgets. buildStamp
 * reads a file's modification time. It joins the short date from locale_texts with the time in a
 * long format that longTimeFormat has stripped of its time-zone letters. programBuildStamp applies
 * this to the running executable, using the system locale's formats and the month names of a given
 * locale. command_line_reply returns the text for the first --version, --help or -h it finds.
 */
#include "app/product_info.h"

#include "services/utils/locale_texts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

namespace product_info {

// Drops every unquoted t, the time-zone letter. Text inside single quotes is kept, together with
// the quote marks, because quoted is toggled before the test. For example, "HH:mm:ss t" becomes
// "HH:mm:ss " and, after trimming, "HH:mm:ss".
QString longTimeFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue; // time-zone letters
        kept += c;
    }
    // "HH:mm:ss t" leaves a blank behind.
    while (kept.contains(QStringLiteral("  ")))
        kept.replace(QStringLiteral("  "), QStringLiteral(" "));
    return kept.trimmed();
}

QString buildStamp(const QString &fileName, const QLocale &locale) { return buildStamp(fileName, locale, locale); }

QString buildStamp(const QString &fileName, const QLocale &words, const QLocale &system)
{
    const QFileInfo info(fileName);
    // A missing file gives an empty stamp, not a date.
    if (!info.exists())
        return {};
    const QDateTime modified = info.lastModified();
    return locale_texts::short_date(modified.date(), words, system) + u' ' +
           words.toString(modified.time(), longTimeFormat(system));
}

QString programBuildStamp(const QLocale &words)
{
    return buildStamp(QCoreApplication::applicationFilePath(), words, QLocale());
}

std::optional<QString> command_line_reply(const QStringList &arguments)
{
    // The first recognised argument decides, so "--help --version" prints the help. Unknown
    // arguments are skipped: ["--foo"] gives nullopt, and the window starts.
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--version"))
            return QStringLiteral("orvel-i2c-zorbit ") + Version + u'\n';
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return QStringLiteral(
                "Usage: orvel-i2c-zorbit [--help | --version]\n"
                "\n"
                "Service window for Orvel digital pressure transmitters on an IO-Warrior 56 USB-to-I2C adapter:\n"
                "scans the bus, shows a transmitter, gives it a new slave address, and monitors pressure and\n"
                "temperature. It takes no other arguments; orvel-zorbit-cli does the same on the command line.\n"
                "\n"
                "  -h, --help   Shows this help and exits.\n"
                "  --version    Shows the version and exits.\n"
                "\n"
                "The adapter is reached through libiowkit.so.1, the IO-Warrior library of the adapter's maker\n"
                "(Code Mercenaries); without it the window runs and reports that it cannot open the adapter.\n"
                "See orvel-i2c-zorbit(1).\n");
    }
    return std::nullopt;
}

} // namespace product_info
