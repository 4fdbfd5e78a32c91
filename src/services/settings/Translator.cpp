/*
 * Loads a language file of key=value lines into an ordered entry list and a lookup index, and
 * translates keys against that index, returning the caller's default and telling a missing-key
 * sink when a key is absent. The languages on offer are the .lang files of a directory, each
 * listed with the display name its file gives. Keys are compared only after lookupKey, so matching
 * and duplicates are judged on that form. When the shared instance changes language it installs
 * the toolkit's qtbase catalogue for the language named by the qt_language entry.
 */
#include "services/settings/Translator.h"

#include "services/utils/UniCodeFile.h"
#include "services/utils/locale_texts.h"
#include "services/utils/resource_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

std::unique_ptr<TTranslator> &instance()
{
    static std::unique_ptr<TTranslator> translator;
    return translator;
}

TTranslator::MissingKeySink &instanceSink()
{
    static TTranslator::MissingKeySink sink;
    return sink;
}

} // namespace

// A linear scan over the folded keys; the first match wins, the same rule fIndex follows in
// Set_Language.
std::optional<QString> TTranslator::valueOf(const QList<Entry> &entries, const QString &key)
{
    const QString folded = lookupKey(key);
    for (const Entry &entry : entries)
        if (lookupKey(entry.first) == folded)
            return entry.second;
    return std::nullopt;
}

TTranslator::TTranslator(const QString &dir, MissingKeySink missingKeySink)
    : fDir(dir), fLocale(locale_texts::language_locale(QStringLiteral("en"))), fMissingKey(std::move(missingKeySink))
{
    listLanguages();
}

TTranslator::~TTranslator() = default; // the toolkit's catalogue leaves the application with it

void TTranslator::setPath(const QString &path)
{
    fDir = path;
    listLanguages();
}

void TTranslator::listLanguages()
{
    fLanguages.clear();
    const QStringList files = QDir(fDir).entryList({QStringLiteral("*.lang")}, QDir::Files, QDir::Name);
    // readLanguage sets fFileName as it reads; restoring it keeps the listing from changing which
    // file saveDictionary writes.
    const QString keepFileName = fFileName;
    for (const QString &file : files) {
        // A file without a usable display name (none, or only blanks) is listed under its own name.
        QString name = valueOf(readLanguage(file), QString::fromLatin1(LanguageNameKey)).value_or(QString());
        if (name.trimmed().isEmpty())
            name = QFileInfo(file).completeBaseName();
        fLanguages.append({file, name});
    }
    fFileName = keepFileName;
}

QList<TTranslator::Entry> TTranslator::readLanguage(const QString &language)
{
    fFileName = language;
    const QString path = QDir(fDir).filePath(language);
    if (!QFileInfo(path).isFile())
        return {};
    QList<Entry> entries;
    try {
        // A file that readLines cannot read yields no lines and so no entries.
        const QStringList lines = TUnicodeFile::readLines(path, UTF16LE).value_or(QStringList());
        for (const QString &line : lines) {
            const qsizetype eq = line.indexOf(u'=');
            // A line without "=" becomes a key with an empty value; only the first "=" splits, so
            // "a=b=c" gives key "a" and value "b=c".
            if (eq < 0)
                entries.append({line, QString()});
            else
                entries.append({line.left(eq), line.mid(eq + 1)});
        }
    } catch (const std::exception &) {
        return {}; // an unreadable language shows the default texts
    }
    return entries;
}

void TTranslator::Set_Language(const QString &fileName)
{
    fDictionary = readLanguage(fileName);
    fIndex.clear();
    for (const Entry &entry : fDictionary) {
        const QString key = lookupKey(entry.first);
        // Only the first entry for a folded key is indexed; later duplicates are ignored.
        if (!fIndex.contains(key))
            fIndex.insert(key, entry.second);
    }
    const auto it = fIndex.constFind(lookupKey(QString::fromLatin1(LanguageNameKey)));
    // A file without the name entry leaves fLanguageName as the previous language had it.
    if (it != fIndex.constEnd())
        fLanguageName = *it;
    // Looked up quietly: a language without it is English, the source language.
    fLocale = locale_texts::language_locale(
        fIndex.value(lookupKey(QStringLiteral("qt_language")), QStringLiteral("en")));
    // Only the shared instance touches the toolkit catalogue, which applies to the whole
    // application.
    if (this == instance().get())
        followToolkit();
}

// The toolkit's catalogue for the language, where the system has one; its source language is
// English.
void TTranslator::followToolkit()
{
    // Read through translate, so a language without qt_language is reported to the missing-key
    // sink here.
    const QString language = translate(QStringLiteral("qt_language"), QStringLiteral("en"));
    if (language == fToolkitLanguage)
        return;
    // The previous catalogue is dropped before a new one is tried; for English, without an
    // application, or when loading or installing fails, none stays installed.
    fToolkit.reset();
    fToolkitLanguage = language;
    if (language == QLatin1String("en") || !QCoreApplication::instance())
        return;
    auto catalogue = std::make_unique<QTranslator>();
    if (catalogue->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(catalogue.get()))
        fToolkit = std::move(catalogue);
}

QString TTranslator::translate(const QString &key, const QString &defaultText) const
{
    // With an empty index, when no language is set or its file could not be read, every key goes
    // to the sink and returns its default.
    const auto it = fIndex.constFind(lookupKey(key));
    if (it != fIndex.constEnd())
        return *it;
    if (fMissingKey)
        fMissingKey(QStringLiteral("Could not find Key: ") + key + QStringLiteral(" in:") + fFileName +
                    QStringLiteral("  Default-Value: ") + defaultText);
    return defaultText;
}

void TTranslator::saveDictionary(const QList<Entry> &nDictionary) const
{
    QStringList lines;
    for (const Entry &entry : nDictionary)
        lines.append(entry.first + u'=' + entry.second);
    // The file written is the one readLanguage last read, not necessarily the language now in use.
    TUnicodeFile::writeLines(QDir(fDir).filePath(fFileName), lines, UTF16LE);
}

TTranslator *TTranslator::getInstance()
{
    if (!instance()) {
        const QString dir = resource_dir::languages();
        // The lambda looks the sink up at each call, so setInstanceSink takes effect whether it is
        // called before or after the instance is made.
        instance() = std::make_unique<TTranslator>(dir, [](const QString &line) {
            if (const MissingKeySink &sink = instanceSink())
                sink(line);
        });
    }
    return instance().get();
}

void TTranslator::release()
{
    instance().reset();
}

void TTranslator::setInstanceSink(MissingKeySink sink)
{
    instanceSink() = std::move(sink);
}
