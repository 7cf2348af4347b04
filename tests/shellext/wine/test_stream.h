// An IStream over bytes in memory for the stream-based objects, with the
// faults a shell stream can have: reads that fail from some offset on, short
// reads, and a size (Stat) that is not the real one.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <shobjidl.h>

#include <cstdint>
#include <optional>

#include "fixtures/fixtures.h"
#include "win32/handles.h"

namespace comtest {

struct StreamFaults {
    std::optional<uint64_t> failFrom;   // Read fails once it reaches this offset
    std::optional<uint64_t> statSize;   // what Stat reports instead of the size
    uint32_t maxRead = 0;               // largest read given at once (0: any)
    bool statFails = false;
};

// A new stream with one reference, which out takes.
void MakeStream(const fixtures::Bytes& bytes, Microsoft::WRL::ComPtr<IStream>& out, const StreamFaults& faults = {});

// A registered class through CoCreateInstance, initialised with a stream
// over bytes as the shell does; returns Initialize's HRESULT (or
// CoCreateInstance's when that failed).
HRESULT CreateOnStream(const CLSID& clsid, const fixtures::Bytes& bytes, Microsoft::WRL::ComPtr<IInitializeWithStream>& out,
                       const StreamFaults& faults = {});

}  // namespace comtest
