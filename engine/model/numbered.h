// A fixed table whose entries users number from 1 (phases, patterns, atoms,
// species): t(n) is entry n, t(n, m) entry m of entry n of a table of tables.
// Indexing by [] stays 0-based, as for any array.
#pragma once

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>

namespace lkrn_numbered {

template <class T, std::size_t N> struct Numbered : std::array<T, N> {
    T &operator()(int n) { return (*this)[static_cast<std::size_t>(n - 1)]; }
    const T &operator()(int n) const { return (*this)[static_cast<std::size_t>(n - 1)]; }
    template <class... More> decltype(auto) operator()(int n, int m, More... more) {
        return (*this)(n)(m, more...);
    }
    template <class... More> decltype(auto) operator()(int n, int m, More... more) const {
        return (*this)(n)(m, more...);
    }
};

} // namespace lkrn_numbered

// Sized like the array it is, for code that asks the size of a table's type.
template <class T, std::size_t N>
struct std::tuple_size<lkrn_numbered::Numbered<T, N>> : std::integral_constant<std::size_t, N> {};
template <std::size_t I, class T, std::size_t N>
struct std::tuple_element<I, lkrn_numbered::Numbered<T, N>> {
    using type = T;
};
