// Merging of equivalent reflections: read, order by sin(theta)/lambda, group
// within runs of equal sin(theta)/lambda, average with weights 1/sigma^2, and
// write the data-reduction file and the unique reflections.
#include "engine/data_files/merge_equivalents.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/crystal/crystal_metrics.h"
#include "library/crystal/reflections_utilities.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_merge_equivalents {

// Both merging entry points call this first, so after a call the flag and message speak of that
// call alone.
void init_err_merge() {
    lkrn_error::clear_error_pair(ERR_Merge, ERR_Merge_Mess);
}

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;

// One reflection of the working list: indices, propagation vector, the
// averaged value and its sigma, sin(theta)/lambda, and what is carried along.
struct Record {
    // Miller indices as integers. In the phase merge the propagation vector is kept apart in ivk
    // and is added only when the unique list is written.
    std::array<int, 3> h{};
    // Both stay 0 in the Fourier merge. In the phase merge cod selects the scale factor and is
    // above 0, since other codes are left out of the list.
    int ivk = 0, cod = 0;
    // sig must be above 0, because every weight is 1/sig^2; both readers refuse a record that
    // breaks this.
    float fobs = 0, sig = 0, st = 0;
    float c1 = 0, c2 = 0; // Fourier file: Fcalc and phase; phase merge: Ic
};

// ini and fin are 1-based positions in the sorted list, the same numbers the "No" column prints.
// They are only the first and last member: records between them can belong to other groups, so a
// loop from ini to fin is no substitute for the member list. M is the weighted mean and S its
// sigma.
struct Group {
    int ini = 0, fin = 0, neqv = 0;
    float M = 0, S = 0;
};

// n is set by the caller. neq, fsum, B, Q and D gather members of groups of two or more only,
// since a single reflection says nothing about agreement; T adds the sigma of every group, single
// ones included.
struct Statistics {
    int n = 0, neq = 0;
    double fsum = 0, B = 0, Q = 0, D = 0, T = 0;
};

// Records the error for the caller and shows the same message to the user at once; the callers
// then return without merging.
void set_error(const std::string &text) {
    lkrn_error::set_error_pair(ERR_Merge, ERR_Merge_Mess, text);
    lkrn_front_end::Write_Message(ERR_Merge_Mess);
}

// The records in ascending sin(theta)/lambda, in the order sort_r gives.
std::vector<Record> sorted(const std::vector<Record> &in) {
    // The sort works on a separate key array and yields an order, so the records themselves are
    // copied only once, into their final places.
    const int n = static_cast<int>(in.size());
    std::vector<float> key(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        key[i] = in[i].st;
    std::vector<int> idx(in.size());
    // An empty list skips the sort and comes back empty.
    if (n > 0)
        lkrn_math_general::sort_r(key, n, idx);
    std::vector<Record> out;
    // The order from sort_r counts from 1, hence the -1 when it is used as an index.
    out.reserve(in.size());
    for (int i = 0; i < n; ++i)
        out.push_back(in[static_cast<std::size_t>(idx[static_cast<std::size_t>(i)] - 1)]);
    return out;
}

// Groups, member lines and statistics. `equivalent` decides whether j joins
// the group of i; both lie within 1.0E-5 in sin(theta)/lambda.
std::vector<Group> group_records(const std::vector<Record> &r,
                                 const std::function<bool(std::size_t, std::size_t)> &equivalent,
                                 int unit, bool with_ivk, Statistics &st) {
    // The list must already be in ascending sin(theta)/lambda, since the search for partners stops
    // at the first record too far away. An unsorted list would split groups without any error.
    const std::size_t n = r.size();
    // The group mark of each record: 0 while free, otherwise the 1-based position of the group's
    // first member.
    std::vector<int> G(n, 0);
    std::vector<Group> groups;
    // The members need not be neighbours, so their positions are kept here for the sums that
    // follow; the list is reused from group to group.
    std::vector<std::size_t> members;
    // Prints a member with its 1-based place in the sorted list, the number that Ini and Fin on
    // the group's closing line refer to.
    auto member_line = [&](std::size_t i) {
        const Record &x = r[i];
        if (with_ivk)
            rt::write_unit(
                unit, "(I5,3I4,I3,18X,2F12.3,12X,F10.4)",
                {static_cast<int>(i + 1), x.h[0], x.h[1], x.h[2], x.ivk, x.fobs, x.sig, x.st});
        else
            rt::write_unit(unit, "(I5,3I4,18X,2F12.3,12X,F10.4)",
                           {static_cast<int>(i + 1), x.h[0], x.h[1], x.h[2], x.fobs, x.sig, x.st});
    };
    // Each free record opens a group and collects its partners from the records after it. Earlier
    // records need no second look: they are already in a group, and had this one matched their
    // first member it would be marked too.
    for (std::size_t i = 0; i < n; ++i) {
        if (G[i] != 0)
            continue;
        Group g;
        G[i] = static_cast<int>(i + 1);
        g.neqv = 1;
        g.ini = g.fin = static_cast<int>(i + 1);
        members.assign(1, i);
        // The product is formed in double precision, so that a very small or large sigma does not
        // lose the weight to float range.
        double W = 1.0 / (static_cast<double>(r[i].sig) * r[i].sig);
        member_line(i);
        for (std::size_t j = i + 1; j < n; ++j) {
            // The distance is taken from the first member, not from the last one accepted, so a
            // chain of small steps cannot stretch a group beyond 1.0E-5.
            if (std::fabs(r[i].st - r[j].st) > 1.0E-5f)
                break;
            if (!equivalent(i, j))
                continue;
            // Marking j keeps it from opening a group of its own later, so each record is counted
            // in one group only.
            G[j] = static_cast<int>(i + 1);
            ++g.neqv;
            W += 1.0 / (static_cast<double>(r[j].sig) * r[j].sig);
            g.fin = static_cast<int>(j + 1);
            members.push_back(j);
            member_line(j);
        }
        // Worked case: values 100 and 110 with sigmas 1 and 2 have weights 1 and 0.25, so W is
        // 1.25 and the shares are 0.8 and 0.2. M becomes 102, V is 0.8*4 + 0.2*64 = 16, and the
        // mean sigma A is 1.5.
        double M = 0, V = 0, A = 0;
        for (std::size_t k : members)
            M += (1.0 / (static_cast<double>(r[k].sig) * r[k].sig)) / W * r[k].fobs;
        for (std::size_t k : members) {
            const double w = (1.0 / (static_cast<double>(r[k].sig) * r[k].sig)) / W;
            V += w * (M - r[k].fobs) * (M - r[k].fobs);
            A += r[k].sig;
        }
        // The mean sigma of the members (not of the index range between them).
        A /= static_cast<double>(g.neqv);
        g.M = static_cast<float>(M);
        // The larger of the mean sigma and the weighted spread is kept, so members that disagree
        // raise the sigma. In the case above it is max(1.5, 4) = 4; a single reflection has no
        // spread and keeps its own sigma.
        g.S = static_cast<float>(std::max(A, std::sqrt(V)));
        st.T += g.S;
        const Record &x = r[i];
        if (with_ivk)
            rt::write_unit(
                unit, "(A,3I4,I3,3I6,2F12.3,/)",
                {"   =>", x.h[0], x.h[1], x.h[2], x.ivk, g.neqv, g.ini, g.fin, g.M, g.S});
        else
            rt::write_unit(unit, "(A,3I4,3I6,2F12.3,/)",
                           {"   =>", x.h[0], x.h[1], x.h[2], g.neqv, g.ini, g.fin, g.M, g.S});
        // Only groups with at least two members feed the agreement factors; a single one would add
        // to the denominators with a deviation of 0 and make the agreement look better.
        if (g.neqv > 1) {
            double R = 0;
            for (std::size_t k : members)
                R += 1.0 / (static_cast<double>(r[k].sig) * r[k].sig);
            // R scales the group's weights to a sum of 1, so a group counts in B and Q by its
            // normalised weights, however small its sigmas are.
            R = 1.0 / R;
            for (std::size_t k : members) {
                // For values 100 and 110 with sigmas 1 and 2, R is 0.8 and M is 102: fsum grows by
                // 210, D by 2 + 8 = 10, Q by 0.8*(4 + 16) = 16 and B by 0.8*(10000 + 3025) =
                // 10420.
                const double f = r[k].fobs, s = r[k].sig, d = M - f;
                st.fsum += f;
                ++st.neq;
                st.B += R * (f / s) * (f / s);
                st.Q += R * d * d / (s * s);
                st.D += std::fabs(d);
            }
        }
        groups.push_back(g);
    }
    return groups;
}

void summary(int unit, const Statistics &st, int U) {
    // The floor of 1 under both quotients gives 0 instead of 0/0 when no group has two members.
    // With the sums D = 10, fsum = 210, Q = 16 and B = 10420 the two factors are 4.76 and 3.92 per
    // cent.
    const float rint = static_cast<float>(100.0 * st.D / std::max(1.0, st.fsum));
    const float rw = static_cast<float>(100.0 * std::sqrt(st.Q / std::max(1.0, st.B)));
    // U is the number of groups, and T holds one sigma for each of them; an empty list gives 0.
    const float avg = U > 0 ? static_cast<float>(st.T / U) : 0.0f;
    rt::write_unit(unit, "(/,A,I6)", {" => Number of reflections read               : ", st.n});
    rt::write_unit(unit, "(A,I6)", {" => Number of valid independent   reflections: ", U});
    rt::write_unit(unit, "(A,I6)", {" => Number of equivalent          reflections: ", st.neq});
    rt::write_unit(unit, "(A,F6.2)", {" => R-internal for equivalent reflections (%): ", rint});
    rt::write_unit(unit, "(A,F6.2)", {" => R-weighted for equivalent reflections (%): ", rw});
    rt::write_unit(unit, "(A,F6.2)", {" => Average sigfob  equivalent reflections   : ", avg});
}

// Returns an open unit that the caller must close, or nothing after the error has been set. An
// existing file of that name is replaced.
std::optional<int> open_write(const std::string &file) {
    const int u = rt::free_unit(20, 499);
    rt::Open_Options o;
    o.status = rt::Status::Replace;
    o.action = rt::Action::Write;
    // A negative unit means that none was free; the test comes first so that no open is tried with
    // it.
    if (u < 0 || rt::open_unit(u, file, o) != 0) {
        set_error(" => Error opening the data-reduction file: " + file);
        return std::nullopt;
    }
    return u;
}

// The trimmed first run file name is the stem of the output names.
std::string code() {
    return std::string(lkrn_text::trim(lkrn_run_globals::Run_File_Names[0]));
}

// Used for messages only: a unit without a known file name is named by its number.
std::string file_of(int unit) {
    return rt::unit_file(unit).value_or("unit " + rt::int_text(unit));
}

} // namespace

// Works in three stages: read and check the whole Fourier file, group the sorted records while the
// reduction file is written, then rewrite the Fourier file from the groups. The unit must be open
// for reading and writing, and it stays open.
void Merge_Equivalents(int unit, int phase) {
    init_err_merge();
    if (t::Job[0] == 0)
        Friedel_Flag = false;
    const std::string name = file_of(unit);
    // Read every line; a line that is no record, or a sigma that gives no
    // weight, leaves the file as it was written.
    rt::rewind_unit(unit);
    // Everything is held in memory before the first write, because the same unit is the source and
    // the target.
    std::vector<Record> in;
    std::string line;
    long number = 0;
    while (rt::read_record(unit, line) == 0) {
        ++number;
        Record x;
        float fobs = 0, sig = 0;
        // The columns are h k l, Fcalc, phase, Fobs, sigma and sin(theta)/lambda; the rewritten
        // lines put Fobs before Fcalc instead.
        const int ios = rt::read_fmt(line, "(3I4,5F14.6)",
                                     {x.h[0], x.h[1], x.h[2], x.c1, x.c2, fobs, sig, x.st});
        if (ios != 0) {
            set_error(" => Merging of equivalent reflections: line " + rt::int_text(number) +
                      " of " + name + " is not a reflection record");
            return;
        }
        // Written as a negated comparison so that a NaN is refused as well as 0 and negative
        // values.
        if (!(sig > 0.0f)) {
            set_error(" => Merging of equivalent reflections: sigma of 0 or less in line " +
                      rt::int_text(number) + " of " + name);
            return;
        }
        x.fobs = fobs;
        x.sig = sig;
        in.push_back(x);
    }
    const std::vector<Record> r = sorted(in);
    // A phase number outside the table is moved to its nearest end, then turned into a 0-based
    // index.
    const auto ph = static_cast<std::size_t>(std::clamp(phase, 1, t::Max_Phases) - 1);
    const auto &spg = t::Phase_Symmetry[ph].Space_Group;
    // Opened before the Fourier file is rewound for writing, so a failure here still leaves that
    // file whole.
    const auto mrg = open_write(code() + ".mrg");
    if (!mrg)
        return;
    const int u = *mrg;
    rt::write_unit(u, "(A,/)", {" DATA REDUCTION FILE "});
    lkrn_crystallographic_symmetry::write_spacegroup(spg, u, true);
    lkrn_crystal_metrics::write_crystal_cell(t::Phase_Cell_Type[ph], u);
    rt::write_unit(u, "(/,A)", {"    DETAILED TREATMENT OF REFLECTIONS"});
    rt::write_unit(u, "(A,/)", {"    ================================="});
    rt::write_unit(u, "(A)",
                   {"  No    h   k   l  NEqv   Ini   Fin     <Fobs2>       Sigma       "
                    "Sin(theta)/lambda"});
    Statistics st;
    st.n = static_cast<int>(r.size());
    const bool friedel = Friedel_Flag;
    const auto groups = group_records(
        r,
        [&](std::size_t i, std::size_t j) {
            // Two records join when the phase's space group maps one hkl on the other, or also on
            // its Friedel mate while the flag is set.
            return lkrn_reflections_utilities::hkl_equivi(
                {r[i].h[0], r[i].h[1], r[i].h[2]}, {r[j].h[0], r[j].h[1], r[j].h[2]}, spg, friedel);
        },
        u, false, st);
    rt::write_unit(u, "(/,A)", {"  FINAL LIST OF UNIQUE REFLECTIONS"});
    rt::write_unit(u, "(A,/)", {"  ================================"});
    rt::write_unit(u, "(A)",
                   {"   h   k   l       Fobs        SigmaFobs       Fcalc       Phase   "
                    "Sin(Theta)/Lambda"});
    // From here on the old contents are overwritten; nothing after this point can return early.
    rt::rewind_unit(unit);
    for (const Group &g : groups) {
        // The first member stands for the group: its indices, Fcalc and phase are written as they
        // are, and only Fobs and sigma are averaged. The sigma goes to the reduction file but not
        // to the Fourier file.
        const Record &x = r[static_cast<std::size_t>(g.ini - 1)];
        rt::write_unit(unit, "(3I4,2F14.8,F12.4)", {x.h[0], x.h[1], x.h[2], g.M, x.c1, x.c2});
        rt::write_unit(u, "(3I4,5F14.8)", {x.h[0], x.h[1], x.h[2], g.M, g.S, x.c1, x.c2, x.st});
    }
    summary(u, st, static_cast<int>(groups.size()));
    rt::close_unit(u);
}

namespace {

// Turns scale number 1 to 24 into its column of the phase parameter table. The columns are not
// consecutive: number 6 is column 12, number 7 is column 20, and number 22 is column 36.
constexpr std::array<int, 24> Scale_Slots{1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                          26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

// The scale of code c as the least-squares pass applies it: the c-th of the
// 24 scale factors, or with twin domains the overall scale times the
// fraction of domain c (the last domain takes what the others leave).
float pass_scale(int ipat, int iph, int c) {
    // Takes the 1-based scale number, which must lie in 1 to 24; the clamps and the domain test
    // below see to that.
    auto slot = [&](int i) {
        return t::Phase_Param_Table.value(iph, Scale_Slots[static_cast<std::size_t>(i - 1)], ipat);
    };
    // With at most 24 domains, d + 1 below stays within the 24 slots; other domain counts use the
    // plain scale factors.
    const int ndom = t::Phase_Header(iph).N_Domains;
    if (ndom < 1 || ndom > 24)
        return slot(std::clamp(c, 1, 24));
    const int d = std::clamp(c, 1, ndom);
    if (d < ndom)
        return slot(1) * slot(d + 1);
    // With three domains, an overall scale of 2 and fractions 0.5 and 0.3, the domains get 1.0,
    // 0.6 and 2*(1 - 0.8) = 0.4. A single domain has an empty sum and gets the overall scale.
    float sum = 0;
    for (int i = 1; i < ndom; ++i)
        sum += slot(i + 1);
    return slot(1) * (1.0f - sum);
}

} // namespace

void Merge_Equivalents_Int(int pattern, int phase, float &rf) {
    init_err_merge();
    // Set before the first possible return, so the caller finds 0 when the merge fails.
    rf = 0.0f;
    const auto ps = static_cast<std::size_t>(pattern - 1);
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const int maxr = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
    // Counts the reflections of the earlier phases, which lie in the same arrays ahead of this
    // phase's own.
    int before = 0;
    for (int k = 1; k < phase; ++k)
        before += t::Nref_Int[ps](k);
    const int N = t::Nref_Int[ps](phase);
    const auto &pv = t::Propagation_Vectors(phase);
    const int nvk = pv.Nvk;
    // The working list: codes of 0 or less scale nothing and are left out.
    std::vector<Record> in;
    in.reserve(static_cast<std::size_t>(std::max(N, 0)));
    for (int r = 1; r <= N; ++r) {
        // The arrays are filled from the top down, phase after phase. With maxr 1000 and 30
        // reflections before, r = 1 gives the 0-based index 969, and each further r is one lower.
        const auto s = static_cast<std::size_t>(maxr - before + 1 - r - 1);
        Record x;
        x.cod = ra.ICOD(s, ps);
        if (x.cod <= 0)
            continue;
        const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(s, ps));
        x.h = {u.h, u.k, u.l};
        x.ivk = ra.IHKL(s, ps);
        x.fobs = ra.FOBS(s, ps);
        x.sig = ra.SIGM(s, ps);
        x.st = ra.REFS(s, 3, ps);
        // The calculated value is put on the scale of the observed one. It decides both which
        // records are merged and the RF-factor, so it must carry the scale of the record's own
        // code.
        x.c1 = ra.FF(s, ps) * pass_scale(pattern, phase, x.cod) * ra.CORR(s, ps);
        if (!(x.sig > 0.0f)) {
            set_error(" => Merging of phase " + rt::int_text(phase) + ": sigma of 0 or less for (" +
                      rt::int_text(x.h[0]) + " " + rt::int_text(x.h[1]) + " " +
                      rt::int_text(x.h[2]) + ") of pattern " + rt::int_text(pattern));
            return;
        }
        in.push_back(x);
    }
    // Plain digits: phases and patterns of 10 and above keep names of their own.
    const std::string base = code() + "_" + rt::int_text(phase) + "_" + rt::int_text(pattern);
    // The unit number is fixed and the previous call leaves it open, so it has to be released
    // before the next merged file can use it.
    if (rt::unit_opened(Merged_Int_Unit)) {
        rt::flush_unit(Merged_Int_Unit);
        rt::close_unit(Merged_Int_Unit);
    }
    rt::Open_Options o;
    o.status = rt::Status::Replace;
    o.action = rt::Action::Write;
    if (rt::open_unit(Merged_Int_Unit, base + "_merged.int", o) != 0) {
        set_error(" => Error opening the merged intensity file: " + base + "_merged.int");
        return;
    }
    const int m = Merged_Int_Unit;
    const auto &hdr = lkrn_integrated_tables::int_file(pattern, phase);
    rt::write_record(m, lkrn_text::trim_right(t::Title));
    // Fcalc F8.2, sin(theta)/lambda F8.4 and h1 h2 h3 F8.2, as written.
    rt::write_record(m, nvk != 0 ? "(4i4,2f13.4,i3,f8.2,f8.4,3f8.2)" : "(3i4,2f13.4,i3,4f8.4)");
    // The UB matrix needs the longer header: its last number is 1, and the three rows of the
    // matrix follow.
    if (hdr.Has_UB) {
        rt::write_record(m, "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
        rt::write_unit(m, "(F8.4,2I8,2F10.5,I5)",
                       {hdr.Lambda, hdr.Itypdata, hdr.iPow, hdr.polarp, hdr.polarm, 1});
        for (std::size_t i = 0; i < 3; ++i)
            rt::write_unit(m, "(3F9.4)", {hdr.UB(i, 0), hdr.UB(i, 1), hdr.UB(i, 2)});
    } else {
        rt::write_record(m, "!  Lambda  Itypdata  iPow ");
        rt::write_unit(m, "(F8.4,2I8)", {hdr.Lambda, hdr.Itypdata, hdr.iPow});
    }
    // The vectors are numbered from 1, the number that ivk on a reflection line refers to.
    if (nvk != 0) {
        rt::write_unit(m, "(I5)", {nvk});
        for (int i = 1; i <= nvk; ++i) {
            const auto &k = pv.k[static_cast<std::size_t>(i - 1)];
            rt::write_unit(m, "(I5,3F10.5)", {i, k[0], k[1], k[2]});
        }
    }
    const std::vector<Record> r = sorted(in);
    const auto mrg = open_write(base + ".mrg");
    if (!mrg)
        return;
    const int u = *mrg;
    rt::write_unit(u, "(A,/)", {" DATA REDUCTION FILE "});
    rt::write_unit(u, "(/,A)", {"    DETAILED TREATMENT OF REFLECTIONS"});
    rt::write_unit(u, "(A,/)", {"    ================================="});
    rt::write_unit(u, "(A)",
                   {nvk != 0 ? "  No    h   k   l  ivk NEqv   Ini   Fin     <Fobs2>       Sigma  "
                               "     Sin(theta)/lambda"
                             : "  No    h   k   l   NEqv   Ini   Fin     <Fobs2>       Sigma  "
                               "     Sin(theta)/lambda"});
    Statistics st;
    st.n = static_cast<int>(r.size());
    // Here the model decides, not the space group: within the sin(theta)/lambda limit, records
    // whose calculated intensities differ from the first member's by less than 1.0E-4 are merged,
    // whatever their indices.
    const auto groups = group_records(
        r, [&](std::size_t i, std::size_t j) { return std::fabs(r[j].c1 - r[i].c1) < 1.0E-4f; }, u,
        nvk != 0, st);
    rt::write_unit(u, "(/,A)", {"  FINAL LIST OF UNIQUE REFLECTIONS"});
    rt::write_unit(u, "(A,/)", {"  ================================"});
    rt::write_unit(u, "(A)",
                   {nvk != 0 ? "   h   k   l ivk        Fobs     SigmaFobs cod    Fcalc    SinT/L "
                               "    h1      h2      h3"
                             : "   h   k   l     Fobs        SigmaFobs cod      Fcalc     "
                               "Sin(Theta)/Lambda"});
    double E = 0, P = 0;
    for (const Group &g : groups) {
        const Record &x = r[static_cast<std::size_t>(g.ini - 1)];
        // The calculated value of the first member serves for the group, as the members agree in
        // it within 1.0E-4. A mean of 102 against 100 adds 2 to E and 102 to P, which alone would
        // give an RF-factor of 1.96.
        E += std::fabs(g.M - x.c1);
        P += g.M;
        // Groups with a calculated intensity of 0.01 or less stay in the reduction file and in the
        // RF-factor but are left out of the merged intensity file.
        const bool kept = x.c1 > 0.01f;
        if (nvk != 0) {
            std::array<float, 3> hv{static_cast<float>(x.h[0]), static_cast<float>(x.h[1]),
                                    static_cast<float>(x.h[2])};
            // The last three columns hold h + k: (1, 0, 0) with the vector (0.5, 0, 0) gives (1.5,
            // 0, 0). An ivk of 0 or beyond the list leaves the plain indices.
            if (x.ivk >= 1 && static_cast<std::size_t>(x.ivk) <= pv.k.size())
                for (std::size_t i = 0; i < 3; ++i)
                    hv[i] += pv.k[static_cast<std::size_t>(x.ivk - 1)][i];
            const rt::OutList items{x.h[0], x.h[1], x.h[2], x.ivk, g.M,   g.S,
                                    x.cod,  x.c1,   x.st,   hv[0], hv[1], hv[2]};
            rt::write_unit(u, "(4I4,2F13.4,I3,2F10.4,3F8.2)", items);
            if (kept)
                rt::write_unit(m, "(4I4,2F13.4,I3,F8.2,F8.4,3F8.2)", items);
        } else {
            const rt::OutList items{x.h[0], x.h[1], x.h[2], g.M, g.S, x.cod, x.c1, x.st};
            rt::write_unit(u, "(3I4,2F13.4,I3,4F8.4)", items);
            if (kept)
                rt::write_unit(m, "(3I4,2F13.4,I3,4F8.4)", items);
        }
    }
    // The floor under the sum keeps the quotient finite for an empty list or a sum of observed
    // values that is not positive.
    rf = static_cast<float>(100.0 * E / std::max(P, 1.0E-4));
    summary(u, st, static_cast<int>(groups.size()));
    rt::write_unit(u, "(A,F6.2)", {" => RF-factor (obs-calc) after averaging     : ", rf});
    rt::close_unit(u);
}

// More than a question: for a later phase of the SHELX-type file it also writes the end record.
// Call it once per phase, before that phase's reflections are written.
bool Fourier_Phase_Line_Wanted(int unit, int fou) {
    if (std::abs(fou) != 2)
        return true;
    // No records yet, or a unit whose count is unknown, is taken as the first phase.
    if (rt::unit_record(unit).value_or(0) == 0)
        return false;
    rt::write_unit(unit, "(3i4,2f8.2)", {0, 0, 0, 0.0f, 0.0f});
    return true;
}

} // namespace lkrn_merge_equivalents
