/*
 * Binds the adapter library at run time from the first name in LibraryNames that opens. Each entry
 * point is then looked up by name into the process-wide slots, and a name the library lacks leaves
 * its slot null, so each caller tests a slot before use. unload_iowkit closes the module and
 * empties every slot again. On Linux, take_descriptor_zero and refill_descriptor_zero keep
 * /dev/null on descriptor 0, and the program's own standard input is moved to the descriptor kept
 * in g_standard_input.
 */
#include "transmitter/iowkit.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

IowKitSlots g_slots;
void *g_module = nullptr;
// 0 means standard input has not been moved; otherwise it holds the moved copy or -1.
int g_standard_input = 0;

#ifdef _WIN32
const char *const LibraryNames[] = {"iowkit.dll"};
void *openLibrary(const char *name) { return reinterpret_cast<void *>(LoadLibraryA(name)); }
void closeLibrary(void *module) { FreeLibrary(reinterpret_cast<HMODULE>(module)); }
void *symbol(void *module, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(reinterpret_cast<HMODULE>(module), name));
}
#else
// The maker's library on Linux; the unversioned name is the developer link.
const char *const LibraryNames[] = {"libiowkit.so.1", "libiowkit.so"};
void *openLibrary(const char *name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }
void closeLibrary(void *module) { dlclose(module); }
void *symbol(void *module, const char *name) { return dlsym(module, name); }
#endif

// Casts the looked-up address to the slot's pointer type; a missing symbol leaves the slot null.
template <typename Fn>
void resolve(Fn &slot, const char *name)
{
    slot = reinterpret_cast<Fn>(symbol(g_module, name));
}

} // namespace

const IowKitSlots &iowkit()
{
    return g_slots;
}

bool iowkit_loaded()
{
    return g_module != nullptr;
}

bool load_iowkit()
{
    // A second load keeps the bound slots and does not open the library again.
    if (g_module)
        return true;
    for (const char *name : LibraryNames) {
        g_module = openLibrary(name);
        if (g_module)
            break;
    }
    if (!g_module)
        return false;
    resolve(g_slots.IowKitOpenDevice, "IowKitOpenDevice");
    resolve(g_slots.IowKitCloseDevice, "IowKitCloseDevice");
    resolve(g_slots.IowKitWrite, "IowKitWrite");
    resolve(g_slots.IowKitRead, "IowKitRead");
    resolve(g_slots.IowKitReadNonBlocking, "IowKitReadNonBlocking");
    resolve(g_slots.IowKitReadImmediate, "IowKitReadImmediate");
    resolve(g_slots.IowKitGetNumDevs, "IowKitGetNumDevs");
    resolve(g_slots.IowKitGetDeviceHandle, "IowKitGetDeviceHandle");
    resolve(g_slots.IowKitSetLegacyOpenMode, "IowKitSetLegacyOpenMode");
    resolve(g_slots.IowKitGetProductId, "IowKitGetProductId");
    resolve(g_slots.IowKitGetRevision, "IowKitGetRevision");
    resolve(g_slots.IowKitGetThreadHandle, "IowKitGetThreadHandle");
    resolve(g_slots.IowKitGetSerialNumber, "IowKitGetSerialNumber");
    resolve(g_slots.IowKitSetTimeout, "IowKitSetTimeout");
    resolve(g_slots.IowKitSetWriteTimeout, "IowKitSetWriteTimeout");
    resolve(g_slots.IowKitCancelIo, "IowKitCancelIo");
    resolve(g_slots.IowKitVersion, "IowKitVersion");
    return true;
}

void unload_iowkit()
{
    if (!g_module)
        return;
    closeLibrary(g_module);
    g_module = nullptr;
    g_slots = IowKitSlots{};
}

// open returns the lowest free descriptor, so a result of 0 means descriptor 0 was closed and now
// holds /dev/null. Otherwise it checks whether 0 already is /dev/null by comparing character
// device numbers. If not, it copies 0 to the lowest free descriptor from 3 up, with close-on-exec,
// and puts /dev/null over it.
void take_descriptor_zero()
{
#ifndef _WIN32
    const int null = open("/dev/null", O_RDWR);
    if (null <= 0)
        return; // 0 was free and holds /dev/null now, or nothing can be done
    struct stat zero {};
    struct stat null_st {};
    const bool zero_open = fstat(0, &zero) == 0;
    if (zero_open && fstat(null, &null_st) == 0 && S_ISCHR(zero.st_mode) && zero.st_rdev == null_st.st_rdev) {
        close(null); // taken before
        return;
    }
    // A repeated move closes the copy from the earlier call first, so only one copy is held.
    if (g_standard_input > 0)
        close(g_standard_input);
    g_standard_input = zero_open ? fcntl(0, F_DUPFD_CLOEXEC, 3) : -1;
    dup2(null, 0);
    close(null);
#endif
}

int standard_input()
{
    return g_standard_input;
}

void refill_descriptor_zero()
{
#ifndef _WIN32
    // Goes on only when descriptor 0 is closed, which is when fcntl fails with EBADF.
    if (fcntl(0, F_GETFD) != -1 || errno != EBADF)
        return;
    // The lowest free descriptor: 0, unless another thread took it in the meantime.
    const int fd = open("/dev/null", O_RDWR);
    // Descriptor 0 keeps the /dev/null it got; a higher descriptor means 0 was taken, so that one
    // is closed.
    if (fd > 0)
        close(fd);
#endif
}
