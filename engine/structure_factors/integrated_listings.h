// The final listings of an integrated-intensity phase: the reflection listing
// by data class, the phase's profile file (rows in ascending sin(theta)/lambda),
// the flipping-ratio ".hkl" list, the list of the worst reflections, the
// Fourier file entries, and at the end the merging of equivalents.
#pragma once

#include <array>
#include <complex>
#include <string>
#include <vector>

#include "engine/structure_factors/integrated_fourier_file.h"
#include "library/foundation/vec3.h"

namespace lkrn_integrated_listings {

inline constexpr int Profile_Unit = 17, Flipping_Unit = 10, Bad_Reflections_Unit = 77;

// A reflection as the agreement-factor loop leaves it.
struct Listed_Reflection {
    int r = 0;
    std::array<int, 3> hkl{};
    int ivk = 0, icod = 0;
    lkrn_vec3::Vec3 q{}; // with the propagation vector of a satellite
    float s = 0;         // its scale
    float F2cal = 0, L2 = 0;
    bool excluded = false; // ICOD 0 without the lambda/2 correction
};

// The magnetic interaction vector of reflection r of pattern ipat (scattering
// vector q, in the cell of phase iph) from its Mhv components: the part of the
// magnetic structure factor perpendicular to q.
std::array<std::complex<float>, 3> Mag_Interaction_Vector(int ipat, int iph, int r,
                                                          const lkrn_vec3::Vec3 &q);

// One final-output call of one phase: opened at the start (files and
// headings), fed by the loop, finished after it.
class Final_Listing {
public:
    Final_Listing(int ipat, int iph);
    void member(const Listed_Reflection &m);
    // dsig: delta/sigma of the loop (0 when not counted).
    void observation(const Listed_Reflection &o, float fc_group, float dsig, bool counted);
    // Sorted profile rows, then the closing of the files and the merging.
    void finish();

private:
    struct Row {
        float st, gobs, gcal, sig, dsig;
        std::array<int, 4> hkl;
        std::string text;
    };
    std::string extra(int r) const;
    int ipat_, iph_, ps_, ph_;
    int ityp_, ipow_, prf_, hkl_, fou_;
    bool bad_list_;
    float threshold_;
    std::vector<Row> rows_;
    std::vector<lkrn_integrated_fourier::Fourier_Member> group_;
    std::vector<lkrn_integrated_fourier::Fourier_Entry> entries_;
};

} // namespace lkrn_integrated_listings
