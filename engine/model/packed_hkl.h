// The packed reflection code of IREFS: the three indices, the wavelength
// component and the phase in one int32. Phases 9 to 16 are stored negated with
// phase - 8 in the top bits, so that every code of 16 phases fits 32 bits.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace lkrn_packed_hkl {

struct Unpacked_Hkl {
    int h = 0, k = 0, l = 0;
    int component = 0; // wavelength component 1 or 2
    int phase = 0;     // 1..16
};

// Indices must lie in -128..127, component in 0..7, phase in 1..16.
constexpr std::int32_t Pack_Hkl(int h, int k, int l, int component, int phase) {
    const int c = phase > 8 ? phase - 8 : phase;
    const std::int32_t v =
        (c << 27) + (component << 24) + ((h + 128) << 16) + ((k + 128) << 8) + (l + 128);
    return phase > 8 ? -v : v;
}

constexpr Unpacked_Hkl Unpack_Hkl(std::int32_t code) {
    const std::int32_t v = code < 0 ? -code : code;
    Unpacked_Hkl u;
    u.h = ((v / 65536) % 256) - 128;
    u.k = ((v / 256) % 256) - 128;
    u.l = (v % 256) - 128;
    u.component = (v / 16777216) % 8;
    int ph = code / 134217728; // truncates toward zero
    u.phase = ph < 0 ? 8 - ph : ph;
    return u;
}

} // namespace lkrn_packed_hkl
