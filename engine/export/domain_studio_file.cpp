/*
 * Writes one viewer file for each domain in a phase's domain set. Write_Domain_Studio_File checks
 * the phase and its set, counts the atoms of the earlier phases, then opens a unit per domain and
 * hands it to write_domain. That function puts out the cell, lattice, k-vector and symmetry
 * records, then an atom record and a moment record for each atom it keeps. Atom data come from the
 * shared engine tables, where a phase's atoms follow those of the phases before it. With Isy -2
 * the operators are applied here; otherwise the file's symmetry records carry them.
 */
#include "engine/export/domain_studio_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "engine/export/studio_detail.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_domain_studio_file {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace sd = lkrn_studio_file::detail;
using lkrn_model_slots::Atom_Slot;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;
using std::size_t;
using std::string;

// The tables are numbered from 1. A 0 would wrap to a huge index, so callers must pass 1 or more.
size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}

// The domain matrix acts on moments as a real matrix, with no determinant factor.
Vec3 apply(const Mat3i &R, const Vec3 &v) {
    Vec3 r;
    // The added 0.0f turns a negative zero into plain zero, so a component that vanishes carries
    // no minus sign into the file.
    for (size_t i = 0; i < 3; ++i)
        r[i] = (static_cast<float>(R(i, 0)) * v[0] + static_cast<float>(R(i, 1)) * v[1] +
                static_cast<float>(R(i, 2)) * v[2]) +
               0.0f;
    return r;
}

int k_number(int a) {
    // The sign of Vek is dropped and 0 counts as vector 1: -2 gives 2, 0 gives 1.
    const int v = std::abs(t::Vek[ix(a)]);
    return v == 0 ? 1 : v;
}

void write_domain(int unit, int ph, int offset, const t::Magnetic_Domain_Set_Type &set, int d) {
    const auto &h = t::Phase_Header[ix(ph)];
    const auto &s = t::Phase_Symmetry[ix(ph)];
    const Mat3i &Rd = set.Rot[ix(d)];
    const Vec3 &td = set.Tr[ix(d)];
    rt::write_unit(unit, "(a,i2)", {"!   FILE for Kestrand Studio: Magnetic Domain #", d});
    rt::write_record(unit, "!Title: " + sd::full_title(ph));
    rt::write_record(unit, "SPACEG " + lkrn_text::fit(s.Spg_Symbol, 20));
    sd::write_cell_and_box(unit, ph);
    rt::write_record(unit, " ");
    rt::write_record(unit, "{");
    const std::string_view sym = lkrn_text::trim_left(s.Spg_Symbol);
    rt::write_record(unit, string("LATTICE ") + (sym.empty() ? 'P' : lkrn_text::upper(sym[0])));
    sd::write_k_records(unit, ph);
    // With Isy -2 the atom loop below applies the operators itself, so only the identity pair is
    // written; the phase's own lines would apply them a second time.
    if (!s.Symmetry_Lines.empty() && h.Isy != -2) {
        for (const auto &line : s.Symmetry_Lines)
            rt::write_record(unit, lkrn_text::trim_right(line));
    } else {
        rt::write_record(unit, sd::Identity_Symm);
        rt::write_record(unit, sd::Identity_Msym);
    }
    auto &at = t::Atom_Param_Table;
    // Capped by the operators really stored, so that ix(o) stays inside SymOp.
    const int nops = std::min(s.NumOps, static_cast<int>(s.Space_Group.SymOp.size()));
    string envelope, display;
    for (int i = 1; i <= std::max(h.Nat, 0); ++i) {
        const int a = offset + i;
        const int nt = t::N_t[ix(a)];
        if (nt == 0 || nt == 2)
            continue;
        Vec3 P{at.value(a, Atom_Slot::X), at.value(a, Atom_Slot::Y), at.value(a, Atom_Slot::Z)};
        // Positions move only in a set with translations, while the moments are turned by Rd in
        // either case.
        if (set.Translations) {
            const Vec3 q = apply(Rd, P);
            P = {q[0] + td[0], q[1] + td[1], q[2] + td[2]};
        }
        sd::magnetic_texts(t::Atom_Comment[ix(a)], envelope, display, false);
        const string symbol = sd::element_symbol(t::Typ[ix(a)], true);
        const float magph = at.value(a, Atom_Slot::Mphas);
        if (h.Isy == -2) {
            const string label(lkrn_text::trim(t::Atom[ix(a)]));
            // Each operator gives an atom of its own, named after it: Fe1 under operator 3 becomes
            // Fe1_3, with any blanks inside the label removed.
            for (int o = 1; o <= nops; ++o) {
                const auto &op = s.Space_Group.SymOp[ix(o)];
                Vec3 r;
                for (size_t c = 0; c < 3; ++c)
                    r[c] = static_cast<float>(op.Rot(c, 0)) * P[0] +
                           static_cast<float>(op.Rot(c, 1)) * P[1] +
                           static_cast<float>(op.Rot(c, 2)) * P[2] + op.Tr[c];
                Vec3 re, im;
                sd::basis_moment(ph, a, o, re, im);
                string name = label + "_" + rt::int_text(o);
                name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                sd::write_matom(unit, name, 10, symbol, r, envelope);
                // Operator o is already in r, re and im, so 1 is passed where the other branch
                // gives the atom's Mag number.
                sd::write_skp(unit, k_number(a), 1, apply(Rd, re), apply(Rd, im), magph, display);
            }
            continue;
        }
        Vec3 re, im;
        sd::atom_moment(ph, a, h.Jbt == -1, re, im);
        sd::write_matom(unit, t::Atom[ix(a)], 6, symbol, P, envelope);
        sd::write_skp(unit, k_number(a), t::Mag[ix(a)], apply(Rd, re), apply(Rd, im), magph,
                      display);
    }
    rt::write_record(unit, "}");
}

} // namespace

string Domain_File_Name(int phase, int domain) {
    return string(lkrn_text::trim(lkrn_run_globals::Run_File_Names[0])) + "_ph" +
           rt::int_text(phase) + "_dom" + rt::int_text(domain) + ".kst";
}

void Write_Domain_Studio_File(int phase) {
    if (phase < 1 || phase > t::Max_Phases)
        return;
    const int slot = t::Phase_Commands[ix(phase)].Domain_Set_Slot;
    if (slot < 1 || slot > static_cast<int>(t::Magnetic_Domain_Set.size()))
        return;
    const auto &set = t::Magnetic_Domain_Set[ix(slot)];
    if (set.Twin || set.Num_Domains <= 0)
        return;
    // Atoms of all phases share one table: after phases of 4 and 6 atoms, phase 3 has offset 10
    // and its first atom is number 11. A negative Nat counts as 0.
    int offset = 0;
    for (int q = 1; q < phase; ++q)
        offset += std::max(t::Phase_Header[ix(q)].Nat, 0);
    const int n = std::min(set.Num_Domains, t::Max_Magnetic_Domains);
    for (int d = 1; d <= n; ++d) {
        const int unit = rt::free_unit();
        rt::Open_Options opt;
        opt.status = rt::Status::Replace;
        opt.action = rt::Action::Write;
        const int st =
            unit < 0 ? rt::IOSTAT_BAD_UNIT : rt::open_unit(unit, Domain_File_Name(phase, d), opt);
        // A domain whose file cannot be opened, or for which no unit is free, is noted and passed
        // over; the remaining domains are still written.
        if (st != 0) {
            rt::note_write_failure(Domain_File_Name(phase, d), st);
            continue;
        }
        write_domain(unit, phase, offset, set, d);
        rt::close_unit(unit);
    }
}

} // namespace lkrn_domain_studio_file
