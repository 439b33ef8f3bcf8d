// The phase blocks of the job file: structure, displacement parameters and occupancies,
// phase keywords, the supercell, the listing, species and densities.
#include "tools/pairon/pdf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/memory_check.h"
#include "library/runtime/units.h"
#include "library/scattering_tables/scattering_tables.h"
#include "tools/pairon/pdf_detail.h"

namespace lkrn_pdf {

namespace rt = lkrn_runtime;
namespace sf = lkrn_structure_files;
namespace cm = lkrn_crystal_metrics;
namespace cs = lkrn_crystallographic_symmetry;
namespace st = lkrn_scattering_tables;
using namespace detail;
using lkrn_text::trim;

// Fills the per-phase vectors (Cells, SpGroups, Sites, Super_Atoms, Super_Sites, Phases) from the
// job file, one phase at a time. read_structure loads the sites and brings displacements and
// occupancies to one convention; a Phase_Reader then applies the keyword lines, generates the
// supercell atoms, writes the listing and derives formula, mean amplitudes and number density. The
// order matters, because the reader copies the cell before a supercell enlarges it. The first
// refused phase sets ok to false and ends the work; success leaves ok as it was. Concentrations
// are normalised last, when all phases are known.
void read_phase_blocks(std::string_view job_file, std::string_view mode, bool &ok);

namespace {

std::string phase_text(int k) {
    return rt::write_fmt("(a,i2)", {" => Phase", k});
}

// Reports a rejected phase on the console and in the error pair.
bool reject(std::string_view text) {
    // The console line is taken from sf::ERR_Form_Mess and not from text, so fail has to run
    // first. The result is always false, which lets callers write return reject(...).
    fail(text);
    console(sf::ERR_Form_Mess);
    Reason_Shown = true;
    return false;
}

// Why a neutron pattern cannot weigh the symbol, or nothing: a symbol that names no element
// ("7Li", "Xx") or an element without a tabulated length (Po, Es) scattered nothing, without a
// word, and was left out of the pairs. The zero scatterer ZE is a zero by choice.
std::string no_neutron_length(const std::string &symbol) {
    std::string element;
    int z = 0;
    st::Get_Chem_Symbol(symbol, element, &z);
    if (z == 0)
        return ": the element table has no element for the symbol '" + symbol + "'";
    // Real scattering lengths can be negative, as for hydrogen, so only an exact zero counts as
    // missing.
    if (st::Get_Fermi_Length(element) == 0.0f && lkrn_text::upper(element) != "ZE")
        return ": the element table has no neutron scattering length for the symbol '" + symbol +
               "'";
    return {};
}

// The unordered pairs of n sites, the pair types of a phase.
std::int64_t pair_type_count(int n_sites) {
    // Three sites give 6 types: 1-1, 1-2, 1-3, 2-2, 2-3 and 3-3. The product is taken in 64 bits
    // because it leaves the range of int long before the number of sites does.
    const std::int64_t n = std::max(n_sites, 0);
    return n * (n + 1) / 2;
}

// Whether the pair types of n sites can be counted and held: for every pattern the label,
// amplitudes and displacement sum of each type and the site-by-site table of type numbers,
// and the shells of each type in the pair list.
bool pair_types_fit(int n_sites) {
    // The type numbers are ints, which sets the first limit: 65535 sites give 2147450880 types and
    // pass, 65536 give 2147516416 and do not.
    const std::int64_t types = pair_type_count(n_sites);
    if (types > std::numeric_limits<int>::max())
        return false;
    // The sizes are added up in double, where large products lose digits but cannot wrap around to
    // a small number that would seem to fit.
    const double per_pattern =
        static_cast<double>(types) *
            static_cast<double>(sizeof(std::string) + sizeof(float) + sizeof(std::array<float, 6>) +
                                sizeof(std::array<float, 2>)) +
        static_cast<double>(n_sites) * static_cast<double>(n_sites) * sizeof(int);
    const double bytes = std::max(N_Patterns, 1) * per_pattern +
                         static_cast<double>(types) * static_cast<double>(sizeof(Pair_Shell));
    // The bound of 1.0e18 is tested first so that the value is within the range of the 64-bit
    // integer it is converted to.
    return bytes < 1.0e18 && rt::memory_allows(static_cast<std::uint64_t>(bytes));
}

// Every site's U as U_ij: isotropic ones from Biso, the others from their kind.
void displacements(const Cell_Type &cell, Atom_List_Type &sites) {
    // On return both isotropic and anisotropic sites hold U_ij, which the rotation in
    // Generate_Supercell_Atoms relies on. Sites already marked u_ij, and those of another thermal
    // kind, pass through unchanged.
    for (int i = 0; i < sites.Natoms; ++i) {
        Atom_Type &a = sites.Atom[static_cast<std::size_t>(i)];
        if (a.Thermal_Kind == "isotr") {
            if (a.Biso <= 0.001f) {
                console(" => Warning! Atom " + std::string(trim(a.Label)) +
                        " has a zero or negative Biso -> changed to Biso=0.1");
                a.Biso = 0.1f;
            }
            // An isotropic U still depends on the cell angles when written as U_ij, so it is built
            // through the betas of this cell. For orthogonal axes Biso 0.1 gives diagonal terms of
            // about 0.00127.
            a.U = cm::convert_betas_u(cm::get_betas_from_biso(a.Biso, cell), cell);
            a.U_Kind = "u_ij";
        } else if (a.Thermal_Kind == "aniso") {
            // The kind word follows the values, so that the listing and a job file
            // written later give them back as U_ij.
            if (a.U_Kind == "beta") {
                a.U = cm::convert_betas_u(a.U, cell);
                a.U_Kind = "u_ij";
            } else if (a.U_Kind == "b_ij") {
                a.U = cm::convert_b_u(a.U);
                a.U_Kind = "u_ij";
            }
        }
    }
}

// Reads the keyword lines of one phase and derives what follows from them. F, cell, spg and sites
// are references into the shared vectors, which must not be resized while a reader lives; as_read
// is a copy, so it keeps the original edges after a supercell has changed cell. k counts from 1.
struct Phase_Reader {
    int k;
    PDF_Phase &F;
    Cell_Type &cell;
    const Cell_Type as_read;
    const Space_Group_Type &spg;
    Atom_List_Type &sites;

    void supercell(const Job_Line_Words &w) {
        // A list that cannot be read, or a factor below 1, returns before anything is stored, so
        // the cell and factors set earlier stay in force. w.p is a position counted from 1.
        int n[3] = {0, 0, 0};
        std::string answer;
        const std::size_t from = w.p;
        if (rt::read_list(std::string_view(w.work).substr(from - 1), {n[0], n[1], n[2], answer}) !=
            0)
            return;
        // A multiple below 1 would leave the phase without atoms.
        if (n[0] < 1 || n[1] < 1 || n[2] < 1)
            return;
        // The factors and the enlarged cell change together, since the density divides the
        // supercell's atoms by the volume of cell. With an edge of 5.0, a factor 2 gives 10.0, and
        // a later line with 3 gives 15.0 rather than 30.0.
        F.Supercell = {n[0], n[1], n[2]};
        // A later line replaces an earlier one: the cell as read is enlarged each time.
        cm::set_crystal_cell({as_read.cell[0] * static_cast<float>(n[0]),
                              as_read.cell[1] * static_cast<float>(n[1]),
                              as_read.cell[2] * static_cast<float>(n[2])},
                             as_read.ang, cell, as_read.CartType);
        if (!answer.empty() && (answer[0] == 'Y' || answer[0] == 'y')) {
            // One flag serves all phases: a Y given here also turns the atom list on for the
            // phases read after this one.
            Write_Super_Atoms = true;
            console(" => The generated atoms will be written in output file");
        }
    }

    float value(const Job_Line_Words &w, float fallback) {
        std::array<float, 1> v{};
        return read_values(w, v) ? v[0] : fallback;
    }

    // Takes the name of the restraint file and loads its lines. No name, or a name without a file,
    // only leaves Restr_Given false and the phase goes on; a file that exists but fails to load
    // rejects the phase. The restraint arrays are indexed by k itself, unlike the phase vectors,
    // which use k - 1.
    bool restraints(const Job_Line_Words &w) {
        const std::size_t i = static_cast<std::size_t>(k);
        Restr_File[i] = text_value(w, 512);
        Restr_Given[i] = !Restr_File[i].empty();
        if (!Restr_Given[i])
            return true;
        console(" => Information on distance and angle restraints is in '" + Restr_File[i] +
                "' file");
        if (!rt::file_exists(Restr_File[i])) {
            Restr_Given[i] = false;
            return true;
        }
        // Clearing the error state first makes sure that an ERR_Form seen below comes from this
        // file.
        sf::init_err_form();
        Restr_Lines[i] = File_List_Type{};
        sf::File_To_FileList(Restr_File[i], Restr_Lines[i]);
        if (sf::ERR_Form) {
            console(std::string(trim(sf::ERR_Form_Mess)));
            Reason_Shown = true;
            return false;
        }
        return true;
    }

    // Applies one keyword line. A word that matches no branch is passed over without an error, and
    // only RESTR_FILE can make the phase fail. When a keyword is repeated, its later value
    // replaces the earlier one.
    bool keyword(const Job_Line_Words &w) {
        const std::string &key = w.keyword;
        if (key == "PHASE_") {
            // The number on the phase line is its concentration, 1 when none can be read.
            // read_phase_blocks later divides it by the sum over the phases.
            F.Conc = value(w, 1.0f);
        } else if (key == "TITLE") {
            F.Title = text_value(w, 140);
        } else if (key == "SUPCEL") {
            supercell(w);
        } else if (key == "CHEM_FORM") {
            F.Chem_Formula = text_value(w, 140);
        } else if (key == "DNS") {
            // A negative density means none was given; species_and_densities then counts the atoms
            // in the supercell instead.
            F.Dens = value(w, -1.0f);
        } else if (key == "RCUT") {
            // Zero stands for no cutoff and may be replaced by Rmax_All in species_and_densities.
            F.Rcut = value(w, 0.0f);
        } else if (key == "SRATIO") {
            F.Sratio = value(w, 1.0f);
        } else if (key == "DELTAS") {
            std::array<float, 2> v{};
            // A failed read may have filled part of v, so both values are set back to zero
            // together.
            if (!read_values(w, v))
                v = {0.0f, 0.0f};
            F.Delta1 = v[0];
            F.Delta2 = v[1];
        } else if (key == "PAIRFILE") {
            F.Keep_Pairs = true;
            F.Pairs_File = text_value(w, 140);
            if (F.Pairs_File.empty())
                F.Pairs_File = "pdf_pairs.dat";
            console(" => Information on calculated pairs is in '" + F.Pairs_File + "' file");
        } else if (key == "RESTR_FILE") {
            return restraints(w);
        } else if (key == "DEBUG") {
            F.Debug = true;
            // Without a file name debugging is still switched on, but Debug_Unit keeps its
            // default.
            F.Debug_File = text_value(w, 140);
            if (!F.Debug_File.empty())
                F.Debug_Unit = 10;
        }
        return true;
    }

    // Writes the phase to the listing, and the generated atoms too when they were asked for, so
    // Super_Atoms has to be filled beforehand. The concentration shown is the one read, not yet
    // normalised, and the cell is the enlarged one, while the sites keep their coordinates in the
    // cell as read.
    void list_phase() {
        listing("");
        listing(rt::write_fmt("(a,i2,a)", {" ==============> Phase ", k, " :"}));
        listing("");
        const std::string conc = rt::write_fmt(
            "(a,f5.2)", {" => Concentration of the phase '" + F.Title + "' is ", F.Conc});
        listing(conc);
        console(conc);
        cm::write_crystal_cell(cell, Lun_Out);
        cs::write_spacegroup(spg, Lun_Out);
        sf::Write_LKF_Atoms(sites, Lun_Out);
        if (!Write_Super_Atoms)
            return;
        listing("");
        listing(" => List of atom positions in the generated super-cell:");
        listing("");
        listing("           Label       ScattFact          X           Y           Z         Biso  "
                "       Occ         U(11)       U(22)       U(33)       U(12)       U(13)       "
                "U(23)");
        const Atom_List_Type &super = Super_Atoms[static_cast<std::size_t>(k - 1)];
        for (int i = 0; i < super.Natoms; ++i) {
            const Atom_Type &a = super.Atom[static_cast<std::size_t>(i)];
            rt::write_unit(
                Lun_Out, "(4x,a,2x,4f12.6,7f12.5)",
                {"Atom " + lkrn_text::fit(a.Label, 20) + lkrn_text::fit(a.Scatt_Symbol, 4), a.X[0],
                 a.X[1], a.X[2], a.Biso, a.Occ, a.U[0], a.U[1], a.U[2], a.U[3], a.U[4], a.U[5]});
        }
    }

    // The formula counts occupancy x Multip per chemical symbol, in the order of the sites.
    void computed_formula() {
        std::vector<std::string> symbols;
        std::vector<float> counts;
        // After read_structure an occupancy carries the factor Mult / Multiplicity, so multiplying
        // by the group's multiplicity gives atoms per cell. A full first site with Mult 4 in a
        // group of 192 has Occ 0.02083 and counts as 4.
        const float general = static_cast<float>(spg.Multiplicity);
        for (int i = 0; i < sites.Natoms; ++i) {
            const Atom_Type &a = sites.Atom[static_cast<std::size_t>(i)];
            const auto at = std::find(symbols.begin(), symbols.end(), a.Chem_Symbol);
            if (at == symbols.end()) {
                symbols.push_back(a.Chem_Symbol);
                counts.push_back(a.Occ * general);
            } else {
                counts[static_cast<std::size_t>(at - symbols.begin())] += a.Occ * general;
            }
        }
        // The text is parsed again by species_and_densities, so the counts that enter the averages
        // are these, rounded to three decimals. The cut at 140 characters is the length also
        // allowed for a formula from the job file.
        F.Chem_Formula.clear();
        for (std::size_t s = 0; s < symbols.size(); ++s)
            F.Chem_Formula += std::string(trim(symbols[s])) +
                              std::string(trim(rt::write_fmt("(f10.3)", {counts[s]})));
        F.Chem_Formula = std::string(trim(F.Chem_Formula.substr(0, 140)));
    }

    bool species_and_densities() {
        // Turns the formula into atomic fractions, averages the scattering amplitude for each
        // pattern, checks the species against the sites and sets the number density and the number
        // of pair types. It needs the supercell atoms and the final cell, so it runs after the
        // keywords and the generation.
        if (!F.Chem_Formula.empty()) {
            console(" => The formula you've entered is: " + F.Chem_Formula);
        } else {
            computed_formula();
            console(" => The calculated formula is: " + F.Chem_Formula);
        }
        std::array<std::string, Max_Formula_Entries> sym;
        std::array<float, Max_Formula_Entries> cnt{};
        int n = 0;
        Parse_Chemical_Formula(F.Chem_Formula, sym, cnt, &n);
        float total = 0.0f;
        for (int i = 0; i < n; ++i)
            total += cnt[static_cast<std::size_t>(i)];
        // Fractions of all atoms, so they add up to 1: Fe2O3 gives 0.4 for Fe and 0.6 for O.
        std::array<float, Max_Formula_Entries> c{};
        for (int i = 0; i < n; ++i)
            c[static_cast<std::size_t>(i)] = cnt[static_cast<std::size_t>(i)] / total;

        F.Scatt_Avg.assign(static_cast<std::size_t>(N_Patterns), 0.0f);
        for (int p = 1; p <= N_Patterns; ++p) {
            const PDF_Pattern &P = Patterns[static_cast<std::size_t>(p - 1)];
            // Resolution broadening in any pattern, or either delta of the phase, calls for a
            // cutoff. Once one pattern has set Rcut to Rmax_All the test no longer holds, and a
            // value from the job file above 0.0001 is never replaced.
            if ((P.Qbroad > 0.0f || F.Delta1 > 0.0f || F.Delta2 > 0.0f) && F.Rcut <= 0.0001f)
                F.Rcut = Rmax_All;
            // The sites first: a refusal names the symbol as the atom line gives it.
            for (int i = 0; i < sites.Natoms; ++i) {
                const Atom_Type &a = sites.Atom[static_cast<std::size_t>(i)];
                const std::string &s = a.Chem_Symbol;
                const std::string of_atom = " (atom " + std::string(trim(a.Label)) + ")";
                std::string element;
                int z = 0;
                st::Get_Chem_Symbol(s, element, &z);
                if (P.Radiation == 0 && z == 0)
                    return reject(phase_text(k) +
                                  ": the element table has no atomic number for the symbol '" + s +
                                  "'" + of_atom);
                if (P.Radiation != 0)
                    if (const std::string why = no_neutron_length(s); !why.empty())
                        return reject(phase_text(k) + why + of_atom);
            }
            // The mean amplitude per atom. With atomic numbers as X-ray amplitudes, Fe2O3 gives
            // 0.4 x 26 + 0.6 x 8 = 15.2.
            float avg = 0.0f;
            for (int i = 0; i < n; ++i) {
                const std::string &s = sym[static_cast<std::size_t>(i)];
                std::string element;
                int z = 0;
                st::Get_Chem_Symbol(s, element, &z);
                float b = 0.0f;
                // The formula may come from the user and name symbols that no site has, so its
                // entries are checked again here even though the sites have passed.
                if (P.Radiation == 0) {
                    if (z == 0)
                        return reject(phase_text(k) +
                                      ": the element table has no atomic number "
                                      "for the symbol '" +
                                      s + "'");
                    b = static_cast<float>(z);
                } else {
                    if (const std::string why = no_neutron_length(s); !why.empty())
                        return reject(phase_text(k) + why);
                    b = st::Get_Fermi_Length(element);
                }
                avg += c[static_cast<std::size_t>(i)] * b;
            }
            F.Scatt_Avg[static_cast<std::size_t>(p - 1)] = avg;
        }

        std::vector<std::string> distinct;
        for (int i = 0; i < sites.Natoms; ++i) {
            // Bringing each symbol to two characters makes one that is padded with a blank equal
            // to one that is not.
            const std::string s =
                lkrn_text::fit(sites.Atom[static_cast<std::size_t>(i)].Chem_Symbol, 2);
            if (std::find(distinct.begin(), distinct.end(), s) == distinct.end())
                distinct.push_back(s);
        }
        const int m = static_cast<int>(distinct.size());
        // The numbers of distinct species are compared, not the symbols themselves.
        if (m != n) {
            fail("Error: There is a discrepancy in the number of different chemical species." +
                 rt::write_fmt("(a,i2,a,i2,a)",
                               {"       I've found ", n, " in chemical formula and ", m,
                                " on the list in the lkf file."}));
            return false;
        }
        // Set_Pair_Scattering divides by this mean twice. Neutron lengths of opposite sign can
        // cancel, so the mean may be zero even though each element scatters.
        for (int p = 1; p <= N_Patterns; ++p)
            if (F.Scatt_Avg[static_cast<std::size_t>(p - 1)] == 0.0f)
                return reject(phase_text(k) + ": the mean scattering amplitude for pattern " +
                              rt::int_text(p) + " is zero");

        const Atom_List_Type &super = Super_Atoms[static_cast<std::size_t>(k - 1)];
        // Without a given density, the occupied atoms of the supercell are divided by its volume.
        // Both belong to the enlarged cell, so the quotient does not depend on the supercell
        // factors.
        if (F.Dens < 0.0f) {
            F.Rho0 = static_cast<float>(detail::occupied_atoms(super)) / cell.CellVol;
        } else {
            // The fractions make this the mean mass per atom, so Rho0 counts atoms and not formula
            // units.
            float mass = 0.0f;
            for (int i = 0; i < n; ++i)
                mass += c[static_cast<std::size_t>(i)] *
                        st::Get_Atomic_Mass(sym[static_cast<std::size_t>(i)]);
            // Converts g/cm3 to atoms per cubic angstrom with Avogadro's number: the powers 10^23
            // and 10^-24 leave the 10 in the divisor. Nickel with 8.908 and a mass of 58.69 gives
            // about 0.0914.
            F.Rho0 = F.Dens * 6.0221f / (10.0f * mass);
        }
        // The conversion to int keeps the value, because read has already refused a phase whose
        // count exceeds that range.
        F.N_Pair_Types = static_cast<int>(pair_type_count(sites.Natoms));
        // This is a reminder only; the phase is accepted.
        if (spg.Centre_Kind == 1) {
            console("");
            console("    Warning! The space group is acentric, don't forget to fix one of the "
                    "coordinates");
            console("");
        }
        return true;
    }

    // Handles the whole keyword block before anything is generated, because SUPCEL may stand on
    // any of its lines and the checks need the final factors. Line numbers count from 1, and
    // Phase_End is the first line after the block.
    bool read() {
        for (int j = Phase_Line[static_cast<std::size_t>(k - 1)];
             j < Phase_End[static_cast<std::size_t>(k - 1)]; ++j) {
            const Job_Line_Words w =
                job_line_words(Job_Lines.line[static_cast<std::size_t>(j - 1)], "PHASE_");
            if (w.work[0] == '!')
                continue;
            if (!keyword(w))
                return false;
        }
        // The images of the sites bound the atoms of a cell; repeated over the supercell they
        // must be countable and fit the memory (SUPCEL 1300 1300 1300 passed both).
        const std::array<int, 3> n = detail::supercell_of(F);
        // With an element size of 1 the byte count is the number of atoms, and an empty result
        // means it could not be represented. For example, 4 sites, 192 operators and 2 x 2 x 2
        // cells give at most 6144 atoms.
        const auto atoms = rt::array_bytes(
            {std::max(sites.Natoms, 0), std::max(spg.Multiplicity, 1), n[0], n[1], n[2]}, 1);
        // The int limit comes from Generate_Supercell_Atoms, which holds its total in an int. The
        // memory test covers the atoms and the parent site number kept for each.
        if (!atoms || *atoms > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ||
            !rt::memory_allows(*atoms * (sizeof(Atom_Type) + sizeof(int))))
            return reject(phase_text(k) + ": a supercell of " + rt::int_text(n[0]) + " x " +
                          rt::int_text(n[1]) + " x " + rt::int_text(n[2]) +
                          " cells needs more memory than this machine has");
        // Every pair of sites is a type of its own, listed with its label, amplitudes and
        // shells for each pattern: n(n+1)/2 of them must be countable and fit the memory.
        if (!pair_types_fit(sites.Natoms))
            return reject(phase_text(k) + ": the pair types of " + rt::int_text(sites.Natoms) +
                          " sites need more memory than this machine has");
        // The cell as read is passed, not the enlarged one: the sites and their U_ij refer to it.
        Generate_Supercell_Atoms(sites, spg, as_read, F,
                                 Super_Atoms[static_cast<std::size_t>(k - 1)],
                                 &Super_Sites[static_cast<std::size_t>(k - 1)]);
        list_phase();
        // Flushing here keeps the listed phase on the output even if the next step rejects it.
        rt::flush_unit(Lun_Out);
        return species_and_densities();
    }
};

// Steps 1 to 4 of a phase: structure, displacements, occupancies, no supercell yet.
bool read_structure(int k, std::string_view job_file, std::string_view mode) {
    const std::size_t i = static_cast<std::size_t>(k - 1);
    sf::init_err_form();
    sf::Read_Structure_File(job_file, Cells[i], SpGroups[i], Sites[i], mode, k, nullptr,
                            &Job_Lines);
    // The reader refuses six numbers that span no cell (a negative or infinite edge asked for
    // terabytes of translations).
    if (sf::ERR_Form) {
        // Kept apart from the message so that the refused line of the job file can be told to the
        // user.
        Refused_Line = sf::ERR_Form_Place.line;
        return reject(phase_text(k) + ": " + std::string(lkrn_text::trim_left(sf::ERR_Form_Mess)));
    }
    Atom_List_Type &sites = Sites[i];
    if (sites.Natoms < 1)
        return reject(phase_text(k) + ": no atoms in the phase");
    if (SpGroups[i].Multiplicity < 1)
        return reject(phase_text(k) + ": no space group");
    // A coordinate that keeps no place in the cell has no neighbours to seek.
    if (const std::string why = lkrn_atoms::Unplaced_Atom_Reason(sites); !why.empty())
        return reject(phase_text(k) + ": " + why);
    displacements(Cells[i], sites);
    const Atom_Type &first = sites.Atom[0];
    // The first site is the reference, full with all the atoms that share its position: a
    // site of Fe 0.6 and Co 0.4 counted as Fe alone made the formula Fe4Co2.667O6.667.
    float occ = 0.0f;
    // The first site meets its own test with a difference of zero, so its occupancy is always part
    // of the sum.
    for (int s = 0; s < sites.Natoms; ++s) {
        const Atom_Type &a = sites.Atom[static_cast<std::size_t>(s)];
        const Vec3 d = a.X - first.X;
        if (std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) < 0.001f)
            occ += a.Occ;
    }
    if (occ == 0.0f)
        return reject(phase_text(k) + ": the first atom, " + std::string(trim(first.Label)) +
                      ", has a zero occupancy");
    // Scales the occupancies so that a fully occupied first position becomes Mult / Multiplicity.
    // With Mult 4, Multiplicity 8 and Fe 0.6 with Co 0.4 on the position, occ is 1 and f is 0.5,
    // giving 0.3 and 0.2. One factor for all sites keeps their ratios.
    const float f =
        static_cast<float>(first.Mult) / static_cast<float>(SpGroups[i].Multiplicity) / occ;
    for (int s = 0; s < sites.Natoms; ++s)
        sites.Atom[static_cast<std::size_t>(s)].Occ *= f;
    // One cell is the state until a SUPCEL line says otherwise.
    Phases[i].Supercell = {1, 1, 1};
    return true;
}

} // namespace

void read_phase_blocks(std::string_view job_file, std::string_view mode, bool &ok) {
    // All vectors get their full size before the loop, as each Phase_Reader holds references to
    // their elements.
    const std::size_t n = static_cast<std::size_t>(N_Phases);
    Cells.assign(n, Cell_Type{});
    SpGroups.assign(n, Space_Group_Type{});
    Sites.assign(n, Atom_List_Type{});
    Super_Atoms.assign(n, Atom_List_Type{});
    Super_Sites.assign(n, std::vector<int>{});
    Phases.assign(n, PDF_Phase{});
    Restr_Given.fill(false);
    Restr_File.fill(" ");
    for (int k = 1; k <= N_Phases; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        if (!read_structure(k, job_file, mode)) {
            ok = false;
            return;
        }
        // Cells[i] is given twice: first as the reference that SUPCEL changes, then as the copy
        // that stays as read. Both must be taken after read_structure has filled the cell.
        Phase_Reader reader{k, Phases[i], Cells[i], Cells[i], SpGroups[i], Sites[i]};
        if (!reader.read()) {
            ok = false;
            return;
        }
    }
    float sum = 0.0f;
    for (const PDF_Phase &F : Phases)
        sum += F.Conc;
    // Tested before the division below, which turns concentrations of 1 and 3 into 0.25 and 0.75.
    if (sum == 0.0f) {
        reject(" => The concentrations of the phases sum to zero");
        ok = false;
        return;
    }
    for (PDF_Phase &F : Phases)
        F.Conc /= sum;
}

} // namespace lkrn_pdf
