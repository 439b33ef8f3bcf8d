/*
 * Resets powder and single-crystal numor records to a known state and, when counts are given,
 * shapes their value and count arrays. The two record types share no base, so templates do the
 * common work and the public functions only fix the type. Each init assigns a default record
 * before shaping it, and the list functions rebuild the whole vector, then run that same init on
 * every element.
 */
#include "library/raw_data/raw_data.h"

#include <algorithm>

namespace lkrn_raw_data {

namespace {

template <class Numor>
void shape(Numor &num, std::optional<int> angle_count, std::optional<int> pixel_count,
           std::optional<int> frame_count) {
    num.frame_count = frame_count.value_or(0);
    num.pixel_count = pixel_count.value_or(0);
    num.angle_count = angle_count.value_or(0);
    // Without a frame count the pixel and angle counts are still stored, but both arrays stay
    // empty because frames are their second extent.
    if (!frame_count)
        return;
    const int nf = *frame_count;
    // Rows equal angle_count here: 2 angles and 10 frames give a 2 by 10 array of zeros.
    // detail::allocate_frames uses angle_count + 3 rows instead.
    if (angle_count && nf > 0 && *angle_count > 0)
        num.frame_values.assign(static_cast<std::size_t>(*angle_count),
                                static_cast<std::size_t>(nf), 0.0f);
    if (pixel_count && nf > 0 && *pixel_count > 0)
        num.counts.assign(static_cast<std::size_t>(*pixel_count), static_cast<std::size_t>(nf),
                          0.0f);
}

template <class Numor, class Init>
void allocate_list(int count, std::optional<int> pixel_count, std::optional<int> angle_count,
                   std::optional<int> frame_count, std::vector<Numor> &list, Init init) {
    // Frees the old records before the new ones are built; a negative count then leaves an empty
    // list.
    std::vector<Numor>().swap(list);
    list.resize(static_cast<std::size_t>(std::max(count, 0)));
    // init takes angles before pixels, the reverse of the public list functions.
    for (Numor &num : list)
        init(num, angle_count, pixel_count, frame_count);
}

} // namespace

// A fresh record releases every array and leaves no earlier value in any field.
void Init_Powder_Numor(Powder_Numor_Type &num, std::optional<int> angle_count,
                       std::optional<int> pixel_count, std::optional<int> frame_count) {
    num = Powder_Numor_Type{};
    shape(num, angle_count, pixel_count, frame_count);
}

void Init_SXTAL_Numor(SXTAL_Numor_Type &num, std::optional<int> angle_count,
                      std::optional<int> pixel_count, std::optional<int> frame_count) {
    num = SXTAL_Numor_Type{};
    shape(num, angle_count, pixel_count, frame_count);
}

void Allocate_Powder_Numors(int count, std::optional<int> pixel_count,
                            std::optional<int> angle_count, std::optional<int> frame_count,
                            std::vector<Powder_Numor_Type> &list) {
    allocate_list(
        count, pixel_count, angle_count, frame_count, list,
        [](Powder_Numor_Type &n, auto a, auto p, auto f) { Init_Powder_Numor(n, a, p, f); });
}

void Allocate_SXTAL_Numors(int count, std::optional<int> pixel_count,
                           std::optional<int> angle_count, std::optional<int> frame_count,
                           std::vector<SXTAL_Numor_Type> &list) {
    allocate_list(
        count, pixel_count, angle_count, frame_count, list,
        [](SXTAL_Numor_Type &n, auto a, auto p, auto f) { Init_SXTAL_Numor(n, a, p, f); });
}

} // namespace lkrn_raw_data
