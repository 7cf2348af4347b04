// What the decoder and its frames share: the caller's stream and what one
// reading of it told, with the pages that reading kept. Classes registered
// "Both" may be called from several threads at once, so every read of the
// stream, and every use of the kept pages, holds the lock.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <memory>
#include <mutex>

#include "nef/stream.h"
#include "shellext/nefframe.h"

namespace pixmoor {

struct NefFile {
    Microsoft::WRL::ComPtr<IStream> stream;
    shellext::FrameInfo info;
    std::mutex reading;
};

// Runs read(pmstd::source&) over the file's stream under its lock; read
// makes its streams over it, fresh each time, so that every call has the
// reader's whole budget.
// E_FAIL when the stream cannot give its size; E_OUTOFMEMORY when memory runs
// out; otherwise read's own HRESULT.
template <class Read>
HRESULT ReadNefFile(NefFile& file, Read read);

// The imaging component's factory, made in this process.
HRESULT ImagingFactory(Microsoft::WRL::ComPtr<IWICImagingFactory>& factory);

// The small picture of a file as a bitmap of the imaging component (the
// decoder's and the frame's GetThumbnail).
HRESULT NefThumbnail(NefFile& file, IWICBitmapSource** thumbnail);

}  // namespace pixmoor

#include "shellext/win32/streamsource.h"

namespace pixmoor {

template <class Read>
HRESULT ReadNefFile(NefFile& file, Read read) {
    std::lock_guard<std::mutex> hold(file.reading);
    try {
        StreamSource bytes(file.stream.Get());
        if (!bytes.valid()) return E_FAIL;
        return read(static_cast<pmstd::source&>(bytes));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace pixmoor
