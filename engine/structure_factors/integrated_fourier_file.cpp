#include "engine/structure_factors/integrated_fourier_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/data_files/merge_equivalents.h"
#include "engine/model/engine_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"

namespace lkrn_integrated_fourier {

namespace {
namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace rt = lkrn_runtime;

constexpr float Degrees = 57.29578f;
// The Sig of a flipping ratio, whose single entry has no deviation.
constexpr float Flipping_Sig = 1.0E-6f;

Fourier_Entry member_entry(int ipat, int r) {
    const auto ps = static_cast<std::size_t>(ipat - 1);
    const auto ri = static_cast<std::size_t>(r - 1);
    const auto &ra = wa::Reflection_Arrays;
    const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(ri, ps));
    Fourier_Entry e;
    e.h = u.h;
    e.k = u.k;
    e.l = u.l;
    e.A = ra.ASFA(ri, ps);
    e.B = ra.BSFA(ri, ps);
    e.S = ra.REFS(ri, 3, ps);
    e.Ph = ra.PHASEN(ri, ps) * Degrees;
    return e;
}
} // namespace

void Fourier_Phase_Line(int ipat, int iph) {
    const int fou = std::abs(t::Fou(ipat));
    if ((fou != 1 && fou != 2) ||
        !lkrn_merge_equivalents::Fourier_Phase_Line_Wanted(Fourier_Unit, fou))
        return;
    const std::string &name = t::Phase_Header(iph).Name;
    rt::write_unit(Fourier_Unit, "(a,i3,a,a)",
                   {" Phase no.: ", iph, " ", std::string_view(name).substr(0, 30)});
}

void Fourier_Group_Entries(int ipat, int iph, std::span<const Fourier_Member> members,
                           float fc_group, std::vector<Fourier_Entry> &entries) {
    entries.clear();
    if (members.empty())
        return;
    const auto ps = static_cast<std::size_t>(ipat - 1);
    const auto &ra = wa::Reflection_Arrays;
    const int r = members.back().r;
    const auto ri = static_cast<std::size_t>(r - 1);
    if (t::Itypdata[ps](iph) == 2) {
        Fourier_Entry e = member_entry(ipat, r);
        e.Fc = e.Fo = std::sqrt(e.A * e.A + e.B * e.B);
        e.Sig = Flipping_Sig;
        entries.push_back(e);
        return;
    }
    const float fobs = ra.FOBS(ri, ps), sigm = ra.SIGM(ri, ps);
    // An observation of 0 or less has no modulus: Fo 0, and the deviation of
    // a modulus whose square is sigma (no Inf or NaN in the file).
    const bool positive = fobs > 0.0f;
    // A modulus carries half the relative deviation of its square, on whatever scale the
    // group's share brings it to.
    const float half_relative = positive ? sigm / (2.0f * fobs) : 0.0f;
    for (const Fourier_Member &m : members) {
        const auto mi = static_cast<std::size_t>(m.r - 1);
        if (ra.ICOD(mi, ps) == 0)
            continue;
        Fourier_Entry e = member_entry(ipat, m.r);
        e.Fc = std::sqrt(std::max(ra.FF(mi, ps), 0.0f));
        const float sc = m.s * ra.CORR(mi, ps);
        if (positive) {
            // rho * Fc, formed as one root: 100 over 81 gives 10, not 9.999999.
            e.Fo =
                fc_group > 0.0f ? std::sqrt(fobs * std::max(ra.FF(mi, ps), 0.0f) / fc_group) : e.Fc;
            e.Sig = std::max(0.001f * e.Fo, half_relative * e.Fo);
        } else {
            e.Fo = 0.0f;
            e.Sig = sc > 0.0f && sigm > 0.0f ? std::sqrt(sigm / sc) : 0.0f;
        }
        entries.push_back(e);
    }
}

namespace {
std::string indices(int w, const Fourier_Entry &e) {
    return rt::spaced_i(w, e.h) + rt::spaced_i(w, e.k) + rt::spaced_i(w, e.l);
}
} // namespace

void Write_Fourier_Entries(int fou, std::span<const Fourier_Entry> entries, std::string_view mark) {
    const std::string text = "    " + std::string(mark);
    const int u = Fourier_Unit;
    for (const Fourier_Entry &e : entries) {
        switch (std::abs(fou)) {
        // The Fourier program and charge flipping take these numbers by blanks: each keeps a
        // blank before it. Codes 5 and 6 are merged again by columns.
        case 1:
            rt::write_unit(u, "(a)",
                           {indices(5, e) + rt::spaced_f(10, 4, e.Fc) + rt::spaced_f(10, 4, e.Ph) +
                            rt::spaced_f(10, 4, e.Fo) + rt::spaced_f(10, 4, e.Sig)});
            break;
        case 2:
        case 7: // the charge-flipping input names this file: Fobs and sigma, as for 2
            rt::write_unit(u, "(a)",
                           {indices(4, e) + rt::spaced_f(8, 2, e.Fo) + rt::spaced_f(8, 2, e.Sig)});
            break;
        case 3:
            rt::write_unit(u, "(a)",
                           {indices(4, e) + rt::spaced_f(10, 4, e.A) + rt::spaced_f(10, 4, e.B) +
                            rt::spaced_f(10, 4, e.Fo) + rt::spaced_f(8, 5, e.S)});
            break;
        case 4:
            rt::write_unit(u, "(a)",
                           {indices(4, e) + rt::spaced_f(12, 4, e.Fo) + rt::spaced_f(12, 4, e.Fc) +
                            rt::spaced_f(12, 4, e.Ph) + text});
            break;
        case 5:
            rt::write_unit(u, "(3I4,5F14.6,A)",
                           {e.h, e.k, e.l, e.Fc, e.Ph, e.Fo, e.Sig, e.S, text});
            break;
        case 6: {
            const float ph = e.Ph / Degrees;
            rt::write_unit(u, "(3I4,3F14.6,A)",
                           {e.h, e.k, e.l, e.Fo * std::cos(ph), e.Fo * std::sin(ph), e.Sig, text});
            break;
        }
        default:
            return;
        }
    }
}

} // namespace lkrn_integrated_fourier
