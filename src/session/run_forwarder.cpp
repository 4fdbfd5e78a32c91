#include "session/run_forwarder.h"

#include "services/recording/run_database.h"
#include "services/recording/server_database.h"
#include "services/utils/main_thread_call.h"
#include "transmitter/readdress_journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using server_failure::Outcome;

namespace {

// Rows per server transaction: a batch lost with a connection costs little to send again.
constexpr std::size_t BatchRows = 5000;
constexpr int JournalBatch = 500;
// The back-off after a failure doubles from the first to the last.
constexpr auto FirstBackOff = std::chrono::seconds(1);
constexpr auto LastBackOff = std::chrono::seconds(60);
// A look now and then finds what no wake announced (a journal line, another program's run).
constexpr auto IdleLook = std::chrono::seconds(5);
// How long the window waits at its end for a batch on its way.
constexpr auto StopWait = std::chrono::seconds(2);

// The log is English; its lines carry no translation.
QString english(const char *, const char *text)
{
    return QString::fromUtf8(text);
}

QString server_name(const server_failure::Params &p)
{
    return QStringLiteral("%1:%2").arg(p.host.trimmed()).arg(p.port);
}

// The journal's complete lines from byte `from` on (a line still being written waits), and
// the byte after the last of them.
QList<QStringList> journal_lines(const QString &path, std::int64_t &from, std::int64_t &end, QString &why)
{
    QList<QStringList> lines;
    QFile file(path);
    end = from;
    if (!file.exists())
        return lines;
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("%1: %2").arg(path, file.errorString());
        return lines;
    }
    // A journal shorter than what was sent is another file: all of it goes, and the server
    // ignores the lines it has.
    if (file.size() < from)
        from = 0;
    end = from;
    file.seek(from);
    const QByteArray bytes = file.readAll();
    const int last = bytes.lastIndexOf('\n');
    if (last < 0)
        return lines;
    const QStringList &header = readdress_journal::columns();
    for (const QByteArray &line : bytes.left(last).split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.isEmpty())
            continue;
        const QStringList fields = readdress_journal::csv_fields(text);
        if (fields != header)
            lines << fields;
    }
    end = from + last + 1;
    return lines;
}

} // namespace

QString run_forwarder::server_key(const server_failure::Params &p)
{
    return QStringLiteral("%1://%2@%3:%4/%5")
        .arg(p.type.trimmed().toLower(), p.user, p.host.trimmed().toLower())
        .arg(p.port)
        .arg(p.database);
}

std::int64_t run_forwarder::waiting(const Config &config, TRunDatabase &local, QString *error)
{
    const QString key = server_key(config.server);
    std::int64_t count = local.rows_unsent(key, error);
    if (!config.journal_folder.isEmpty()) {
        const QString path = readdress_journal::journal_file(config.journal_folder);
        std::int64_t from = local.journal_sent(key, path), end = 0;
        QString why;
        count += journal_lines(path, from, end, why).size();
    }
    return count;
}

QString run_forwarder::forward_pass(const Config &config, TRunDatabase &local, TServerDatabase &server, Counts &counts,
                                    Outcome &failure, const std::atomic<bool> &stop)
{
    failure = {server_failure::Kind::None, {}, {}};
    const QString key = server_key(config.server);
    QString why;
    const QList<run_database::Unsent> runs = local.unsent(key, &why);
    if (!why.isEmpty())
        return why;
    std::vector<run_database::Row> rows;
    std::vector<std::int64_t> breaks;
    for (const run_database::Unsent &u : runs) {
        std::int64_t sent = u.rows_sent;
        bool head_sent = u.head_sent;
        for (;;) {
            if (stop)
                return {};
            if (QString read = local.read_rows(u.run.id, sent, BatchRows, rows, breaks); !read.isEmpty())
                return read;
            server_database::RunPart part;
            part.head = head_sent ? nullptr : &u.run;
            part.rows = std::move(rows);
            part.breaks = std::move(breaks);
            const std::int64_t next = part.rows.empty() ? sent : part.rows.back().n + 1;
            // The count was taken with the end: a run that ended has no rows beyond it.
            if (u.run.ended.isValid() && next >= u.run.rows) {
                part.ended = u.run.ended;
                part.row_count = u.run.rows;
            }
            if (!part.head && part.rows.empty() && !part.ended.isValid())
                break;
            failure = server.put(u.run.uid, config.bench, part);
            if (!failure.connected())
                return failure.serverText.isEmpty() ? QStringLiteral("the server failed") : failure.serverText;
            // Only what the server committed counts as sent.
            if (QString mark = local.mark_sent(key, u.run.uid, next, part.ended.isValid()); !mark.isEmpty())
                return mark;
            counts.rows += std::int64_t(part.rows.size());
            counts.runs_ended += part.ended.isValid() ? 1 : 0;
            head_sent = true;
            sent = next;
            if (part.ended.isValid() || part.rows.size() < BatchRows)
                break;
            rows.clear();
            breaks.clear();
        }
    }
    if (!config.journal_folder.isEmpty()) {
        const QString path = readdress_journal::journal_file(config.journal_folder);
        const std::int64_t sent = local.journal_sent(key, path, &why);
        if (!why.isEmpty())
            return why;
        std::int64_t from = sent;
        std::int64_t end = 0;
        const QList<QStringList> lines = journal_lines(path, from, end, why);
        if (!why.isEmpty())
            return why;
        for (qsizetype at = 0; at < lines.size() && !stop; at += JournalBatch) {
            failure = server.put_journal(config.bench, lines.mid(at, JournalBatch));
            if (!failure.connected())
                return failure.serverText.isEmpty() ? QStringLiteral("the server failed") : failure.serverText;
            counts.journal_lines += std::min<qsizetype>(JournalBatch, lines.size() - at);
        }
        // Progress by bytes only for the whole of it; a pass cut off sends its lines again.
        if (!stop && end != sent)
            if (QString mark = local.mark_journal_sent(key, path, end); !mark.isEmpty())
                return mark;
    }
    counts.waiting = waiting(config, local);
    return {};
}

struct run_forwarder::Shared {
    std::mutex lock;
    std::condition_variable changed;
    bool woken = false;
    bool done = false;
    std::atomic<bool> stop{false};
    // Reaches the main thread while the forwarder exists; cleared, under the lock, when it goes.
    std::function<void(main_thread_call::Call)> post;

    void tell(main_thread_call::Call call)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (post)
            post(std::move(call));
    }
};

namespace {

// The forwarder's thread. It holds what it uses: the forwarder may be gone before it ends.
class Worker
{
public:
    Worker(std::shared_ptr<run_forwarder::Shared> shared, run_forwarder::Config config,
           std::function<void(bool, const QString &)> reachable, std::function<void(qint64)> waiting)
        : f_shared(std::move(shared)), f_config(std::move(config)), f_reachable(std::move(reachable)),
          f_waiting(std::move(waiting))
    {
    }
    void run();

private:
    void lost(const Outcome &outcome);
    void tell_waiting();
    void report_waiting(qint64 count);
    // Until woken, stopped, or `wait` has passed.
    void pause(std::chrono::milliseconds wait);

    std::shared_ptr<run_forwarder::Shared> f_shared;
    run_forwarder::Config f_config;
    std::function<void(bool, const QString &)> f_reachable;
    std::function<void(qint64)> f_waiting;
    TRunDatabase f_local;
    TServerDatabase f_server;
    bool f_lost = false;
    qint64 f_told_waiting = -1;
};

void Worker::lost(const Outcome &outcome)
{
    if (std::exchange(f_lost, true))
        return;
    const QString text = QStringLiteral("Database server %1 not reachable: %2 Runs are kept on this computer and sent "
                                        "once it answers again.")
                             .arg(server_name(f_config.server),
                                  server_failure::words(outcome, f_config.server, english));
    f_shared->tell([report = f_reachable, text] { report(false, text); });
}

void Worker::tell_waiting()
{
    if (!f_local.is_open())
        return;
    QString why;
    const qint64 count = run_forwarder::waiting(f_config, f_local, &why);
    if (why.isEmpty())
        report_waiting(count);
}

void Worker::report_waiting(qint64 count)
{
    if (count == f_told_waiting)
        return;
    f_told_waiting = count;
    f_shared->tell([report = f_waiting, count] { report(count); });
}

void Worker::pause(std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> hold(f_shared->lock);
    f_shared->changed.wait_for(hold, wait, [this] { return f_shared->woken || f_shared->stop; });
    f_shared->woken = false;
}

void Worker::run()
{
    std::chrono::milliseconds back_off = FirstBackOff;
    // A new recording does not cut the back-off short (a server that does not answer would be
    // asked every second); it only brings the count of what waits up to date.
    const auto failed = [&back_off, this] {
        const auto until = std::chrono::steady_clock::now() + back_off;
        for (auto now = std::chrono::steady_clock::now(); now < until && !f_shared->stop;
             now = std::chrono::steady_clock::now()) {
            pause(std::chrono::duration_cast<std::chrono::milliseconds>(until - now));
            tell_waiting();
        }
        back_off = std::min<std::chrono::milliseconds>(back_off * 2, LastBackOff);
    };
    while (!f_shared->stop) {
        if (!f_local.is_open()) {
            // Made when nothing was recorded yet: the journal may have lines to send meanwhile.
            QDir().mkpath(QFileInfo(f_config.runs_file).path());
            if (!f_local.open(f_config.runs_file, TRunDatabase::Access::ReadWrite).isEmpty()) {
                failed(); // the file is the recorder's trouble, and told by it
                continue;
            }
            tell_waiting();
        }
        if (!f_server.is_open()) {
            const Outcome outcome = f_server.open(f_config.server);
            if (!outcome.connected()) {
                lost(outcome);
                failed();
                continue;
            }
            if (std::exchange(f_lost, false)) {
                QString why;
                const qint64 count = run_forwarder::waiting(f_config, f_local, &why);
                const QString text = QStringLiteral("Database server %1 reachable again; %2 rows waiting are sent now.")
                                         .arg(server_name(f_config.server))
                                         .arg(count);
                f_shared->tell([report = f_reachable, text] { report(true, text); });
            }
        }
        run_forwarder::Counts counts;
        Outcome failure;
        const QString why = run_forwarder::forward_pass(f_config, f_local, f_server, counts, failure, f_shared->stop);
        // A whole pass counted what still waits; a failed one did not, and a stopped one is not heard.
        if (f_shared->stop)
            break;
        if (why.isEmpty())
            report_waiting(counts.waiting);
        else
            tell_waiting();
        if (!why.isEmpty()) {
            if (!failure.connected()) {
                f_server.close();
                lost(failure);
            } else {
                f_local.close();
            }
            failed();
            continue;
        }
        back_off = FirstBackOff;
        if (counts.waiting == 0)
            pause(IdleLook);
    }
    f_server.close();
    f_local.close();
    std::lock_guard<std::mutex> hold(f_shared->lock);
    f_shared->done = true;
    f_shared->changed.notify_all();
}

} // namespace

TRunForwarder::TRunForwarder(const run_forwarder::Config &config, QObject *parent)
    : QObject(parent), f_shared(std::make_shared<run_forwarder::Shared>())
{
    auto gate = std::make_shared<main_thread_call::Gate>(this);
    f_shared->post = [gate](main_thread_call::Call call) { gate->postCall(std::move(call)); };
    auto reachable = [this](bool ok, const QString &text) { emit reachable_changed(ok, text); };
    auto waiting = [this](qint64 count) { emit waiting_changed(count); };
    std::thread([worker = std::make_shared<Worker>(f_shared, config, reachable, waiting)] { worker->run(); }).detach();
}

TRunForwarder::~TRunForwarder()
{
    std::unique_lock<std::mutex> hold(f_shared->lock);
    f_shared->post = nullptr;
    f_shared->stop = true;
    f_shared->changed.notify_all();
    f_shared->changed.wait_for(hold, StopWait, [this] { return f_shared->done; });
}

void TRunForwarder::wake()
{
    waker()();
}

std::function<void()> TRunForwarder::waker() const
{
    return [shared = f_shared] {
        std::lock_guard<std::mutex> hold(shared->lock);
        shared->woken = true;
        shared->changed.notify_all();
    };
}
