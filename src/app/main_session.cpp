// What the session publishes, each record to the window operation that shows it.
#include "app/main.h"

#include "app/new_address_group.h"
#include "app/readdress_journal_flow.h"
#include "app/readdress_run.h"
#include "services/settings/window_text.h"
#include "ui_main.h"

#include <QLocale>
#include <QTimer>
#include <type_traits>
#include <utility>

using window_text::tr_;

// Sends each record to the operation that shows it, by the record's type. A type without a branch
// here compiles to nothing and the record is dropped.
void Tmain_Form::show_record(const session::Record &record)
{
    std::visit(
        [this](const auto &r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, session::BusFound>)
                show_slaveAddr(r);
            else if constexpr (std::is_same_v<R, session::IdentityRead>)
                show_pressure_scaling(r.transmitter);
            else if constexpr (std::is_same_v<R, session::StatusRead>)
                update_status_Gui(r.transmitter);
            else if constexpr (std::is_same_v<R, session::MemoryRead>)
                memory_map_display(r.transmitter);
            else if constexpr (std::is_same_v<R, session::ScanFailed>)
                show_scan_error(r);
            else if constexpr (std::is_same_v<R, session::Measurement>)
                r.in_run ? updateGui_meas(r) : update_single_meas(r);
            else if constexpr (std::is_same_v<R, session::MeasurementFailed>)
                on_comm_error(0, 0);
            else if constexpr (std::is_same_v<R, session::RunTransmitter>)
                run_transmitter(r);
            else if constexpr (std::is_same_v<R, session::RunStarted>)
                run_started(r);
            else if constexpr (std::is_same_v<R, session::RunEnded>)
                run_ended(r);
            else if constexpr (std::is_same_v<R, session::WorkerFailed>)
                updateGui(r.message);
            else if constexpr (std::is_same_v<R, session::ProcedureStarted>)
                f_readdress_run->started(r);
            else if constexpr (std::is_same_v<R, session::ProcedureStep>) {
                f_readdress_run->step(r);
                // At the Verify step the memory map window is also shown and raised.
                if (r.step == readdress::Step::Verify)
                    show_memory_map();
            } else if constexpr (std::is_same_v<R, session::ProcedureNotStarted>)
                f_readdress_run->not_started(r);
            else if constexpr (std::is_same_v<R, session::ProcedureEnded>)
                procedure_ended(r);
            else if constexpr (std::is_same_v<R, session::RecordingProblem>)
                recording_problem(r);
            else if constexpr (std::is_same_v<R, session::RunsRemoved>)
                fLog->addEvent(catDB, r.ok ? lNormal : lError, r.text);
            else if constexpr (std::is_same_v<R, session::ServerReachable>)
                fLog->addEvent(catDB, r.reachable ? lNormal : lError, r.text);
            else if constexpr (std::is_same_v<R, session::ServerWaiting>)
                show_server_waiting(r.waiting);
        },
        record);
}

// The order is fixed. The journal records the end first. Then the readdressed signal goes out. The
// picked new address is forgotten only after a successful Readdress. Then the run view ends.
// std::exchange clears the close request that closeEvent stored while it reads it. The close is
// queued with a zero-delay timer, so it runs after this record's handling returns rather than
// inside the session's signal.
void Tmain_Form::procedure_ended(const session::ProcedureEnded &ended)
{
    f_journal->recorded(ended);
    emit readdressed(ended.succeeded());
    if (ended.succeeded() && ended.procedure == session::Procedure::Readdress)
        f_new_address->forget_pick();
    f_readdress_run->ended(ended);
    if (std::exchange(f_close_after_procedure, false))
        QTimer::singleShot(0, this, [this] { close(); });
}

// The count is kept so that translateGui can rebuild the text. The panel is hidden at zero or
// below. The number gets the locale's digit grouping, for example 12345 gives "12,345" in an
// English locale.
void Tmain_Form::show_server_waiting(std::int64_t waiting)
{
    f_server_waiting = waiting;
    ui->status_server_Panel->setVisible(waiting > 0);
    ui->status_server_label->setText(
        tr_("server_rows_waiting", "%1 waiting for the server").arg(QLocale().toString(qlonglong(waiting))));
}
