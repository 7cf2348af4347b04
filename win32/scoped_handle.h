// One owner for every kind of handle: the traits name the handle type, the
// value that means "none", whether a value is one to close, and the call that
// closes it. Platform-free, so that its moves and resets are tested natively;
// the Win32 calls live in the traits (win32/handles.h, win32/gdi_objects.h,
// win32/dib.h).
#pragma once

namespace win32 {

// Traits for handles whose only "none" is null.
template <class H>
struct NullIsNone {
    using Handle = H;
    static Handle None() noexcept { return nullptr; }
    static bool Valid(Handle handle) noexcept { return handle != nullptr; }
};

// A handle that goes back to where it came from: a window's DC to its
// window, an object put aside to its DC. Valid while the handle is not null.
template <class Context, class H>
struct Bound {
    Context context{};
    H handle{};
    bool operator==(const Bound& other) const { return context == other.context && handle == other.handle; }
};

template <class Context, class H, void (*Give)(Context, H)>
struct BoundTraits {
    using Handle = Bound<Context, H>;
    static Handle None() noexcept { return {}; }
    static bool Valid(const Handle& bound) noexcept { return bound.handle != nullptr; }
    static void Close(const Handle& bound) noexcept { Give(bound.context, bound.handle); }
};

// Sole owner of one handle: move-only, closes what it holds exactly once.
template <class Traits>
class ScopedHandle {
public:
    using Handle = typename Traits::Handle;

    ScopedHandle() noexcept : handle_(Traits::None()) {}
    explicit ScopedHandle(Handle handle) noexcept : handle_(handle) {}
    ~ScopedHandle() { Close(handle_); }

    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.release()) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    Handle get() const noexcept { return handle_; }
    bool valid() const noexcept { return Traits::Valid(handle_); }
    explicit operator bool() const noexcept { return valid(); }

    // Hands the handle on; this owner holds none afterwards.
    Handle release() noexcept {
        Handle handle = handle_;
        handle_ = Traits::None();
        return handle;
    }

    // Closes what it held and takes handle; taking the same handle again
    // keeps it open.
    void reset(Handle handle = Traits::None()) noexcept {
        Handle old = handle_;
        handle_ = handle;
        if (!(old == handle)) Close(old);
    }

    // For out parameters (RegOpenKeyEx, SysAllocString's callers): closes
    // what it held first.
    Handle* put() noexcept {
        reset();
        return &handle_;
    }

private:
    static void Close(Handle handle) noexcept {
        if (Traits::Valid(handle)) Traits::Close(handle);
    }

    Handle handle_;
};

}  // namespace win32
