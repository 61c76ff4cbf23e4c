/*
 * Reads the DWARF unwind tables directly: FindPersonality follows an address to its frame
 * description entry, then to the common entry, and decodes the personality pointer from its
 * augmentation data; IsCatchAllFilter walks a language-specific data area header to one type-table
 * entry. Both share the LEB128 and encoded-pointer readers, which advance the cursor passed by
 * reference.
 */
#include "exception/capture/decision/eh_data.h"

#include <cstring>

namespace zivovaduv {

namespace {

// Pointer encodings of the DWARF exception-handling data.
constexpr std::uint8_t kOmit = 0xFF;
constexpr std::uint8_t kFormatMask = 0x0F;
constexpr std::uint8_t kPcRelative = 0x10;
constexpr std::uint8_t kApplicationMask = 0x70;
constexpr std::uint8_t kIndirect = 0x80;

struct TEhBases {
    void* Text;
    void* Data;
    void* Function;
};

}  // namespace
}  // namespace zivovaduv

extern "C" const void* _Unwind_Find_FDE(void* pc, zivovaduv::TEhBases* bases);

namespace zivovaduv {

namespace {

// Each byte adds seven bits, low first, until one lacks the high bit; bytes E5 8E 26 give 624485.
// Bits past 64 are dropped but their bytes are still consumed.
std::uint64_t ReadUleb(const std::uint8_t*& p) {
    std::uint64_t value = 0;
    unsigned shift = 0;
    std::uint8_t byte = 0;
    do {
        byte = *p++;
        if (shift < 64) {
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        }
        shift += 7;
    } while (byte & 0x80);
    return value;
}

std::int64_t ReadSleb(const std::uint8_t*& p) {
    std::int64_t value = 0;
    unsigned shift = 0;
    std::uint8_t byte = 0;
    do {
        byte = *p++;
        if (shift < 64) {
            value |= static_cast<std::int64_t>(byte & 0x7F) << shift;
        }
        shift += 7;
    } while (byte & 0x80);
    // Bit 6 of the last byte is the sign, so a lone 7F reads as -1 once the high bits are filled.
    if (shift < 64 && (byte & 0x40)) {
        value |= -(static_cast<std::int64_t>(1) << shift);
    }
    return value;
}

template <typename T>
T ReadRaw(const std::uint8_t*& p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    p += sizeof value;
    return value;
}

// Entry width from the low four bits: two, four, or else eight bytes.
std::size_t EncodedSize(std::uint8_t encoding) {
    switch (encoding & kFormatMask) {
        case 0x02:
        case 0x0A:
            return 2;
        case 0x03:
        case 0x0B:
            return 4;
        default:
            return 8;
    }
}

// Reads one encoded pointer; only the relative forms this platform's compilers emit (absolute
// and pc-relative, possibly indirect) are understood, anything else reads as 0.
std::uintptr_t ReadEncoded(const std::uint8_t*& p, std::uint8_t encoding) {
    // The field's own address is kept as the base for pc-relative values.
    const auto* field = p;
    std::uintptr_t value = 0;
    switch (encoding & kFormatMask) {
        case 0x00:
        case 0x04:
        case 0x0C:
            value = ReadRaw<std::uint64_t>(p);
            break;
        case 0x01:
            value = ReadUleb(p);
            break;
        case 0x02:
            value = ReadRaw<std::uint16_t>(p);
            break;
        case 0x03:
            value = ReadRaw<std::uint32_t>(p);
            break;
        case 0x09:
            value = static_cast<std::uintptr_t>(ReadSleb(p));
            break;
        case 0x0A:
            value =
                static_cast<std::uintptr_t>(static_cast<std::intptr_t>(ReadRaw<std::int16_t>(p)));
            break;
        case 0x0B:
            value =
                static_cast<std::uintptr_t>(static_cast<std::intptr_t>(ReadRaw<std::int32_t>(p)));
            break;
        default:
            return 0;
    }
    // A zero entry stays zero rather than becoming the field's address, so a catch-all type-table
    // entry still reads as 0 for IsCatchAllFilter.
    if (value == 0) {
        return 0;
    }
    switch (encoding & kApplicationMask) {
        case 0x00:
            break;
        case kPcRelative:
            value += reinterpret_cast<std::uintptr_t>(field);
            break;
        default:
            return 0;
    }
    if (encoding & kIndirect) {
        // Indirect values are the address of the pointer itself.
        value = *reinterpret_cast<const std::uintptr_t*>(value);
    }
    return value;
}

}  // namespace

TPersonalityRoutine FindPersonality(std::uintptr_t pc) noexcept {
    TEhBases bases{};
    const auto* fde =
        static_cast<const std::uint8_t*>(_Unwind_Find_FDE(reinterpret_cast<void*>(pc), &bases));
    // A length of all ones marks the 64-bit format, whose layout is not read here, so the search
    // gives up.
    if (fde == nullptr || ReadRaw<std::uint32_t>(fde) == 0xFFFFFFFF) {
        return nullptr;
    }
    const auto* cieOffsetField = fde;
    const auto cieOffset = ReadRaw<std::uint32_t>(fde);
    // The CIE pointer counts back from the field's own address to the common entry.
    const std::uint8_t* p = cieOffsetField - cieOffset;
    if (ReadRaw<std::uint32_t>(p) == 0xFFFFFFFF) {
        return nullptr;
    }
    p += 4;  // CIE id
    const std::uint8_t version = *p++;
    const char* augmentation = reinterpret_cast<const char*>(p);
    p += std::strlen(augmentation) + 1;
    // Without a leading z there is no augmentation data to find a personality in.
    if (augmentation[0] != 'z') {
        return nullptr;
    }
    ReadUleb(p);  // code alignment
    ReadSleb(p);  // data alignment
    // The return-address register is one byte in version 1 and a ULEB otherwise.
    if (version == 1) {
        ++p;
    } else {
        ReadUleb(p);
    }
    ReadUleb(p);  // augmentation length
    // L and R each carry one encoding byte to skip, S and B carry none; an unknown letter stops
    // the search since the size of its data is not known.
    for (const char* letter = augmentation + 1; *letter != '\0'; ++letter) {
        switch (*letter) {
            case 'P': {
                const std::uint8_t encoding = *p++;
                return reinterpret_cast<TPersonalityRoutine>(ReadEncoded(p, encoding));
            }
            case 'L':
            case 'R':
                ++p;
                break;
            case 'S':
            case 'B':
                break;
            default:
                return nullptr;
        }
    }
    return nullptr;
}

bool IsCatchAllFilter(const std::uint8_t* lsda, std::intptr_t filter) noexcept {
    if (lsda == nullptr || filter <= 0) {
        return false;
    }
    const std::uint8_t* p = lsda;
    const std::uint8_t landingPadEncoding = *p++;
    if (landingPadEncoding != kOmit) {
        ReadEncoded(p, landingPadEncoding);
    }
    const std::uint8_t typeEncoding = *p++;
    if (typeEncoding == kOmit) {
        // Without a type table no entry can name a type.
        return true;
    }
    const std::uint64_t typeOffset = ReadUleb(p);
    const std::uint8_t* typeBase = p + typeOffset;
    const std::uint8_t* entry =
        typeBase - static_cast<std::size_t>(filter) * EncodedSize(typeEncoding);
    return ReadEncoded(entry, typeEncoding) == 0;
}

}  // namespace zivovaduv
