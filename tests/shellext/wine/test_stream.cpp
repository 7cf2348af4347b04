/*
 * Gives the tests a read-only COM stream over bytes in memory that can fail on request. MakeStream
 * allocates the stream and hands over its first reference; CreateOnStream builds one the same way
 * and passes it to the shell client helper, which creates the object under test. The stream keeps
 * its own copy of the bytes and of the faults, so the caller's may go away. Read and Seek share
 * one position, and the faults are applied in Read and Stat alone.
 */
#include "test_stream.h"

#include <algorithm>
#include <cstring>

#include "shellext/win32/client/shellclient.h"

namespace comtest {

namespace {

class MemoryStream final : public IStream {
public:
    MemoryStream(fixtures::Bytes bytes, const StreamFaults& faults) : bytes_(std::move(bytes)), faults_(faults) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ISequentialStream) || IsEqualIID(iid, IID_IStream)) {
            *out = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override {
        // The count is kept in a local because the object may be gone by the time it is returned.
        LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return ULONG(n);
    }

    STDMETHODIMP Read(void* buffer, ULONG n, ULONG* read) override {
        if (read) *read = 0;
        // The whole read fails, and the position stays, when its requested end passes failFrom.
        // With failFrom 8 and position 4, asking for 4 bytes works and asking for 5 fails.
        if (faults_.failFrom && position_ + n > *faults_.failFrom) return STG_E_READFAULT;
        // Seek may put the position past the end; the test keeps the subtraction from wrapping
        // round, and the read then gives 0 bytes.
        uint64_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
        ULONG count = ULONG(std::min<uint64_t>(n, available));
        if (faults_.maxRead) count = std::min<ULONG>(count, faults_.maxRead);
        if (count) std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        if (read) *read = count;
        // A short read is S_FALSE, a success code: with maxRead 7, a request for 10 bytes gives 7,
        // and the caller has to ask again.
        return count == n ? S_OK : S_FALSE;
    }
    STDMETHODIMP Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* result) override {
        int64_t base = origin == STREAM_SEEK_SET ? 0 : origin == STREAM_SEEK_CUR ? int64_t(position_) : int64_t(bytes_.size());
        int64_t to = base + move.QuadPart;
        // A target before the start is refused and leaves the position as it was.
        if (to < 0) return STG_E_INVALIDFUNCTION;
        position_ = uint64_t(to);
        if (result) result->QuadPart = position_;
        return S_OK;
    }
    STDMETHODIMP SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP Commit(DWORD) override { return S_OK; }
    STDMETHODIMP Revert() override { return E_NOTIMPL; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP Stat(STATSTG* stat, DWORD) override {
        if (faults_.statFails) return STG_E_ACCESSDENIED;
        std::memset(stat, 0, sizeof *stat);
        stat->type = STGTY_STREAM;
        // A false statSize changes the report alone; Read still stops at the real end of the
        // bytes.
        stat->cbSize.QuadPart = faults_.statSize.value_or(bytes_.size());
        return S_OK;
    }
    STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

private:
    // Private, so that the object can be destroyed through Release and not by a stray delete or on
    // the stack.
    ~MemoryStream() = default;
    LONG refs_ = 1;
    fixtures::Bytes bytes_;
    StreamFaults faults_;
    uint64_t position_ = 0;
};

}  // namespace

HRESULT CreateOnStream(const CLSID& clsid, const fixtures::Bytes& bytes, Microsoft::WRL::ComPtr<IInitializeWithStream>& out,
                       const StreamFaults& faults) {
    Microsoft::WRL::ComPtr<IStream> stream;
    MakeStream(bytes, stream, faults);
    return shellclient::CreateOnStream(clsid, stream.Get(), out);
}

void MakeStream(const fixtures::Bytes& bytes, Microsoft::WRL::ComPtr<IStream>& out, const StreamFaults& faults) {
    // Attach takes over the reference the stream is born with. Assigning the pointer would add a
    // second one, and the stream would never be freed.
    out.Attach(new MemoryStream(bytes, faults));
}

}  // namespace comtest
