// The session's copy of its runs and journal on a database server.
#include "session/session.h"

#include "session/run_forwarder.h"
#include "session/run_recorder.h"

void TSession::set_server(const std::optional<server_failure::Params> &server, const QString &bench)
{
    f_server = server;
    f_bench = bench;
    forward();
}

void TSession::forward()
{
    if (f_recorder) {
        f_recorder->set_on_commit({});
        f_recorder->set_forwarded_to({});
    }
    const bool forwarded = f_forwarder != nullptr;
    f_forwarder.reset();
    if (!f_server || !f_recorder) {
        // Nothing waits for a server that is no longer set.
        if (forwarded)
            publish(session::ServerWaiting{0});
        return;
    }
    run_forwarder::Config config;
    config.server = *f_server;
    config.runs_file = f_recorder->file();
    config.journal_folder = f_journal_folder;
    config.bench = f_bench;
    f_forwarder = std::make_unique<TRunForwarder>(config);
    connect(f_forwarder.get(), &TRunForwarder::reachable_changed, this,
            [this](bool reachable, const QString &text) { publish(session::ServerReachable{reachable, text}); });
    connect(f_forwarder.get(), &TRunForwarder::waiting_changed, this,
            [this](qint64 waiting) { publish(session::ServerWaiting{waiting}); });
    f_recorder->set_on_commit(f_forwarder->waker());
    f_recorder->set_forwarded_to(run_forwarder::server_key(config.server));
}
