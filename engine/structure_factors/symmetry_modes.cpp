// Sf_Type6: the nuclear structure factor of a symmetry-mode phase, the atoms
// displaced by their polarisation vectors times the mode amplitudes. The
// nuclear sum itself is Sf_Nuclear's: for one call the displaced positions
// stand in the atom table, and each unrefined coordinate that a refined
// amplitude moves takes a parameter number above the run's own ones, in a
// derivative vector of this routine's that stands in for DERIV. Its entries
// are then sent to the amplitudes (multiplier with its value) and the rest
// is added to DERIV. Everything is put back before return, also when the
// nuclear sum throws.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/structure_factors/special_structure_factors.h"
#include "engine/structure_factors/structure_factors.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_structure_factors {
namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
using lkrn_model_slots::Atom_Slot;

constexpr int Amplitude_Slot0 = t::Fixed_Phase_Slots; // amplitude k at slot 97 + k

// Displaced positions and, per atom coordinate, the refined amplitudes that
// move it with d(coordinate)/d(amplitude).
struct Mode_Derivative {
    int atom = 0, coord = 0, amplitude = 0; // atom 0-based in the phase
    float d = 0;
};
struct Mode_State {
    std::array<std::array<float, 3>, t::Max_Atoms> Mode_Positions{};
    std::array<std::vector<Mode_Derivative>, t::Max_Phases> Mode_Position_Derivatives{};
};

Mode_State &state() {
    static Mode_State s;
    return s;
}

int amplitude_number(int iph, int k) {
    return t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(iph, Amplitude_Slot0 + k, 1)];
}

void prepare(int iph, int nat, int iat0) {
    Mode_State &s = state();
    const auto ph = static_cast<std::size_t>(iph - 1);
    auto &der = s.Mode_Position_Derivatives[ph];
    der.clear();
    auto &at = t::Atom_Param_Table;
    auto &tab = t::Mode_Vector_Table;
    const int nv = std::min(t::N_vector_modes[ph], tab.rows);
    const int namp = std::clamp(t::N_Amplitudes[ph], 0, t::Max_Amplitudes);
    for (int j = 0; j < nat; ++j) {
        const int iat = iat0 + j + 1;
        auto &pos = s.Mode_Positions[static_cast<std::size_t>(iat - 1)];
        for (int c = 0; c < 3; ++c)
            pos[static_cast<std::size_t>(c)] = at.value(iat, Atom_Slot::X + c);
        if (tab.phases < iph)
            continue;
        for (int i = 1; i <= nv; ++i) {
            const auto &r = tab.at(i, iph);
            if (!lkrn_text::equal_trimmed(r.Atm, t::Atom(iat)))
                continue;
            if (r.Nm < 1 || r.Nm > namp)
                continue;
            const float A = t::Phase_Param_Table.value(iph, Amplitude_Slot0 + r.Nm, 1);
            const bool refined = amplitude_number(iph, r.Nm) != 0;
            const std::array<float, 3> V{r.Vx, r.Vy, r.Vz};
            for (int c = 0; c < 3; ++c) {
                const float v = r.Coeff * V[static_cast<std::size_t>(c)];
                pos[static_cast<std::size_t>(c)] += v * A;
                if (!refined)
                    continue;
                auto it = std::find_if(der.begin(), der.end(), [&](const Mode_Derivative &e) {
                    return e.atom == j && e.coord == c && e.amplitude == r.Nm;
                });
                if (it == der.end())
                    der.push_back({j, c, r.Nm, v});
                else
                    it->d += v;
            }
        }
    }
}

// Scratch kept between calls (cleared, never shrunk): the atom slots one
// call changes and the stand-in derivative vector.
struct Saved_Slot {
    int iat = 0, slot = 0, number = 0;
    float value = 0, multiplier = 0;
};
struct Temporary_Number {
    int number = 0, atom = 0, coord = 0; // atom 0-based in the phase
};
struct Call_Scratch {
    std::vector<Saved_Slot> saved;
    std::vector<Temporary_Number> temporary;
    lkrn_work_arrays::Work_Array<float> deriv;
};

Call_Scratch &call_scratch() {
    static Call_Scratch c;
    return c;
}

// Puts the atom slots, the no-refined-atom flag and DERIV back on every exit.
class Restore {
public:
    Restore(Call_Scratch &c, int iph)
        : c_(c), ph_(static_cast<std::size_t>(iph - 1)), flag_(t::No_Refined_Atom_Params[ph_]) {}
    void swap_deriv() {
        std::swap(wa::Work_Arrays.DERIV, c_.deriv);
        swapped_ = true;
    }
    ~Restore() {
        if (swapped_)
            std::swap(wa::Work_Arrays.DERIV, c_.deriv);
        auto &at = t::Atom_Param_Table;
        for (auto it = c_.saved.rbegin(); it != c_.saved.rend(); ++it) {
            at.value(it->iat, it->slot) = it->value;
            at.param_number(it->iat, it->slot) = it->number;
            t::Atom_Param_Table.sf_multiplier(it->iat, it->slot) = it->multiplier;
        }
        c_.saved.clear();
        t::No_Refined_Atom_Params[ph_] = flag_;
    }
    Restore(const Restore &) = delete;
    Restore &operator=(const Restore &) = delete;

private:
    Call_Scratch &c_;
    std::size_t ph_;
    bool flag_;
    bool swapped_ = false;
};

} // namespace

void Mode_Amplitudes_Changed(int iph) {
    t::Phase_Preparation_Marks[t::Mark_Mode_Caches](iph) = 0;
}

void Sf_Type6(int ipat, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
              const lkrn_vec3::Vec3 &hr, float ss, float &F2) {
    const auto ph = static_cast<std::size_t>(iph - 1);
    Mode_State &s = state();
    int &mark = t::Phase_Preparation_Marks[t::Mark_Mode_Caches][ph];
    if (mark == 0) {
        prepare(iph, nat, iat0);
        mark = 1;
    }
    auto &at = t::Atom_Param_Table;
    Call_Scratch &c = call_scratch();
    c.saved.clear();
    c.temporary.clear();
    Restore restore(c, iph);
    auto save = [&](int iat, int slot) {
        c.saved.push_back({iat, slot, at.param_number(iat, slot), at.value(iat, slot),
                           t::Atom_Param_Table.sf_multiplier(iat, slot)});
    };
    for (int j = 0; j < nat; ++j) {
        const int iat = iat0 + j + 1;
        for (int k = 0; k < 3; ++k) {
            save(iat, 1 + k);
            at.value(iat, Atom_Slot::X + k) =
                s.Mode_Positions[static_cast<std::size_t>(iat - 1)][static_cast<std::size_t>(k)];
        }
    }
    // Unrefined coordinates moved by refined amplitudes get numbers of their own.
    const bool deriv = lkrn_run_globals::Refined_Parameter_Count != 0 && std::abs(t::Cry) < 2;
    const auto &der = s.Mode_Position_Derivatives[ph];
    const int base = static_cast<int>(wa::Work_Arrays.DERIV.size());
    if (deriv && !der.empty()) {
        for (const auto &e : der) {
            const int iat = iat0 + e.atom + 1;
            if (at.param_number(iat, Atom_Slot::X + e.coord) > base)
                continue; // numbered already in this call
            if (at.param_number(iat, Atom_Slot::X + e.coord) != 0)
                continue; // refined itself: keeps its own derivative
            const int n = base + static_cast<int>(c.temporary.size()) + 1;
            c.temporary.push_back({n, e.atom, e.coord});
            at.param_number(iat, Atom_Slot::X + e.coord) = n;
            t::Atom_Param_Table.sf_multiplier(iat, Atom_Slot::X + e.coord) = 1.0f;
        }
    }
    if (c.temporary.empty()) {
        Sf_Nuclear(ipat, iref, iph, NSYM, nat, iat0, ICENT, hr, ss, F2);
        return;
    }
    const std::size_t need = static_cast<std::size_t>(base) + c.temporary.size();
    if (c.deriv.size() < need)
        c.deriv.allocate({std::max(need, 2 * static_cast<std::size_t>(base)), 1, 1});
    std::fill(c.deriv.data(), c.deriv.data() + need, 0.0f);
    t::No_Refined_Atom_Params[ph] = false;
    restore.swap_deriv();
    Sf_Nuclear(ipat, iref, iph, NSYM, nat, iat0, ICENT, hr, ss, F2);
    // The stand-in is DERIV now and the run's vector waits in c.deriv.
    const auto &stand_in = wa::Work_Arrays.DERIV;
    auto &run = c.deriv;
    for (int n = 0; n < base; ++n)
        run(static_cast<std::size_t>(n)) += stand_in(static_cast<std::size_t>(n));
    for (const auto &tmp : c.temporary) {
        const float dc = stand_in(static_cast<std::size_t>(tmp.number - 1));
        for (const auto &e : der) {
            if (e.atom != tmp.atom || e.coord != tmp.coord)
                continue;
            const int np = amplitude_number(iph, e.amplitude);
            if (np < 1 || np > base)
                continue;
            const float m = t::Phase_Param_Table.code(iph, Amplitude_Slot0 + e.amplitude, 1);
            run(static_cast<std::size_t>(np - 1)) += m * e.d * dc;
        }
    }
}

} // namespace lkrn_structure_factors
