// Where the session's runs are recorded, how long they are kept, and their copy and the
// journal's on a database server.
#include "session/session.h"

#include "session/run_forwarder.h"
#include "session/run_recorder.h"

#include <utility>

void TSession::configure_recording(const TRecordingSettings &settings)
{
    const TRecordingSettings before = std::exchange(f_recording, settings);
    const bool new_recorder = !f_recorder || settings.folder != before.folder;
    if (new_recorder) {
        if (f_run)
            f_run->set_recorder(nullptr);
        f_forwarder.reset();
        f_recorder.reset();
        if (!settings.folder.isEmpty()) {
            f_recorder = std::make_unique<TRunRecorder>(settings.folder);
            connect(f_recorder.get(), &TRunRecorder::problem, this,
                    [this](bool ok, const QString &text) { publish(session::RecordingProblem{ok, text}); });
            connect(f_recorder.get(), &TRunRecorder::runs_removed, this,
                    [this](bool ok, const QList<std::int64_t> &removed, const QString &text) {
                        publish(session::RunsRemoved{ok, removed, text});
                    });
            f_recorder->set_open_runs(f_open_runs);
        }
    }
    // The server first: retention keeps what it lacks, from its very first pass on.
    if (new_recorder || settings.server != before.server || settings.bench != before.bench)
        forward();
    // Applied every time: runs beyond limits made tighter go at once.
    if (f_recorder && (settings.retention_days > 0 || settings.retention_megabytes > 0 ||
                       before.retention_days > 0 || before.retention_megabytes > 0))
        f_recorder->set_retention(settings.retention_days, settings.retention_megabytes);
    if (new_recorder && f_run)
        f_run->set_recorder(f_recorder.get());
}

void TSession::forward()
{
    const bool forwarded = f_forwarder != nullptr;
    const std::optional<server_failure::Params> &server = f_recording.server;
    if (f_recorder) {
        f_recorder->set_on_commit({});
        // Never cleared in between while a server stays set: retention would take that moment.
        f_recorder->set_forwarded_to(server ? run_forwarder::server_key(*server) : QString());
    }
    f_forwarder.reset();
    if (!server || !f_recorder) {
        // Nothing waits for a server that is no longer set.
        if (forwarded)
            publish(session::ServerWaiting{0});
        return;
    }
    run_forwarder::Config config;
    config.server = *server;
    config.runs_file = f_recorder->file();
    config.journal_folder = f_journal_folder;
    config.bench = f_recording.bench;
    f_forwarder = std::make_unique<TRunForwarder>(config);
    connect(f_forwarder.get(), &TRunForwarder::reachable_changed, this,
            [this](bool reachable, const QString &text) { publish(session::ServerReachable{reachable, text}); });
    connect(f_forwarder.get(), &TRunForwarder::waiting_changed, this,
            [this](qint64 waiting) { publish(session::ServerWaiting{waiting}); });
    f_recorder->set_on_commit(f_forwarder->waker());
}
