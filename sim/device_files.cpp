#include "device_files.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <system_error>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace iowsim {
namespace {

// The folder of a process that simulates without a state file; removed when the library goes.
struct PrivateFolder {
    std::string path;
    PrivateFolder() {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/iowsim-devices-XXXXXX";
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~PrivateFolder() {
        if (path.empty()) return;
        if (DIR *dir = ::opendir(path.c_str())) {
            while (const dirent *entry = ::readdir(dir))
                if (entry->d_name[0] != '.') ::unlink((path + "/" + entry->d_name).c_str());
            ::closedir(dir);
        }
        ::rmdir(path.c_str());
    }
};

}  // namespace

DeviceFiles::~DeviceFiles() {
    close();
}

std::string DeviceFiles::folderFor(const std::string &state_path) {
    if (!state_path.empty()) return state_path + ".devices";
    static PrivateFolder folder;
    return folder.path;
}

void DeviceFiles::open(const std::string &folder, const std::string &serial) {
    close();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // Where no file can be made (no folder, or one that cannot be written) the rule is not
    // modelled: every open succeeds.
    unchecked_ = folder.empty() || !std::filesystem::is_directory(folder, ignored);
    if (unchecked_) return;
    for (int i = 0; i < kInterfaces; ++i) {
        const std::string path = folder + "/" + serial + "." + std::to_string(i);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            close();
            unchecked_ = true;
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {  // EBUSY from the driver
            ::close(fd);
            continue;
        }
        fds_[i] = fd;
    }
}

void DeviceFiles::close() {
    for (int &fd : fds_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

}  // namespace iowsim
