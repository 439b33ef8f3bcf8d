// Species set-up, X-ray coefficients of declared species, interpolation in
// tabulated form factors and the fit of X-ray coefficients.
#include "engine/data_files/scattering_species.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string_view>

#include "engine/front_end/front_end.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_state.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "library/scattering_tables/scattering_tables.h"

namespace lkrn_scattering_species {

namespace {

namespace t = lkrn_engine_tables;
namespace st = lkrn_scattering_tables;
namespace rt = lkrn_runtime;

// Unit number shared by listing and listing_fmt, so every line this code adds to the listing goes
// to the same unit.
constexpr int Listing = 7;
constexpr std::array<std::string_view, 15> Object_Codes{"SPHS", "PARA", "ELLI", "CYLI", "SASH",
                                                        "TORE", "SPHE", "ANOM", "MPOL", "DIPO",
                                                        "QUAD", "HXAP", "OCTU", "DISP", "MULT"};

// A reference, not a copy: every write through S lands in the shared tables that the rest of the
// program reads.
Scattering_Species_Tables_Type &S = Scattering_Species_Tables;

// Every pattern's species start empty each run: the phases after the first count on from
// the species set so far, and a pattern that the first phase does not reach would count on
// from a run before, whose species would then stand for this run's atoms.
void reset_species() {
    // Only the species tables are emptied here. The coefficient slots live in Form_Factor_Tables
    // and keep their old contents, which is why the branches clear a slot before filling it in
    // part.
    S = Scattering_Species_Tables_Type{};
}
// The constant exists for its initialiser, which registers the reset before any run starts; its
// value is not read.
[[maybe_unused]] const bool reset_registered = lkrn_run_state::Register_Run_Reset(reset_species);

// Symbols are compared in this four-character form on both sides, so a short type and a
// blank-filled table key can match.
std::string key4(std::string_view s) {
    return lkrn_text::fit(s, 4);
}
// The length comes from the array type, so the characters need no terminating zero.
template <std::size_t N> std::string key_of(const std::array<char, N> &k) {
    return key4(std::string_view(k.data(), N));
}
void listing(std::string_view text) {
    rt::write_record(Listing, text);
}
void listing_fmt(std::string_view fmt, const rt::OutList &items) {
    rt::write_unit(Listing, fmt, items);
}
// Stop_Warning shows the message and the throw then ends the run, so callers may use an index
// after a failed lookup has been sent here without testing it again.
[[noreturn]] void stop(std::string_view text) {
    lkrn_front_end::Stop_Warning(text, 1);
    throw rt::Program_Stop(std::string(lkrn_text::trim(text)), 1);
}

// Code 1..15 of a user-supplied object among codes first..last, else 0.
int object_code(std::string_view typ, int first, int last) {
    // The range decides what a branch accepts: "MPOL" gives 0 among codes 1..8 and 9 among codes
    // 9..15.
    const std::string k = key4(typ);
    for (int m = first; m <= last; ++m)
        if (k == key4(Object_Codes[std::size_t(m - 1)]))
            return m;
    return 0;
}

// Species 1..n of pattern p whose symbol is key, else 0.
int find_species(int p, int n, std::string_view key) {
    // The first match wins. The search covers declared species as well as those added so far, so
    // atoms with the same key share one slot.
    const std::string k = key4(key);
    for (int j = 1; j <= n; ++j)
        if (key4(S.symbol(p, j)) == k)
            return j;
    return 0;
}

// Advances the caller's counter and returns it as the number of the new slot. The limit is tested
// before the slot is used, so no write goes past Max_Species.
int new_species(int &n) {
    if (++n > Max_Species) {
        lkrn_front_end::Write_Message(
            rt::write_fmt("(a,i2)", {" => Maximum number of chemical species: ", Max_Species}));
        stop(" Too many chemical species");
    }
    return n;
}

[[noreturn]] void length_not_found(std::string_view key) {
    const std::string text = " => Scattering length NOT FOUND for *" + key4(key) + " *";
    listing(text);
    lkrn_front_end::Write_Message(text);
    stop(" Some scattering length NOT FOUND");
}
[[noreturn]] void coefficients_not_found(std::string_view what) {
    const std::string text = " => Scattering coefficients NOT FOUND for * " + key4(what) + " *";
    listing(text);
    lkrn_front_end::Write_Message(text);
    stop(" Some scattering coefficients NOT FOUND");
}

// The key of an atom in a phase of type 10 or 15 whose N_t is 1 or 3: its
// characters 2-3, a digit in the second place blanked.
std::string magnetic_atom_key(std::string key) {
    // Two characters and two blanks keep the key four long: "MFE3" gives "FE  ", and "MO2 " gives
    // first "O2  " and then "O   ".
    std::string k = key.substr(1, 2) + "  ";
    if (std::isdigit(static_cast<unsigned char>(k[1])))
        k[1] = ' ';
    return k;
}

// Builds the key by which an atom's species is shared. The atom number a counts from 1 through all
// phases, and the sign of Jbt plays no part. The X-ray branch asks for lower case; the neutron
// branch keeps the type's own case, so types differing in case are different species there.
std::string atom_key(int a, int k, bool lower) {
    std::string key = key4(lkrn_text::trim_left(t::Typ[std::size_t(a - 1)]));
    if (lower)
        key = lkrn_text::lower(key);
    const int jbt = std::abs(t::Phase_Header[std::size_t(k - 1)].Jbt);
    const int nt = t::N_t[std::size_t(a - 1)];
    if ((jbt == 10 || jbt == 15) && (nt == 1 || nt == 3))
        key = magnetic_atom_key(key);
    return key;
}

std::string label(int a) {
    return lkrn_text::fit(lkrn_text::trim_left(t::Atom[std::size_t(a - 1)]), 6);
}

// Slots 1..11, the symbol and the anomalous terms of species j from X-ray row r.
void fill_xray(int p, int j, int row, int column, int jtyp) {
    // The dispersion table is filled on first use, which must come before its size is tested
    // below.
    if (st::Delta_Fp.empty())
        st::Set_Delta_Fp_Table();
    // Rows count from 1. A row of 0 means not found and must be dealt with by the caller, since it
    // would index outside the table.
    const st::Xray_Form_Factor_Type &r = st::Xray_Form[std::size_t(row - 1)];
    auto c = Species_Coeff(p, j);
    float f0 = r.c;
    // Pairs a, b fill slots 0..7 while f0 sums c and the four a, the form factor at s = 0, where
    // each exponential is 1. With a = 1, 2, 3, 4 and c = 0.5, f0 is 10.5.
    for (std::size_t i = 0; i < 4; ++i) {
        c[2 * i] = r.a[i];
        c[2 * i + 1] = r.b[i];
        f0 += r.a[i];
    }
    c[8] = r.c;
    c[9] = f0;
    // The zero scatterer's Z of 1 would scatter electrons as a bare proton.
    c[10] = jtyp == 4 && f0 == 0.0f ? 0.0f : static_cast<float>(r.Z);
    // The table's own key becomes the symbol, so later atoms are matched against that spelling.
    S.symbol(p, j) = key_of(r.Key);
    float dfp = 0.0f, dfpp = 0.0f;
    // A column outside 1..5 is allowed and leaves both anomalous terms at zero;
    // Set_Xray_Coefficients relies on this by passing 0.
    if (r.Z >= 1 && r.Z <= static_cast<int>(st::Delta_Fp.size()) && column >= 1 && column <= 5) {
        dfp = st::Delta_Fp[std::size_t(r.Z - 1)].Dfp[std::size_t(column - 1)];
        dfpp = st::Delta_Fp[std::size_t(r.Z - 1)].Dfpp[std::size_t(column - 1)];
    }
    // Type 4 is electron diffraction, whose factors are derived from fx(s), so no X-ray anomalous
    // terms are kept.
    if (jtyp == 4)
        dfp = dfpp = 0.0f;
    // This field has two uses: the real anomalous term here and the scattering length in
    // neutron_branch.
    S.fermi_dfp(p, j) = dfp;
    S.dfpp(p, j) = dfpp;
}

// Prints eleven coefficient slots and the two anomalous terms, the thirteen numbers that the
// format provides for.
void list_xray(int p, int j) {
    const std::string sym = lkrn_text::upper(S.symbol(p, j));
    auto c = Species_Coeff(p, j);
    rt::OutList l{std::string_view(sym)};
    for (int s = 0; s < 11; ++s)
        l.add(c[std::size_t(s)]);
    l.add(S.fermi_dfp(p, j));
    l.add(S.dfpp(p, j));
    listing_fmt("(1x,a,1x,13f9.4)", l);
}

// Zeroes the coefficients alone; the symbol, fermi_dfp and dfpp stay as they were and must be set
// by the caller.
void clear_species(int p, int j) {
    auto c = Species_Coeff(p, j);
    std::fill(c.begin(), c.end(), 0.0f);
}

// Each atom takes the first of three routes: a species already present, a new one from the X-ray
// table, or a user-supplied object. Objects store their species number negated, which tells them
// apart from plain atoms. An atom that fits none of these stops the run.
void xray_branch(int p, int k, int offset, int atom_count, int nsc, int column, int jtyp, int &n) {
    listing("");
    listing(" => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)");
    listing("");
    if (jtyp == 4) {
        listing("    These coefficients are used together with the Mott-Bethe formula { fe(s) = "
                "0.023934 * (Z-fx(s))/s^2 } ");
        listing("    for calculating Electron Diffraction Scattering Factors.");
        listing("    The coefficients {a(i), b(i)} below correspond to the calculation of fx(s)= "
                "Sum{a(i)exp(-b(i)*s^2)}+c  ");
        listing("");
    }
    for (int a = offset + 1; a <= offset + atom_count; ++a) {
        // The first nsc slots belong to declared species. Starting from n = 0 with nsc = 2, the
        // first species added here takes slot 3, and the declared ones are not overwritten.
        n = std::max(n, nsc);
        const std::string key = atom_key(a, k, true);
        if (const int j = find_species(p, n, key)) {
            S.atom_species(a, p) = j;
            continue;
        }
        if (const int row = st::find_xray_form_row(key)) {
            const int j = new_species(n);
            S.atom_species(a, p) = j;
            fill_xray(p, j, row, column, jtyp);
            list_xray(p, j);
            continue;
        }
        // The type is taken again as written, because key may be lower case or shortened while the
        // object codes are upper case.
        const std::string typ = key4(lkrn_text::trim_left(t::Typ[std::size_t(a - 1)]));
        const int m = object_code(typ, 1, 8);
        if (m == 0)
            coefficients_not_found(typ);
        // Objects are counted by phase, whereas species are counted by pattern.
        ++S.Object_Count[std::size_t(k - 1)];
        // The label names the element as for neutrons: "U1" is uranium, not "u1", which no
        // table row matches and so left the object without a form factor.
        std::string chem = key4(lkrn_text::lower(label(a).substr(0, 2)));
        if (std::isdigit(static_cast<unsigned char>(chem[1])))
            chem[1] = ' ';
        const std::string object_line =
            rt::write_fmt("(1x,a,1x,a)", {Object_Codes[std::size_t(m - 1)],
                                          "  Form-factor of an user-supplied object"});
        // An object can share the slot of an ordinary atom of its element; only the sign of the
        // stored number differs.
        if (const int j = find_species(p, n, chem)) {
            S.atom_species(a, p) = -j;
            listing(object_line);
            listing(" => X-ray chemical Species form-factor associated to the object:");
            list_xray(p, j);
            continue;
        }
        const int j = new_species(n);
        clear_species(p, j);
        S.symbol(p, j) = "    ";
        // These values stand when the label names no element in the table: zero coefficients, a
        // real term of 1 and a blank symbol. When a row is found, fill_xray below replaces them
        // all.
        S.fermi_dfp(p, j) = 1.0f;
        S.dfpp(p, j) = 0.0f;
        S.atom_species(a, p) = -j;
        listing(object_line);
        if (const int row = st::find_xray_form_row(chem)) {
            fill_xray(p, j, row, column, jtyp);
            listing(" => X-ray chemical Species form-factor associated to the object:");
            list_xray(p, j);
        }
    }
}

// The element of a neutron type: a charge or a number after a one-letter symbol ("O-2",
// "Y+3", "C1") is no second letter, and a charge changes no scattering length.
std::string element_of(std::string_view key) {
    // The result has two upper-case characters, the second blank for a one-letter element: "Fe3"
    // gives "FE" and "O-2" gives "O ".
    std::string e = lkrn_text::upper(key4(key).substr(0, 2));
    if (!std::isalpha(static_cast<unsigned char>(e[1])))
        e[1] = ' ';
    return e;
}

// Follows the same three routes as xray_branch, but a species here is a single length held in
// fermi_dfp, with its coefficient slots at zero.
void neutron_branch(int p, int k, int offset, int atom_count, int nsc, int &n) {
    listing(" => Scattering lengths:");
    listing("");
    if (st::Chem_Info.empty())
        st::Set_Chem_Info();
    for (int a = offset + 1; a <= offset + atom_count; ++a) {
        n = std::max(n, nsc);
        const std::string key = atom_key(a, k, false);
        if (const int j = find_species(p, n, key)) {
            S.atom_species(a, p) = j;
            continue;
        }
        if (const int row = st::find_element_row(element_of(key))) {
            const int j = new_species(n);
            S.atom_species(a, p) = j;
            // A species slot keeps what an earlier run of the process left in
            // it (an X-ray run's coefficients and f''): a length alone.
            clear_species(p, j);
            S.dfpp(p, j) = 0.0f;
            S.fermi_dfp(p, j) = st::Chem_Info[std::size_t(row - 1)].Scattering_Length;
            // The symbol keeps the whole type, not the element, so "O-2" and "O" occupy two slots
            // although both receive the length of oxygen.
            S.symbol(p, j) = key;
            listing_fmt("(1x,a,1x,f8.4)", {key, S.fermi_dfp(p, j)});
            continue;
        }
        std::string chem = key4(label(a).substr(0, 2));
        if (std::isdigit(static_cast<unsigned char>(chem[1])))
            chem[1] = ' ';
        chem = lkrn_text::upper(chem);
        const std::string typ = key4(lkrn_text::trim_left(t::Typ[std::size_t(a - 1)]));
        // All fifteen codes are accepted, since phases of type 10 and 15 pass through this branch
        // before magnetic_branch and may hold magnetic objects.
        const int m = object_code(typ, 1, 15);
        if (m == 0)
            length_not_found(key);
        ++S.Object_Count[std::size_t(k - 1)];
        bool has_length = false;
        float length = 0.0f;
        if (const int j = find_species(p, n, chem)) {
            S.atom_species(a, p) = -j;
            has_length = true;
            length = S.fermi_dfp(p, j);
        } else {
            const int jn = new_species(n);
            clear_species(p, jn);
            S.dfpp(p, jn) = 0.0f;
            S.symbol(p, jn) = "    ";
            // An object whose label names no element keeps a length of 0 and a blank symbol, and
            // the run goes on; an ordinary atom without a length stops it.
            S.fermi_dfp(p, jn) = 0.0f;
            if (const int row = st::find_element_row(chem.substr(0, 2))) {
                const auto &e = st::Chem_Info[std::size_t(row - 1)];
                S.fermi_dfp(p, jn) = e.Scattering_Length;
                S.symbol(p, jn) = key_of(e.Symbol);
                has_length = true;
                length = e.Scattering_Length;
            }
            S.atom_species(a, p) = -jn;
        }
        listing_fmt("(1x,a,3x,a,1x,a)",
                    {label(a), Object_Codes[std::size_t(m - 1)],
                     m <= 8 ? "  Form-factor of an user-supplied object"
                            : "  User-supplied Refinable Magnetic Form-factor  "});
        // The length is printed only if an element was found, so a missing one is not listed as a
        // length of 0.
        if (has_length)
            listing_fmt("(a,a,1x,f9.4)",
                        {m <= 8 ? " => Fermi length of the Chemical Species of the object: "
                                : " => Associated Fermi length: ",
                         chem, length});
    }
}

// Copies one set of coefficients to the slots from at onward. The sets lie seven apart: <j0> at 0,
// <j2> at 7, <j4> at 14 and <j6> at 21. The row counts from 1.
void copy_magnetic(std::span<float, Coeff_Slots> c, std::size_t at,
                   const std::vector<st::Magnetic_Form_Factor_Type> &table, int row) {
    const auto &r = table[std::size_t(row - 1)];
    std::copy(r.Coeff.begin(), r.Coeff.end(), c.begin() + static_cast<std::ptrdiff_t>(at));
}

// A "DIPO", "QUAD" or "HXAP" atom (codes 10..12, orbital number m - 9) whose
// radial model, the second integer of its multipole record, lies in 0..l takes
// its radial integrals from the tabulated magnetic form factor of its label, as
// an "MPOL" atom does; without that species its form factor was 0.
bool tabulated_orbital(int a, int m) {
    if (m < 10 || m > 12)
        return false;
    // Records count from 1. An atom without a valid record is reported as not tabulated, so
    // magnetic_branch gives it no species.
    const int rec = t::Spc(a);
    const auto &recs = t::Multipole_Atom_Table.records;
    if (rec < 1 || static_cast<std::size_t>(rec) > recs.size())
        return false;
    // For "QUAD", m = 11 and the limit is 2: radial models 0, 1 and 2 take the table, while 3 or a
    // negative one does not.
    const int nr = recs[std::size_t(rec - 1)].exponents[1];
    return nr >= 0 && nr <= m - 9;
}

// Fills atom_mag_species, separate from the atom_species set by the other branches, so one atom
// can have both a nuclear and a magnetic species. Both kinds draw slots from the same counter n.
void magnetic_branch(int p, int k, int offset, int atom_count, int nsc, int &n) {
    listing("");
    listing(" => Magnetic form-factor coeff. (A,a,B,b,C,c,D)");
    listing("");
    for (int a = offset + 1; a <= offset + atom_count; ++a) {
        n = std::max(n, nsc);
        const std::string key = key4(lkrn_text::trim_left(t::Typ[std::size_t(a - 1)]));
        if (const int j = find_species(p, n, key)) {
            S.atom_mag_species(a, p) = j;
            continue;
        }
        if (const int r = st::find_magnetic_form_rows(key).j0) {
            const int j = new_species(n);
            S.Mag_Table_Row[std::size_t(j - 1)] = r;
            S.atom_mag_species(a, p) = j;
            auto c = Species_Coeff(p, j);
            copy_magnetic(c, 0, st::Magnetic_j0, r);
            S.symbol(p, j) = key_of(st::Magnetic_j0[std::size_t(r - 1)].Key);
            S.fermi_dfp(p, j) = 0.0f;
            S.dfpp(p, j) = 0.0f;
            listing_fmt("(1x,a,1x,7f9.4)",
                        {S.symbol(p, j), c[0], c[1], c[2], c[3], c[4], c[5], c[6]});
            continue;
        }
        const std::string lab = lkrn_text::upper(label(a));
        // The label supplies the ion: "FE3A" gives "MFE3". With a digit in second place two
        // characters are enough, so "U31" gives "MU3 " and the site number is dropped.
        std::string mkey = "M" + lab.substr(0, 3);
        if (std::isdigit(static_cast<unsigned char>(lab[1])))
            mkey = "M" + lab.substr(0, 2) + " ";
        const int m = object_code(key, 9, 15);
        if (m == 0)
            coefficients_not_found(key);
        ++S.Object_Count[std::size_t(k - 1)];
        // Other magnetic objects are counted for the phase and then left without a tabulated
        // species.
        if (m != 9 && !tabulated_orbital(a, m))
            continue;
        if (const int j = find_species(p, n, mkey)) {
            S.atom_mag_species(a, p) = -j;
            auto c = Species_Coeff(p, j);
            listing(" => Spin component of the magnetic moment <j0> :");
            rt::OutList l{std::string_view(S.symbol(p, j))};
            for (int s = 0; s < 7; ++s)
                l.add(c[std::size_t(s)]);
            listing_fmt("(1x,a,1x,11f9.4)", l);
            continue;
        }
        const st::Magnetic_Form_Rows rows = st::find_magnetic_form_rows(mkey);
        const int r = rows.j0;
        // The key made from the label is what the table lacks: "MPOL" told nothing.
        if (r == 0)
            coefficients_not_found(mkey);
        const int j = new_species(n);
        S.Mag_Table_Row[std::size_t(j - 1)] = r;
        S.atom_mag_species(a, p) = -j;
        auto c = Species_Coeff(p, j);
        // Some rows lack the higher sets, and their slots must read as zero rather than hold an
        // earlier species' numbers.
        std::fill(c.begin(), c.end(), 0.0f);
        copy_magnetic(c, 0, st::Magnetic_j0, r);
        const bool j24 = r < 98 && r <= static_cast<int>(st::Magnetic_j2.size());
        // <j6> has rows for <j0> rows 59..97 only.
        const bool j6 = r >= 59 && r <= 97 && r - 58 <= static_cast<int>(st::Magnetic_j6.size());
        if (j24) {
            copy_magnetic(c, 7, st::Magnetic_j2, r);
            copy_magnetic(c, 14, st::Magnetic_j4, r);
        }
        // The <j6> table starts at <j0> row 59, hence the shift: row 59 reads its row 1 and row 97
        // its row 39.
        if (j6)
            copy_magnetic(c, 21, st::Magnetic_j6, r - 58);
        S.symbol(p, j) = key_of(st::Magnetic_j0[std::size_t(r - 1)].Key);
        S.fermi_dfp(p, j) = 0.0f;
        S.dfpp(p, j) = 0.0f;
        listing_fmt("(1x,a,1x,a)", {Object_Codes[std::size_t(m - 1)],
                                    "  Magnetic Form-factor of an user-supplied object"});
        const std::array<std::string_view, 4> names{"<j0>: ", "<j2>: ", "<j4>: ", "<j6>: "};
        // Set f starts at slot 7 * f, matching the offsets used for copying; sets that were not
        // copied are left out of the listing.
        for (std::size_t f = 0; f < 4; ++f) {
            if ((f == 1 || f == 2) && !j24)
                continue;
            if (f == 3 && !j6)
                continue;
            rt::OutList l{std::string_view(S.symbol(p, j)), names[f]};
            for (std::size_t s = 0; s < 7; ++s)
                l.add(c[7 * f + s]);
            listing_fmt("(1x,a,1x,a,7f9.4)", l);
        }
    }
}

// A user table that is not ascending in x would leave the interpolated value
// at whatever the caller held.
void check_user_tables(int p, int nsc) {
    // Only declared species can carry a user table, so the loop ends at nsc. Equal neighbours
    // pass, while a NaN fails the negated comparison and stops the run.
    for (int j = 1; j <= std::min(nsc, Max_Species); ++j) {
        const auto &e = t::Form_Factor_Tables[std::size_t(p - 1)][std::size_t(j - 1)];
        const int cnt = std::min(e.count, Coeff_Slots);
        for (std::size_t i = 1; i < static_cast<std::size_t>(std::max(cnt, 0)); ++i)
            if (!(e.x[i - 1] <= e.x[i]))
                stop(" => The tabulated form factor of species " +
                     std::string(lkrn_text::trim(S.symbol(p, j))) + " of pattern " +
                     rt::int_text(p) + " is not in ascending order of x");
    }
}

} // namespace

// A writable view of the table itself. The same array f holds either the coefficients of a species
// or the tabulated values paired with x, as Form_Factor_Table_Interp reads them. Both p and j
// count from 1.
std::span<float, Coeff_Slots> Species_Coeff(int p, int j) {
    return std::span<float, Coeff_Slots>(
        t::Form_Factor_Tables[std::size_t(p - 1)][std::size_t(j - 1)].f);
}

// Sets up the species of one phase of one pattern. Phases must come in ascending order from 1:
// phase 1 restarts the count and each later phase continues from the stored one. A pattern or
// phase out of range is ignored.
void Set_Scattering_Factors(int p, int k, int atom_count, int nsc, int column, int jtyp) {
    if (p < 1 || p > t::Max_Patterns || k < 1 || k > t::Max_Phases)
        return;
    int n = k == 1 ? 0 : S.Species_Count[std::size_t(p - 1)];
    int offset = 0;
    // Atoms of all phases lie in one sequence. With 4 and 6 atoms in the first two phases, the
    // offset for phase 3 is 10 and its first atom is 11. A negative Nat counts as 0.
    for (int q = 1; q < k; ++q)
        offset += std::max(t::Phase_Header[std::size_t(q - 1)].Nat, 0);
    // Keeps offset + atom_count within Max_Atoms, so the branches cannot index past the atom
    // tables.
    atom_count = std::clamp(atom_count, 0, std::max(t::Max_Atoms - offset, 0));
    check_user_tables(p, nsc);
    listing(" => Scattering coefficients from internal table");
    listing("");
    const int jbt = std::abs(t::Phase_Header[std::size_t(k - 1)].Jbt);
    // Types 1 and 3 use neutron data; every other type, electrons included, goes through the X-ray
    // table.
    if (jtyp != 1 && jtyp != 3) {
        xray_branch(p, k, offset, atom_count, nsc, column, jtyp, n);
    } else {
        // Phases of type 1 and 5 are purely magnetic and skip the lengths; types 10 and 15 run
        // both branches, passing n from the first to the second.
        if (jbt != 1 && jbt != 5)
            neutron_branch(p, k, offset, atom_count, nsc, n);
        if (jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15)
            magnetic_branch(p, k, offset, atom_count, nsc, n);
    }
    // Stored last, so the next phase of this pattern starts after the species added here.
    S.Species_Count[std::size_t(p - 1)] = n;
}

// Refills a species from the table row that its symbol names, and stops the run if there is none.
void Set_Xray_Coefficients(int j, int p) {
    const std::string sym = lkrn_text::lower(key4(S.symbol(p, j)));
    const int row = st::find_xray_form_row(sym);
    if (row == 0)
        coefficients_not_found(sym);
    // fill_xray, called with column 0, sets both anomalous terms to zero, so the present ones are
    // saved first and put back afterwards.
    const float dfp = S.fermi_dfp(p, j), dfpp = S.dfpp(p, j);
    fill_xray(p, j, row, 0, 0);
    S.fermi_dfp(p, j) = dfp;
    S.dfpp(p, j) = dfpp;
}

// Linear interpolation in a user table, which check_user_tables has required to ascend in x. With
// no entries f is left as the caller set it.
void Form_Factor_Table_Interp(int p, float x, int j, float &f) {
    const auto &e = t::Form_Factor_Tables[std::size_t(p - 1)][std::size_t(j - 1)];
    const int n = std::min(e.count, Coeff_Slots);
    if (n < 1)
        return;
    auto X = [&](int i) { return e.x[std::size_t(i - 1)]; };
    auto F = [&](int i) { return e.f[std::size_t(i - 1)]; };
    // Below the first x or above the last the end value is held, with no extrapolation. The two
    // tests also settle a table of one entry.
    if (x <= X(1)) {
        f = F(1);
        return;
    }
    if (x >= X(n)) {
        f = F(n);
        return;
    }
    for (int i = 1; i < n; ++i)
        if (X(i) <= x && x < X(i + 1)) {
            // Between (0.1, 10) and (0.2, 8), x = 0.15 gives 10 + 0.05 * (-2) / 0.1 = 9. Two equal
            // x values form an empty interval that is not chosen, so the divisor is not zero.
            f = F(i) + (x - X(i)) * (F(i + 1) - F(i)) / (X(i + 1) - X(i));
            return;
        }
}

} // namespace lkrn_scattering_species
