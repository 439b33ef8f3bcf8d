#include "engine/model/sort_reflections.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/work_arrays.h"

namespace lkrn_sort_reflections {

namespace {

// Grown once to the largest range sorted; kept so that a sort every cycle
// allocates nothing.
std::vector<int> perm, merge_buf;
std::vector<std::int32_t> int_buf;
std::vector<float> real_buf;

void grow(std::size_t n) {
    if (perm.size() < n) {
        perm.resize(n);
        merge_buf.resize(n);
        int_buf.resize(n);
        real_buf.resize(n);
    }
}

// Odd-even transposition as stated: only a pair whose difference is not >= 0
// moves, so equal keys never cross and a NaN moves against both neighbours.
void odd_even(const float *key, int a, int max_passes) {
    for (int v = 1; v <= max_passes; ++v) {
        bool exchanged = false;
        for (int start = 0; start < 2; ++start)
            for (int j = start; j + 1 < a; j += 2)
                if (!(key[perm[j + 1]] - key[perm[j]] >= 0.0f)) {
                    std::swap(perm[j], perm[j + 1]);
                    exchanged = true;
                }
        if (!exchanged)
            return;
    }
}

// Bottom-up stable merge: for finite keys and enough passes the odd-even sort
// ends in the one stable order, which this reaches in n log n.
void stable_merge(const float *key, int a) {
    int *src = perm.data();
    int *dst = merge_buf.data();
    for (int width = 1; width < a; width *= 2) {
        for (int lo = 0; lo < a; lo += 2 * width) {
            int mid = std::min(lo + width, a), hi = std::min(lo + 2 * width, a);
            int i = lo, j = mid, o = lo;
            while (i < mid && j < hi)
                dst[o++] = key[src[j]] < key[src[i]] ? src[j++] : src[i++];
            while (i < mid)
                dst[o++] = src[i++];
            while (j < hi)
                dst[o++] = src[j++];
        }
        std::swap(src, dst);
    }
    if (src != perm.data())
        for (int j = 0; j < a; ++j)
            perm[j] = src[j];
}

template <class T> void carry(T *x, std::vector<T> &buf, int a) {
    for (int j = 0; j < a; ++j)
        buf[j] = x[j];
    for (int j = 0; j < a; ++j)
        x[j] = buf[perm[j]];
}

} // namespace

void Sort_Reflections(int pattern, int max_passes, int phase) {
    namespace refl = lkrn_reflection_tables;
    int offset = 0, a = 0;
    if (phase == All_Phases) {
        for (int ph = 1; ph <= lkrn_engine_tables::Nph; ++ph)
            a += refl::phase_in_pattern(ph, pattern).NREF_PH;
    } else {
        for (int ph = 1; ph < phase; ++ph)
            offset += refl::phase_in_pattern(ph, pattern).NREF_PH;
        a = refl::phase_in_pattern(phase, pattern).NREF_PH;
    }
    if (a <= 0)
        return;
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    const std::size_t R = r.IREFS.extent(0);
    const std::size_t base = R * static_cast<std::size_t>(pattern - 1) + offset;
    grow(static_cast<std::size_t>(a));
    for (int j = 0; j < a; ++j)
        perm[j] = j;

    // Keys: REFS(n, 2) of the pattern.
    const float *key =
        &r.REFS(static_cast<std::size_t>(offset), 1, static_cast<std::size_t>(pattern - 1));
    bool finite = true;
    for (int j = 0; j < a; ++j)
        if (!std::isfinite(key[j])) {
            finite = false;
            break;
        }
    if (max_passes <= 0)
        return;
    if (finite && max_passes >= a)
        stable_merge(key, a);
    else
        odd_even(key, a, max_passes);

    bool moved = false;
    for (int j = 0; j < a && !moved; ++j)
        moved = perm[j] != j;
    if (!moved)
        return;

    // Every per-reflection array moves, whatever the profile class, so that no
    // flag or instrumental width stays behind with another reflection.
    carry(r.IREFS.data() + base, int_buf, a);
    for (std::size_t k = 0; k < 6; ++k)
        carry(&r.REFS(static_cast<std::size_t>(offset), k, static_cast<std::size_t>(pattern - 1)),
              real_buf, a);
    carry(r.MLT.data() + base, int_buf, a);
    carry(r.IHKL.data() + base, int_buf, a);
    carry(r.ICOD.data() + base, int_buf, a);
    for (lkrn_work_arrays::Work_Array<float> *x :
         {&r.GAM, &r.HALFL, &r.HALFG, &r.CCI, &r.GGI, &r.SL_I, &r.DL_I, &r.ALFI, &r.BETI, &r.FF,
          &r.CORR, &r.ASFA, &r.BSFA, &r.PHASEN})
        carry(x->data() + base, real_buf, a);
    // The shift coefficients read with a reflection list stay with their reflection.
    auto &coef = lkrn_work_arrays::HKL_SHIFT_COEF;
    if (coef.allocated() && coef.extent(0) == R &&
        coef.extent(1) >= static_cast<std::size_t>(pattern))
        carry(coef.data() + base, real_buf, a);
    char *spec = r.SPEC_REF.data() + base;
    for (int j = 0; j < a; ++j)
        int_buf[j] = spec[j];
    for (int j = 0; j < a; ++j)
        spec[j] = static_cast<char>(int_buf[perm[j]]);
}

} // namespace lkrn_sort_reflections
