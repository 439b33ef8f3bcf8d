// The Fourier file of integrated-intensity phases (unit 9): per observation the
// observed modulus shared out among the members of its group in proportion to
// their calculated moduli, in one of six layouts chosen by |Fou|.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace lkrn_integrated_fourier {

inline constexpr int Fourier_Unit = 9;

// One member of an observation's group: its reflection index and its scale.
struct Fourier_Member {
    int r = 0;
    float s = 0;
};

struct Fourier_Entry {
    int h = 0, k = 0, l = 0;
    float A = 0, B = 0, Fc = 0, Fo = 0, Ph = 0, Sig = 0, S = 0;
};

// " Phase no.: " line at the start of a phase, for |Fou| 1 and 2.
void Fourier_Phase_Line(int ipat, int iph);

// The entries of the observation r that closes a group (members from the
// group's start down to r, r last); fc_group its calculated value. entries is
// cleared and refilled (it grows as a group needs).
void Fourier_Group_Entries(int ipat, int iph, std::span<const Fourier_Member> members,
                           float fc_group, std::vector<Fourier_Entry> &entries);

// Writes the entries in the layout of |fou| (none above 6); mark: the
// observation's mark (" Excl" or blanks).
void Write_Fourier_Entries(int fou, std::span<const Fourier_Entry> entries, std::string_view mark);

} // namespace lkrn_integrated_fourier
