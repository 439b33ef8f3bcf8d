/*
 * Clears, copies, exchanges, sorts and trims profile records, and finds the slot for the next one.
 * A pattern and its info are separate records at the same index of Profile_List, so whoever moves
 * one must move the other, as the sort does. Copying goes through clearing first, and sorting
 * through the two swaps.
 */
#include "plotter/state/profile_records.h"

#include <algorithm>
#include <utility>

namespace lkrn_plotter {

// Swapping with an empty temporary releases an array's storage, where clear() would keep its
// capacity.
void Clear_Profile(Diffraction_Pattern &p) {
    p.title.clear();
    p.scattering_variable.clear();
    p.npts = 0;
    p.x_min = p.x_max = p.y_min = p.y_max = 0;
    p.conversion.fill(0);
    // The point status and contribution lists stay: the next allocation replaces them.
    std::vector<float>().swap(p.x);
    std::vector<float>().swap(p.y);
    std::vector<float>().swap(p.sigma);
    std::vector<float>().swap(p.calculated);
    std::vector<float>().swap(p.background);
    p.x_allocated = p.y_allocated = p.sigma_allocated = false;
    p.calculated_allocated = p.background_allocated = false;
    p.y_in_use = p.sigma_in_use = p.calculated_in_use = p.background_in_use = false;
}

void Clear_Profile_Info(Profile_Info &info) {
    info.file_name.clear();
    info.file_folder.clear();
    info.title.clear();
    info.kind.clear();
    info.format_name.clear();
    info.nphases = info.nref = info.nexcl = 0;
    info.excl_low.fill(0);
    info.excl_high.fill(0);
    std::vector<int>().swap(info.nkvec);
    std::vector<float>().swap(info.kvec);
    std::vector<int>().swap(info.hkl_code);
    std::vector<int>().swap(info.kvec_index);
    std::vector<int>().swap(info.phase);
    std::vector<float>().swap(info.position);
    std::vector<std::string>().swap(info.label);
}

void Copy_Profile(const Diffraction_Pattern &source, Diffraction_Pattern &target) {
    // Without this test a self-copy would clear the source before reading it.
    if (&source == &target)
        return;
    Clear_Profile(target);
    // Vectors copy deeply: the target owns fresh arrays of the source's extents, and one
    // that the source lacks stays unallocated.
    target = source;
}

void Copy_Profile_Info(const Profile_Info &source, Profile_Info &target) {
    if (&source == &target)
        return;
    Clear_Profile_Info(target);
    target = source;
}

void Swap_Profile(Diffraction_Pattern &a, Diffraction_Pattern &b) {
    std::swap(a, b);
}

void Swap_Profile_Info(Profile_Info &a, Profile_Info &b) {
    std::swap(a, b);
}

void Sort_Profile_List(int direction, std::span<float> key) {
    if (direction != 1 && direction != 2)
        return;
    auto &l = Profile_List;
    // The shorter of list and key bounds the sort, so profiles beyond the last key stay where they
    // are.
    const int n = std::min<int>(l.nperfiles, static_cast<int>(key.size()));
    for (int pass = 0; pass < n; ++pass) {
        for (int j = 0; j + 1 < n; ++j) {
            // Strict comparison leaves equal keys unswapped, which keeps their order. Ascending
            // keys 3, 1, 2 become 1, 3, 2 and then 1, 2, 3 within the first pass.
            const bool swap = direction == 1 ? key[j] > key[j + 1] : key[j + 1] > key[j];
            if (!swap)
                continue;
            Swap_Profile(l.Profiles[j], l.Profiles[j + 1]);
            Swap_Profile_Info(l.ProfileInfos[j], l.ProfileInfos[j + 1]);
            std::swap(key[j], key[j + 1]);
        }
    }
}

void Resize_Profile_Arrays(Diffraction_Pattern &p) {
    const auto n = static_cast<std::size_t>(std::max(0, p.npts));
    for (std::vector<float> *v : {&p.x, &p.y, &p.calculated}) {
        // An empty array means unallocated and must stay so, not become npts zeros.
        if (v->empty())
            continue;
        // Copies at most npts values, then resize pads a shorter array with zeros: for npts 3,
        // five values keep their first three and two values gain one zero.
        std::vector<float> kept(v->begin(), v->begin() + static_cast<long>(std::min(n, v->size())));
        kept.resize(n);
        v->swap(kept);
    }
}

int Next_Profile_Slot(std::string &message) {
    if (Profile_List.nperfiles >= Max_Profiles) {
        message = Max_Profiles_Message;
        return 0;
    }
    // Nothing is reserved: the count stays as it is, so a second call gives the same slot until
    // nperfiles grows. With 5 loaded it is 6, stored at Profiles[5].
    return Profile_List.nperfiles + 1;
}

} // namespace lkrn_plotter
