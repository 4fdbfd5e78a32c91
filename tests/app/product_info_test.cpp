// The version and build texts, without any window.
#include "app/product_info.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include "qt_printers.h"

#include <gtest/gtest.h>

namespace {

// Fixture for buildStamp: each test gets a fresh empty file in its own temporary folder, with a
// fixed modification time, so the stamp depends only on the locales passed in.
class BuildStamp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        fFile = fDir.filePath(QStringLiteral("program"));
        QFile file(fFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The moment is built in local time, 5 March 2024 at 14:07:09, and every expected stamp
        // below spells out these same digits.
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), QFileDevice::FileModificationTime));
    }
    QTemporaryDir fDir;
    QString fFile;
};

// Each locale gives its short date and long time, for example de_DE "05.03.24" plus "14:07:09" and
// en_US "3/5/24" plus "2:07:09 PM", with no time-zone text at the end.
TEST_F(BuildStamp, ShortDateAndLongTimeOfTheLocaleWithoutTimeZone)
{
    const struct {
        const char *locale;
        const char *stamp;
    } cases[] = {
        {"de_DE", "05.03.24 14:07:09"},
        {"en_US", "3/5/24 2:07:09 PM"},
        {"en_GB", "05/03/2024 14:07:09"},
    };
    for (const auto &c : cases) {
        const QString stamp = product_info::buildStamp(fFile, QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(stamp, QString::fromUtf8(c.stamp)) << c.locale;
    }
}

// The about box names the month in the program's language, the rest as the system writes it.
TEST_F(BuildStamp, MonthNamesOfTheLanguageInTheFormatsOfTheSystem)
{
    const struct {
        const char *words;
        const char *system;
        const char *stamp;
    } cases[] = {
        {"C", "C", "5 Mar 2024 14:07:09"},
        {"de_DE", "C", "5 März 2024 14:07:09"},
        {"de_DE", "de_DE", "05.03.24 14:07:09"},
        {"de_DE", "en_US", "3/5/24 2:07:09 PM"},
    };
    for (const auto &c : cases) {
        // The first locale supplies the month names and the second the formats. With C formats a
        // German month shows as "5 März 2024". Once the system locale is de_DE or en_US, the short
        // date is all digits, so the word locale no longer shows.
        const QString stamp = product_info::buildStamp(fFile, QLocale(QString::fromLatin1(c.words)),
                                                       QLocale(QString::fromLatin1(c.system)));
        EXPECT_EQ(stamp, QString::fromUtf8(c.stamp)) << c.words << " on " << c.system;
    }
}

TEST_F(BuildStamp, MissingFileGivesNoStamp)
{
    // A path that does not exist gives an empty string, not a date.
    EXPECT_TRUE(product_info::buildStamp(fDir.filePath(QStringLiteral("absent")), QLocale::c()).isEmpty());
}

TEST(ProductInfo, LongTimeFormatLosesOnlyTheTimeZone)
{
    EXPECT_EQ(product_info::Version, QStringLiteral("1.3"));
    const struct {
        const char *locale;
        const char *format;
    } cases[] = {{"de_DE", "HH:mm:ss"}, {"en_US", "h:mm:ss AP"}, {"C", "HH:mm:ss"}};
    // Each expected format is the locale's long time format with its time-zone part removed, for
    // example "h:mm:ss AP" for en_US.
    for (const auto &c : cases)
        EXPECT_EQ(product_info::longTimeFormat(QLocale(QString::fromLatin1(c.locale))), QString::fromUtf8(c.format))
            << c.locale;
}

} // namespace

// The window answers these without starting; every other command line starts it as before.
TEST(ProductInfo, CommandLineRepliesWithoutStarting)
{
    // None means the program starts as usual; Version and Help mean command_line_reply returns
    // text to print instead.
    enum Reply { None, Version, Help };
    const struct {
        // Unfilled slots of the array are null and skipped below, so {} gives an empty argument
        // list.
        const char *arguments[3]; // null: none
        Reply reply;
    } cases[] = {
        {{}, None},
        {{"--version"}, Version},
        {{"--help"}, Help},
        {{"-h"}, Help},
        {{"-style", "fusion"}, None},
        {{"--versions"}, None},
        {{"-v"}, None},
        {{"version"}, None},
        {{"-style", "fusion", "--version"}, Version},
        {{"--help", "--version"}, Help},
        {{"--version", "--help"}, Version},
    };
    // Only the exact words "--version", "--help" and "-h" count, not "--versions", "-v" or
    // "version". An option is still found after other arguments, and when both options appear the
    // first one decides.
    for (const auto &c : cases) {
        QStringList arguments;
        for (const char *argument : c.arguments)
            if (argument)
                arguments.append(QLatin1String(argument));
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const std::optional<QString> reply = product_info::command_line_reply(arguments);
        switch (c.reply) {
        case None:
            EXPECT_FALSE(reply.has_value());
            break;
        case Version:
            ASSERT_TRUE(reply.has_value());
            EXPECT_EQ(*reply, QStringLiteral("orvel-i2c-zorbit 1.3\n"));
            break;
        case Help:
            ASSERT_TRUE(reply.has_value());
            EXPECT_TRUE(reply->startsWith(QStringLiteral("Usage: orvel-i2c-zorbit [--help | --version]\n")));
            // The help names the adapter library file, the same name the process test looks for in
            // the log.
            EXPECT_TRUE(reply->contains(QStringLiteral("libiowkit.so.1")));
            EXPECT_TRUE(reply->endsWith(u'\n'));
            break;
        }
    }
}
