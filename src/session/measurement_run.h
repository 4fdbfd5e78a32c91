// A measurement run on the main thread: the transmitter it belongs to and its header as read at
// the start, whether that transmitter answers, its record in the file of runs, and what it
// publishes. The window runs it through the measurement worker, the command line cycle by
// cycle; both the same way. Main thread only.
#pragma once

#include "services/recording/run_database.h"
#include "session/run_cycle.h"
#include "session/session_records.h"

#include <functional>

class TRunRecorder;

class TMeasurementRun
{
public:
    using Publish = std::function<void(const session::Record &)>;

    // Begins the run on `transmitter` as it was just read: records its start when `recorder` is
    // given and publishes RunStarted.
    TMeasurementRun(const session::Transmitter &transmitter, const QString &adapter_serial, int interval_ms,
                    TRunRecorder *recorder, Publish publish);
    TMeasurementRun(const TMeasurementRun &) = delete;
    TMeasurementRun &operator=(const TMeasurementRun &) = delete;

    const run_cycle::Pin &pin() const { return f_pin; }
    bool missing() const { return f_missing; }
    // The runs are recorded elsewhere from now on (the settings changed); none: not recorded.
    // The run's rows so far stay where they are; the rest is a run of its own there.
    void set_recorder(TRunRecorder *recorder);

    // A measurement of the run, with its texts: recorded and published. One of another
    // transmitter is never the run's: dropped, false.
    bool measured(const session::Measurement &m);
    // A cycle measured nothing: published; the first time the transmitter is told missing, and
    // the next row starts a new line.
    void lost();
    // The next row starts a new line (a cleared chart).
    void mark_break();
    // Records the end and publishes RunEnded.
    void end(bool by_user);

private:
    void record_start();
    session::RunTransmitter transmitter_record(bool answers) const;

    run_cycle::Pin f_pin;
    run_database::Run f_header;
    // Milliseconds since the epoch: a local date-time's own arithmetic costs microseconds a measurement.
    qint64 f_started_ms = 0;
    TRunRecorder *f_recorder = nullptr;
    Publish f_publish;
    bool f_missing = false;
    bool f_ended = false;
};
