#include "transmitter/readdress.h"

#include "transmitter/OrvelHandler.h"

#include <chrono>
#include <optional>
#include <thread>

namespace readdress {

const std::vector<Step> ScanChain = {Step::DetectDongle, Step::DisableSpi, Step::DisableI2c,
                                     Step::SwitchOff,    Step::SwitchOn,   Step::EnableI2c};
const std::vector<Step> RecoveryChain = {Step::DisableSpi, Step::DisableI2c, Step::SwitchOff, Step::SwitchOn,
                                         Step::EnableI2c};
const std::vector<Step> CommandModeChain = {Step::DisableI2c, Step::DisableSpi, Step::SwitchOff,
                                            Step::SwitchOn,   Step::EnableI2c,  Step::CommandMode};

namespace {

// Powers the transmitter out of command mode without writing anything.
const std::vector<Step> LeaveCommandModeChain = {Step::DisableSpi, Step::SwitchOff, Step::SwitchOn, Step::EnableI2c};

constexpr int ChainPause = 10;
constexpr int OffBeforeOn = 50;
// The chip latches its address from memory when it powers up.
constexpr int PowerUpSettle = 10;
constexpr uint8_t HighestAddress = 0x7F;

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool run_step(T_Orvel_Handler &h, Step step)
{
    switch (step) {
    case Step::DetectDongle: return h.detect_dongle();
    case Step::DisableI2c: return h.disable_IIC();
    case Step::DisableSpi: return h.disable_SPI();
    case Step::SwitchOff: return h.switch_OFF();
    case Step::SwitchOn: return h.switch_ON();
    case Step::EnableI2c: return h.enable_IIC();
    case Step::CommandMode: return h.switch_command_mode();
    default: return false;
    }
}

// Every word the procedure writes, COM_Config included.
bool same_writable_words(T_DeviceMemory &a, const T_DeviceMemory &b)
{
    for (T_32Bit *reg : a.writable_registers())
        if (reg->value() != b.at(reg->Get_addr()).value())
            return false;
    return true;
}

bool memory_error(const T_OrvelDevice &device)
{
    return (device.Get_status() & StatusMemoryError) != 0;
}

// Powers the transmitter out of command mode. Every step runs whatever the one before did, so a
// supply that could not be switched off is still switched on; an adapter that went silent, or
// did not take the supply report, is opened again once. False when the supply did not come on.
bool leave_command_mode(T_Orvel_Handler &h)
{
    bool reopen = h.Get_adapter_lost();
    for (int attempt = 0; attempt < 2; ++attempt, reopen = true) {
        if (reopen && !h.detect_dongle())
            return false;
        bool on = false;
        for (Step step : LeaveCommandModeChain) {
            const bool ok = run_step(h, step);
            on = step == Step::SwitchOn ? ok : on;
            pause_ms(ChainPause);
        }
        if (on)
            return true;
    }
    return false;
}

// Where the transmitter answers: where it should, then at any address of the bus that no other
// transmitter held before. A bus that could not be searched tells nothing.
int locate(T_Orvel_Handler &h, const QList<T_SlaveAddr> &before, uint8_t old_address,
           std::optional<uint8_t> new_address)
{
    if (new_address && h.answers_at(*new_address))
        return *new_address;
    if (h.answers_at(old_address))
        return old_address;
    if (h.get_slave_address()) {
        for (const T_SlaveAddr &entry : h.Get_slave_addr_list()) {
            const int a = entry.Get_int_Addr();
            bool known = false;
            for (const T_SlaveAddr &other : before)
                known = known || (other.Get_int_Addr() == a && a != old_address);
            if (!known)
                return a;
        }
    }
    return h.Get_adapter_lost() || !h.Get_adapter_open() ? AnswersUnknown : AnswersNowhere;
}

// The words `words` (in address order) of the transmitter's own image are the saved image's, or
// a write in address order was cut off before one of them: a page is blank when it is opened, so
// that word and every later one are still 0.
template <typename Words>
bool same_words(const T_DeviceMemory &own, const T_DeviceMemory &saved, const Words &words)
{
    for (int word : words) {
        if (own.at(word).value() == saved.at(word).value())
            continue;
        for (int later = word; later < OrvelWords::Checksum; ++later)
            if (own.at(later).value() != 0)
                return false;
        return true;
    }
    return true;
}

constexpr int ProductWords[] = {0x00, 0x01};
constexpr int IdentityWords[] = {0x00, 0x01, 0x12, 0x13, 0x14, 0x15, 0x16};

bool same_product(const T_DeviceMemory &own, const T_DeviceMemory &saved)
{
    return same_words(own, saved, ProductWords);
}

bool same_identity(const T_DeviceMemory &own, const T_DeviceMemory &saved)
{
    for (int word : IdentityWords)
        if (own.at(word).value() != saved.at(word).value())
            return false;
    return true;
}

uint8_t address_of(const T_DeviceMemory &image)
{
    return uint8_t(image.at(OrvelWords::COM_Config).value() & HighestAddress);
}

// Runs a step once more when it failed while the adapter still answers: a late or lost answer
// is no reason to give up.
template <typename Attempt>
bool retried(T_Orvel_Handler &h, Attempt attempt)
{
    return attempt() || (!h.Get_adapter_lost() && attempt());
}

// What a change and a restore share: the outcome under way, how each step is told and how a
// procedure that used the bus ends short of success.
struct Run {
    T_Orvel_Handler &h;
    const Observer &observer;
    uint8_t new_address;
    Outcome out{};
    uint8_t old_address = h.Get_Device().Get_slave_addr();
    QList<T_SlaveAddr> before = h.Get_slave_addr_list();
    int late_answers = h.Get_late_answers();
    // What the transmitter held, and its page, just before the write.
    T_DeviceMemory held_before{};
    int page_before = -1;
    // The page-opening command went out, but its acknowledgement never came.
    bool page_unsure = false;

    bool report(Step step, bool ok)
    {
        if (observer)
            observer(step, ok);
        return ok;
    }
    Outcome finish()
    {
        out.late = h.Get_late_answers() != late_answers;
        return out;
    }
    // Before any bus traffic: the transmitter is where it was.
    Outcome refuse(Refusal why)
    {
        out.refusal = why;
        out.answers_at = old_address;
        report(Step::Check, false);
        out.failed = Step::Check;
        return out;
    }
    // Reads what the transmitter at the device's slave address holds now.
    void read_held()
    {
        T_OrvelDevice &device = h.Get_Device();
        const bool read = h.get_verify_device_memory();
        out.held_read = read && device.Get_verify_memory_page().Get_complete();
        out.held_memory_error = out.held_read && memory_error(device);
    }
    // Powered up afresh, the transmitter answers at the new address with exactly the written image
    // and no memory error, and nothing answers at the old address any more.
    bool change_in_place()
    {
        T_OrvelDevice &device = h.Get_Device();
        device.Set_slave_addr(new_address);
        read_held();
        return out.held_read && !out.held_memory_error &&
               same_writable_words(device.Get_memory_page(), device.Get_verify_memory_page()) &&
               (new_address == old_address || !h.answers_at(old_address));
    }
    // At its old address with the image and page it had before the write.
    bool untouched()
    {
        T_OrvelDevice &device = h.Get_Device();
        return out.answers_at == old_address && out.held_read && !out.held_memory_error &&
               same_writable_words(held_before, device.Get_verify_memory_page()) &&
               device.Get_memory_status().current_page == page_before;
    }
    // The transmitter is out of command mode: where it answers now, which the device takes, and
    // after a write what it holds there.
    Outcome found(Step failed)
    {
        out.failed = failed;
        out.answers_at = locate(h, before, old_address, out.written ? std::optional(new_address) : std::nullopt);
        if (out.written && out.answers_at == new_address && change_in_place()) {
            out.failed = Step::None;
            out.recovered_from = failed;
            report(Step::NewAddress, true);
            return finish();
        }
        h.Get_Device().Set_slave_addr(uint8_t(out.answers_at >= 0 ? out.answers_at : old_address));
        if (out.written && out.answers_at >= 0) {
            read_held();
            if (page_unsure && untouched())
                out.written = false;
        }
        return finish();
    }
    // Whatever state the failed step left it in (command mode, supply off, I2C off), the
    // transmitter is powered up afresh before it is looked for.
    Outcome stop(Step failed)
    {
        if (!leave_command_mode(h)) {
            out.failed = failed;
            out.answers_at = AnswersUnknown;
            return finish();
        }
        return found(failed);
    }
    // Powers the transmitter up into command mode; once more when only the command mode failed.
    Step command_mode()
    {
        Step failed = power_up(h, CommandModeChain, observer, Step::DisableI2c);
        if (failed == Step::CommandMode && !h.Get_adapter_lost())
            failed = power_up(h, CommandModeChain, observer, Step::DisableI2c);
        return failed;
    }
    // In command mode, after the transmitter was read: refused or declined, or nothing when the
    // write may go ahead.
    std::optional<Outcome> refused_or_declined(Refusal why, const Confirm &confirm)
    {
        if (why != Refusal::None) {
            out.refusal = why;
            report(Step::Check, false);
            return stop(Step::Check);
        }
        report(Step::Check, true);
        if (!confirm || !confirm(new_address))
            return stop(Step::Confirm);
        return std::nullopt;
    }
    // Writes the device's image, which holds `new_address`, and confirms it; the transmitter is
    // in command mode at `old_address`, and the device's verify image holds what it holds.
    Outcome write()
    {
        T_OrvelDevice &device = h.Get_Device();
        held_before = device.Get_verify_memory_page();
        page_before = device.Get_memory_status().current_page;
        const bool wrote = h.set_device_memory();
        const T_Orvel_Handler::MemoryWrite &sent = h.Get_last_write();
        // Written once the transmitter took the page-opening command; when its answer never came,
        // what the transmitter holds afterwards tells.
        page_unsure = sent.page_result == T_Orvel_Handler::ResultNoAnswer;
        out.written = sent.page_result == T_Orvel_Handler::ResultOk || page_unsure;
        // Words whose acknowledgement never came may be in place all the same: the read-back tells.
        const bool unanswered_only =
            sent.page_result == T_Orvel_Handler::ResultOk && sent.words_refused == 0 && !h.Get_adapter_lost();
        if (!report(Step::Write, wrote || unanswered_only))
            return stop(Step::Write);
        if (!report(Step::Verify, retried(h, [&] { return h.compare_memory(); })))
            return stop(Step::Verify);
        if (!report(Step::Checksum, retried(h, [&] { return h.generate_checksum(); })))
            return stop(Step::Checksum);
        if (!report(Step::SwitchOffAfter, h.switch_OFF()))
            return stop(Step::SwitchOffAfter);
        pause_ms(OffBeforeOn);
        if (!report(Step::SwitchOnAfter, h.switch_ON()))
            return stop(Step::SwitchOnAfter);
        pause_ms(PowerUpSettle);

        // A restore may leave the transmitter where it was.
        if (change_in_place()) {
            out.answers_at = new_address;
            report(Step::NewAddress, true);
            return finish();
        }
        // The power cycle has already taken it out of command mode.
        found(Step::NewAddress);
        if (!out.succeeded())
            report(Step::NewAddress, false);
        return out;
    }
};

} // namespace

Step power_up(T_Orvel_Handler &h, const std::vector<Step> &chain, const Observer &observer, Step tolerated)
{
    Step failed = Step::None;
    for (Step step : chain) {
        if (failed == Step::None) {
            const bool ok = run_step(h, step);
            if (observer)
                observer(step, ok);
            if (!ok && step != tolerated)
                failed = step;
        }
        pause_ms(ChainPause);
    }
    return failed;
}

Refusal check_image(T_Orvel_Handler &h, uint8_t new_address)
{
    T_OrvelDevice &device = h.Get_Device();
    bool in_use = new_address > HighestAddress || new_address == device.Get_slave_addr();
    for (const T_SlaveAddr &entry : h.Get_slave_addr_list())
        in_use = in_use || entry.Get_int_Addr() == new_address;
    if (in_use)
        return Refusal::AddressInUse;
    if (!device.Get_memory_page().Get_complete())
        return Refusal::Incomplete;
    if (h.check_memory_is_zero())
        return Refusal::NotCalibrated;
    if (device.Get_memory_status().current_page >= 3)
        return Refusal::NoChangeLeft;
    if (memory_error(device))
        return Refusal::MemoryError;
    return Refusal::None;
}

Outcome readdress(T_Orvel_Handler &h, uint8_t new_address, const Confirm &confirm, const Observer &observer)
{
    Run run{h, observer, new_address};
    T_OrvelDevice &device = h.Get_Device();
    if (const Refusal why = check_image(h, new_address); why != Refusal::None)
        return run.refuse(why);

    const Step chain_failed = run.command_mode();
    if (chain_failed != Step::None)
        return run.stop(chain_failed);

    // The image that will be written must be what this transmitter holds right now: a swapped
    // transmitter or a word that changed since the scan would otherwise be overwritten.
    T_DeviceMemory &image = device.Get_memory_page();
    Refusal why = Refusal::None;
    if (!retried(h, [&] { return h.get_verify_device_memory() && device.Get_verify_memory_page().Get_complete(); }))
        why = Refusal::Incomplete;
    else if (memory_error(device))
        why = Refusal::MemoryError;
    else if (!same_writable_words(image, device.Get_verify_memory_page()))
        why = Refusal::OtherImage;
    if (auto stopped = run.refused_or_declined(why, confirm))
        return *stopped;

    image.Get_COM_Config().Set_hByte(0x00);
    image.Get_COM_Config().Set_lByte(new_address);
    return run.write();
}

Owner find_owner(T_Orvel_Handler &h, const T_DeviceMemory &saved)
{
    Owner owner;
    // The bus is searched afresh: the list of the last scan may be old.
    if (!h.get_slave_address() || !h.Get_scan_complete()) {
        power_up(h, RecoveryChain);
        if (!h.get_slave_address() || !h.Get_scan_complete()) {
            owner.refusal = Refusal::Incomplete;
            return owner;
        }
    }
    T_OrvelDevice &device = h.Get_Device();
    // One more try: a busy answer is no reason to give up.
    auto read = [&] {
        for (int attempt = 0; attempt < 2; ++attempt)
            if (h.get_device_memory() && device.Get_memory_page().Get_complete())
                return true;
        return false;
    };
    QList<int> identical;
    QList<int> cut_off;
    for (const T_SlaveAddr &entry : h.Get_slave_addr_list()) {
        const int address = entry.Get_int_Addr();
        device.Set_slave_addr(uint8_t(address));
        if (!read()) {
            owner.refusal = Refusal::Incomplete;
            return owner;
        }
        const T_DeviceMemory &own = device.Get_memory_page();
        if (same_identity(own, saved))
            identical << address;
        else if (same_words(own, saved, IdentityWords))
            cut_off << address;
    }
    owner.matching = identical.isEmpty() ? cut_off : identical;
    if (owner.matching.size() != 1) {
        owner.refusal = owner.matching.isEmpty() ? Refusal::NotOnBus : Refusal::TwoMatch;
        return owner;
    }
    owner.address = owner.matching.front();
    device.Set_slave_addr(uint8_t(owner.address));
    if (!read())
        owner.refusal = Refusal::Incomplete;
    return owner;
}

Refusal check_saved_image(T_Orvel_Handler &h, const T_DeviceMemory &saved)
{
    T_OrvelDevice &device = h.Get_Device();
    const uint8_t target = address_of(saved);
    bool in_use = false;
    for (const T_SlaveAddr &entry : h.Get_slave_addr_list())
        in_use = in_use || (entry.Get_int_Addr() == target && target != device.Get_slave_addr());
    if (in_use)
        return Refusal::AddressInUse;
    if (!saved.Get_complete())
        return Refusal::Incomplete;
    if (saved.compared_all_zero())
        return Refusal::NotCalibrated;
    if (device.Get_memory_status().current_page >= 3)
        return Refusal::NoChangeLeft;
    return Refusal::None;
}

Outcome restore(T_Orvel_Handler &h, const T_DeviceMemory &saved, const Confirm &confirm, const Observer &observer)
{
    Run run{h, observer, address_of(saved)};
    T_OrvelDevice &device = h.Get_Device();
    if (const Refusal why = check_saved_image(h, saved); why != Refusal::None)
        return run.refuse(why);

    const Step chain_failed = run.command_mode();
    if (chain_failed != Step::None)
        return run.stop(chain_failed);

    // The transmitter's own words may be anything after a cut-off write; only its product code
    // tells that the saved image belongs to it.
    T_DeviceMemory &own = device.Get_verify_memory_page();
    Refusal why = Refusal::None;
    if (!retried(h, [&] { return h.get_verify_device_memory() && own.Get_complete(); }))
        why = Refusal::Incomplete;
    else if (!same_product(own, saved))
        why = Refusal::OtherProduct;
    else if (device.Get_memory_status().current_page >= 3)
        why = Refusal::NoChangeLeft;
    if (auto stopped = run.refused_or_declined(why, confirm))
        return *stopped;

    T_DeviceMemory &image = device.Get_memory_page();
    for (T_32Bit *reg : image.writable_registers())
        reg->setValue(saved.at(reg->Get_addr()).value());
    image.Set_complete(true);
    return run.write();
}

} // namespace readdress
