// Run-time binding of the adapter maker's library: one process-wide module handle and the
// 17 entry-point slots, empty until the library is loaded. Load and unload happen on the main
// thread while no worker runs; the slots are only read in between.
#pragma once

#include "transmitter/iowkit_abi.h"

struct IowKitSlots {
    PFN_IowKitOpenDevice IowKitOpenDevice = nullptr;
    PFN_IowKitCloseDevice IowKitCloseDevice = nullptr;
    PFN_IowKitWrite IowKitWrite = nullptr;
    PFN_IowKitRead IowKitRead = nullptr;
    PFN_IowKitReadNonBlocking IowKitReadNonBlocking = nullptr;
    PFN_IowKitReadImmediate IowKitReadImmediate = nullptr;
    PFN_IowKitGetNumDevs IowKitGetNumDevs = nullptr;
    PFN_IowKitGetDeviceHandle IowKitGetDeviceHandle = nullptr;
    PFN_IowKitSetLegacyOpenMode IowKitSetLegacyOpenMode = nullptr;
    PFN_IowKitGetProductId IowKitGetProductId = nullptr;
    PFN_IowKitGetRevision IowKitGetRevision = nullptr;
    PFN_IowKitGetThreadHandle IowKitGetThreadHandle = nullptr;
    PFN_IowKitGetSerialNumber IowKitGetSerialNumber = nullptr;
    PFN_IowKitSetTimeout IowKitSetTimeout = nullptr;
    PFN_IowKitSetWriteTimeout IowKitSetWriteTimeout = nullptr;
    PFN_IowKitCancelIo IowKitCancelIo = nullptr;
    PFN_IowKitVersion IowKitVersion = nullptr;
};

// The bound entry points; every slot is empty while the library is not loaded.
const IowKitSlots &iowkit();

// True when the library is loaded (also when it already was).
bool load_iowkit();
void unload_iowkit();
bool iowkit_loaded();

// The maker's Linux library closes descriptor 0 whenever it closes an adapter (the IO-Warrior 56
// leaves two pipe slots at 0). Descriptor 0 therefore holds /dev/null for the whole process, put
// there before any adapter is opened: the library's closes then hit nothing of the program's, and
// no device file lands on 0, where it would be closed under the library and copied by nobody.
// The program's standard input is moved aside first, to standard_input().
void take_descriptor_zero();
// Where the program reads its standard input: 0 until take_descriptor_zero moved it, then the
// descriptor it was moved to (close-on-exec), or -1 when the program had none.
int standard_input();
// After every call that may close an adapter: /dev/null onto descriptor 0 again when it is free.
void refill_descriptor_zero();
