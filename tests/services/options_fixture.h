// The options dialog with its own settings store, and the single translator on a language folder
// of the test.
#pragma once

#include "services/settings/IniHandler.h"
#include "services/settings/Translator.h"
#include "services/utils/UniCodeFile.h"
#include "services/dialogs/category_panel.h"
#include "services/dialogs/options_frm.h"
#include "services/dialogs/themes.h"
#include "services/settings/password_store.h"
#include "fake_secret_service.h"

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The dialog under test is built on a settings store in the temporary root, while the program-wide
// translator is pointed at a languages folder there. A password store backed by a fake secret
// service lets tests read what was stored and count the calls.
class Options : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fRoot.isValid());
        QDir root(fRoot.path());
        // TIniHandler writes into settings and the translator lists languages, so both folders
        // must exist before either is made.
        ASSERT_TRUE(root.mkpath(QStringLiteral("settings")) && root.mkpath(QStringLiteral("languages")));
        language("english.lang", {"languageName=English"});
        // Keys the german file leaves out fall back to their defaults, so a German dialog shows
        // English for those texts.
        language("german.lang", {"languageName=Deutsch", "options=Optionen", "style=Darstellung",
                                 "language=Sprache", "ok=Gut", "cancel=Abbrechen", "pressure_display_group=Druck [bar]",
                                 "temperature_display_group=Temperatur [°C]",
                                 "number_digits=Anzahl der Nachkommastellen", "runs_retention=Aufgezeichnete Messläufe",
                                 "database=Datenbank", "db_test=Verbindung testen"});
        ini = std::make_unique<TIniHandler>(root.filePath(QStringLiteral("settings")), root.filePath(QStringLiteral("exe")));
        translator = TTranslator::getInstance();
        translator->setPath(root.filePath(QStringLiteral("languages")));
        translator->Set_Language(QStringLiteral("english.lang"));
        // The translator and the settings store both name English, so the dialog opens consistent
        // with what is loaded.
        ini->Set_Language(QStringLiteral("english.lang"));
        // The active theme is remembered so that TearDown can restore it after a test changes the
        // look.
        startLook = themes::activeName();
        dialog = std::make_unique<Toption_Form>(nullptr, ini.get());
        secrets = std::make_shared<FakeSecretService>();
        dialog->setPasswordStore(std::make_unique<TPasswordStore>(secrets, 2000));
    }
    void TearDown() override
    {
        // The dialog goes first, then the instance, then the theme comes back.
        dialog.reset();
        TTranslator::release();
        themes::apply(startLook);
    }

    // Writes a language file as UTF-16LE lines into the root's languages folder, the folder the
    // translator was pointed at.
    void language(const char *file, const QStringList &lines)
    {
        TUnicodeFile::writeLines(QDir(fRoot.path()).filePath(QStringLiteral("languages/") + QString::fromLatin1(file)),
                                 lines, UTF16LE);
    }
    template <typename T>
    T *child(const char *name) const
    {
        // Finds a widget of the dialog by its object name. A name that is not found records a
        // failure naming it.
        T *found = dialog->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString caption(const char *panel) const { return child<TCategoryPanel>(panel)->caption(); }
    // Picks an item of a list as the user does.
    void pick(const char *list, const QString &itemText)
    {
        auto *combo = child<QComboBox>(list);
        const int index = combo->findText(itemText);
        ASSERT_GE(index, 0) << itemText.toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
        // emitted here to run the dialog's handler as a click would.
        emit combo->activated(index);
    }

    QTemporaryDir fRoot;
    std::unique_ptr<TIniHandler> ini;
    // Not owned: TearDown ends it with release and not by deleting it.
    TTranslator *translator = nullptr; // the single one
    std::unique_ptr<Toption_Form> dialog;
    std::shared_ptr<FakeSecretService> secrets;
    QString startLook;
};

// How the dialog is left, and whether that stores what was changed.
struct CloseCase {
    // Object name of the button that closes the dialog.
    const char *button;
    // The value exec must return for that button.
    int result;
    // Whether the edited values must reach the settings and secret stores.
    bool stored;
};
