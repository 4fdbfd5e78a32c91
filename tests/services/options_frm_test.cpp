// The options dialog's panels, languages, looks, numbers and log verbosity, and how it fits the
// screen.
#include "options_fixture.h"
#include "dialog_driver.h"
#include "qt_printers.h"
#include "wait_until.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

// Checks the dialog against its designed layout, using default captions so that no language file
// changes a width or a text.
TEST_F(Options, DesignedLayoutWithDefaultCaptions)
{
    translator->Set_Language(QStringLiteral("none.lang")); // every text at its default
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Options"));
    EXPECT_EQ(dialog->minimumWidth(), dialog->maximumWidth()) << "only the height follows the user";
    EXPECT_LT(dialog->minimumHeight(), dialog->maximumHeight());
    // With neither the close button hint nor the system menu hint set, the title bar offers no way
    // to close the dialog.
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowSystemMenuHint);

    // Heights are listed top to bottom, and the loop adds each one to top, so the panels start at
    // 0, 81, 169, 268, 377 and 477, for 723 px in all.
    const struct {
        const char *panel;
        int height;
        const char *caption;
    } panels[] = {{"style_CategoryPanel", 81, "Style"},
                  {"language_CategoryPanel", 88, "Language"},
                  {"logfile_CategoryPanel", 99, "Logfile"},
                  {"digits_CategoryPanel", 109, "Number of Digits"},
                  {"runs_CategoryPanel", 100, "Recorded runs"},
                  {"db_CategoryPanel", 246, "Database"}};
    // Stacked in the scrolled area, as wide as it.
    const int areaWidth = child<QWidget>("panels_area")->width();
    // Two rows in the controls table below, log_RadioGroup and db_test_result_lbl, reach 8 + 355 =
    // 363 px into a panel, so this lower bound keeps them inside the area.
    EXPECT_GE(areaWidth, 380);
    int top = 0;
    for (const auto &p : panels) {
        auto *panel = child<TCategoryPanel>(p.panel);
        EXPECT_EQ(panel->parentWidget(), child<QWidget>("panels_area")) << p.panel;
        EXPECT_EQ(panel->geometry(), QRect(0, top, areaWidth, p.height)) << p.panel;
        EXPECT_EQ(panel->caption(), QString::fromLatin1(p.caption)) << p.panel;
        top += p.height;
    }
    // Control places are measured from the panel's own top, which includes the caption bar. So
    // client + 16 means 16 px below that bar.
    const int client = TCategoryPanel::HeaderHeight;
    const struct {
        const char *control;
        QPoint place;
        // A width of -1 marks the two digit titles, whose width is not checked.
        int width;
    } controls[] = {{"ComboBoxStyles", {8, client + 16}, 217},      {"ComboBoxLanguages", {8, client + 24}, 217},
                    {"log_RadioGroup", {8, client + 10}, 355},      {"pressure_title", {27, client + 16}, -1},
                    {"pressure_digits_spin", {27, client + 35}, 73}, {"temperature_title", {183, client + 16}, -1},
                    {"temperature_digits_spin", {183, client + 35}, 73},
                    {"retention_days_title", {8, client + 8}, 270},  {"retention_days_spin", {290, client + 12}, 73},
                    {"retention_mb_title", {8, client + 40}, 270},   {"retention_mb_spin", {290, client + 44}, 73},
                    {"db_type_combo", {112, client + 4}, 140},       {"db_tls_check", {255, client + 4}, 113},
                    {"db_host_edit", {112, client + 29}, 150},       {"db_port_spin", {298, client + 29}, 65},
                    {"db_name_edit", {112, client + 54}, 251},       {"db_user_edit", {112, client + 79}, 251},
                    {"db_password_edit", {112, client + 104}, 251},  {"db_timeout_spin", {112, client + 129}, 73},
                    {"db_test_btn", {213, client + 128}, 150},       {"db_test_result_lbl", {8, client + 158}, 355}};
    for (const auto &c : controls) {
        QWidget *control = child<QWidget>(c.control);
        // The test expects each control to sit two levels below its panel (in the panel's client
        // widget), so mapping to the grandparent gives the place in panel coordinates.
        const QPoint inPanel = control->mapTo(control->parentWidget()->parentWidget(), QPoint(0, 0));
        EXPECT_EQ(inPanel, c.place) << c.control;
        if (c.width > 0) {
            EXPECT_EQ(control->width(), c.width) << c.control;
        }
    }
    EXPECT_EQ(child<QGroupBox>("log_RadioGroup")->height(), 45);

    auto *bar = child<QWidget>("bottom_bar");
    // The bar fills the bottom 37 px of the dialog across its full width, and the buttons' pos()
    // values are relative to their parent.
    EXPECT_EQ(bar->geometry(), QRect(0, dialog->height() - 37, dialog->width(), 37)) << "below the scrolled panels";
    EXPECT_EQ(child<QPushButton>("ok_btn")->pos(), QPoint(290, 8));
    EXPECT_EQ(child<QPushButton>("cancel_btn")->pos(), QPoint(13, 8));

    // db_test_result_lbl is expected to be empty because no connection test has run yet.
    const struct {
        const char *widget;
        const char *text;
    } texts[] = {{"ok_btn", "OK"},           {"cancel_btn", "Cancel"},  {"pressure_title", "Pressure [bar]"},
                 {"temperature_title", "Temperature [°C]"}, {"log_normal", "Normal"}, {"log_error", "Error"},
                 {"log_detailed", "Detailed"},
                 {"retention_days_title", "Keep runs for at most N days (0: always)"},
                 {"retention_mb_title", "Keep at most N MB of runs (0: no limit)"},
                 {"db_type_title", "Type"}, {"db_tls_check", "Require TLS"}, {"db_host_title", "Host"},
                 {"db_port_title", "Port"}, {"db_timeout_title", "Time-out [s]"}, {"db_name_title", "Database name"},
                 {"db_user_title", "User"}, {"db_password_title", "Password"}, {"db_test_btn", "Test connection"},
                 {"db_test_result_lbl", ""}};
    for (const auto &t : texts) {
        QWidget *w = child<QWidget>(t.widget);
        // Every entry in the table is either a label or a button (push button, radio item or the
        // TLS check), so one of the two casts applies.
        const QString shown = qobject_cast<QLabel *>(w) ? qobject_cast<QLabel *>(w)->text()
                                                        : qobject_cast<QAbstractButton *>(w)->text();
        EXPECT_EQ(shown, QString::fromUtf8(t.text)) << t.widget;
    }

    auto *pressure = child<QSpinBox>("pressure_digits_spin");
    auto *temperature = child<QSpinBox>("temperature_digits_spin");
    // These are the digit counts the fixture's settings hold when the test starts.
    EXPECT_EQ(pressure->value(), 3);
    EXPECT_EQ(temperature->value(), 2);
    for (QSpinBox *spin : {pressure, temperature}) {
        EXPECT_EQ(spin->minimum(), 0);
        EXPECT_EQ(spin->maximum(), 5);
    }
    // What the settings keep, no less and no more.
    const struct {
        // The maxima come from the settings handler's own constants, so the spin boxes accept
        // exactly the range the settings can keep.
        const char *spin;
        int maximum;
    } retention[] = {{"retention_days_spin", TIniHandler::MaxRetentionDays}, {"retention_mb_spin", TIniHandler::MaxRetentionMB}};
    for (const auto &r : retention) {
        auto *spin = child<QSpinBox>(r.spin);
        // A value of 0 is the "always" or "no limit" case named in the retention captions.
        EXPECT_EQ(spin->value(), 0) << r.spin;
        EXPECT_EQ(spin->minimum(), 0) << r.spin;
        EXPECT_EQ(spin->maximum(), r.maximum) << r.spin;
    }
}

// Checks that picking a language applies it and stores it immediately, without waiting for OK.
TEST_F(Options, LanguageListPicksTheCurrentOneAndSwitchesAtOnce)
{
    dialog->show();
    auto *languages = child<QComboBox>("ComboBoxLanguages");
    // Each entry shows the language's name and carries its file name as item data, which is the
    // value written to the settings.
    ASSERT_EQ(languages->count(), 2);
    EXPECT_EQ(languages->itemText(0), QStringLiteral("English"));
    EXPECT_EQ(languages->itemData(0).toString(), QStringLiteral("english.lang"));
    EXPECT_EQ(languages->itemText(1), QStringLiteral("Deutsch"));
    EXPECT_EQ(languages->itemData(1).toString(), QStringLiteral("german.lang"));
    EXPECT_EQ(languages->currentText(), QStringLiteral("English"));

    pick("ComboBoxLanguages", QStringLiteral("Deutsch"));
    EXPECT_EQ(translator->Get_Language(), QStringLiteral("Deutsch"));
    EXPECT_EQ(ini->Get_Language(), QStringLiteral("german.lang")) << "stored at once";
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Optionen"));
    // These captions are retranslated in the open dialog, with no need to reopen it.
    EXPECT_EQ(caption("style_CategoryPanel"), QStringLiteral("Darstellung"));
    EXPECT_EQ(caption("language_CategoryPanel"), QStringLiteral("Sprache"));
    EXPECT_EQ(caption("digits_CategoryPanel"), QStringLiteral("Anzahl der Nachkommastellen"));
    EXPECT_EQ(caption("runs_CategoryPanel"), QStringLiteral("Aufgezeichnete Messläufe"));
    EXPECT_EQ(caption("db_CategoryPanel"), QStringLiteral("Datenbank"));
    EXPECT_EQ(child<QPushButton>("db_test_btn")->text(), QStringLiteral("Verbindung testen"));
    // The Logfile caption and the log level items stay in English in every language.
    EXPECT_EQ(caption("logfile_CategoryPanel"), QStringLiteral("Logfile")) << "never translated";
    EXPECT_EQ(child<QPushButton>("ok_btn")->text(), QStringLiteral("Gut"));
    EXPECT_EQ(child<QPushButton>("cancel_btn")->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(child<QLabel>("pressure_title")->text(), QStringLiteral("Druck [bar]"));
    EXPECT_EQ(child<QRadioButton>("log_detailed")->text(), QStringLiteral("Detailed"));

    // Shown again, the list follows the translator.
    dialog->hide();
    // Showing the dialog again reselects the translator's current language rather than keeping the
    // previous selection.
    dialog->show();
    EXPECT_EQ(languages->currentText(), QStringLiteral("Deutsch"));
}

// Checks that a language the combo box never listed leaves the list unselected and is not stored
// or switched by setLang.
TEST_F(Options, LanguageMissingFromTheListLeavesItUnselectedAndUnchanged)
{
    // The file is created in the translator's folder after the list was built, so the combo box
    // has no entry for it.
    language("later.lang", {"languageName=Later"}); // after the translator listed the folder
    translator->Set_Language(QStringLiteral("later.lang"));
    dialog->show();
    EXPECT_EQ(child<QComboBox>("ComboBoxLanguages")->currentIndex(), -1);
    // With no item selected, setLang switches nothing and writes nothing. The translator keeps the
    // name read from the file's languageName line, and the settings keep english.lang.
    dialog->setLang(true);
    EXPECT_EQ(translator->Get_Language(), QStringLiteral("Later"));
    EXPECT_EQ(ini->Get_Language(), QStringLiteral("english.lang"));
}

// Checks that a picked look is applied immediately but not written to the settings.
TEST_F(Options, StyleListAppliesAtOnceButStoresNothing)
{
    dialog->show();
    auto *styles = child<QComboBox>("ComboBoxStyles");
    QStringList names;
    for (int i = 0; i < styles->count(); ++i)
        names << styles->itemText(i);
    EXPECT_EQ(names, themes::names());
    // The first list entry is left out before sorting. The remaining five are the carried looks,
    // compared as a set.
    QStringList carried = names.mid(1);
    carried.sort();
    EXPECT_EQ(carried, QStringList({"Amethyst Kamri", "Aqua Light Slate", "Auric", "Carbon", "Lavender Classico"}));
    EXPECT_EQ(styles->currentText(), themes::activeName());

    // The chosen look always differs from the active one, so the pick is a real change.
    const QString other = themes::activeName() == QStringLiteral("Carbon") ? QStringLiteral("Auric")
                                                                            : QStringLiteral("Carbon");
    pick("ComboBoxStyles", other);
    EXPECT_EQ(themes::activeName(), other);
    EXPECT_EQ(dialog->Get_style_name(), other);
    EXPECT_EQ(dialog->Get_style_index(), names.indexOf(other));
    // The stored style index stays at the fixture's value of 3, because the dialog only reports
    // the name and index through its getters.
    EXPECT_EQ(ini->Get_style(), 3) << "stored only by the main window on OK";

    // A look applied elsewhere is the one selected at the next opening.
    themes::apply(QStringLiteral("Lavender Classico"));
    // Hiding and showing again makes the dialog reselect the look that is currently active.
    dialog->hide();
    dialog->show();
    EXPECT_EQ(styles->currentText(), QStringLiteral("Lavender Classico"));
}

// Cancel runs first and OK second. Each round starts from the same stored values, so the two
// outcomes can be compared directly.
TEST_F(Options, OkStoresTheDigitsAndRetentionAndCancelDoesNot)
{
    const CloseCase cases[] = {{"cancel_btn", QDialog::Rejected, false}, {"ok_btn", QDialog::Accepted, true}};
    for (const CloseCase &c : cases) {
        SCOPED_TRACE(c.button);
        ini->Set_pressure_digits(3);
        ini->Set_temperature_digits(2);
        ini->Set_dbRetentionDays(0);
        ini->Set_dbRetentionMB(250);
        int shownDays = -1, shownMB = -1;
        // The callback receives the dialog while exec() is showing it. ran() confirms that it was
        // called before exec() returned.
        DialogDriver<Toption_Form> driver([&](Toption_Form &shown) {
            auto spin = [&shown](const char *name) { return shown.findChild<QSpinBox *>(QString::fromLatin1(name)); };
            shownDays = spin("retention_days_spin")->value();
            shownMB = spin("retention_mb_spin")->value();
            // Both values are outside the 0 to 5 range, so the spin boxes clamp 9 to 5 and -4 to
            // 0. Those clamped values are what OK must store.
            spin("pressure_digits_spin")->setValue(9);
            spin("temperature_digits_spin")->setValue(-4);
            spin("retention_days_spin")->setValue(30);
            // Setting 0 shows that 0 MB is stored as "no limit" and is not rejected.
            spin("retention_mb_spin")->setValue(0);
            shown.findChild<QPushButton *>(QString::fromLatin1(c.button))->click();
        });
        EXPECT_EQ(dialog->exec(), c.result);
        ASSERT_TRUE(driver.ran());
        EXPECT_EQ(shownDays, 0) << "each opening shows what is stored";
        EXPECT_EQ(shownMB, 250);
        EXPECT_EQ(ini->Get_pressure_digits(), c.stored ? 5 : 3) << "kept within 0 to 5";
        EXPECT_EQ(ini->Get_temperature_digits(), c.stored ? 0 : 2);
        EXPECT_EQ(ini->Get_dbRetentionDays(), c.stored ? 30 : 0);
        EXPECT_EQ(ini->Get_dbRetentionMB(), c.stored ? 0 : 250);
    }
    // Each opening shows what is stored.
    ini->Set_pressure_digits(1);
    dialog->show();
    EXPECT_EQ(child<QSpinBox>("pressure_digits_spin")->value(), 1);
}

TEST_F(Options, LogRadioGroupHoldsOneOrNoItem)
{
    const struct {
        int set;
        int got;
        const char *checked;
    } cases[] = {{2, 2, "log_detailed"}, {0, 0, "log_normal"}, {1, 1, "log_error"}, {-1, -1, nullptr}, {7, -1, nullptr}};
    for (const auto &c : cases) {
        dialog->Set_log_index(c.set);
        EXPECT_EQ(dialog->Get_log_index(), c.got) << c.set;
        for (const char *item : {"log_normal", "log_error", "log_detailed"}) {
            EXPECT_EQ(child<QRadioButton>(item)->isChecked(), c.checked && QLatin1String(item) == QLatin1String(c.checked))
                << c.set << " " << item;
        }
    }
    // Clicking an item updates the index that the getter reports.
    child<QRadioButton>("log_error")->click();
    EXPECT_EQ(dialog->Get_log_index(), 1);
}

TEST_F(Options, PanelsFoldAwayAndBackByTheirCaptionBar)
{
    dialog->show();
    auto *panel = child<TCategoryPanel>("digits_CategoryPanel");
    QWidget *content = child<QWidget>("digits_CategoryPanel_client");
    // y = 8 lies inside the caption bar, so the click toggles the panel. Folding leaves only the
    // bar's height and hides the client widget.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(40, 8));
    EXPECT_TRUE(panel->collapsed());
    EXPECT_EQ(panel->height(), TCategoryPanel::HeaderHeight);
    EXPECT_FALSE(content->isVisible());
    // This click lands 10 px below the bar, which is outside the folded panel's height. It must
    // not change the state.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(40, TCategoryPanel::HeaderHeight + 10));
    EXPECT_TRUE(panel->collapsed()) << "a click below the bar does not fold";
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(40, 8));
    EXPECT_FALSE(panel->collapsed());
    // Unfolding restores the designed height of 109 from the layout test.
    EXPECT_EQ(panel->height(), 109);
    EXPECT_TRUE(content->isVisible());
}

namespace {

// The controls a user works with in one panel (not the parts Qt builds them of).
QList<QWidget *> controlsOf(const TCategoryPanel &panel)
{
    QList<QWidget *> controls;
    // The search is recursive, so the result also includes controls nested inside group boxes and
    // client widgets.
    for (QWidget *w : panel.findChildren<QWidget *>()) {
        const bool control = qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
                             qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
                             qobject_cast<QLineEdit *>(w);
        // Qt names the widgets it builds inside its controls with a "qt_" prefix (for example, a
        // spin box's own line edit). These are skipped so that each control counts only once.
        if (control && !w->objectName().startsWith(QLatin1String("qt_")))
            controls << w;
    }
    return controls;
}

// Empty when a control shows its whole caption: a word-wrapped label all its lines, any other
// caption its full width.
QString cutCaption(const QWidget &w)
{
    if (const auto *label = qobject_cast<const QLabel *>(&w)) {
        // An empty label, such as the connection result before a test, has no caption that could
        // be cut.
        if (label->text().isEmpty())
            return {};
        if (label->wordWrap()) {
            // For a wrapped label, the height it needs at its current width is compared with the
            // height it has. Its width is fixed, and extra text grows it downwards.
            const int needed = label->heightForWidth(label->width());
            return needed > label->height() ? QStringLiteral("needs %1 px of height").arg(needed) : QString();
        }
        // A single-line label or a button needs its size hint's full width. Any shortfall is
        // reported as a number of pixels.
        const int needed = label->sizeHint().width();
        return needed > label->width() ? QStringLiteral("needs %1 px of width").arg(needed) : QString();
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(&w)) {
        const int needed = button->sizeHint().width();
        return needed > button->width() ? QStringLiteral("needs %1 px of width").arg(needed) : QString();
    }
    // Combo boxes, spin boxes and line edits have no caption of their own to check.
    return {};
}

} // namespace

TEST_F(Options, FitsASmallScreenWithEveryControlInReachAndEveryCaptionWhole)
{
    // Leaves a 768-pixel laptop screen room for a task bar and the dialog's title bar.
    constexpr int Bound = 600;
    // The shipped language files are in the languages folder beside the test executable.
    const QString shipped = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("languages"));
    const struct {
        const char *language;
        bool shipped; // else this test's own folder, where it is missing: every text at its default
        const char *testButton;
    } cases[] = {{"none.lang", false, "Test connection"},
                 {"english.lang", true, "Test connection"},
                 {"german.lang", true, "Verbindung testen"}};
    auto *scroll = child<QScrollArea>("panels_scroll");
    QWidget *area = child<QWidget>("panels_area");
    QWidget *view = scroll->viewport();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // Only the shipped cases switch the translator's folder, and the switch stays in effect.
        // So none.lang must come first, while the fixture's own folder is still in use.
        if (c.shipped)
            translator->setPath(shipped);
        translator->Set_Language(QString::fromLatin1(c.language));
        dialog->show();
        // If the wrong language loaded, the measurements below would check the wrong captions, so
        // the test stops here.
        ASSERT_EQ(child<QPushButton>("db_test_btn")->text(), QString::fromUtf8(c.testButton));

        // The size hint, the minimum size hint and the actual height must all stay within the
        // bound. Otherwise a window manager could still grow the dialog past it.
        EXPECT_LE(dialog->sizeHint().height(), Bound);
        EXPECT_LE(dialog->minimumSizeHint().height(), Bound);
        EXPECT_LE(dialog->height(), Bound);
        // Open panels total 723 px at their designed heights, which exceeds the view, so the
        // vertical bar must appear.
        EXPECT_TRUE(scroll->verticalScrollBar()->isVisible()) << "all panels open are taller than that";
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "nothing beside the view";

        const QList<TCategoryPanel *> panels = area->findChildren<TCategoryPanel *>();
        EXPECT_EQ(panels.size(), 6);
        for (const TCategoryPanel *panel : panels) {
            // The caption bar leaves 8 px before the caption and room for its chevron after.
            QFont bold = panel->font();
            bold.setBold(true);
            EXPECT_LE(QFontMetrics(bold).horizontalAdvance(panel->caption()), panel->width() - 36)
                << panel->caption().toStdString();
            const QList<QWidget *> controls = controlsOf(*panel);
            EXPECT_FALSE(controls.isEmpty()) << panel->objectName().toStdString();
            for (QWidget *control : controls) {
                const std::string name = control->objectName().toStdString();
                // Scrolled as far as it goes towards the control's top.
                scroll->verticalScrollBar()->setValue(control->mapTo(area, QPoint(0, 0)).y());
                const QRect inView(control->mapTo(view, QPoint(0, 0)), control->size());
                // The control's rectangle must lie entirely inside the viewport, so that none of
                // it is out of reach at any scroll position.
                EXPECT_EQ(inView.intersected(view->rect()), inView) << name;
                EXPECT_EQ(cutCaption(*control), QString()) << name;
            }
        }
        // Hiding before the next language means the next show() lays the dialog out again with the
        // new captions.
        dialog->hide();
    }

    // Made as tall as the panels, the dialog shows them all and no scroll bar.
    dialog->show();
    // The new height equals the panels' minimum height plus the bottom bar, so the viewport can
    // hold every panel at once.
    dialog->resize(dialog->width(), area->minimumSizeHint().height() + child<QWidget>("bottom_bar")->height());
    // The scroll bar is hidden after the layout reacts to the resize, so the check waits while
    // events are processed.
    EXPECT_TRUE(wait_until::pumping([&] { return !scroll->verticalScrollBar()->isVisible(); }));
    EXPECT_EQ(view->height(), area->minimumSizeHint().height());
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
}

TEST_F(Options, ScrollBarsOfAnotherLookLeaveThePanelsTheirWidth)
{
    dialog->show();
    auto *scroll = child<QScrollArea>("panels_scroll");
    // This is the width the panels need, measured before the look changes.
    const int panelsWidth = child<QWidget>("panels_area")->minimumWidth();
    // Looks whose scroll bars differ in width; the look in use comes back after the test.
    for (const char *key : {"Windows", "Fusion"}) {
        SCOPED_TRACE(key);
        // setStyle returns null for an unknown style key, so the test stops when either style is
        // unavailable.
        ASSERT_NE(QApplication::setStyle(QString::fromLatin1(key)), nullptr);
        // After the style change, the scroll area lays itself out again. The checks wait until the
        // vertical bar is visible once more.
        ASSERT_TRUE(wait_until::pumping([&] { return scroll->verticalScrollBar()->isVisible(); }));
        // The viewport keeps the panels' full width whatever width the scroll bar takes, so
        // nothing needs horizontal scrolling.
        EXPECT_EQ(scroll->viewport()->width(), panelsWidth);
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    }
}

TEST_F(Options, TabBringsEachControlIntoView)
{
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    auto *scroll = child<QScrollArea>("panels_scroll");
    QWidget *view = scroll->viewport();
    // Starting focus on the style list means the first Tab moves to the language list, the first
    // entry in the expected chain.
    child<QComboBox>("ComboBoxStyles")->setFocus();
    QStringList reached;
    // Capping the loop at 40 steps ends it even if the focus chain never reaches OK.
    for (int i = 0; i < 40 && !reached.contains(QStringLiteral("ok_btn")); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // A spin box holds the focus in a line edit of its own.
        QWidget *control = focused->objectName().startsWith(QLatin1String("qt_")) ? focused->parentWidget() : focused;
        reached << control->objectName();
        // Only controls inside the scrolled area are checked for visibility. Cancel and OK sit in
        // the bottom bar, which does not scroll.
        if (scroll->isAncestorOf(control)) {
            const QRect inView(control->mapTo(view, QPoint(0, 0)), control->size());
            EXPECT_EQ(inView.intersected(view->rect()), inView) << control->objectName().toStdString();
        }
    }
    const QStringList chain = {"ComboBoxLanguages", "log_normal", "pressure_digits_spin", "temperature_digits_spin",
                               "retention_days_spin", "retention_mb_spin", "db_type_combo", "db_tls_check",
                               "db_host_edit", "db_port_spin", "db_name_edit", "db_user_edit", "db_password_edit",
                               "db_timeout_spin", "db_test_btn", "cancel_btn", "ok_btn"};
    // Only one radio item appears in the chain, so Tab enters the log group once instead of
    // visiting each item.
    EXPECT_EQ(reached, chain);
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0) << "scrolled down to the lowest controls";
}

// The wheel over a number or a list the user has not clicked into scrolls the panels and leaves
// the value; once the field has the focus, the wheel is the field's.
TEST_F(Options, TheWheelScrollsPastFieldsUntilOneIsClicked)
{
    // At a height of 400 px, the panels are taller than the view, which the assertion below
    // requires.
    dialog->resize(dialog->width(), 400);
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    auto *scroll = child<QScrollArea>("panels_scroll");
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the panels must scroll for this test";
    // To the field: a wheel event sent, unlike one from the window system, does not travel from a
    // spin box's own line edit up to the spin box.
    const auto wheel_down = [](QWidget *field) {
        const QPointF at(field->width() / 2.0, field->height() / 2.0);
        // An angle delta of -120 is one wheel notch downwards.
        QWheelEvent event(at, field->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(field, &event);
    };
    auto *days = child<QSpinBox>("retention_days_spin");
    auto *type = child<QComboBox>("db_type_combo");
    days->setValue(5);
    // Each field gets its own round: the panels start at the top and focus is on another control,
    // so the field has not been clicked into.
    for (QWidget *field : {static_cast<QWidget *>(days), static_cast<QWidget *>(type)}) {
        scroll->verticalScrollBar()->setValue(0);
        child<QComboBox>("ComboBoxStyles")->setFocus();
        wheel_down(field);
        EXPECT_GT(scroll->verticalScrollBar()->value(), 0) << field->objectName().toStdString();
    }
    EXPECT_EQ(days->value(), 5) << "the wheel changed a number it only passed over";
    // Index 0 shows that the wheel did not change the selected database type.
    EXPECT_EQ(type->currentIndex(), 0);

    // Giving the spin box focus stands in for clicking it. One notch down then lowers 5 to 4 and
    // leaves the scroll position unchanged.
    days->setFocus();
    const int scrolled = scroll->verticalScrollBar()->value();
    wheel_down(days);
    EXPECT_EQ(days->value(), 4) << "a clicked field takes the wheel";
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
}
