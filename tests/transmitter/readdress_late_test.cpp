// Answers of the adapter that come late, at the places of a change where they cost most: the
// procedure waits for them or looks at what the transmitter holds, and a change that is in place
// is told as done, with the late answer said.
#include "readdress_fixture.h"

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

using readdress::Step;

namespace {

constexpr uint8_t NewAddress = 0x31;

using Request = std::vector<uint8_t>;
// Picks a request among the I2C requests of a change; `before` are the ones sent before it.
using Pick = std::function<bool(const Request &request, const std::vector<Request> &before)>;

bool writes(const Request &r, uint8_t command)
{
    return r[0] == 0x02 && r[3] == command;
}

// The first read request sent after the command.
Pick read_after(uint8_t command)
{
    return [command](const Request &r, const std::vector<Request> &before) {
        if (r[0] != 0x03)
            return false;
        for (auto it = before.rbegin(); it != before.rend(); ++it) {
            if (writes(*it, command))
                return true;
            if ((*it)[0] == 0x03)
                return false;
        }
        return false;
    };
}

Pick written(uint8_t command)
{
    return [command](const Request &r, const std::vector<Request> &) { return writes(r, command); };
}

struct LateCase {
    const char *name;
    Pick request;
    unsigned long delay_ms;
};

std::ostream &operator<<(std::ostream &os, const LateCase &c)
{
    return os << c.name;
}

const LateCase LateCases[] = {
    {"CommandModeAcknowledgedLate", written(0xA9), 1200},
    {"CommandModeCheckAnsweredLate", read_after(0x01), 1200},
    {"PageOpeningAcknowledgedLate", written(0x5E), 1200},
    {"WordAcknowledgedLateInTheMiddle", written(0x4B), 400},
    {"ChecksumAcknowledgedLate", written(0xAA), 1200},
    {"FinalCheckAnsweredLate", read_after(0xAA), 1200},
};

class LateAnswer : public ReaddressOnSim, public ::testing::WithParamInterface<LateCase>
{
protected:
    std::string scenario() override { return scenarioFile("[transmitter.t]\naddress = 0x28\n"); }
    // The I2C requests a change sends, in order.
    std::vector<Request> requests()
    {
        std::vector<Request> out;
        for (const iowsim_report &r : sim.takeTraffic())
            if (r.direction == IOWSIM_TO_ADAPTER && r.pipe == 1 && (r.data[0] == 0x02 || r.data[0] == 0x03))
                out.emplace_back(r.data, r.data + 4);
        return out;
    }
    readdress::Outcome change()
    {
        return readdress::readdress(*handler, NewAddress, [](uint8_t) { return true; },
                                    [this](Step step, bool ok) { steps.emplace_back(step, ok); });
    }
    std::vector<std::pair<Step, bool>> steps;
};

} // namespace

TEST_P(LateAnswer, TheChangeGoesOnAndIsToldAsDoneWithTheLateAnswer)
{
    // Where the request sits among those of a change without faults.
    ASSERT_NO_FATAL_FAILURE(scan());
    ASSERT_TRUE(change().succeeded());
    const std::vector<Request> clean = requests();
    unsigned long nth = 0;
    for (size_t i = 0; i < clean.size() && nth == 0; ++i)
        if (GetParam().request(clean[i], std::vector<Request>(clean.begin(), clean.begin() + long(i))))
            nth = i + 1;
    ASSERT_GT(nth, 0u) << "the request is part of a change";

    std::remove(sim.statePath().c_str());
    ASSERT_TRUE(sim.start(scenario()));
    ASSERT_NO_FATAL_FAILURE(scan());
    const std::vector<uint16_t> intended = [&] {
        std::vector<uint16_t> image = words(handler->Get_Device().Get_memory_page());
        image[0x02] = NewAddress;
        return image;
    }();
    steps.clear();
    sim.iowsim_delay_answer(nth, GetParam().delay_ms);
    const readdress::Outcome outcome = change();

    EXPECT_TRUE(outcome.succeeded()) << "failed at step " << int(outcome.failed);
    EXPECT_TRUE(outcome.late) << "the late answer is said";
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(outcome.answers_at, NewAddress);
    EXPECT_TRUE(holds(intended, NewAddress));
    EXPECT_EQ(transmitter().current_page, 1) << "one change used, not two";
    EXPECT_FALSE(handler->Get_adapter_lost());
    for (const auto &[step, ok] : steps)
        EXPECT_TRUE(ok) << "step " << int(step) << " waited for its answer";
}

INSTANTIATE_TEST_SUITE_P(Places, LateAnswer, ::testing::ValuesIn(LateCases),
                         [](const ::testing::TestParamInfo<LateCase> &info) { return std::string(info.param.name); });
