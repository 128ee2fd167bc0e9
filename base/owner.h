// Owner<Kind>: the one owner of a system handle of one kind, which it closes
// when it goes. It moves and never copies, so each handle has one owner at a
// time and is closed exactly once. A kind names the handle's type, the value
// that holds nothing, and the call that closes:
//
//   struct FileKind {
//       using Handle = HANDLE;
//       static Handle Invalid() { return INVALID_HANDLE_VALUE; }
//       static void Close(Handle handle) { ::CloseHandle(handle); }
//   };
//   using FileHandle = Owner<FileKind>;
//
// The kinds in use: handles_posix.h, handles_win32.h; the dialog's hook in
// framework/windows_api.h.
#pragma once

#include <utility>

template <typename Kind>
class Owner {
public:
    using Handle = typename Kind::Handle;

    Owner() = default;
    explicit Owner(Handle handle) : handle_(handle) {}
    ~Owner() { Close(); }

    Owner(Owner&& other) noexcept : handle_(std::exchange(other.handle_, Kind::Invalid())) {}
    Owner& operator=(Owner&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = std::exchange(other.handle_, Kind::Invalid());
        }
        return *this;
    }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    Handle get() const { return handle_; }
    explicit operator bool() const { return !(handle_ == Kind::Invalid()); }

    // Closes now rather than when the owner goes; it then holds nothing.
    void Close() {
        if (*this) Kind::Close(std::exchange(handle_, Kind::Invalid()));
    }

private:
    Handle handle_ = Kind::Invalid();
};
