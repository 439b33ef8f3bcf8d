// Occurrences of the searched parameters are visited atoms first (atom by
// atom, slots 1..64), then the phase slots 1..1800, then the domain
// populations (population before chirality population); IANA marks a
// parameter already set in the pass, SHF its change.
#include "engine/global_opt/search_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "library/runtime/format.h"
#include "library/runtime/random_source.h"

namespace lkrn_global_searches {
namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace rt = lkrn_runtime;

// Connects the searched parameters with the table entries that hold them, and moves, draws, stores
// and restores their values. Several entries may carry the same parameter number;
// for_each_occurrence visits them in a fixed order, and in the setting passes the first one takes
// the new value while the rest move by their multiplier times its change. These passes share the
// work arrays IANA, SHF and DERIV, so one pass must end before another begins. The best solutions
// are kept per phase: Reset_Phase_Solutions gives them their size, Store_Best_Configuration
// inserts by rank and Restore_Best_Configuration puts rank 1 back into the tables. The annealing
// instead looks up the entries once with Locate_Search_Parameters and shifts them through
// pointers.
std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}

int max_param() {
    return lkrn_run_dimensions::Run_Dimensions.MaxPARAM;
}

// Both pointers are set together or both are null, so testing set is enough. The numbers have the
// same [domain][column] layout as Pop.
struct Domains {
    t::Magnetic_Domain_Set_Type *set = nullptr;
    std::array<std::array<float, 2>, 24> *numbers = nullptr;
};

Domains domains_of(int iph) {
    const int s = t::Phase_Commands(iph).Domain_Set_Slot;
    // Slots run from 1 to 3; anything else, or a set without domains, means that the phase has no
    // populations to search. set_pass relies on this when it puts 0 in the slot.
    if (s < 1 || s > 3 || t::Magnetic_Domain_Set[ix(s)].Num_Domains < 1)
        return {};
    return {&t::Magnetic_Domain_Set[ix(s)], &t::Domain_Population_Numbers[ix(s)]};
}

// f(value, multiplier, parameter number) for every refinable occurrence.
template <class F> void for_each_occurrence(int ipat, int iph, int iat0, int nat, F f) {
    auto &at = t::Atom_Param_Table;
    // iat0 is the number of atoms before the phase: with iat0 = 10 and nat = 3, atoms 11 to 13 are
    // visited.
    for (int a = iat0 + 1; a <= iat0 + nat; ++a)
        for (int s = 1; s <= t::Atom_Slots; ++s) {
            const auto i = t::Atom_Param_Table_Type::index(a, s);
            // Number 0 marks an entry tied to no parameter. f gets a reference to the table value,
            // so it can change it in place.
            if (at.param_numbers[i] != 0)
                f(at.values[i], at.codes[i], at.param_numbers[i]);
        }
    auto &pt = t::Phase_Param_Table;
    const std::size_t base = t::Phase_Param_Table_Type::block(iph, ipat);
    for (std::size_t s = 0; s < static_cast<std::size_t>(t::Phase_Slots); ++s) {
        const int p = t::Phase_Param_Numbers[base + s];
        if (p != 0)
            f(pt.values[base + s], pt.codes[base + s], p);
    }
    const Domains d = domains_of(iph);
    if (!d.set)
        return;
    for (int j = 0; j < d.set->Num_Domains; ++j)
        for (std::size_t k = 0; k < 2; ++k) {
            // The parameter numbers of the domains are held as floats and must be converted before
            // they can serve as an index.
            const int p = static_cast<int>((*d.numbers)[static_cast<std::size_t>(j)][k]);
            if (p != 0)
                f(d.set->Pop[static_cast<std::size_t>(j)][k],
                  d.set->Pop_Code[static_cast<std::size_t>(j)][k], p);
        }
}

bool in_table(int p) {
    // p >= 1 is tested first because ix(0) would wrap round; the last test guards the real size of
    // the arrays, which may differ from MaxPARAM.
    return p >= 1 && p <= max_param() && ix(p) < wa::Work_Arrays.NUMPAR.size();
}

// Has to come before each pass that uses IANA: a mark left by an earlier pass would make a first
// occurrence count as a follower and move it by an old shift.
void clear_iana() {
    auto &w = wa::Work_Arrays;
    std::fill(w.IANA.data(), w.IANA.data() + w.IANA.size(), 0);
}

// The common rule: the first occurrence of p takes v(p), later ones follow.
template <class V> void set_pass(int ipat, int iph, int iat0, int nat, bool domains, V v) {
    auto &w = wa::Work_Arrays;
    clear_iana();
    auto one = [&](float &value, float mult, int p) {
        // Of the numbers met, those with NUMPAR equal to 1 are set; the others keep their values.
        if (!in_table(p) || w.NUMPAR(ix(p)) != 1)
            return;
        if (w.IANA(ix(p)) == 0) {
            // v is called once per parameter, so tied entries share one random draw. Example: a
            // first value of 0.20 set to 0.50 gives SHF 0.30, and a follower at 0.80 with
            // multiplier -1 goes to 0.50.
            const float x = v(p);
            w.DERIV(ix(p)) = value;
            // The change is taken before value is overwritten, since the followers need it.
            w.SHF(ix(p)) = x - value;
            w.IANA(ix(p)) = 1;
            value = x;
        } else {
            value += mult * w.SHF(ix(p));
        }
    };
    if (domains) {
        for_each_occurrence(ipat, iph, iat0, nat, one);
        return;
    }
    // Atoms and phase slots only: the domain set is hidden for the pass.
    const int s = t::Phase_Commands(iph).Domain_Set_Slot;
    // Slot 0 makes domains_of return an empty pair, so the visit ends after the phase slots.
    t::Phase_Commands(iph).Domain_Set_Slot = 0;
    for_each_occurrence(ipat, iph, iat0, nat, one);
    // Without putting the slot back the phase would lose its domains for all later calls.
    t::Phase_Commands(iph).Domain_Set_Slot = s;
}

// Built on first use, so it exists whichever code asks for it first, including code run during
// static initialisation.
std::array<Phase_Solutions_Type, t::Max_Phases> &solutions() {
    static std::array<Phase_Solutions_Type, t::Max_Phases> s;
    return s;
}

void parameter_rows(const Phase_Solutions_Type &sol, int k) {
    auto &w = wa::Work_Arrays;
    const int n = t::Nre;
    for (int g = 1; g <= n; g += 8) {
        rt::OutList nums, vals;
        for (int i = g; i <= std::min(n, g + 7); ++i) {
            const int p = w.ILI(ix(i));
            nums.add(p);
            // A number outside the table prints as 0, which keeps the value under its own number
            // in the row.
            vals.add(in_table(p) ? sol.value(p, k) : 0.0f);
        }
        lkrn_front_end::Write_Message(rt::write_fmt("(8i9)", nums));
        lkrn_front_end::Write_Message(rt::write_fmt("(8f9.4)", vals));
    }
}

// The listing state of the Monte Carlo insertions.
struct Insert_State {
    // Counts the printed insertions; Store_Best_Configuration repeats the title whenever it is a
    // multiple of four.
    int count = 0;
    std::string title;
};
Insert_State &insert_state() {
    static Insert_State s;
    return s;
}

// The solutions and the insertion listing are a run's.
void reset_search_state() {
    for (auto &s : solutions()) {
        s.count = 0;
        s.Best_RF2_List.fill(0.0f);
        // The fill keeps the vector's length; Reset_Phase_Solutions is what sizes it.
        std::fill(s.values.begin(), s.values.end(), 0.0f);
        s.searched = false;
    }
    insert_state().count = 0;
    insert_state().title.clear();
}
// The initialiser matters for its effect, registering the reset; the bool itself is not read.
[[maybe_unused]] const bool reset_registered =
    lkrn_run_state::Register_Run_Reset(reset_search_state);

// Picks the population that takes up what the others leave: the last domain, in the chirality
// column if the set has one. Three domains give Pop[2][1] with Chirality and Pop[2][0] without.
int dependent_index(const t::Magnetic_Domain_Set_Type &set, int &k) {
    k = set.Chirality ? 1 : 0;
    return set.Num_Domains - 1;
}

} // namespace

float &Phase_Solutions_Type::value(int p, int k) {
    // Each solution is a run of MaxPARAM values: with MaxPARAM 1000, parameter 17 of solution 3 is
    // at 16 + 1000 * 2 = 2016. MaxPARAM must therefore not change while solutions are kept, and
    // the vector must have been sized first.
    return values[ix(p) + static_cast<std::size_t>(max_param()) * ix(k)];
}

float Phase_Solutions_Type::value(int p, int k) const {
    return values[ix(p) + static_cast<std::size_t>(max_param()) * ix(k)];
}

Phase_Solutions_Type &Phase_Solutions(int iph) {
    return solutions()[ix(iph)];
}

// Needed before a phase's solutions are stored or read. nsolu may not exceed Max_Solutions, for
// which the values are sized; empty is the cost shown by places not yet filled.
void Reset_Phase_Solutions(int iph, int nsolu, float empty) {
    auto &s = Phase_Solutions(iph);
    s.count = nsolu;
    s.Best_RF2_List.fill(empty);
    s.values.assign(static_cast<std::size_t>(max_param()) * Max_Solutions, 0.0f);
    s.searched = true;
    // At 0 the next printed insertion brings the title again; the title itself is kept.
    insert_state().count = 0;
}

void Set_Insert_Title(const std::string &title) {
    insert_state().title = title;
}

// Fills out by search position. The places hold pointers into the tables, so they stay good only
// while those tables keep their storage, and must be looked up again when the parameter numbers
// change.
void Locate_Search_Parameters(int ipat, int iph, int iat0, int nat, int n,
                              std::vector<Parameter_Places> &out) {
    auto &w = wa::Work_Arrays;
    out.assign(static_cast<std::size_t>(std::max(n, 0)), {});
    auto &at = t::Atom_Param_Table;
    auto &pt = t::Phase_Param_Table;
    const std::size_t base = t::Phase_Param_Table_Type::block(iph, ipat);
    const Domains d = domains_of(iph);
    for (int i = 1; i <= n; ++i) {
        const int p = w.ILI(ix(i));
        auto &pl = out[ix(i)];
        for (int a = iat0 + 1; a <= iat0 + nat; ++a)
            for (int s = 1; s <= t::Atom_Slots; ++s) {
                const auto k = t::Atom_Param_Table_Type::index(a, s);
                // The identifier is unique because slots end at 64: atom 2, slot 5 gives 135, and
                // atom 2, slot 64 gives 194, just below atom 3, slot 1 with 196.
                if (at.param_numbers[k] == p)
                    pl.places.push_back({65 * a + s, &at.values[k], at.codes[k]});
            }
        // The search stops at the first table that has the parameter, so the places of one
        // parameter share one kind.
        if (!pl.places.empty()) {
            pl.kind = Place_Kind::Atom;
            continue;
        }
        for (int s = 1; s <= t::Phase_Slots; ++s)
            if (t::Phase_Param_Numbers[base + ix(s)] == p)
                pl.places.push_back({s, &pt.values[base + ix(s)], pt.codes[base + ix(s)]});
        if (!pl.places.empty()) {
            pl.kind = Place_Kind::Phase;
            continue;
        }
        if (!d.set)
            continue;
        const int nd = d.set->Num_Domains;
        // The chirality populations are numbered after all the plain ones: with three domains, the
        // second domain has 2 and 5.
        for (int j = 0; j < nd; ++j)
            for (std::size_t k = 0; k < 2; ++k)
                if (static_cast<int>((*d.numbers)[static_cast<std::size_t>(j)][k]) == p)
                    pl.places.push_back({j + 1 + static_cast<int>(k) * nd,
                                         &d.set->Pop[static_cast<std::size_t>(j)][k],
                                         d.set->Pop_Code[static_cast<std::size_t>(j)][k]});
        if (!pl.places.empty())
            pl.kind = Place_Kind::Domain;
    }
}

// Follows the rule of set_pass for one parameter, but does not ask for NUMPAR 1 and does include
// the domain populations.
void Set_Search_Parameter(int ipat, int iph, int iat0, int nat, int p, float v) {
    auto &w = wa::Work_Arrays;
    clear_iana();
    for_each_occurrence(ipat, iph, iat0, nat, [&](float &value, float mult, int q) {
        if (q != p || !in_table(q))
            return;
        if (w.IANA(ix(q)) == 0) {
            w.DERIV(ix(q)) = value;
            w.SHF(ix(q)) = v - value;
            w.IANA(ix(q)) = 1;
            value = v;
        } else {
            value += mult * w.SHF(ix(q));
        }
    });
}

void Record_Parameter_Values(int ipat, int iph, int iat0, int nat) {
    auto &w = wa::Work_Arrays;
    clear_iana();
    for_each_occurrence(ipat, iph, iat0, nat, [&](float &value, float, int p) {
        // The first occurrence defines the parameter's value; followers may differ by their
        // multiplier and are left out.
        if (!in_table(p) || w.IANA(ix(p)) != 0)
            return;
        w.IANA(ix(p)) = 1;
        w.DVX(ix(p)) = value;
    });
}

// v is left as it was when p has no occurrence, so the result must be tested before v is used.
bool First_Value(int ipat, int iph, int iat0, int nat, int p, float &v) {
    bool found = false;
    for_each_occurrence(ipat, iph, iat0, nat, [&](float &value, float, int q) {
        if (!found && q == p) {
            v = value;
            found = true;
        }
    });
    return found;
}

// Draws evenly between the limits: -0.5 and 0.5 with r = 0.75 give 0.25. The draws come in order
// of occurrence, so a change in that order changes the configurations a given random sequence
// yields. Domain populations keep their values.
void Random_Configuration(int ipat, int iph, int iat0, int nat) {
    auto &w = wa::Work_Arrays;
    set_pass(ipat, iph, iat0, nat, false, [&](int p) {
        const float r = rt::random_number();
        return w.VLIM1(ix(p)) + (w.VLIM2(ix(p)) - w.VLIM1(ix(p))) * r;
    });
}

void Store_Best_Configuration(int ipat, int k, int tn, int iph, int iat0, int nat, float rf2,
                              int print) {
    auto &w = wa::Work_Arrays;
    auto &sol = Phase_Solutions(iph);
    // Also covers a phase that keeps no solutions, where count is 0 and every rank is refused.
    if (k < 1 || k > sol.count)
        return;
    if (print != 0) {
        auto &st = insert_state();
        if (st.count % 4 == 0) {
            lkrn_front_end::Write_Message(" ");
            lkrn_front_end::Write_Message(st.title);
            lkrn_front_end::Write_Message(" ");
        }
        ++st.count;
        lkrn_front_end::Write_Message(" ");
        lkrn_front_end::Write_Message(rt::write_fmt(
            "(a,i2,a,f8.3)", {" => RF2-Factor for the best", k, "th solution: ", rf2}));
    }
    clear_iana();
    const auto P = static_cast<std::size_t>(max_param());
    // Runs from the bottom up so that no solution is overwritten before it has moved: with three
    // kept and k = 2, the second becomes the third and the old third is dropped.
    for (int m = sol.count; m > k; --m) {
        sol.Best_RF2_List[ix(m)] = sol.Best_RF2_List[ix(m - 1)];
        std::copy_n(sol.values.begin() + static_cast<std::ptrdiff_t>(P * ix(m - 1)), P,
                    sol.values.begin() + static_cast<std::ptrdiff_t>(P * ix(m)));
    }
    sol.Best_RF2_List[ix(k)] = rf2;
    for_each_occurrence(ipat, iph, iat0, nat, [&](float &value, float, int p) {
        // The first occurrence is enough, as the restoring pass moves the followers along with it.
        if (!in_table(p) || w.NUMPAR(ix(p)) != 1 || w.IANA(ix(p)) != 0)
            return;
        w.IANA(ix(p)) = 1;
        sol.value(p, k) = value;
    });
    // The work array mirrors the phase searched last.
    if (w.SOLUC.size() >= P * Max_Solutions)
        std::copy(sol.values.begin(), sol.values.end(), w.SOLUC.data());
    if (print != 0) {
        if (tn != 1)
            lkrn_front_end::Write_Message_Value(" -> Parameters of configuration no.: ", tn, 0.0f,
                                                1);
        parameter_rows(sol, k);
    }
}

void Restore_Best_Configuration(int ipat, int iph, int iat0, int nat) {
    auto &sol = Phase_Solutions(iph);
    // Without a kept solution (Nsolu 0) the tables keep what they hold.
    if (sol.count < 1)
        return;
    // Followers come back by multiplier times change rather than from stored values, so they fit
    // only if earlier moves kept to the same rule. Unlike the random pass, this one includes the
    // domains.
    set_pass(ipat, iph, iat0, nat, true, [&](int p) { return sol.value(p, 1); });
}

void Place_Rigid_Groups(int iph, int iat0, int nat) {
    if (std::abs(t::Phase_Header(iph).Jbt) != 4)
        return;
    // The setup takes nat before iat0, the reverse of the order here; as both are ints, a swap
    // would compile unnoticed.
    lkrn_rigid_bodies::Rigid_Body_Setup_Fast(iph, nat, iat0);
    if (lkrn_rigid_bodies::Zmatrix_Groups_Per_Phase[ix(iph)] != 0)
        lkrn_rigid_bodies::Build_Group_Molecules(iph);
}

int Domain_Count(int iph) {
    const Domains d = domains_of(iph);
    return d.set ? d.set->Num_Domains : 0;
}

bool Populations_In_Range(int iph) {
    const Domains d = domains_of(iph);
    if (!d.set)
        return true;
    // The second column counts only with Chirality. The negated test also refuses a NaN, which
    // would pass a plain check for below 0 or above 1.
    for (int j = 0; j < d.set->Num_Domains; ++j)
        for (std::size_t k = 0; k < (d.set->Chirality ? 2u : 1u); ++k) {
            const float v = d.set->Pop[static_cast<std::size_t>(j)][k];
            if (!(v >= 0.0f && v <= 1.0f))
                return false;
        }
    return true;
}

// d goes in as the wanted shift and comes out as the one applied; the result is true when it was
// cut down, which can happen for domain populations only.
bool Apply_Annealing_Shift(int, int iph, const Parameter_Places &where, bool, float &d) {
    if (where.kind == Place_Kind::Atom || where.kind == Place_Kind::Phase) {
        // Here the first place is scaled by its multiplier too, whereas in set_pass it takes the
        // new value itself.
        for (const Place &p : where.places)
            *p.value += p.mult * d;
        return false;
    }
    if (where.kind != Place_Kind::Domain || where.places.empty())
        return false;
    const Domains dm = domains_of(iph);
    if (!dm.set)
        return false;
    int kd = 0;
    const int jd = dependent_index(*dm.set, kd);
    float &dep = dm.set->Pop[static_cast<std::size_t>(jd)][static_cast<std::size_t>(kd)];
    const Place &first = where.places.front();
    bool halved = false;
    float delta = first.mult * d;
    // What one population gains the dependent one loses, so their sum stays the same. The new
    // value is tested before anything is written. Example: dep 0.25, multiplier 1 and d = 0.5 give
    // -0.25; one halving gives 0, which is accepted with d = 0.25 and a result of true.
    float next = dep - delta;
    // Bounded: a dependent population already outside [0, 1] is refused at
    // the start, so the halving ends; the bound keeps it so.
    for (int n = 0; (next < 0.0f || next > 1.0f) && n < 64; ++n) {
        d *= 0.5f;
        halved = true;
        delta = first.mult * d;
        next = dep - delta;
    }
    if (next < 0.0f || next > 1.0f) {
        // No shift was possible: the tables are untouched, and d = 0 tells the caller so.
        d = 0.0f;
        return true;
    }
    dep = next;
    *first.value += delta;
    return halved;
}

void Random_Start(int ipat, int iph, int iat0, int nat, int n, std::vector<float> &x) {
    auto &w = wa::Work_Arrays;
    x.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
    // VX is read by search position, not by parameter number; above 0.01 it marks a parameter
    // treated as a domain population.
    auto marked = [&](int i) { return w.VX(ix(i)) > 0.01f; };
    auto draw = [&](int i) {
        const int p = w.ILI(ix(i));
        return w.VLIM1(ix(p)) + rt::random_number() * (w.VLIM2(ix(p)) - w.VLIM1(ix(p)));
    };
    const Domains d = domains_of(iph);
    if (d.set) {
        std::vector<int> m;
        for (int i = 1; i <= n; ++i)
            if (marked(i))
                m.push_back(i);
        if (!m.empty()) {
            std::vector<float> f;
            for (int i : m)
                f.push_back(draw(i));
            // One draw more than there are marked parameters, for the dependent population, which
            // has no limits of its own here and borrows those of the last marked one.
            f.push_back(draw(m.back()));
            float sum = 0;
            for (float v : f)
                sum += v;
            // Dividing by the sum makes the fractions add up to 1: draws of 0.6, 0.6 and 0.8
            // become 0.3, 0.3 and 0.4. A fraction may thus end outside the limits it was drawn
            // from.
            for (float &v : f)
                v /= sum;
            int kd = 0;
            const int jd = dependent_index(*d.set, kd);
            for (std::size_t k = 0; k < m.size(); ++k) {
                const int p = w.ILI(ix(m[k]));
                for (int j = 0; j < d.set->Num_Domains; ++j)
                    for (std::size_t q = 0; q < 2; ++q)
                        if (static_cast<int>((*d.numbers)[static_cast<std::size_t>(j)][q]) == p)
                            d.set->Pop[static_cast<std::size_t>(j)][q] = f[k];
                x[ix(m[k])] = f[k];
            }
            // Written after the loop so that the dependent population ends with its own share.
            d.set->Pop[static_cast<std::size_t>(jd)][static_cast<std::size_t>(kd)] = f.back();
        }
    }
    for (int i = 1; i <= n; ++i)
        if (!marked(i))
            x[ix(i)] = draw(i);
    // The values go in through Set_Search_Parameter so that tied entries follow; the populations
    // above were written straight to their entries.
    for (int i = 1; i <= n; ++i)
        if (!marked(i))
            Set_Search_Parameter(ipat, iph, iat0, nat, w.ILI(ix(i)), x[ix(i)]);
}

void Renormalise_Populations(int iph) {
    const Domains d = domains_of(iph);
    if (!d.set)
        return;
    float S = 0;
    for (int j = 0; j < d.set->Num_Domains; ++j)
        S +=
            d.set->Pop[static_cast<std::size_t>(j)][0] + d.set->Pop[static_cast<std::size_t>(j)][1];
    // Nothing can be scaled when the sum is zero, and the division below would give NaN.
    if (S == 0.0f)
        return;
    for (int j = 0; j < d.set->Num_Domains; ++j)
        for (std::size_t k = 0; k < 2; ++k)
            d.set->Pop[static_cast<std::size_t>(j)][k] /= S;
}

// jpout 0 stops x at the limit; otherwise x re-enters from the other side. With limits 0 and 1,
// 1.25 becomes 1 or 0.25. One wrap is enough as long as x is no more than one range outside.
float Bound_Trial(float x, float L, float H, int jpout) {
    if (jpout == 0)
        return std::min(H, std::max(L, x));
    if (x < L)
        x += H - L;
    if (x > H)
        x -= H - L;
    return x;
}

float Adapt_Step(float step, float a, float c, float range) {
    if (a > 0.6f)
        step *= 1.0f + c * (a - 0.6f) / 0.4f;
    else if (a < 0.4f)
        step /= 1.0f + c * (0.4f - a) / 0.4f;
    return std::min(step, range);
}

// Packs number and multiplier into one float with the sign of m: n = 12 and m = -0.5 give -120.5.
// The size of m must stay below 10, as 12 with 10 gives 130, which reads back as number 13 with
// multiplier 0.
float Encode_Codeword(int n, float m) {
    const float s = m < 0.0f ? -1.0f : 1.0f;
    return s * (10.0f * static_cast<float>(n) + std::abs(m));
}

void Decode_Codeword(float c, int &n, float &m) {
    // The cast drops the fraction: 120.5 / 10 gives 12, and what is left, 0.5, takes the sign of
    // c. A large n leaves fewer float digits for the multiplier.
    n = static_cast<int>(std::abs(c) / 10.0f);
    const float s = c < 0.0f ? -1.0f : 1.0f;
    m = s * (std::abs(c) - 10.0f * static_cast<float>(n));
}

} // namespace lkrn_global_searches
