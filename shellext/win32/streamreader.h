// The bytes of a shell stream (IStream) for the core's readers.
#pragma once
#include <windows.h>
#include <objidl.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "nef/stream.h"

namespace pixmoor {

// Reads up to n bytes at offset; fewer when the stream ends, fails or
// returns short reads. Never more than n.
size_t ReadStreamAt(IStream* stream, uint64_t offset, void* buffer, size_t n);

// A core stream over stream's bytes; null when the stream cannot tell its
// size.
std::unique_ptr<pmstd::ifstream> OpenCoreStream(IStream* stream);

}  // namespace pixmoor
