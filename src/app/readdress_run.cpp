/*
 * Turns the session's records of a change of address or a restore into what the user sees: a
 * confirmation dialog before anything is written, status-bar and log lines for each step, and a
 * closing notice or error dialog. started, step and ended share two pieces of state: whether the
 * wait cursor is set, and the text of the last step that failed, which ended uses as the failure's
 * reason. Success ends in a non-modal notice, a failure in a modal error dialog.
 */
#include "app/readdress_run.h"

#include "app/readdress_texts.h"
#include "app/status_bar.h"
#include "services/settings/window_text.h"
#include "services/dialogs/msgDialogForm.h"
#include "services/log/logFile.h"
#include "transmitter/OrvelHandler.h"

#include <QApplication>

using window_text::tr_;

namespace {

// The createDialog result that confirm takes as the Yes button.
constexpr int ResultYes = 6;

} // namespace

TReaddressRun::TReaddressRun(TLogFile &log, TStatusBar &status) : f_log(log), f_status(status)
{
}

TReaddressRun::~TReaddressRun() = default;

bool TReaddressRun::confirm(const session::ProcedureStarted &started)
{
    // Both addresses: the one the transmitter answers at now, and the one it will answer at.
    const QString from = T_SlaveAddr::hex_text(started.from);
    const QString to = T_SlaveAddr::hex_text(started.to);
    // The two questions take their addresses in opposite orders: the restore question names the
    // current address as %1, the re-addressing question names the new one. The arg order follows
    // each text's %1 and %2.
    const QString question =
        started.procedure == session::Procedure::Restore
            ? tr_("restore_confirm",
                  "Write the saved memory image back to the transmitter at %1? It then answers at %2. This uses up one of the changes left.")
                  .arg(from, to)
            : tr_("readdr_question", "Do you wish to continue with assigning new slave address: %1 to device at %2 ?")
                  .arg(to, from);
    // A dialog closed without an answer counts as No.
    return TmsgDialog::createDialog(question, mtConfirmation, {mbYes, mbNo}, mbNo) == ResultYes;
}

void TReaddressRun::started(const session::ProcedureStarted &)
{
    // Cleared so that a reason left by an earlier run never becomes this run's failure text.
    f_failed_text.clear();
    // The window does not respond while the procedure holds the adapter.
    if (!f_cursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // Qt stacks override cursors, and each one needs its own restore. The flag keeps a second
    // started from pushing a second cursor that the single restore in ended would leave behind.
    f_cursor = true;
}

void TReaddressRun::step(const session::ProcedureStep &step)
{
    const std::optional<readdress_texts::StepReport> report = readdress_texts::step_report(step.step, step.ok, tr_);
    // Steps with no report of their own leave the status bar, the log and f_failed_text untouched.
    if (!report)
        return;
    // Lamp 1 is green and 2 is red in TStatusBar::led_color.
    f_status.set_led(step.ok ? 1 : 2);
    f_status.set_left(report->left);
    f_status.set_middle(report->middle);
    // Kept for ended, since later steps may replace the status bar's middle text before the
    // procedure ends.
    if (!step.ok)
        f_failed_text = report->middle;
    f_log.addEvent(catCommunication, step.ok ? lNormal : lError, report->logLine);
}

void TReaddressRun::not_started(const session::ProcedureNotStarted &why)
{
    // Only an adapter already in use is logged here; any other reason returns without a trace from
    // this class.
    if (why.why != session::ProcedureNotStarted::Why::AdapterInUse)
        return;
    f_log.addEvent(catCommunication, lError,
                   why.procedure == session::Procedure::Restore
                       ? QStringLiteral("Restore not started: the adapter is in use")
                       : QStringLiteral("Re-addressing not started: the adapter is in use"));
}

QString TReaddressRun::show_refusal(readdress::Refusal why, const QList<int> &matching)
{
    const readdress_texts::RefusalReport refusal = readdress_texts::refusal_report(why, tr_, matching);
    f_log.addEvent(catCommunication, lError, refusal.logLine);
    f_status.set_led(2);
    f_status.set_left(tr_("Error", "Error"));
    f_status.set_middle(refusal.text);
    // Returned so that ended can put the same text into its error dialog.
    return refusal.text;
}

void TReaddressRun::show_notice(const QString &text)
{
    // It does not hold up the scan that follows, and the last one stays until closed or replaced.
    f_notice = std::make_unique<TmsgDialog>(text, mtInformation, QList<TButtonTypes>{mbOk}, msg_dialog::DefaultWidth,
                                            msg_dialog::DefaultHeight, TmsgDialog::defaultIconStripFile());
    // The make_unique assignment above destroys any notice still open, so at most one exists at a
    // time.
    f_notice->setObjectName(QStringLiteral("readdress_done_notice"));
    f_notice->setModal(false);
    f_notice->show();
    f_notice->raise();
    f_notice->activateWindow();
}

void TReaddressRun::ended(const session::ProcedureEnded &ended)
{
    // Restored only when started set it, matching the single push per run.
    if (f_cursor)
        QApplication::restoreOverrideCursor();
    f_cursor = false;
    const bool restore = ended.procedure == session::Procedure::Restore;
    const readdress::Outcome &outcome = ended.outcome;
    // On success the notice carries the done text, plus the late text on a second line when
    // late_report found a recovered step or a late answer. That note is logged as an error.
    if (outcome.succeeded()) {
        f_log.addEvent(catCommunication, lNormal,
                       restore ? QStringLiteral("Restore of the memory image completed")
                               : QStringLiteral("Re-addressing succesfully completed"));
        const readdress_texts::Report done = readdress_texts::done_report(restore, ended.from, outcome.answers_at, tr_);
        const readdress_texts::Report late = readdress_texts::late_report(outcome, tr_);
        f_status.set_led(1);
        f_status.set_middle(done.text);
        f_log.addEvent(catCommunication, lNormal, done.logLine);
        if (!late.logLine.isEmpty())
            f_log.addEvent(catCommunication, lError, late.logLine);
        show_notice(late.text.isEmpty() ? done.text : done.text + u'\n' + late.text);
        return;
    }
    // A failure at Confirm means the user answered No: it is logged as a normal event and no
    // dialog appears.
    if (outcome.failed == readdress::Step::Confirm) {
        f_log.addEvent(catCommunication, lNormal,
                       restore ? QStringLiteral("User canceled the restore")
                               : QStringLiteral("User canceled re-addressing procedure"));
        return;
    }
    // For a Check failure the reason is the refusal text, which show_refusal also puts in the
    // status bar. Otherwise it is the last failed step's text, falling back to the status bar's
    // middle text when no reported step failed.
    QString reason = outcome.failed == readdress::Step::Check ? show_refusal(outcome.refusal, ended.matching)
                     : f_failed_text.isEmpty()                 ? f_status.middle()
                                                               : f_failed_text;
    f_log.addEvent(catCommunication, lError,
                   restore ? QStringLiteral("Error restoring the memory image")
                           : QStringLiteral("Error re-addressing device"));
    // After a failed step the procedure looked for the transmitter; a refusal left it where it was.
    if (outcome.failed != readdress::Step::Check) {
        const readdress_texts::WhereReport where = readdress_texts::where_it_answers(outcome.answers_at, tr_);
        f_log.addEvent(catCommunication, lError, where.logLine);
        reason += u'\n' + where.text;
        // Only when the write had begun are the damage warning and the way back appended, each on
        // its own line.
        if (outcome.written) {
            const readdress_texts::Report damage = readdress_texts::written_report(tr_);
            f_log.addEvent(catCommunication, lError, damage.logLine);
            reason += u'\n' + damage.text;
        }
    }
    // Example: a re-addressing whose Write step failed after writing shows the title and a colon,
    // then one line each for the step's text, where the transmitter answers, and the damage note.
    TmsgDialog::createDialog((restore ? tr_("restore_failed", "Restore failed") : tr_("readdr_failed", "Re-addressing failed")) +
                                 QStringLiteral(":\n") + reason,
                             mtError, {mbOk});
}
