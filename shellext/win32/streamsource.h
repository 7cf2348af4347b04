// A shell stream (IStream) as the bytes under the core's streams, so that
// the readers keep every bound and budget they have over a file.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <wrl/client.h>

#include <cstddef>
#include <cstdint>

#include "nef/source.h"

namespace pixmoor {

class StreamSource final : public pmstd::source {
public:
    // Asks the stream for its size once (Stat); valid() is false when it
    // cannot tell.
    explicit StreamSource(IStream* stream);

    bool valid() const { return valid_; }
    uint64_t size() const override { return size_; }
    // Seek, then Read until n bytes or the stated size: fewer when the
    // stream fails, ends early or gives nothing more. Never more than n.
    size_t readAt(uint64_t offset, void* buffer, size_t n) override;

private:
    Microsoft::WRL::ComPtr<IStream> stream_;
    uint64_t size_ = 0;
    bool valid_ = false;
};

}  // namespace pixmoor
