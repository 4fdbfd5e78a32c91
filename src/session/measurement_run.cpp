/*
 * Carries one run from its constructor to end(): the constructor fills the pin and the header from
 * the transmitter, records the start and publishes RunStarted. measured() and lost() then track
 * whether the transmitter answers, publishing a transmitter record only when that changes, and
 * feed rows and breaks to the recorder until the run ends. set_recorder() closes the old
 * recorder's run and starts the header afresh in the new one. end() acts once; later calls do
 * nothing.
 */
#include "session/measurement_run.h"

#include "session/run_recorder.h"

#include <QCoreApplication>

TMeasurementRun::TMeasurementRun(const session::Transmitter &t, const QString &adapter_serial, int interval_ms,
                                 TRunRecorder *recorder, Publish publish)
    : f_recorder(recorder), f_publish(std::move(publish))
{
    f_pin.adapter_serial = adapter_serial;
    f_pin.address = t.address;
    // Without a read identity the pin's product code stays empty, so the search checks adapter and
    // address only; the header still takes the code.
    if (t.identity_read)
        f_pin.product_code = t.product_code;
    f_header.started = QDateTime::currentDateTime();
    f_header.address = t.address;
    f_header.product_code = t.product_code;
    f_header.range_min = t.pmin;
    f_header.range_max = t.pmax;
    f_header.pressure_mode = t.pressure_mode;
    f_header.calibration_date = t.calibration_date;
    f_header.adapter_serial = adapter_serial;
    f_header.interval_ms = interval_ms;
    f_header.program_version = QCoreApplication::applicationVersion();
    // Row times are offsets from this start: a measurement 1.5 s later is added at 1500.
    f_started_ms = f_header.started.toMSecsSinceEpoch();
    record_start();
    f_publish(session::RunStarted{f_header.started, interval_ms});
}

void TMeasurementRun::record_start()
{
    if (f_recorder)
        f_recorder->start_run(f_header);
}

void TMeasurementRun::set_recorder(TRunRecorder *recorder)
{
    if (f_recorder == recorder)
        return;
    if (f_recorder && f_recorder->recording())
        f_recorder->end_run(QDateTime::currentDateTime());
    f_recorder = recorder;
    if (!f_ended)
        record_start();
}

bool TMeasurementRun::measured(const session::Measurement &m)
{
    if (m.address != f_pin.address)
        return false;
    if (f_missing) {
        f_missing = false;
        f_publish(transmitter_record(true));
    }
    if (f_recorder && !f_ended)
        f_recorder->add(m.time.toMSecsSinceEpoch() - f_started_ms, m.pressure_raw, m.temperature_raw);
    f_publish(m);
    return true;
}

void TMeasurementRun::lost()
{
    // Only the first loss in a row marks a break and publishes the missing record;
    // MeasurementFailed goes out every time.
    if (!f_missing) {
        f_missing = true;
        mark_break();
        f_publish(transmitter_record(false));
    }
    f_publish(session::MeasurementFailed{});
}

void TMeasurementRun::mark_break()
{
    if (f_recorder && !f_ended)
        f_recorder->add_break();
}

void TMeasurementRun::end(bool by_user)
{
    if (f_ended)
        return;
    f_ended = true;
    if (f_recorder && f_recorder->recording())
        f_recorder->end_run(QDateTime::currentDateTime());
    f_publish(session::RunEnded{by_user});
}

session::RunTransmitter TMeasurementRun::transmitter_record(bool answers) const
{
    return {answers, f_pin.address, f_header.product_code, f_pin.adapter_serial};
}
