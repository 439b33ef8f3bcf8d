// Round trips of control files: read, write back through Write_Pcr, read the
// written file again and compare the engine tables and fields; a second write
// must give the same bytes as the first.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/control_file/write_pcr.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "tests/engine/control_file/pcr_test_support.h"

namespace lkrn_test {

// What a read leaves in the tables, in one comparable record.
struct Pcr_Snapshot {
    // These three lists grow together, one push each per call of the slot lambda, so index k means
    // the same entry in all of them. expect_same_tables checks the length of values alone and
    // relies on this when it indexes codes and where.
    std::vector<float> values, codes; // the three slot tables in order
    std::vector<std::string> where;   // a name for each entry
    // Filled in pairs with int_names. Names label failures and are not compared themselves;
    // equality rests on the position of each entry, so both snapshots must push in the same order.
    std::vector<int> ints;            // integer fields
    std::vector<std::string> int_names;
    // Kept apart from values because these numbers have no codeword to compare.
    std::vector<float> reals; // real fields beside the tables
    std::vector<std::string> real_names;
    // Texts carry no names: a mismatch is located by its position in the list.
    std::vector<std::string> texts;
};

// The tables of the closing sections: restraints, special reflections,
// vectors, limits, search and single-crystal conditions, Laue data sets.
template <class I, class R, class S, class T>
void add_closing_sections(Pcr_Snapshot &s, int nph, int npatt, const I &integer, const R &real,
                          const S &slot, const T &tag) {
    namespace t = lkrn_engine_tables;
    namespace rs = lkrn_results_state;
    // The tables are numbered from 1 in the loops and stored from 0, so n must be at least 1.
    // ix(1) gives 0, while ix(0) would wrap to a huge index.
    const auto ix = [](int n) { return static_cast<std::size_t>(n - 1); };
    for (int j = 1; j <= nph; ++j) {
        const auto &set = t::Soft_Restraint_Table[ix(j)];
        // The three list lengths go in ahead of the entries. They share one name, so only the
        // position after '#' in a failure message tells distances, angles and moments apart.
        integer(tag("restraint counts", j), static_cast<int>(set.Distances.size()));
        integer(tag("restraint counts", j), static_cast<int>(set.Angles.size()));
        integer(tag("restraint counts", j), static_cast<int>(set.Moments.size()));
        for (const auto &d : set.Distances) {
            s.texts.insert(s.texts.end(), d.Dis_Labels.begin(), d.Dis_Labels.end());
            integer(tag("Dis_Symop", j), d.Dis_Symop);
            for (int a : d.Dis_Atoms)
                integer(tag("Dis_Atoms", j), a);
            // The braced list fixes the order: three translation components, then value, then
            // sigma. All five share the name "distance", so the offset within the group of five
            // identifies the field.
            for (float v :
                 {d.Dis_Trans[0], d.Dis_Trans[1], d.Dis_Trans[2], d.Dis_Value, d.Dis_Sigma})
                real(tag("distance", j), v);
        }
        for (const auto &a : set.Angles) {
            s.texts.insert(s.texts.end(), a.Ang_Labels.begin(), a.Ang_Labels.end());
            for (int v :
                 {a.Ang_Symop[0], a.Ang_Symop[1], a.Ang_Atoms[0], a.Ang_Atoms[1], a.Ang_Atoms[2]})
                integer(tag("angle", j), v);
            for (const auto &tr : a.Ang_Trans)
                for (float v : tr)
                    real(tag("Ang_Trans", j), v);
            real(tag("Ang_Value", j), a.Ang_Value);
            real(tag("Ang_Sigma", j), a.Ang_Sigma);
        }
        for (const auto &m : set.Moments) {
            s.texts.push_back(m.Mom_Label);
            real(tag("Mom_Value", j), m.Mom_Value);
            real(tag("Mom_Sigma", j), m.Mom_Sigma);
        }
        s.texts.insert(s.texts.end(), t::Amplitude_Names[ix(j)].begin(),
                       t::Amplitude_Names[ix(j)].end());
        integer(tag("Phase_Slot_Count", j), t::Phase_Slot_Count[ix(j)]);
        integer(tag("Chiral_Flag", j), t::Chiral_Fraction_Switch[ix(j)] ? 1 : 0);
        // Nvk_Mark is a single character; it is made into a one-character string so that it can be
        // compared with the other texts.
        s.texts.push_back(std::string(1, t::Phase_Header[ix(j)].Nvk_Mark));
        // Vectors 1 to Nvk are taken, with three components each, as value and codeword. A phase
        // with Nvk of 0 adds nothing here, but Nvk itself is recorded with the phase integers in
        // take_snapshot.
        for (int k = 1; k <= t::Phase_Header[ix(j)].Nvk; ++k)
            for (int c = 1; c <= 3; ++c)
                slot(tag("Kvec", j, k, c), t::Kvec_Param_Table.value(j, k, c),
                     t::Kvec_Param_Table.code(j, k, c));
        // The names give phase and pattern but not which reflection or index, so entries within
        // one phase and pattern are told apart by position.
        for (int p = 1; p <= npatt; ++p)
            for (const auto &e : t::Special_Reflections[ix(j)][ix(p)])
                for (int v : e)
                    integer(tag("special reflection", j, p), v);
        integer(tag("UB_Given", j), t::UB_Given[ix(j)] ? 1 : 0);
        for (const auto &row : t::UB_Matrix[ix(j)])
            for (float v : row)
                real(tag("UB_Matrix", j), v);
    }
    const auto &w = lkrn_work_arrays::Work_Arrays;
    for (int m = 1; m <= t::Nre; ++m) {
        // ILI leads from row m to a number n, and the arrays below use different indices: JPOUT,
        // DVX and VX go by m, while VLIM1, VLIM2, NUMPAR and NAMPAR go by n. With ILI 5 in row 1,
        // VX is read at offset 0 and VLIM1 at offset 4. n must be at least 1 for ix to give a
        // usable offset.
        const int n = w.ILI(ix(m));
        integer(tag("ILI", m), n);
        integer(tag("JPOUT", m), w.JPOUT(ix(m)));
        real(tag("DVX", m), w.DVX(ix(m)));
        real(tag("VX", m), w.VX(ix(m)));
        real(tag("VLIM1", n), w.VLIM1(ix(n)));
        real(tag("VLIM2", n), w.VLIM2(ix(n)));
        integer(tag("NUMPAR", n), w.NUMPAR(ix(n)));
        s.texts.emplace_back(w.NAMPAR(ix(n)));
    }
    integer("Refined_Parameter_Count", lkrn_run_globals::Refined_Parameter_Count);
    const auto &c = t::Search_Conditions;
    // A braced list in a range-for needs elements of one type, so the bool is turned into 0 or 1
    // before it joins the integers.
    for (int v : {c.SA_Chi2_Cost ? 1 : 0, c.NumTemps, c.NumThCyc, c.InitConf, c.Seed_Random,
                  c.NCyclM, c.Nsolu, c.Nscalef, c.NAlgor, c.ISwap, c.Var_Real_Imag, t::Num_Ref})
        integer("search", v);
    for (int v : c.RealImag_Switch_List)
        integer("switch list", v);
    for (float v : {c.T_ini, c.Anneal, c.Accept, t::Polarp, t::Polarm})
        real("conditions", v);
    // Just the first element of these two tables is compared, as with Lambda_Int below.
    for (int v : {t::Itypdata[0][0], t::Ipow[0][0]})
        integer("single crystal", v);
    real("Lambda_Int", t::Lambda_Int[0][0]);
    // The bound keeps the index inside the table when NLI exceeds its size. NLI is recorded
    // unclamped among the run integers, so a changed count is still noticed.
    for (int r = 1; r <= std::min(t::NLI, t::Max_Linear_Restraints); ++r) {
        const auto &l = t::Linear_Restraint_Table[ix(r)];
        s.texts.push_back(l.LR_Identifier);
        integer(tag("LR_N_Coeff", r), l.LR_N_Coeff);
        // The whole LR_Param and LR_Coeff arrays are compared, not just the first LR_N_Coeff
        // entries, so a read must also leave the unused tail in the same state.
        for (int v : l.LR_Param)
            integer(tag("LR_Param", r), v);
        for (float v : l.LR_Coeff)
            real(tag("LR_Coeff", r), v);
        real(tag("LR_Value", r), l.LR_Value);
        real(tag("LR_Sigma", r), l.LR_Sigma);
    }
    for (int p = 1; p <= npatt; ++p) {
        const auto i = ix(p);
        for (int v : {t::Laue_Sets[i], rs::Inc_Spect[i], rs::Abs_Model[i], rs::Det_Eff[i],
                      t::Multiphase_Flag[i] ? 1 : 0})
            integer(tag("sxtal sets", p), v);
        for (float v : {t::SinTL_Step[i], t::Lambda_min[i], t::Lambda_max[i], t::Lambda_norm[i]})
            real(tag("sxtal sets", p), v);
        // Inc_Spect doubles as the number of wavelengths to compare. Zero or a negative value adds
        // none, and a value above Max_Histogram_Points stops at that limit.
        for (int k = 1; k <= rs::Inc_Spect[i] && k <= rs::Max_Histogram_Points; ++k)
            real(tag("spectrum wavelength", p, k), rs::Hist_Wavelength[i][ix(k)]);
        s.texts.push_back(t::Flux_Histogram_File[i]);
        s.texts.insert(s.texts.end(), t::Intensity_File_Names[i].begin(),
                       t::Intensity_File_Names[i].end());
    }
}

// The per-atom fields and tables of the magnetic, modulated, rigid-body and
// symmetry-mode atom blocks.
template <class I, class R, class S, class T>
void add_atom_kind_tables(Pcr_Snapshot &s, int nph, int atoms, const I &integer, const R &real,
                          const S &slot, const T &tag) {
    namespace t = lkrn_engine_tables;
    namespace rs = lkrn_results_state;
    const auto ix = [](int n) { return static_cast<std::size_t>(n - 1); };
    // Atoms are numbered in one run over all phases, so a here is a position in the whole list and
    // not within its phase.
    for (int a = 1; a <= atoms; ++a) {
        for (int v : {t::Mag[ix(a)], t::Vek[ix(a)], t::DEG[ix(a)], t::KIND[ix(a)],
                      rs::Displacement_Waves[ix(a)], rs::Rigid_Angle_Flag[ix(a)]})
            integer(tag("atom kind", a), v);
        // The component index starts at 0, unlike the atom index: "Dep(3,0,0)" is the first
        // component of atom 3.
        for (int c = 0; c < t::Max_Modulation_Components; ++c) {
            integer(tag("Dep", a, c), t::Dep[ix(a)][static_cast<std::size_t>(c)]);
            integer(tag("Dvek", a, c), t::Dvek[ix(a)][static_cast<std::size_t>(c)]);
        }
        s.texts.push_back(t::Atom_Comment[ix(a)]);
    }
    // This table is walked as a whole, not per atom, and its names hold no index. The position
    // after '#' is what separates one record from the next.
    for (const auto &r : t::Sash_Shape_Table) {
        s.texts.push_back(r.kind);
        integer("sash nterms", r.nterms);
        for (const auto &tr : r.indices)
            for (int v : tr)
                integer("sash index", v);
        for (float v : r.frame)
            real("sash frame", v);
    }
    // The count is compared on its own, and the loop below then takes the records without using it
    // as a bound.
    integer("multipole count", t::Multipole_Atom_Table.count);
    for (const auto &r : t::Multipole_Atom_Table.records) {
        integer("frame flag", r.frame_flag);
        s.texts.push_back(r.frame_line);
        for (int v : r.exponents)
            integer("exponent", v);
        for (float v : {r.angle, r.axis[0], r.axis[1], r.axis[2]})
            real("frame", v);
    }
    integer("modes present", t::Symmetry_Modes_Present ? 1 : 0);
    for (int j = 1; j <= nph; ++j) {
        // The loop includes both ends, so Max_Kvectors + 1 entries are compared per phase; a
        // maximum of 3 would give entries 0, 1, 2 and 3.
        for (std::size_t v = 0; v <= static_cast<std::size_t>(t::Max_Kvectors); ++v) {
            integer(tag("Kvec_In_Use", j), t::Kvec_In_Use[ix(j)][v]);
            integer(tag("Kvec_Component_In_Use", j), t::Kvec_Component_In_Use[ix(j)][v]);
        }
        integer(tag("N_vector_modes", j), t::N_vector_modes[ix(j)]);
        integer(tag("N_Amplitudes", j), t::N_Amplitudes[ix(j)]);
        for (int v : t::Mode_Selection[ix(j)])
            integer(tag("Mode_Selection", j), v);
        integer(tag("Max_Amplitude_Given", j), rs::Max_Amplitude_Given[ix(j)] ? 1 : 0);
        real(tag("Max_Amplitude", j), rs::Max_Amplitude[ix(j)]);
        // N_vector_modes may exceed the rows the table has, so the smaller of the two bounds the
        // access. The unclamped number was recorded above.
        for (int i = 1; i <= std::min(t::N_vector_modes[ix(j)], t::Mode_Vector_Table.rows); ++i) {
            const auto &r = t::Mode_Vector_Table.at(i, j);
            integer(tag("Nm", j, i), r.Nm);
            s.texts.push_back(r.Atm);
            s.texts.push_back(r.Irrep);
            // No codeword is taken for these numbers, so a constant 0 fills the codes list and
            // keeps it in step with values. The codeword check then passes trivially for them.
            for (float v : {r.Coeff, r.Vx, r.Vy, r.Vz})
                slot(tag("mode vector", j, i), v, 0.0f);
        }
    }
}

// Takes no arguments because it copies from the engine globals, so it shows the state at the
// moment of the call. It has to run before another read or write changes them. The number of
// entries depends on the counts found there, which is why differing counts usually surface as
// differing list lengths.
inline Pcr_Snapshot take_snapshot() {
    namespace t = lkrn_engine_tables;
    Pcr_Snapshot s;
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    // Limits the phase loops to the table size; the raw Nph is recorded below, so a value past the
    // limit is still compared.
    const int nph = std::min(t::Nph, t::Max_Phases);
    const auto ix = [](int n) { return static_cast<std::size_t>(n - 1); };
    // The one place that appends to values, codes and where, which keeps their lengths equal. The
    // helper templates receive this lambda instead of pushing to those lists themselves.
    const auto slot = [&](const std::string &name, float v, float c) {
        s.values.push_back(v);
        s.codes.push_back(c);
        s.where.push_back(name);
    };
    const auto integer = [&](const std::string &name, int v) {
        s.ints.push_back(v);
        s.int_names.push_back(name);
    };
    const auto real = [&](const std::string &name, float v) {
        s.reals.push_back(v);
        s.real_names.push_back(name);
    };
    // Indices that are not given print as 0: tag("Kvec", 2, 1, 3) gives "Kvec(2,1,3)" and
    // tag("UB_Given", 2) gives "UB_Given(2,0,0)".
    const auto tag = [](const char *what, int a, int b = 0, int c = 0) {
        return std::string(what) + "(" + std::to_string(a) + "," + std::to_string(b) + "," +
               std::to_string(c) + ")";
    };
    integer("NPATT", npatt);
    integer("Nph", t::Nph);
    // These 14 integers follow NPATT and Nph, so they take positions 2 to 15 of ints under the one
    // name "run". Adding or moving a field shifts the '#' numbers of everything after it.
    for (int v : {t::Dum, t::Ias, t::Nre, t::Cry, t::Opt ? 1 : 0, t::Aut ? 1 : 0, t::Mat, t::Pcr,
                  t::NLI, t::Rpa, t::Sym, t::Sho, t::NCY, t::Plot_Pattern})
        integer("run", v);
    for (int p = 1; p <= npatt; ++p) {
        const auto i = ix(p);
        // Pointers are listed so that the per-pattern arrays are not copied. The 28 arrays share
        // one name, so the position identifies the field: pattern 1 fills #16 to #43, with Job at
        // #16 and Npr at #17, and pattern 2 starts at #44.
        for (const auto *a : {&t::Job,          &t::Npr,
                              &t::Nba,          &t::Nex,
                              &t::Nsc,          &t::Nor,
                              &t::Iwg,          &t::Ilo,
                              &t::Res,          &t::Ste,
                              &t::Uni,          &t::Cor,
                              &t::Anm,          &t::Background_Sign,
                              &t::Pattern_Flag, &t::Ipr,
                              &t::Ppl,          &t::Ioc,
                              &t::Ls1,          &t::Ls2,
                              &t::Ls3,          &t::Prf,
                              &t::Ins,          &t::Hkl,
                              &t::Fou,          &t::Ana,
                              &t::Iabscor,      &t::MORE})
            integer(tag("pattern int", p), (*a)[i]);
        for (float v :
             {t::W_PAT[i], t::Lambda[i][0], t::Lambda[i][1], t::Lambda_Weight[i][1], t::Bkpos[i],
              t::Wdt[i], t::Cthm[i], t::MuR[i][0], t::MuR[i][1], t::AsyLim[i], t::Rpolarz[i],
              t::Thmin[i], t::Step[i], t::Thmax[i], t::Plot_Range[i][0], t::Plot_Range[i][1]})
            real(tag("pattern real", p), v);
        // Nba can be negative, and its magnitude is the number of positions compared: -6 gives six
        // and 0 gives none. The sign itself is covered by the integer list above.
        for (int k = 1; k <= std::abs(t::Nba[i]); ++k)
            real(tag("background position", p, k), t::Background_Position[i][ix(k)]);
        for (int sl = 1; sl <= t::Pattern_Slots; ++sl)
            slot(tag("Pattern_Globals", p, sl), t::Pattern_Globals.value(p, sl),
                 t::Pattern_Globals.code(p, sl));
    }
    // Sums Nat over the phases. With Nat of 5 and 3 the total is 8, and the second phase owns
    // atoms 6 to 8.
    int atoms = 0;
    for (int j = 1; j <= nph; ++j) {
        const auto &h = t::Phase_Header[ix(j)];
        s.texts.push_back(h.Name);
        for (int v : {h.Nat,           h.Dis,
                      h.Ang,           h.Mom,
                      h.Jbt,           h.Isy,
                      h.Str,           h.Furth,
                      h.Nvk,           h.More,
                      h.Jvi,           h.Jdi,
                      h.Hel,           h.Sol,
                      h.More_Mom,      h.Ter,
                      h.N_Domains,     h.Strain_Model,
                      h.Size_Model,    h.Ext_Model,
                      t::Ishif[ix(j)], t::Size_Null_Conditions[ix(j)]})
            integer(tag("phase", j), v);
        real(tag("ATZ", j), h.ATZ);
        const auto &sym = t::Phase_Symmetry[ix(j)];
        s.texts.push_back(sym.Spg_Symbol);
        for (int v : {sym.Spg_Kind, sym.Mag_Flag, sym.NumOps, sym.Cen, sym.Laue})
            integer(tag("symmetry", j), v);
        // MAGDOM lines are rewritten with the refined populations: their
        // values are compared instead.
        for (const auto &l : t::Phase_Commands[ix(j)].Command_Lines)
            if (l.find("MAGDOM") == std::string::npos)
                s.texts.push_back(l);
        // The slot number counts from 1, and a value outside 1 to 3 means no domain set is
        // compared. Inside this block the name slot is the integer and hides the lambda, so
        // entries here can go through integer and real but not through slot.
        if (const int slot = t::Phase_Commands[ix(j)].Domain_Set_Slot; slot >= 1 && slot <= 3) {
            const auto &set = t::Magnetic_Domain_Set[ix(slot)];
            integer(tag("domains", j), set.Num_Domains);
            integer(tag("twin", j), set.Twin ? 1 : 0);
            // Two populations per domain; in the name the domain counts from 1 and the last index
            // from 0.
            for (int d = 1; d <= set.Num_Domains; ++d)
                for (int k = 0; k < 2; ++k)
                    real(tag("domain population", j, d, k),
                         set.Pop[ix(d)][static_cast<std::size_t>(k)]);
        }
        // The first index of the name is the phase and the second the component from 0. The three
        // vectors share the name "vector" and follow in the order listed.
        for (const auto *v : {&t::Platelet_Needle_Vector, &t::Microstrain_Axis, &t::Shift_Axis})
            for (int c = 0; c < 3; ++c)
                real(tag("vector", j, c), (*v)[ix(j)][static_cast<std::size_t>(c)]);
        for (const auto &cond : t::Size_Conditions[ix(j)]) {
            for (int v : cond.signs)
                integer(tag("size condition", j), v);
            for (float v : cond.n)
                real(tag("size condition", j), v);
        }
        for (const auto &cond : t::Shift_Conditions[ix(j)])
            for (int v : cond)
                integer(tag("shift condition", j), v);
        for (const auto &row : t::Cell_Transformation[ix(j)])
            for (float v : row)
                real(tag("cell transformation", j), v);
        s.texts.push_back(t::Cell_Info[ix(j)]);
        for (int p = 1; p <= npatt; ++p) {
            const auto &pp = t::Phase_Pattern[ix(j)][ix(p)];
            for (int v : {pp.Contr, pp.Irf, pp.Npr, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift,
                          pp.Num_ScaleFact, pp.naxes, pp.N_Int_steps})
                integer(tag("phase pattern", j, p), v);
            for (float v : {pp.Pr1, pp.Pr2, pp.Pr3, pp.Brind, pp.Rmua, pp.Rmub, pp.Rmuc})
                real(tag("phase pattern", j, p), v);
            for (float v : t::Phase_Cell[ix(j)][ix(p)])
                real(tag("Phase_Cell", j, p), v);
            // k runs from 0 to 3 and ix(k + 1) gives k back, so the name shows the storage offset
            // and not a number counted from 1.
            for (int k = 0; k < 4; ++k)
                slot(tag("x-Lambda/2", j, p, k), t::XLambda_Values[ix(j)][ix(p)][ix(k + 1)],
                     t::XLambda_Codes[ix(j)][ix(p)][ix(k + 1)]);
            // Goes through the stored directions without regard to naxes, so directions beyond
            // that count must also come back unchanged.
            for (const auto &ax : t::PO_Directions[ix(j)][ix(p)])
                for (int c = 0; c < 3; ++c)
                    real(tag("PO axis", j, p, c), ax[static_cast<std::size_t>(c)]);
            // The table takes phase, slot, pattern in that order, and the name follows it. The
            // pattern is therefore the third index here, while the other names in this loop have
            // it second.
            for (int sl = 1; sl <= t::Phase_Slots; ++sl)
                slot(tag("Phase_Param_Table", j, sl, p), t::Phase_Param_Table.value(j, sl, p),
                     t::Phase_Param_Table.code(j, sl, p));
        }
        atoms += h.Nat;
    }
    // Both helpers get the lambdas for numbers and also s itself, because they push texts
    // directly. The second one needs the finished atom total, so it cannot move ahead of the phase
    // loop.
    add_closing_sections(s, nph, npatt, integer, real, slot, tag);
    add_atom_kind_tables(s, nph, atoms, integer, real, slot, tag);
    for (int a = 1; a <= atoms; ++a) {
        s.texts.push_back(t::Atom[ix(a)]);
        s.texts.push_back(t::Typ[ix(a)]);
        for (int v : {t::N_t[ix(a)], t::Spc[ix(a)], t::In[ix(a)], t::Fin[ix(a)]})
            integer(tag("atom", a), v);
        // Each slot of the atom table is compared, whatever kind of atom it is, so slots an atom
        // does not use must match as well.
        for (int sl = 1; sl <= t::Atom_Slots; ++sl)
            slot(tag("Atom_Param_Table", a, sl), t::Atom_Param_Table.value(a, sl),
                 t::Atom_Param_Table.code(a, sl));
    }
    return s;
}

// Values agree to the decimals written (all fixtures hold at most as many),
// codewords and every integer and text exactly.
inline void expect_same_tables(const Pcr_Snapshot &a, const Pcr_Snapshot &b) {
    // The loops below index b by the length of a, so equal lengths are checked first. ASSERT_EQ
    // leaves this function alone on failure: round_trip still goes on to its second write.
    ASSERT_EQ(a.values.size(), b.values.size());
    ASSERT_EQ(a.ints.size(), b.ints.size());
    ASSERT_EQ(a.reals.size(), b.reals.size());
    // Caps the slot entries reported at ten, so that one shifted table does not flood the output.
    // The integer and real loops have no such cap.
    int reported = 0;
    for (std::size_t k = 0; k < a.values.size() && reported < 10; ++k) {
        // The tolerance is absolute up to a magnitude of 1 and relative above it: 0.5 may differ
        // by 0.000002 and 250 by 0.0005. Codewords get no tolerance, since they must return
        // exactly.
        const float tol = 2.0e-6f * std::max(1.0f, std::abs(a.values[k]));
        if (std::abs(a.values[k] - b.values[k]) > tol || a.codes[k] != b.codes[k]) {
            // Printed as value/codeword before and after, for example "Kvec(1,1,2): 0.5/21 became
            // 0.25/21".
            ADD_FAILURE() << a.where[k] << ": " << a.values[k] << "/" << a.codes[k] << " became "
                          << b.values[k] << "/" << b.codes[k];
            ++reported;
        }
    }
    for (std::size_t k = 0; k < a.ints.size(); ++k)
        EXPECT_EQ(a.ints[k], b.ints[k]) << a.int_names[k] << " #" << k;
    for (std::size_t k = 0; k < a.reals.size(); ++k)
        EXPECT_NEAR(a.reals[k], b.reals[k], 2.0e-6f * std::max(1.0f, std::abs(a.reals[k])))
            << a.real_names[k] << " #" << k;
    EXPECT_EQ(a.texts, b.texts);
}

// Adds the write half to Pcr_Test. The steps share the engine globals and the files t.pcr and
// t.new, so their order matters, and a test that changes the tables between two steps changes what
// is written next.
class Write_Pcr_Test : public Pcr_Test {
protected:
    // The base set-up runs first. The name "t" has to agree with the file names that write_back
    // reads, so the two must be changed together. Both data files are created empty: they offer a
    // name to find but no content.
    void SetUp() override {
        Pcr_Test::SetUp();
        lkrn_run_globals::Run_File_Names[0] = "t";
        lkrn_run_globals::Run_File_Names[1] = "pbso4";
        write_file("PBSO4.CWN", "");
        write_file("pbso4.dat", "");
    }
    // Writes the tables back over t.pcr; returns the new text.
    std::string write_back(int pcr = 1) {
        // 1 selects t.pcr, which replaces the earlier file, and other values lead to t.new being
        // read. The assignment overwrites a field that take_snapshot records, so a snapshot of
        // what a read left must be taken before this call.
        lkrn_engine_tables::Pcr = pcr;
        // An error code left by an earlier step would otherwise be blamed on this write by the
        // check below.
        lkrn_control_file_error_clear();
        lkrn_write_pcr::Write_Pcr();
        EXPECT_EQ(lkrn_string_utilities::FindFMT_State.error_code, 0) << last_message();
        // The unit is closed before the file is read back, so that output still held in a buffer
        // reaches it. The check above does not stop the function, so after a failed write the text
        // returned is whatever the file holds.
        lkrn_runtime::close_unit(lkrn_pcr_lines::Pcr_Unit);
        return read_file(pcr == 1 ? "t.pcr" : "t.new");
    }
    // Resets code and message lines together, so that a later message does not mix with lines of
    // an earlier error. It touches global state alone and can therefore be static.
    static void lkrn_control_file_error_clear() {
        auto &st = lkrn_string_utilities::FindFMT_State;
        st.error_code = 0;
        st.message_lines.line_count = 0;
    }
    // Read, write, read again: same tables; a second write: same bytes.
    // Returns the first text written.
    std::string round_trip(const std::string &text) {
        // A failure here is recorded but does not end the function, so later mismatches may just
        // follow from it; the first one reported is the one to look at.
        EXPECT_EQ(read(text), 0) << last_message();
        const Pcr_Snapshot first = take_snapshot();
        const std::string written = write_back();
        // Replaces the tables with what the written text yields. On failure the whole text is
        // printed, since it exists nowhere in the test sources.
        EXPECT_EQ(read(written), 0) << last_message() << "\n" << written;
        const Pcr_Snapshot second = take_snapshot();
        expect_same_tables(first, second);
        // Starts from the tables of the second read. The exact comparison also notices changes the
        // snapshots let through, such as a number that moved within the tolerance but prints
        // differently, or a changed layout.
        EXPECT_EQ(write_back(), written);
        return written;
    }
};

// The directory comes from the macro LATKERN_TEST_DATA, which has to be defined when the tests are
// compiled. Wrapping it in std::string lets + join the parts, as two string literals cannot be
// added.
inline std::string test_data(const std::string &name) {
    return read_file(std::string(LATKERN_TEST_DATA) + "/" + name);
}

} // namespace lkrn_test
