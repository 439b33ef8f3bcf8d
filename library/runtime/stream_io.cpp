// Unformatted stream transfers: values as little-endian bytes on stream units.
#include "library/runtime/stream_io.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "library/runtime/format.h"
#include "library/runtime/units_detail.h"

namespace lkrn_runtime {
namespace {

// Moves integers, reals, logicals and raw bytes between memory and stream units in one
// little-endian layout. The public overloads pick an unsigned type of the value's width; the value
// and array helpers turn values into such bit patterns, and put_bytes and get_bytes do the
// transfer. Both look the unit up here, let prepare settle the direction, and advance the unit's
// pos by the bytes really moved, which stream_position reports. Write errors on a unit that was
// found go through keep_error, whereas a failed read is only returned.
detail::Unit *stream_unit(int unit, int &st) {
    detail::Unit *u = detail::find_unit(unit);
    st = 0;
    if (!u)
        st = IOSTAT_BAD_UNIT;
    else if (u->opt.form != Form::UnformattedStream)
        st = IOSTAT_OPTION_CONFLICT;
    return st ? nullptr : u;
}

// Reversing bytes is its own inverse, so writing and reading share this function. On a big-endian
// machine 0x11223344 becomes 0x44332211; on a little-endian one the value passes unchanged.
template <class U> U to_little(U v) {
    if constexpr (std::endian::native == std::endian::big) {
        U r = 0;
        for (std::size_t k = 0; k < sizeof(U); ++k) {
            r = static_cast<U>((r << 8) | (v & 0xff));
            v = static_cast<U>(v >> 8);
        }
        return r;
    }
    return v;
}

int put_bytes(int unit, const void *p, std::size_t n) {
    int st;
    detail::Unit *u = stream_unit(unit, st);
    if (!u)
        return st;
    if ((st = detail::prepare(*u, true)))
        return detail::keep_error(*u, st);
    if ((st = detail::file_write_fault(*u)))
        return detail::keep_error(*u, st);
    if (detail::pending_write_failure) {
        st = detail::pending_write_failure;
        // Cleared before returning, so that one pending failure fails one transfer and not the
        // following ones too.
        detail::pending_write_failure = 0;
        return detail::keep_error(*u, st);
    }
    const std::size_t put = std::fwrite(p, 1, n, u->f);
    // A short write also advances pos, by the bytes the stream took, because prepare seeks to pos
    // when the direction changes.
    u->pos += static_cast<long>(put);
    if (put != n)
        return detail::keep_error(*u, errno ? errno : IOSTAT_BAD_ACTION);
    return 0;
}

int get_bytes(int unit, void *p, std::size_t n) {
    int st;
    detail::Unit *u = stream_unit(unit, st);
    if (!u)
        return st;
    if ((st = detail::prepare(*u, false)))
        return st;
    std::size_t got = std::fread(p, 1, n, u->f);
    u->pos += static_cast<long>(got);
    if (got != n) {
        // The error flag must be read before clearerr wipes it, since it alone tells a failed read
        // from the end of the file. With 3 bytes left, a 4-byte read returns IOSTAT_END and pos
        // has moved by 3.
        bool err = std::ferror(u->f) != 0;
        std::clearerr(u->f);
        return err ? (errno ? errno : IOSTAT_BAD_ACTION) : IOSTAT_END;
    }
    return 0;
}

template <class T, class U> int put_value(int unit, T v) {
    U bits = to_little(std::bit_cast<U>(v));
    return put_bytes(unit, &bits, sizeof bits);
}

template <class T, class U> int get_value(int unit, T &v) {
    U bits;
    // On failure v keeps its former value; the partly filled bits are dropped.
    if (int st = get_bytes(unit, &bits, sizeof bits))
        return st;
    v = std::bit_cast<T>(to_little(bits));
    return 0;
}

// Arrays go to the file in blocks: a map's millions of values cost one call
// each otherwise. The bytes are those of put_value, value after value.
template <class T, class U> int put_array(int unit, std::span<const T> a) {
    static_assert(sizeof(T) == sizeof(U));
    if (a.empty())
        return 0;
    // Here memory already has the file's layout, so the whole array goes out in one call without a
    // copy.
    if constexpr (std::endian::native == std::endian::little)
        return put_bytes(unit, a.data(), a.size_bytes());
    constexpr std::size_t block = 1024;
    U bits[block];
    for (std::size_t from = 0; from < a.size(); from += block) {
        // The last block may be short: 2500 values go as 1024, 1024 and 452.
        const std::size_t n = std::min(block, a.size() - from);
        for (std::size_t k = 0; k < n; ++k)
            bits[k] = to_little(std::bit_cast<U>(a[from + k]));
        if (int st = put_bytes(unit, bits, n * sizeof(U)))
            return st;
    }
    return 0;
}

// Stops at the first failure: elements before it are already replaced, the rest keep their old
// values. An empty span returns 0 without looking at the unit.
template <class T, class U> int get_array(int unit, std::span<T> a) {
    for (T &x : a)
        if (int st = get_value<T, U>(unit, x))
            return st;
    return 0;
}

} // namespace

int stream_write(int unit, std::int32_t v) {
    return put_value<std::int32_t, std::uint32_t>(unit, v);
}
int stream_write(int unit, float v) {
    return put_value<float, std::uint32_t>(unit, v);
}
int stream_write(int unit, double v) {
    return put_value<double, std::uint64_t>(unit, v);
}
int stream_write(int unit, bool v) {
    return stream_write(unit, std::int32_t(v ? -1 : 0));
}
int stream_write(int unit, std::string_view bytes) {
    return put_bytes(unit, bytes.data(), bytes.size());
}
// Without this overload a string literal would choose the bool one, because a pointer converts to
// bool by a standard conversion, which ranks before the conversion to string_view. The text ends
// at its first NUL, which is not written.
int stream_write(int unit, const char *bytes) {
    return stream_write(unit, std::string_view(bytes));
}
int stream_write(int unit, std::span<const std::int32_t> v) {
    return put_array<std::int32_t, std::uint32_t>(unit, v);
}
int stream_write(int unit, std::span<const float> v) {
    return put_array<float, std::uint32_t>(unit, v);
}
int stream_write(int unit, std::span<const double> v) {
    return put_array<double, std::uint64_t>(unit, v);
}

int stream_read(int unit, std::int32_t &v) {
    return get_value<std::int32_t, std::uint32_t>(unit, v);
}
int stream_read(int unit, float &v) {
    return get_value<float, std::uint32_t>(unit, v);
}
int stream_read(int unit, double &v) {
    return get_value<double, std::uint64_t>(unit, v);
}
int stream_read(int unit, bool &v) {
    std::int32_t i = 0;
    int st = stream_read(unit, i);
    if (st == 0)
        v = i != 0;
    return st;
}
// The caller sizes the string beforehand, as its size is the byte count; the size stays the same
// even when the read comes up short.
int stream_read(int unit, std::string &bytes) {
    return get_bytes(unit, bytes.data(), bytes.size());
}
int stream_read(int unit, std::span<std::int32_t> v) {
    return get_array<std::int32_t, std::uint32_t>(unit, v);
}
int stream_read(int unit, std::span<float> v) {
    return get_array<float, std::uint32_t>(unit, v);
}
int stream_read(int unit, std::span<double> v) {
    return get_array<double, std::uint64_t>(unit, v);
}

long stream_position(int unit) {
    int st;
    const detail::Unit *u = stream_unit(unit, st);
    return u ? u->pos : -1;
}

} // namespace lkrn_runtime
