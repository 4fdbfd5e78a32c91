// Forwards the recorded runs and the re-addressing journal from the local file, the first and
// always-working record, to a database server, which may be away. What the server holds is
// remembered per server in the local file, after the server has committed it: a pass cut off
// anywhere sends its last batch again, which the server ignores, and never leaves a gap.
// Threading: the forwarder's public functions belong to the thread that made it (the main
// thread), but for wake(), which any thread may call; its signals are emitted on that thread.
// forward_pass() runs on any one thread with connections of its own.
#pragma once

#include "services/recording/server_failure.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class TRunDatabase;
class TServerDatabase;

namespace run_forwarder {

struct Config {
    server_failure::Params server;
    QString runs_file;      // the file of recorded runs
    QString journal_folder; // where the re-addressing journal lies; empty: none is forwarded
    QString bench;          // this computer's name on the server
};

// The server's name in the local file's progress: another server starts from the beginning.
QString server_key(const server_failure::Params &params);

struct Counts {
    std::int64_t rows = 0;          // rows sent in this pass
    std::int64_t runs_ended = 0;    // runs whose end was sent
    std::int64_t journal_lines = 0; // journal lines sent
    std::int64_t waiting = 0;       // rows and journal lines still waiting after the pass
};

// Sends what the server lacks, in batches, until all is sent, `stop` is set or a step fails.
// Empty on success, else why (the server's failure in `failure`, a local one as text).
QString forward_pass(const Config &config, TRunDatabase &local, TServerDatabase &server, Counts &counts,
                     server_failure::Outcome &failure, const std::atomic<bool> &stop);

// What the forwarder and its thread share.
struct Shared;

// Rows and journal lines the server lacks, from the local file alone.
std::int64_t waiting(const Config &config, TRunDatabase &local, QString *error = nullptr);

} // namespace run_forwarder

class TRunForwarder : public QObject
{
    Q_OBJECT
public:
    explicit TRunForwarder(const run_forwarder::Config &config, QObject *parent = nullptr);
    // Asks the forwarder to stop and waits a moment; a batch still on its way to a server that
    // does not answer finishes alone, unheard (it is sent again next time, harmlessly).
    ~TRunForwarder() override;

    // Something new was recorded: forward it now rather than at the next look.
    void wake();
    // A wake for another thread to hold: harmless once the forwarder is gone.
    std::function<void()> waker() const;

signals:
    // The server was lost (`reachable` false) or found again; `text` is the log's line.
    void reachable_changed(bool reachable, const QString &text);
    // Rows and journal lines waiting for the server.
    void waiting_changed(qint64 waiting);

private:
    std::shared_ptr<run_forwarder::Shared> f_shared;
};
