#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Text put together in a buffer the caller owns, with no allocation, no lock and no call into
// the C library's formatting: usable in a signal handler. What does not fit is cut off.
namespace zivovaduv {

class TSignalSafeText {
  public:
    TSignalSafeText(char* buffer, std::size_t capacity) noexcept
        : buffer_(buffer), capacity_(capacity) {}

    TSignalSafeText& Add(std::string_view text) noexcept {
        for (const char c : text) {
            if (size_ == capacity_) {
                break;
            }
            buffer_[size_++] = c;
        }
        return *this;
    }

    // Zero-terminated text; null adds nothing.
    TSignalSafeText& AddText(const char* text) noexcept {
        for (; text != nullptr && *text != '\0' && size_ < capacity_; ++text) {
            buffer_[size_++] = *text;
        }
        return *this;
    }

    // Upper-case hexadecimal digits, at least Digits of them.
    TSignalSafeText& Hex(std::uint64_t value, int digits) noexcept {
        char reversed[16];
        int count = 0;
        do {
            reversed[count++] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        } while (value != 0 && count < 16);
        while (count < digits && count < 16) {
            reversed[count++] = '0';
        }
        while (count > 0) {
            Add(std::string_view(&reversed[--count], 1));
        }
        return *this;
    }

    TSignalSafeText& Decimal(long long value) noexcept {
        if (value < 0) {
            Add("-");
        }
        unsigned long long magnitude =
            value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
        char reversed[20];
        int count = 0;
        do {
            reversed[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        while (count > 0) {
            Add(std::string_view(&reversed[--count], 1));
        }
        return *this;
    }

    // Adds blanks up to column Width of the text so far, counted from Start.
    TSignalSafeText& PadTo(std::size_t start, std::size_t width) noexcept {
        while (size_ < capacity_ && size_ - start < width) {
            buffer_[size_++] = ' ';
        }
        return *this;
    }

    std::size_t Size() const noexcept { return size_; }
    std::string_view View() const noexcept { return {buffer_, size_}; }

  private:
    char* buffer_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

}  // namespace zivovaduv
