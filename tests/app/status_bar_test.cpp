// The main window's status bar as the user reads it: the clock in the program's language, and the
// longest hint whole at the window's designed size.
#include "app/status_bar.h"
#include "services/settings/IniHandler.h"
#include "services/settings/Translator.h"
#include "views/instruments/instrument_design.h"
#include "locale_guard.h"
#include "qt_printers.h"
#include "single_language.h"
#include "temp_data_folders.h"
#include "ui_main.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <memory>

namespace {

class StatusBar : public TempDataFolders
{
protected:
    void TearDown() override
    {
        TIniHandler::release();
        TempDataFolders::TearDown();
    }
};

// Built from the main window's own form, at the size and in the font the window gives it.
struct MainWindowLayout {
    MainWindowLayout()
    {
        ui.setupUi(&window);
        window.setFont(instrument_design::MainWindowFont());
        window.resize(997, 727);
        window.show();
        QCoreApplication::processEvents();
        bar = std::make_unique<TStatusBar>(*ui.led_Shape, *ui.status_left_label, *ui.status_middle_label,
                                           *ui.status_right_label);
    }
    QMainWindow window;
    Ui::Tmain_Form ui;
    std::unique_ptr<TStatusBar> bar;
};

} // namespace

TEST_F(StatusBar, TheClockNamesTheMonthInTheChosenLanguage)
{
    const LocaleGuard system(QLocale::c());
    MainWindowLayout layout;
    const QDateTime moment(QDate(2026, 12, 13), QTime(9, 41, 45));
    const struct {
        const char *language;
        const char *clock;
    } cases[] = {{"qt_language=en", "13 Dec 2026 09:41:45"}, {"qt_language=de", "13 Dez. 2026 09:41:45"}};
    for (const auto &c : cases) {
        const SingleLanguage language({QString::fromLatin1(c.language)});
        layout.bar->show_clock(moment);
        EXPECT_EQ(layout.ui.status_right_label->text(), QString::fromUtf8(c.clock)) << c.language;
    }
}

// A transmitter with a memory error: the hint says where to go, which must not be cut off.
TEST_F(StatusBar, TheMemoryErrorHintOfEveryLanguageIsShownWhole)
{
    MainWindowLayout layout;
    const QString languages = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("languages"));
    for (const char *file : {"english.lang", "german.lang"}) {
        SCOPED_TRACE(file);
        TTranslator language(languages, nullptr);
        language.Set_Language(QString::fromLatin1(file));
        const QString hint = language.translate(QStringLiteral("memory_error_hint"), QString());
        ASSERT_FALSE(hint.isEmpty());
        layout.bar->set_middle(hint);
        QCoreApplication::processEvents();
        EXPECT_EQ(layout.ui.status_middle_label->shown(), hint);
        EXPECT_EQ(layout.ui.status_middle_label->toolTip(), hint);
    }
}
