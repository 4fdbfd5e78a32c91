// The kernel's device files of one adapter, one for each of its two interfaces. The kernel lets
// each be open once at a time: a second open gets EBUSY until every descriptor of the first is
// closed, copies made with dup included. A lock on the open file stands for that rule, so a
// descriptor the library left behind keeps the interface busy as it would on a real system.
// Threading: not thread-safe; the simulator touches it only under its lock.
#pragma once

#include <string>

namespace iowsim {

class DeviceFiles {
public:
    static constexpr int kInterfaces = 2;

    DeviceFiles() = default;
    ~DeviceFiles();
    DeviceFiles(const DeviceFiles &) = delete;
    DeviceFiles &operator=(const DeviceFiles &) = delete;

    // Opens both interfaces as the library does, each on the lowest free descriptor; an
    // interface that is busy stays closed.
    void open(const std::string &folder, const std::string &serial);
    // Closes the descriptors by their numbers, as the library does, whatever they hold by now.
    void close();
    bool interfaceOpen(int interface) const { return unchecked_ || fds_[interface] >= 0; }
    int descriptor(int interface) const { return fds_[interface]; }

    // Where the device files of a simulated world live: beside its state file, so that two
    // programs on one state file share one adapter; without one, a folder of this process.
    static std::string folderFor(const std::string &state_path);

private:
    int fds_[kInterfaces] = {-1, -1};
    bool unchecked_ = false; // no folder for the files: every open succeeds
};

}  // namespace iowsim
