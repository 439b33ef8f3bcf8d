/*
 * Reduces an atom list to its distinct scatterers and gathers the neutron, dispersion and X-ray
 * form factor data of each from the library tables. Data supplied as text lines are first parsed
 * into a list of the same type, which the main routine takes as Add and lays over the tabulated
 * values. Both routes reset their output list before anything else and report failure through Ok
 * and Mess. The library tables are loaded just before their lookups and released right after, on
 * the failing paths too. Atoms are linked to their species by a number counted from 1.
 */
#include "library/structure_factors/structure_factors.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/structure_factors/structure_factors_detail.h"

namespace lkrn_structure_factors {

namespace st = lkrn_scattering_tables;
using lkrn_runtime::write_record;
using lkrn_runtime::write_unit;
using lkrn_text::fit;
using lkrn_text::lower;
using lkrn_text::upper;
using std::size_t;

namespace {

// A fresh value drops the entries and the count of an earlier call, so a routine that fails early
// leaves no old species behind.
void reset(Species_Factor_List_Type &L) {
    L = Species_Factor_List_Type{};
}

// One parsed line. Its prefix decides which group of values is filled; the others stay 0, which
// Set_Species_Factor_List later reads as "not given".
struct Additional_Entry {
    std::string symb; // 4 characters
    float br = 0, bi = 0, dfp = 0, dfpp = 0;
    std::array<float, 4> a{}, b{};
    float c = 0;
};

inline constexpr int Max_Additional = 20;

} // namespace

// A negative N gives empty arrays, while Num_Species keeps N as passed; loops over the count
// therefore clamp it first.
void Allocate_Species_Factor_List(int N, Species_Factor_List_Type &List) {
    reset(List);
    const auto n = static_cast<size_t>(std::max(N, 0));
    List.Num_Species = N;
    List.Symb.assign(n, std::string(6, ' '));
    List.Br.assign(n, 0.0f);
    List.Bi.assign(n, 0.0f);
    List.Dfp.assign(n, 0.0f);
    List.Dfpp.assign(n, 0.0f);
    List.Xcoef.assign(n, Xray_Form_Factor_Type{{' ', ' ', ' ', ' '}, 0, {}, {}, 0.0f});
}

// Each recognised line becomes an entry of its own, so a B_ and a DELT_ line for one symbol give
// two entries that are merged later. Other lines are skipped. On an error List stays empty,
// because entries are copied into it after the whole text has been read.
void Read_Additional_Scattering_Factors(const File_List_Type &Lines, Species_Factor_List_Type &List,
                                        bool &Ok, std::string &Mess) {
    reset(List);
    Ok = true;
    Mess.clear();
    std::vector<Additional_Entry> entries;
    // The stated line count is held to the lines really stored, and a negative one reads nothing.
    const int nl = std::clamp(Lines.nlines, 0, static_cast<int>(Lines.line.size()));
    for (int i = 0; i < nl; ++i) {
        const std::string_view line =
            std::string_view(Lines.line[static_cast<size_t>(i)]).substr(0, 132);
        std::size_t klen = 0;
        int nval = 0;
        std::string_view what;
        // The prefix must start in the first column and may be in either case; the symbol after it
        // keeps the case in which it was typed.
        if (upper(line.substr(0, 2)) == "B_") {
            klen = 2;
            nval = 2;
            what = "Error reading scattering length on line containing: ";
        } else if (upper(line.substr(0, 5)) == "DELT_") {
            klen = 5;
            nval = 2;
            what = "Error reading anomalous scattering terms on line containing: ";
        } else if (upper(line.substr(0, 7)) == "XCOEFF_") {
            klen = 7;
            nval = 9;
            what = "Error reading X-ray scattering coefficients on line containing: ";
        } else {
            continue;
        }
        // The test comes before the line is parsed, so 20 entries are accepted and the 21st
        // recognised line ends the reading with an error.
        if (static_cast<int>(entries.size()) == Max_Additional) {
            Ok = false;
            Mess = "The number of additional scattering factors is limited to " +
                   lkrn_runtime::write_fmt("(i3)", {Max_Additional}) + " !!!";
            return;
        }
        // The first blank ends the symbol and starts the numbers: in "B_Fe 0.95 0.0" it is at
        // position 4, which gives the symbol "Fe" and two values. A line without a blank has no
        // values and counts as an end of data.
        const std::size_t blank = line.find(' ');
        std::array<float, 9> v{};
        const int ios =
            blank == std::string_view::npos
                ? lkrn_runtime::IOSTAT_END
                : lkrn_runtime::read_list(line.substr(blank), {std::span<float>(v.data(), nval)});
        if (ios != 0) {
            Ok = false;
            Mess = std::string(what) +
                   std::string(lkrn_text::trim_right(Lines.line[static_cast<size_t>(i)]));
            return;
        }
        Additional_Entry e;
        // No prefix holds a blank, so blank is at least klen and the subtraction can't wrap below
        // zero.
        e.symb = fit(
            line.substr(klen, blank == std::string_view::npos ? line.size() - klen : blank - klen),
            4);
        if (klen == 2) {
            e.br = v[0];
            e.bi = v[1];
        } else if (klen == 5) {
            e.dfp = v[0];
            e.dfpp = v[1];
        } else {
            // The line gives the four a values first, then the four b values, then c, whereas the
            // listing prints a and b in pairs.
            e.a = {v[0], v[1], v[2], v[3]};
            e.b = {v[4], v[5], v[6], v[7]};
            e.c = v[8];
        }
        entries.push_back(e);
    }
    if (entries.empty())
        return;
    Allocate_Species_Factor_List(static_cast<int>(entries.size()), List);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Additional_Entry &e = entries[i];
        // Six characters is the width of Symb in the species list, against which these symbols are
        // compared.
        List.Symb[i] = fit(e.symb, 6);
        List.Br[i] = e.br;
        List.Bi[i] = e.bi;
        List.Dfp[i] = e.dfp;
        List.Dfpp[i] = e.dfpp;
        Xray_Form_Factor_Type &x = List.Xcoef[i];
        for (size_t k = 0; k < 4; ++k)
            x.Key[k] = e.symb[k];
        x.a = e.a;
        x.b = e.b;
        x.c = e.c;
    }
}

namespace {

// What is kept of a distinct scatterer: key tells species apart, chem finds the dispersion row,
// scatt finds the form factor row and b is the Fermi length.
struct Species_Work {
    std::string key;   // upper-cased scattering-factor symbol, 4 characters
    std::string chem;  // upper-cased chemical symbol, 4 characters
    std::string scatt; // the scattering-factor symbol of its first atom, 4 characters
    float b = 0.0f;
};

// Prints the list as it stands, so the caller must have finished all changes to it. Lambda serves
// the heading alone; the dispersion columns come from the list.
void write_species_listing(int lun, const Species_Factor_List_Type &L,
                           std::optional<float> Lambda) {
    write_record(lun, "");
    if (Lambda)
        write_unit(lun, "(a,f10.6,a)", {"  WAVELENGTH: ", *Lambda, " Angstroms"});
    else
        write_record(lun, "  WAVELENGTH NOT PROVIDED! ");
    write_record(lun, "");
    write_record(lun, "  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS");
    write_record(lun, "  ===================================================");
    write_record(lun, "");
    write_record(lun, "  FERMI LENGTHS ");
    write_unit(lun, "(a,i3)", {"   Number of chemically different species: ", L.Num_Species});
    write_record(lun, "");
    write_record(lun, "   Atom     Fermi Length (Br,Bi)[10^(-12) cm]      Atomic Number");
    const auto n = static_cast<size_t>(std::max(L.Num_Species, 0));
    for (size_t k = 0; k < n; ++k)
        write_unit(
            lun, "(a,2f10.6,a,i8)",
            {"     " + fit(L.Symb[k], 6), L.Br[k], L.Bi[k], std::string(20, ' '), L.Xcoef[k].Z});
    for (int i = 0; i < 3; ++i)
        write_record(lun, "");
    write_record(lun, "");
    write_record(lun, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
    write_record(lun, "  ===================================================");
    write_record(lun, "");
    write_record(lun, "");
    write_record(lun, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp ");
    write_record(lun, "");
    write_unit(lun, "(a,i3)", {"   Number of chemically different species: ", L.Num_Species});
    write_record(lun, "");
    write_record(lun, " Atom(ScF)  Atom(ScFX)           a1       b1       a2       b2       a3    "
                      "   b3       a4       b4        c      Dfp     Dfpp");
    for (size_t k = 0; k < n; ++k) {
        const Xray_Form_Factor_Type &x = L.Xcoef[k];
        // Two symbols are printed: that of the species and the key of the table row its
        // coefficients came from. They differ when the element's row stood in for the atom's own
        // symbol.
        const std::string label = "  " + fit(L.Symb[k], 6) + std::string(8, ' ') +
                                  std::string(x.Key.data(), 4) + std::string(8, ' ');
        write_unit(lun, "(a,11f9.5)",
                   {label, x.a[0], x.b[0], x.a[1], x.b[1], x.a[2], x.b[2], x.a[3], x.b[3], x.c,
                    L.Dfp[k], L.Dfpp[k]});
    }
    for (int i = 0; i < 3; ++i)
        write_record(lun, "");
}

} // namespace

// Collects the species, adds dispersion terms and form factors, links the atoms, applies Add and
// prints, in that order. Atm is changed as well: Chem_Symbol, Atomic_Number and Ind[0] are
// written. A missing Fermi length leaves List empty, but atoms already visited keep their new
// values; a missing form factor leaves List partly filled.
void Set_Species_Factor_List(Atom_List_Type &Atm, Species_Factor_List_Type &List, bool &Ok,
                             std::string &Mess, std::optional<float> Lambda, std::optional<int> Lun,
                             const Species_Factor_List_Type *Add) {
    reset(List);
    st::Set_Chem_Info();
    Ok = true;
    const int na = detail::natoms(Atm);
    std::vector<Species_Work> sp;
    // Species are keyed by scattering-factor symbol, so that each ion keeps its own
    // coefficients; Fermi lengths and dispersion terms stay those of the element.
    for (int j = 0; j < na; ++j) {
        Atom_Type &a = Atm.Atom[static_cast<size_t>(j)];
        const std::string chem = fit(upper(fit(a.Chem_Symbol, 2)), 4);
        std::string symbol(2, ' ');
        st::Get_Chem_Symbol(chem, symbol, &a.Atomic_Number);
        a.Chem_Symbol = std::string(lkrn_text::trim_right(symbol));
        const float b = st::Get_Fermi_Length(chem);
        // A magnitude under 0.0001 means that no length was found. The absolute value is tested
        // because real Fermi lengths can be negative.
        if (std::abs(b) < 0.0001f) {
            Ok = false;
            Mess = "The Fermi Length of Species " + chem + " was not found";
            st::Remove_Chem_Info();
            return;
        }
        // The key ignores case, so "FE+3" and "Fe+3" are one species, while Fe+2 and Fe+3 are two
        // with the same Fermi length. Species are numbered in the order of their first atoms.
        const std::string key = upper(fit(a.Scatt_Symbol, 4));
        if (std::none_of(sp.begin(), sp.end(), [&](const Species_Work &s) { return s.key == key; }))
            sp.push_back({key, fit(upper(fit(a.Chem_Symbol, 2)), 4), fit(a.Scatt_Symbol, 4), b});
    }
    st::Remove_Chem_Info();
    Allocate_Species_Factor_List(static_cast<int>(sp.size()), List);
    for (size_t k = 0; k < sp.size(); ++k)
        List.Br[k] = sp[k].b;
    if (Lambda) {
        st::Set_Delta_Fp_Table();
        const int col = Wavelength_Column(*Lambda);
        // Column 0 means that no wavelength matched; the loop then does nothing and the terms stay
        // 0, as they do for an element without a row.
        for (size_t k = 0; k < sp.size() && col > 0; ++k) {
            const int row = st::find_delta_fp_row(lower(fit(sp[k].chem, 2)));
            if (row == 0)
                continue;
            List.Dfp[k] =
                st::Delta_Fp[static_cast<size_t>(row - 1)].Dfp[static_cast<size_t>(col - 1)];
            List.Dfpp[k] =
                st::Delta_Fp[static_cast<size_t>(row - 1)].Dfpp[static_cast<size_t>(col - 1)];
        }
        st::Remove_Delta_Fp_Table();
    }
    st::Set_Xray_Form();
    for (size_t k = 0; k < sp.size(); ++k) {
        std::string xkey = lower(sp[k].scatt);
        // More than two characters without a sign is a label rather than an ion, so the element is
        // looked up instead: "Fe1" becomes "fe", while "Fe+3" is searched as "fe+3".
        if (xkey.find_first_of("+-") == std::string::npos && lkrn_text::len_trim(xkey) > 2)
            xkey = lower(sp[k].chem);
        const int row = detail::xray_form_row(xkey);
        if (row == 0) {
            Ok = false;
            Mess = "Error: X-ray scattering form factor coefficients not found for " +
                   std::string(lkrn_text::trim_right(fit(xkey, 4)));
            st::Remove_Xray_Form();
            return;
        }
        List.Xcoef[k] = st::Xray_Form[static_cast<size_t>(row - 1)];
    }
    st::Remove_Xray_Form();
    // This pass must follow the form factor step, which copies whole rows and would overwrite the
    // Z set here. Z and Symb end up as those of the last atom of the species.
    for (int j = 0; j < na; ++j) {
        Atom_Type &a = Atm.Atom[static_cast<size_t>(j)];
        const std::string key = upper(fit(a.Scatt_Symbol, 4));
        for (size_t k = 0; k < sp.size(); ++k) {
            if (sp[k].key != key)
                continue;
            a.Ind[0] = static_cast<int>(k) + 1;
            List.Xcoef[k].Z = a.Atomic_Number;
            List.Symb[k] = fit(fit(a.Scatt_Symbol, 4), 6);
            break;
        }
    }
    if (Add && Add->Num_Species > 0) {
        const auto ne = std::min(static_cast<size_t>(Add->Num_Species), Add->Symb.size());
        for (size_t e = 0; e < ne; ++e) {
            for (size_t k = 0; k < sp.size(); ++k) {
                // The comparison respects case, so an added symbol must be spelled as in the atom
                // list. With several matching entries the later one wins, value by value.
                if (List.Symb[k] != fit(Add->Symb[e], 6))
                    continue;
                // A value near 0 counts as not given, so an entry from a B_ line leaves the
                // dispersion terms alone. An explicit 0 likewise keeps the tabulated value.
                const auto copy = [](float from, float &to) {
                    if (std::abs(from) > 0.00001f)
                        to = from;
                };
                copy(Add->Br[e], List.Br[k]);
                copy(Add->Bi[e], List.Bi[k]);
                copy(Add->Dfp[e], List.Dfp[k]);
                copy(Add->Dfpp[e], List.Dfpp[k]);
                const auto &x = Add->Xcoef[e];
                // The nine coefficients belong together and are replaced as one set, judged by the
                // sum of the a values. Key and Z stay those of the table row.
                if (std::abs(x.a[0] + x.a[1] + x.a[2] + x.a[3]) > 0.00001f) {
                    List.Xcoef[k].a = x.a;
                    List.Xcoef[k].b = x.b;
                    List.Xcoef[k].c = x.c;
                }
            }
        }
    }
    if (Lun)
        write_species_listing(*Lun, List, Lambda);
}

} // namespace lkrn_structure_factors
