/*
 * An options dialog that edits style, language, number digits, run retention, a log-level radio
 * group and database connection settings in a TIniHandler, either the one passed in or the
 * singleton. The constructor sets up the form, makes spin boxes and combo boxes ignore the wheel
 * unless focused, fixes the width and fills the fixed lists. Each non-spontaneous show reloads the
 * values through FormShow. Language and style picks take effect at once, while OK writes the rest
 * and closes only if no write threw EInOutError. A connection test runs server_failure::probe on a
 * pool thread through a QFutureWatcher. A non-null fTest marks a running test, and dropTest
 * releases it when the test finishes or the dialog hides.
 */
#include "services/dialogs/options_frm.h"

#include "services/settings/IniHandler.h"
#include "services/settings/Translator.h"
#include "services/settings/window_text.h"
#include "services/dialogs/themes.h"
#include "services/utils/ZUtils.h"
#include "services/dialogs/msgDialogForm.h"
#include "services/recording/server_failure.h"
#include "services/settings/password_store.h"
#include "ui_options_frm.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFutureWatcher>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// A settings write the system refuses ends the user's step with the store's message.
template <typename Step>
bool reportRefusedWrite(Step step)
{
    // Only EInOutError is caught; any other exception propagates. Writes done before the throw
    // stay done.
    try {
        step();
        return true;
    } catch (const EInOutError &e) {
        TmsgDialog::createDialog(QString::fromLocal8Bit(e.what()), mtError, {mbOk});
        return false;
    }
}

// Each write rewrites the settings file: only what the user changed is written.
template <typename Value, typename Get, typename Set>
void storeChanged(TIniHandler &ini, Get get, Set set, const Value &value)
{
    // The getter and setter are member pointers called through .*; the setter runs only when the
    // stored value differs.
    if ((ini.*get)() != value)
        (ini.*set)(value);
}

} // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar without the standard window
// buttons. fPasswords starts as a new TPasswordStore, which setPasswordStore may replace before
// the dialog is shown.
Toption_Form::Toption_Form(QWidget *parent, TIniHandler *settings)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(std::make_unique<Ui::Toption_Form>()),
      fSettings(settings),
      fPasswords(std::make_unique<TPasswordStore>())
{
    ui->setupUi(this);
    for (QWidget *field : ui->panels_area->findChildren<QWidget *>()) {
        if (qobject_cast<QAbstractSpinBox *>(field) || qobject_cast<QComboBox *>(field)) {
            // StrongFocus leaves out wheel focus, so the wheel alone never focuses the field, and
            // the filter sends it on to the panels.
            field->setFocusPolicy(Qt::StrongFocus);
            field->installEventFilter(this);
        }
    }
    fitPanelsWidth();
    resize(sizeHint());
    // Keeps the spin boxes within the bounds TIniHandler declares.
    ui->retention_days_spin->setMaximum(TIniHandler::MaxRetentionDays);
    ui->retention_mb_spin->setMaximum(TIniHandler::MaxRetentionMB);

    // Ids 0 to 2 are the values Get_log_index and Set_log_index use.
    log_items = new QButtonGroup(this);
    log_items->addButton(ui->log_normal, 0);
    log_items->addButton(ui->log_error, 1);
    log_items->addButton(ui->log_detailed, 2);

    connect(ui->ok_btn, &QPushButton::clicked, this, &Toption_Form::ok_btnClick);
    connect(ui->cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    // Only the user's picks: filling the lists selects items too.
    connect(ui->ComboBoxLanguages, qOverload<int>(&QComboBox::activated), this,
            &Toption_Form::ComboBoxLanguagesChange);
    connect(ui->ComboBoxStyles, qOverload<int>(&QComboBox::activated), this, &Toption_Form::ComboBoxStylesChange);
    connect(ui->db_test_btn, &QPushButton::clicked, this, &Toption_Form::db_test_btnClick);
    FormCreate();
    // This runs after FormCreate because it captions db_type_combo's item 0, which FormCreate
    // adds.
    translateCaptions();
}

// A test under way keeps running on its pool thread; its result is dropped with the watcher.
Toption_Form::~Toption_Form() = default;

void Toption_Form::setPasswordStore(std::unique_ptr<TPasswordStore> store)
{
    fPasswords = std::move(store);
}

TIniHandler *Toption_Form::fIni() const
{
    // Looked up on each call, so a null fSettings always means the singleton.
    return fSettings ? fSettings : TIniHandler::getInstance();
}

void Toption_Form::FormCreate()
{
    // The caption is set in translateCaptions. The data "mysql" is the stored type that
    // showServerSettings matches with findData.
    ui->db_type_combo->addItem(QString(), QStringLiteral("mysql"));
    ui->ComboBoxStyles->addItems(themes::names());
    selectActiveStyle();
}

QSize Toption_Form::sizeHint() const
{
    // The scroll area asks for a few lines only: the dialog rather opens as tall as its panels,
    // up to the bound.
    QSize hint = QDialog::sizeHint();
    const QScrollArea *scroll = ui->panels_scroll;
    // Swaps the scroll area's own small hint for the panels' full height plus its frame on both
    // sides, then caps the result at OpenHeight.
    hint.rheight() += ui->panels_area->sizeHint().height() + 2 * scroll->frameWidth() - scroll->sizeHint().height();
    hint.setHeight(std::min(hint.height(), OpenHeight));
    return hint;
}

// The panels' controls sit at fixed places: the dialog is as wide as they need beside a
// scroll bar, whether or not the bar is shown, and only its height follows the user.
void Toption_Form::fitPanelsWidth()
{
    QScrollArea *scroll = ui->panels_scroll;
    setFixedWidth(ui->panels_area->minimumWidth() + scroll->verticalScrollBar()->sizeHint().width() +
                  2 * scroll->frameWidth());
}

bool Toption_Form::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QWidget *>(watched);
    // A wheel over an unfocused field scrolls the panels instead of changing the field's value.
    // Returning true keeps the event from the field; a focused field receives the wheel as usual.
    if (event->type() == QEvent::Wheel && field && !field->hasFocus()) {
        QCoreApplication::sendEvent(ui->panels_scroll->verticalScrollBar(), event);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool Toption_Form::focusNextPrevChild(bool next)
{
    // Scrolls only when the focus actually moved.
    if (!QDialog::focusNextPrevChild(next))
        return false;
    showWhole(focusWidget());
    return true;
}

// The scroll area by itself scrolls only as far as a text cursor needs: the whole control comes
// into view, and a little of what is around it.
void Toption_Form::showWhole(QWidget *focused)
{
    if (!focused || !ui->panels_area->isAncestorOf(focused))
        return;
    // A spin box keeps the focus in a line edit of its own.
    QWidget *control = qobject_cast<QAbstractSpinBox *>(focused->parentWidget()) ? focused->parentWidget() : focused;
    constexpr int Around = 6;
    const QRect r(control->mapTo(ui->panels_area, QPoint(0, 0)), control->size());
    // The margins are half the control's size plus 6. A 100 x 24 control gets 56 and 18 around its
    // centre, so the whole control and 6 px beyond it come into view.
    ui->panels_scroll->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + Around, r.height() / 2 + Around);
}

void Toption_Form::changeEvent(QEvent *event)
{
    // Another look may bring scroll bars of another width.
    if (event->type() == QEvent::StyleChange)
        fitPanelsWidth();
    QDialog::changeEvent(event);
}

void Toption_Form::selectActiveStyle()
{
    // An active name missing from the list gives -1, which leaves nothing selected.
    ui->ComboBoxStyles->setCurrentIndex(ui->ComboBoxStyles->findText(themes::activeName()));
}

void Toption_Form::showEvent(QShowEvent *event)
{
    // A spontaneous show, one raised by the window system such as a restore, keeps the user's
    // unsaved edits; only show() from code reloads them.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void Toption_Form::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        dropTest();
    QDialog::hideEvent(event);
}

void Toption_Form::FormShow()
{
    // The stored style is applied after this dialog was made: show the one in use.
    selectActiveStyle();
    TTranslator *translator = TTranslator::getInstance();
    ui->ComboBoxLanguages->clear();
    // The list is rebuilt on each show. Each item shows language.second and carries
    // language.first, the file name setLang passes on; the current language is matched by display
    // text.
    for (const TTranslator::Language &language : translator->getLanguages())
        ui->ComboBoxLanguages->addItem(language.second, language.first);
    ui->ComboBoxLanguages->setCurrentIndex(ui->ComboBoxLanguages->findText(translator->Get_Language()));
    TIniHandler *ini = fIni();
    ui->pressure_digits_spin->setValue(ini->Get_pressure_digits());
    ui->temperature_digits_spin->setValue(ini->Get_temperature_digits());
    ui->retention_days_spin->setValue(ini->Get_dbRetentionDays());
    ui->retention_mb_spin->setValue(ini->Get_dbRetentionMB());
    showServerSettings();
    translateCaptions();
}

void Toption_Form::translateCaptions()
{
    using window_text::tr_;
    setWindowTitle(tr_("options", "Options"));
    ui->style_CategoryPanel->setCaption(tr_("style", "Style"));
    ui->language_CategoryPanel->setCaption(tr_("language", "Language"));
    ui->logfile_CategoryPanel->setCaption(tr_("logfile", "Logfile"));
    ui->log_normal->setText(tr_("normal", "Normal"));
    ui->log_error->setText(tr_("error", "Error"));
    ui->log_detailed->setText(tr_("detailed", "Detailed"));
    ui->ok_btn->setText(tr_("ok", "OK"));
    ui->cancel_btn->setText(tr_("cancel", "Cancel"));
    ui->pressure_title->setText(tr_("pressure_display_group", "Pressure [bar]"));
    ui->temperature_title->setText(tr_("temperature_display_group", "Temperature [°C]"));
    ui->digits_CategoryPanel->setCaption(tr_("number_digits", "Number of Digits"));
    ui->runs_CategoryPanel->setCaption(tr_("runs_retention", "Recorded runs"));
    ui->retention_days_title->setText(tr_("retention_days", "Keep runs for at most N days (0: always)"));
    ui->retention_mb_title->setText(tr_("retention_mb", "Keep at most N MB of runs (0: no limit)"));
    ui->db_CategoryPanel->setCaption(tr_("database", "Database"));
    ui->db_type_title->setText(tr_("db_type", "Type"));
    ui->db_type_combo->setItemText(0, tr_("db_type_mysql", "MySQL / MariaDB"));
    ui->db_tls_check->setText(tr_("db_require_tls", "Require TLS"));
    ui->db_host_title->setText(tr_("db_host", "Host"));
    ui->db_port_title->setText(tr_("db_port", "Port"));
    ui->db_timeout_title->setText(tr_("db_timeout", "Time-out [s]"));
    ui->db_name_title->setText(tr_("db_name", "Database name"));
    ui->db_user_title->setText(tr_("db_user", "User"));
    ui->db_password_title->setText(tr_("db_password", "Password"));
    ui->db_test_btn->setText(tr_("db_test", "Test connection"));
}

void Toption_Form::setLang(bool save)
{
    // With no language selected, nothing changes.
    const int index = ui->ComboBoxLanguages->currentIndex();
    if (index < 0)
        return;
    const QString fileName = ui->ComboBoxLanguages->itemData(index).toString();
    // The translator switches before the save, so a refused write still leaves the new language
    // active, and the captions are retranslated either way.
    TTranslator::getInstance()->Set_Language(fileName);
    if (save)
        fIni()->Set_Language(fileName);
}

void Toption_Form::ComboBoxLanguagesChange()
{
    reportRefusedWrite([this] { setLang(true); });
    translateCaptions();
}

void Toption_Form::ComboBoxStylesChange()
{
    // Applied at once; this dialog writes nothing for the style.
    themes::apply(Get_style_name());
}

void Toption_Form::ok_btnClick()
{
    // The digits are always written, while the retention and server values are written only when
    // changed. A refused write stops the remaining writes and keeps the dialog open.
    const bool stored = reportRefusedWrite([this] {
        TIniHandler *ini = fIni();
        ini->Set_pressure_digits(ui->pressure_digits_spin->value());
        ini->Set_temperature_digits(ui->temperature_digits_spin->value());
        storeChanged(*ini, &TIniHandler::Get_dbRetentionDays, &TIniHandler::Set_dbRetentionDays,
                     ui->retention_days_spin->value());
        storeChanged(*ini, &TIniHandler::Get_dbRetentionMB, &TIniHandler::Set_dbRetentionMB,
                     ui->retention_mb_spin->value());
        storeServerSettings();
    });
    if (stored)
        accept();
}

int Toption_Form::Get_log_index() const
{
    // Returns -1 when no item is checked.
    return log_items->checkedId();
}

void Toption_Form::Set_log_index(int index)
{
    if (QAbstractButton *item = log_items->button(index)) {
        item->setChecked(true);
        return;
    }
    // An exclusive group keeps one item checked; let go of it to show none.
    log_items->setExclusive(false);
    for (QAbstractButton *item : log_items->buttons())
        item->setChecked(false);
    log_items->setExclusive(true);
}

int Toption_Form::Get_style_index() const
{
    return ui->ComboBoxStyles->currentIndex();
}

QString Toption_Form::Get_style_name() const
{
    return ui->ComboBoxStyles->currentText();
}

void Toption_Form::showServerSettings()
{
    TIniHandler *ini = fIni();
    // A type this program does not offer stays as it is stored.
    const QString type = ini->Get_dbType();
    // An unknown stored type is added with its own text as caption, so OK writes it back
    // unchanged.
    int typeIndex = ui->db_type_combo->findData(type);
    if (typeIndex < 0) {
        ui->db_type_combo->addItem(type, type);
        typeIndex = ui->db_type_combo->count() - 1;
    }
    ui->db_type_combo->setCurrentIndex(typeIndex);
    ui->db_host_edit->setText(ini->Get_dbHost());
    ui->db_port_spin->setValue(ini->Get_dbPort());
    ui->db_timeout_spin->setValue(ini->Get_dbTimeout());
    ui->db_name_edit->setText(ini->Get_dbName());
    ui->db_user_edit->setText(ini->Get_dbLoginName());
    ui->db_tls_check->setChecked(ini->Get_dbRequireTLS());
    // Remembers the shown password, so storeServerSettings writes to the store only after an edit.
    fShownPassword = fPasswords->read(*ini);
    ui->db_password_edit->setText(fShownPassword);
    ui->db_test_result_lbl->clear();
    ui->db_test_result_lbl->setToolTip(QString());
}

void Toption_Form::storeServerSettings()
{
    TIniHandler &ini = *fIni();
    const server_failure::Params p = serverParams();
    storeChanged(ini, &TIniHandler::Get_dbType, &TIniHandler::Set_dbType, p.type);
    storeChanged(ini, &TIniHandler::Get_dbHost, &TIniHandler::Set_dbHost, p.host);
    storeChanged(ini, &TIniHandler::Get_dbPort, &TIniHandler::Set_dbPort, p.port);
    storeChanged(ini, &TIniHandler::Get_dbTimeout, &TIniHandler::Set_dbTimeout, p.timeoutSeconds);
    storeChanged(ini, &TIniHandler::Get_dbName, &TIniHandler::Set_dbName, p.database);
    storeChanged(ini, &TIniHandler::Get_dbLoginName, &TIniHandler::Set_dbLoginName, p.user);
    storeChanged(ini, &TIniHandler::Get_dbRequireTLS, &TIniHandler::Set_dbRequireTLS, p.requireTls);
    // Compared with the password shown, not with the store, which is read only in
    // showServerSettings.
    if (p.password != fShownPassword) {
        fPasswords->write(ini, p.password);
        fShownPassword = p.password;
    }
}

server_failure::Params Toption_Form::serverParams() const
{
    server_failure::Params p;
    p.type = ui->db_type_combo->currentData().toString();
    // Host, database name and user are trimmed; the password is taken exactly as typed.
    p.host = ui->db_host_edit->text().trimmed();
    p.port = uint16_t(ui->db_port_spin->value());
    p.timeoutSeconds = ui->db_timeout_spin->value();
    p.database = ui->db_name_edit->text().trimmed();
    p.user = ui->db_user_edit->text().trimmed();
    p.password = ui->db_password_edit->text();
    p.requireTls = ui->db_tls_check->isChecked();
    return p;
}

void Toption_Form::db_test_btnClick()
{
    // Only one test runs at a time.
    if (fTest)
        return;
    // Copied at the click and captured by value, so the result is worded for the values actually
    // tested, even if the fields change meanwhile.
    const server_failure::Params params = serverParams();
    ui->db_test_btn->setEnabled(false);
    ui->db_test_result_lbl->setStyleSheet(QString());
    ui->db_test_result_lbl->setToolTip(QString());
    ui->db_test_result_lbl->setText(window_text::tr_("db_testing", "Testing the connection …"));
    // The probe may wait for the whole time-out: never on this thread.
    fTest = new QFutureWatcher<server_failure::Outcome>(this);
    connect(fTest, &QFutureWatcherBase::finished, this, [this, params] {
        // The result is read before dropTest schedules the watcher for deletion.
        const server_failure::Outcome outcome = fTest->result();
        dropTest();
        showTestResult(outcome, params);
    });
    // probe runs on Qt's global thread pool; the watcher, owned by this dialog, delivers finished
    // on the GUI thread.
    fTest->setFuture(QtConcurrent::run(&server_failure::probe, params));
}

void Toption_Form::showTestResult(const server_failure::Outcome &outcome, const server_failure::Params &params)
{
    // Coloured by outcome.connected().
    ui->db_test_result_lbl->setStyleSheet(outcome.connected() ? QStringLiteral("color: #1b7a2e;")
                                                              : QStringLiteral("color: #c62828;"));
    const QString words = server_failure::words(outcome, params, window_text::tr_);
    ui->db_test_result_lbl->setText(words);
    // The server's own text can be long: whole in the tip where the label cuts it.
    ui->db_test_result_lbl->setToolTip(words);
}

void Toption_Form::dropTest()
{
    if (!fTest)
        return;
    // Dropping only this dialog's connections means a test that finishes after a hide reaches no
    // handler. deleteLater is used because this may run inside the watcher's own finished signal.
    fTest->disconnect(this);
    fTest->deleteLater();
    fTest = nullptr;
    ui->db_test_btn->setEnabled(true);
}
