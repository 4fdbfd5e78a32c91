/*
 * Tests the language-file translator against UTF-16 files written into a temporary folder. It
 * covers how lines become key/value entries, how lookups fall back to a default and report the
 * miss, how languages are listed and switched, and how the program-wide instance drives window
 * texts, the toolkit's dialog words and month names. The fixture writes files through utf16 and
 * builds private instances through make, whose sink collects each missing-key line in missing so
 * tests can count and compare them. Every test that calls getInstance ends with release, so the
 * next test starts without an instance.
 */
#include "services/settings/Translator.h"
#include "services/settings/window_text.h"
#include "services/utils/UniCodeFile.h"
#include "locale_guard.h"
#include "qt_printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// Encodes text as UTF-16 little-endian, optionally led by the FF FE byte order mark, the form the
// language files are read in; for example "ö" (U+00F6) becomes the bytes F6 00.
QByteArray utf16(const QString &text, bool byteOrderMark = true)
{
    QByteArray bytes = byteOrderMark ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (const QChar ch : text) {
        // Low byte first, then high byte. QChar holds one 16-bit unit, so a character outside the
        // basic plane goes out as the two surrogate units the QString already holds.
        bytes.append(char(ch.unicode() & 0xFF));
        bytes.append(char(ch.unicode() >> 8));
    }
    return bytes;
}

class Translator : public ::testing::Test
{
protected:
    // Every file the tests write lives in fDir, so a folder that could not be made fails the test
    // here instead of later writes failing one by one.
    void SetUp() override { ASSERT_TRUE(fDir.isValid()); }

    // Writes one language file into the fixture folder; a name with a subfolder part needs that
    // folder made first. The QFile closes when it leaves scope, so the bytes are on disk before
    // the translator reads them.
    void language(const char *file, const QString &text, bool byteOrderMark = true) const
    {
        QFile f(fDir.filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(utf16(text, byteOrderMark));
    }
    // Each instance reads from the fixture folder and appends every missing-key line to missing.
    // The lambda captures this, so the instance must not outlive the fixture; tests keep it in a
    // local.
    std::unique_ptr<TTranslator> make()
    {
        return std::make_unique<TTranslator>(fDir.path(), [this](const QString &line) { missing.append(line); });
    }

    QTemporaryDir fDir;
    QStringList missing;
};

} // namespace

TEST_F(Translator, EntriesSplitAtTheFirstEqualsSignWithNothingTrimmed)
{
    // "title=A=B" splits only at its first '=', and "ok = Yes" keeps both spaces, giving the key
    // "ok " and the value " Yes". "lonely" has no '=' and so gets an empty value.
    language("test.lang", QStringLiteral("languageName=Test\r\ntitle=A=B\r\nok = Yes\r\nlonely\r\nEmpty=\r\nlast=end"));
    auto t = make();
    t->Set_Language(QStringLiteral("test.lang"));
    const QList<TTranslator::Entry> expected = {
        {"languageName", "Test"}, {"title", "A=B"}, {"ok ", " Yes"}, {"lonely", ""}, {"Empty", ""}, {"last", "end"}};
    EXPECT_EQ(t->Dictionary(), expected);

    struct {
        const char *key;
        const char *result;
    } cases[] = {{"title", "A=B"}, {"ok ", " Yes"}, {"ok", "default"}, {"EMPTY", ""}, {"last", "end"}, {"lonely", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(t->translate(QString::fromLatin1(c.key), QStringLiteral("default")), QString::fromLatin1(c.result))
            << c.key;
    // Only the one miss is reported, and the line names the key, the loaded file and the default,
    // with two spaces before "Default-Value".
    EXPECT_EQ(missing, QStringList{QStringLiteral("Could not find Key: ok in:test.lang  Default-Value: default")});
}

TEST_F(Translator, KeysMatchWithoutRegardToCaseAndTheFirstOccurrenceWins)
{
    // "error" repeats "Error" in other case, so only the first of the two may answer. "Größe"
    // checks that case folding also reaches non-ASCII letters.
    language("de.lang", QStringLiteral("Error=Fehler\r\nerror=zweiter\r\nGröße=Size\r\n"));
    auto t = make();
    t->Set_Language(QStringLiteral("de.lang"));
    EXPECT_EQ(t->translate(QStringLiteral("error"), QStringLiteral("x")), QStringLiteral("Fehler"));
    EXPECT_EQ(t->translate(QStringLiteral("ERROR"), QStringLiteral("x")), QStringLiteral("Fehler"));
    EXPECT_EQ(t->translate(QStringLiteral("GRÖßE"), QStringLiteral("x")), QStringLiteral("Size"));
    EXPECT_TRUE(missing.isEmpty());
}

// readLanguage only reads; it must give the same entries with or without a byte order mark.
TEST_F(Translator, ByteOrderMarkOrNotAndTheFileEnd)
{
    language("with.lang", QStringLiteral("a=1\r\nb=2"), true);
    language("without.lang", QStringLiteral("a=1\r\nb=2"), false);
    language("trailing.lang", QStringLiteral("a=1\r\n"), true);
    auto t = make();
    EXPECT_EQ(t->readLanguage(QStringLiteral("with.lang")), t->readLanguage(QStringLiteral("without.lang")));
    EXPECT_EQ(t->readLanguage(QStringLiteral("with.lang")).last(), TTranslator::Entry("b", "2"));
    // A file ending in CRLF leaves an empty last line, which comes back as an empty entry after
    // "a".
    const QList<TTranslator::Entry> trailing = {{"a", "1"}, {"", ""}};
    EXPECT_EQ(t->readLanguage(QStringLiteral("trailing.lang")), trailing);
    // readLanguage records the name of the last file read, even though it loads nothing into the
    // dictionary.
    EXPECT_EQ(t->fileName(), QStringLiteral("trailing.lang"));
}

TEST_F(Translator, LanguageNameKeptWhenTheNewFileHasNone)
{
    language("english.lang", QStringLiteral("languageName=English\r\nhello=Hello"));
    language("plain.lang", QStringLiteral("hello=Hi"));
    auto t = make();
    t->Set_Language(QStringLiteral("english.lang"));
    EXPECT_EQ(t->Get_Language(), QStringLiteral("English"));
    // plain.lang has no languageName line, so the name from english.lang stays while its entries
    // are replaced.
    t->Set_Language(QStringLiteral("plain.lang"));
    EXPECT_EQ(t->Get_Language(), QStringLiteral("English"));
    EXPECT_EQ(t->translate(QStringLiteral("hello"), QStringLiteral("x")), QStringLiteral("Hi"));
    // A file that does not exist empties the dictionary, so lookups fall back to their defaults.
    // Across the whole test exactly one line reaches the sink.
    t->Set_Language(QStringLiteral("missing.lang"));
    EXPECT_TRUE(t->Dictionary().isEmpty());
    EXPECT_EQ(t->translate(QStringLiteral("hello"), QStringLiteral("Hello")), QStringLiteral("Hello"));
    EXPECT_EQ(missing.size(), 1);
}

TEST_F(Translator, ListsTheLanguageFilesWithTheirNames)
{
    language("german.lang", QStringLiteral("languageName=Deutsch\r\nx=y"));
    language("english.lang", QStringLiteral("languageName=English"));
    language("nameless.lang", QStringLiteral("x=y"));
    // Only regular files ending in .lang are listed: notes.txt and the folder named folder.lang
    // are left out. The list is ordered by file name, and a file without languageName is listed
    // under its base name.
    language("notes.txt", QStringLiteral("languageName=Notes"));
    QDir(fDir.path()).mkdir(QStringLiteral("folder.lang"));
    auto t = make();
    const QList<TTranslator::Language> expected = {
        {"english.lang", "English"}, {"german.lang", "Deutsch"}, {"nameless.lang", "nameless"}};
    EXPECT_EQ(t->getLanguages(), expected);
    EXPECT_TRUE(t->Dictionary().isEmpty()) << "no language is loaded by listing";
    EXPECT_EQ(t->translate(QStringLiteral("x"), QStringLiteral("default")), QStringLiteral("default"));
}

TEST_F(Translator, ALanguageWithoutAUsableNameIsListedUnderItsFileName)
{
    // A languageName line without '=', with only spaces after it, or with nothing after it all
    // count as no name, so the file's base name is used instead.
    language("bare.lang", QStringLiteral("languageName\r\nx=y"));
    language("blank.lang", QStringLiteral("languageName=  \r\nx=y"));
    language("empty.lang", QStringLiteral("languageName="));
    auto t = make();
    const QList<TTranslator::Language> expected = {{"bare.lang", "bare"}, {"blank.lang", "blank"}, {"empty.lang", "empty"}};
    EXPECT_EQ(t->getLanguages(), expected);
}

TEST_F(Translator, ANewFolderIsListedAfreshAndTheLoadedLanguageStays)
{
    language("english.lang", QStringLiteral("languageName=English\r\nhello=Hello"));
    ASSERT_TRUE(QDir(fDir.path()).mkdir(QStringLiteral("other")));
    language("other/german.lang", QStringLiteral("languageName=Deutsch\r\nhello=Hallo"));
    auto t = make();
    t->Set_Language(QStringLiteral("english.lang"));
    // setPath changes where files are listed and read from, but keeps the loaded dictionary, its
    // name and its file name until the next Set_Language.
    t->setPath(fDir.filePath(QStringLiteral("other")));
    const QList<TTranslator::Language> expected = {{"german.lang", "Deutsch"}};
    EXPECT_EQ(t->getLanguages(), expected);
    EXPECT_EQ(t->Get_Language(), QStringLiteral("English"));
    EXPECT_EQ(t->fileName(), QStringLiteral("english.lang"));
    EXPECT_EQ(t->translate(QStringLiteral("hello"), QStringLiteral("x")), QStringLiteral("Hello"));
    t->Set_Language(QStringLiteral("german.lang"));
    EXPECT_EQ(t->translate(QStringLiteral("hello"), QStringLiteral("x")), QStringLiteral("Hallo"));
}

// The windows' way to their texts asks whichever single instance there is now.
TEST_F(Translator, WindowTextIsTheSingleInstancesTextOrTheUtf8Default)
{
    language("test.lang", QStringLiteral("languageName=Test\r\npressure=Druck"));
    // window_text::tr_ takes its texts from the instance getInstance returns, so loading a
    // language there changes the windows' texts.
    TTranslator::getInstance()->setPath(fDir.path());
    TTranslator::getInstance()->Set_Language(QStringLiteral("test.lang"));
    EXPECT_EQ(window_text::tr_("pressure", "Pressure"), QStringLiteral("Druck"));
    // A key the file lacks returns the default, and the UTF-8 "°" must survive the conversion.
    EXPECT_EQ(window_text::tr_("temperature", "Temperature [°C]"), QStringLiteral("Temperature [°C]"));
    // After release, the next tr_ call makes a fresh instance with nothing loaded, so the default
    // comes back. The second release removes that fresh instance.
    TTranslator::release();
    EXPECT_EQ(window_text::tr_("pressure", "Pressure"), QStringLiteral("Pressure")) << "made again: nothing loaded";
    TTranslator::release();
}

// The toolkit's standard dialogs speak the single instance's language, as far as the toolkit's
// catalogue of it is installed; any other instance leaves them alone.
TEST_F(Translator, ToolkitWordsFollowTheSingleInstance)
{
    QTranslator german;
    // The toolkit's own German catalogue gives the expected German text. Without that catalogue
    // the expected text cannot be known, so the test is skipped.
    if (!german.load(QLocale(QStringLiteral("de")), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        GTEST_SKIP() << "the toolkit's German catalogue is not installed";
    const auto lookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
    const QString inGerman = german.translate("QFileDialog", "Look in:");
    ASSERT_FALSE(inGerman.isEmpty());
    language("de.lang", QStringLiteral("languageName=Deutsch\r\nqt_language=de"));
    language("en.lang", QStringLiteral("languageName=English\r\nqt_language=en"));
    language("none.lang", QStringLiteral("languageName=Ohne"));

    auto other = make();
    // A private instance loading a file with qt_language=de must not change what
    // QCoreApplication::translate returns.
    other->Set_Language(QStringLiteral("de.lang"));
    EXPECT_EQ(lookIn(), QStringLiteral("Look in:")) << "not the program's translator";

    TTranslator *program = TTranslator::getInstance();
    program->setPath(fDir.path());
    const struct {
        const char *file;
        QString shown;
    } cases[] = {{"de.lang", inGerman}, {"en.lang", "Look in:"}, {"de.lang", inGerman}, {"none.lang", "Look in:"}};
    for (const auto &c : cases) {
        program->Set_Language(QString::fromLatin1(c.file));
        EXPECT_EQ(lookIn(), c.shown) << c.file;
    }
    program->Set_Language(QStringLiteral("de.lang"));
    // Releasing the instance while German is loaded must take the toolkit's German words away with
    // it.
    TTranslator::release();
    EXPECT_EQ(lookIn(), QStringLiteral("Look in:")) << "released with the instance";
}

// Dates name their months in the loaded language; the lookup leaves no missing-key line behind.
TEST_F(Translator, DatesFollowTheLoadedLanguage)
{
    // The default locale is held at C for this test, so "nothing loaded" gives the C month name.
    const LocaleGuard system(QLocale::c());
    language("de.lang", QStringLiteral("languageName=Deutsch\r\nqt_language=de"));
    language("en.lang", QStringLiteral("languageName=English\r\nqt_language=en"));
    language("none.lang", QStringLiteral("languageName=Ohne"));
    auto t = make();
    EXPECT_EQ(t->locale().monthName(12, QLocale::ShortFormat), QStringLiteral("Dec")) << "nothing loaded";
    const struct {
        const char *file;
        const char *december;
    } cases[] = {{"de.lang", "Dez."}, {"en.lang", "Dec"}, {"de.lang", "Dez."}, {"none.lang", "Dec"}};
    for (const auto &c : cases) {
        t->Set_Language(QString::fromLatin1(c.file));
        EXPECT_EQ(t->locale().monthName(12, QLocale::ShortFormat), QString::fromUtf8(c.december)) << c.file;
    }
    // none.lang has no qt_language key, yet looking it up must not leave a missing-key line.
    EXPECT_EQ(missing, QStringList());
}

TEST_F(Translator, NoLanguageFolder)
{
    // A folder that does not exist lists nothing, and a lookup still returns its default. A null
    // sink is accepted, and the miss goes nowhere.
    TTranslator t(fDir.filePath(QStringLiteral("missing")), nullptr);
    EXPECT_TRUE(t.getLanguages().isEmpty());
    EXPECT_EQ(t.translate(QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(Translator, SavedDictionaryReadsBackTheSame)
{
    auto t = make();
    t->setFileName(QStringLiteral("saved.lang"));
    const QList<TTranslator::Entry> entries = {{"languageName", "Test"}, {"k", "v=w"}, {"blank ", " x"}};
    // saveDictionary writes to the file set by setFileName in the translator's folder, keeping
    // entry order, an '=' inside a value, and spaces around key and value.
    t->saveDictionary(entries);
    EXPECT_EQ(t->readLanguage(QStringLiteral("saved.lang")), entries);
    QFile f(fDir.filePath(QStringLiteral("saved.lang")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file starts with the FF FE mark and then "l" as one UTF-16LE unit, the first letter of
    // the first key.
    EXPECT_TRUE(f.readAll().startsWith(QByteArray("\xFF\xFEl\0", 4)));
}

TEST(ShippedLanguages, EnglishIsBesideTheProgram)
{
    // This test depends on the working directory holding the program's languages folder with
    // english.lang in it.
    TTranslator t(QDir::current().filePath(QStringLiteral("languages")), nullptr);
    ASSERT_TRUE(t.getLanguages().contains(TTranslator::Language("english.lang", "English")));
    t.Set_Language(QStringLiteral("english.lang"));
    EXPECT_EQ(t.Get_Language(), QStringLiteral("English"));
}

// The program decides where the single instance's missing keys go: whenever it installs that,
// and for an instance made again after a release.
TEST(TranslatorInstance, MissingKeysGoWhereTheProgramSendsThem)
{
    QStringList lines;
    const auto key = [](const char *name) {
        return TTranslator::getInstance()->translate(QString::fromLatin1(name), QStringLiteral("default"));
    };
    // No sink is installed yet, so this miss goes nowhere.
    key("before");
    // Installed after the instance exists, the sink still takes effect for that instance.
    TTranslator::setInstanceSink([&lines](const QString &line) { lines.append(line); });
    key("installed");
    TTranslator::release();
    // The instance made after release picks up the sink that is already installed.
    key("made again");
    // A null sink stops reporting, so "dropped" leaves no line.
    TTranslator::setInstanceSink(nullptr);
    key("dropped");
    TTranslator::release();

    ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Could not find Key: installed in:"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Could not find Key: made again in:"))) << lines[1].toStdString();
}
