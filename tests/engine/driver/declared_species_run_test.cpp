// kstr's scattering set-up of a calculation of integrated intensities: the scattering factors a
// control file declares for its species (Nsc lines), for neutrons, X-rays and electrons,
// against direct sums with the declared values; and the radiation its CIF names.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace declared_species {

struct Atom_Line {
    const char *name, *type;
    double x, y, z, b, occ;
};

struct Structure {
    const char *name, *symbol;
    double a;
    std::vector<Atom_Line> atoms;
};

std::string fixed(double v, int width, int decimals) {
    std::ostringstream o;
    o << std::fixed << std::setprecision(decimals) << std::setw(width) << v;
    return o.str();
}

// A one-pattern calculation (Cry 4) of the structure's intensities, scale 100, for the job
// (0 X-rays, 1 neutrons, both at 0.71073 A to 2theta 50; 4 electrons at 0.02508 A to 2theta 3)
// with the declared species' lines, if any.
std::string control_file(const Structure &s, int job, const std::string &declared,
                         bool cif = false) {
    const bool electrons = job == 4;
    std::ostringstream o;
    o << s.name << " with a declared species\n"
      << "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
      << std::setw(4) << job << "   0   1   0   0" << (declared.empty() ? "   0" : "   1")
      << "   0   0   0   0   0   0   0   0   4   0   0   0   0\n"
      << "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
      << (cif ? "   0   0   0   0   1   0   0   0   0   0   0  -1   0   0   0   0   0\n"
              : "   0   0   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0\n")
      << "!NCY  Eps  R_at  R_an  R_pr  R_gl   Thmin   Step   Thmax   PSD  Sent0\n"
      << " 20  0.01  1.00  1.00  1.00  1.00  0.0000 0.0000 " << (electrons ? " 3.0000" : "50.0000")
      << " 0.000 0.000\n"
      << declared << "      0    !Number of refined parameters\n"
      << "!  Data for PHASE number:   1\n"
      << s.name << "\n"
      << "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ    Nvk Npr More\n"
      << std::setw(4) << s.atoms.size()
      << "   0   0 0.0 0.0 1.0   0   4   0   0   0       0.000   0   0   0\n!\n"
      << s.symbol << "   <--Space group symbol\n"
      << "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
    for (const auto &a : s.atoms)
        o << a.name << "  " << a.type << fixed(a.x, 10, 5) << fixed(a.y, 10, 5) << fixed(a.z, 10, 5)
          << fixed(a.b, 10, 5) << fixed(a.occ, 11, 7) << "   0   0   0    0\n"
          << "                   0.00     0.00     0.00     0.00     0.00\n";
    o << "!-------> Scale, Extinction and  Cell Parameters for Pattern #  1\n"
      << "!  Scale Factors\n"
      << "  100.0000   0.0000   0.0000   0.0000   0.0000   0.0000   1\n"
      << "     0.00     0.00     0.00     0.00     0.00     0.00\n"
      << "!  Extinction Parameters\n"
      << "! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model\n"
      << "   0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   0\n"
      << "     0.00       0.00       0.00       0.00       0.00       0.00       0.00\n"
      << "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
      << fixed(s.a, 11, 6) << fixed(s.a, 11, 6) << fixed(s.a, 11, 6)
      << "  90.000000  90.000000  90.000000\n"
      << "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
      << "! x-Lambda/2  +          Not yet used parameters\n"
      << "    0.00000     0.00000     0.00000     0.00000     0.00000\n"
      << "       0.00        0.00        0.00        0.00        0.00\n"
      << "!  Lambda  Itypd  iPow  Polarp  Polarm  UB_mat\n"
      << (electrons ? " 0.02508" : " 0.71073") << "   0   0   0.0000   0.0000   0\n";
    return o.str();
}

// The coefficients of Cl- (International Tables, it1992 of cctbx) as a declared entry's line.
const char *Chloride_Coefficients =
    "    18.29150      0.00660      7.20840      1.17170      6.53370"
    "     19.54240      2.33860     60.44860    -16.37800\n";
const char *Chloride_Check = "Cl=coef:18.2915,0.0066,7.2084,1.1717,6.5337,19.5424,2.3386,60.4486,"
                             "-16.378";

// Declared species were listed and then left out: the atoms took the tables' values (a
// neutron length of Cl-37, 0.308, gave the natural chlorine's 0.958; X-ray coefficients and
// f', f'' of the line were not used), a species that names its X-ray row and its own f' and
// f'' (kind 2) stopped the run with "Scattering coefficients NOT FOUND for *      *", and in an
// electron calculation (Job 4, which Cry 4 makes -4) the coefficients were taken for neutron
// lengths and zeroed, and written back as zeros, with no atomic number for the Mott-Bethe
// factor. The declared values are now those of the atoms of that type, in the rewritten file as
// well.
TEST(Declared_Species_Run, TheAtomsTakeTheDeclaredValuesForEveryRadiation) {
    const Structure nacl{
        "nacl",
        "F m -3 m",
        5.641087,
        {{"Cl", "Cl", 0, 0, 0, 1.0, 1.0 / 48}, {"Na", "Na", 0.5, 0, 0, 1.0, 1.0 / 48}}};
    const Structure nacl37{
        "nacl37",
        "F m -3 m",
        5.641087,
        {{"Cl", "Cl37", 0, 0, 0, 1.0, 1.0 / 48}, {"Na", "Na", 0.5, 0, 0, 1.0, 1.0 / 48}}};
    const Structure zns{
        "zns",
        "F -4 3 m",
        5.4093,
        {{"Zn", "Zn", 0, 0, 0, 0.6, 1.0 / 24}, {"S", "S", 0.25, 0.25, 0.25, 0.5, 1.0 / 24}}};
    struct Case {
        const char *name;
        const Structure &s;
        int job;
        std::string declared;                // the entry's lines
        std::string radiation, reference;    // the check's radiation, structure
        std::vector<std::string> check_args; // the declared values as the check takes them
    };
    const std::string head = "! Additional scattering factors for Pattern#  1\n";
    const Case cases[] = {
        // periodictable: Cl-37 b_c 3.08 fm
        {"neutron length of an isotope",
         nacl37,
         1,
         head + "Cl37    0.30800    0.00000   0\n",
         "n",
         "nacl",
         {"Cl=b:0.308"}},
        {"X-ray row with f' and f'' near the Zn K edge",
         zns,
         0,
         head + "Zn     -2.00000    3.00000   2\n",
         "x",
         "zns",
         {"Zn=fp:-2.0,fdp:3.0"}},
        {"X-ray coefficients with f' and f''",
         nacl,
         0,
         head + "cl      0.50000    1.50000   0\n" + Chloride_Coefficients,
         "x",
         "nacl",
         {std::string(Chloride_Check) + ",fp:0.5,fdp:1.5"}},
        {"electron coefficients",
         nacl,
         4,
         head + "cl      0.00000    0.00000   0\n" + Chloride_Coefficients,
         "e",
         "nacl",
         {Chloride_Check}},
        // Electrons have no anomalous terms: the row's coefficients alone.
        {"electron row", zns, 4, head + "zn      0.50000    0.70000   2\n", "e", "zns", {}},
    };
    lkrn_test::Scratch_Dir dir;
    const bool cctbx = lkrn_test::references_installed("cctbx", dir.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir.path() / (std::string(c.s.name) + std::to_string(c.job) +
                                              c.radiation + std::to_string(c.declared.size()));
        fs::create_directories(folder);
        lkrn_test::write_file(folder / "calc.pcr", control_file(c.s, c.job, c.declared));
        // The second run reads the control file the first one wrote back.
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            const auto r = lkrn_test::run_process(KSTR_PATH, {"calc"}, folder);
            ASSERT_EQ(r.status, 0) << r.out;
            ASSERT_TRUE(fs::exists(folder / "calc.int"));
            if (!cctbx)
                continue;
            std::vector<std::string> args{c.radiation, c.reference, "100", "calc.int"};
            args.insert(args.end(), c.check_args.begin(), c.check_args.end());
            const auto ref =
                lkrn_test::run_fixture_script("declared_species_check.py", args, folder);
            ASSERT_EQ(ref.status, 0) << ref.out;
            std::istringstream s(ref.out);
            std::string kn, kr;
            int n = 0;
            double worst = 1;
            s >> kn >> n >> kr >> worst;
            EXPECT_GT(n, 12);
            // Within the tables' f' and f'' to three decimals and the rewritten occupancies
            // (1/48 as 0.02083, 3e-4 on |F|^2); a declared value left out is 5 % or more.
            EXPECT_LT(worst, 1e-3) << ref.out;
        }
    }
}

// Nine coefficients give no atomic number: an electron species whose symbol names no element
// stops the run, naming it, in place of Mott-Bethe factors of Z = 0 (negative, 100 times too
// large |F|^2).
TEST(Declared_Species_Run, AnElectronSpeciesWithoutElementStopsTheRun) {
    const Structure ow{"ow", "F m -3 m", 5.641087, {{"O1", "Ow", 0, 0, 0, 1.0, 1.0 / 48}}};
    lkrn_test::Scratch_Dir dir;
    const std::string pcr = control_file(
        ow, 4,
        "! Additional scattering factors for Pattern#  1\nOw      0.00000    0.00000   0\n" +
            std::string(Chloride_Coefficients));
    lkrn_test::write_file(dir.path() / "calc.pcr", pcr);
    const auto r = lkrn_test::run_process(KSTR_PATH, {"calc"}, dir.path());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find(" => No element for the declared species *ow  * of pattern 1"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(fs::exists(dir.path() / "calc.int"));
    EXPECT_EQ(lkrn_test::read_file(dir.path() / "calc.pcr"), pcr);
}

// A calculation (Cry 4) of electron intensities wrote a CIF of neutron data: source "nuclear
// reactor", scattering lengths 0 for its atom types, and for every radiation the wavelength of
// the pattern (1.54056 when none is given) in place of the data's. It now names the radiation
// of the run, with the data's wavelength.
TEST(Declared_Species_Run, TheCifOfACalculationNamesItsRadiationAndWavelength) {
    const Structure zns{
        "zns",
        "F -4 3 m",
        5.4093,
        {{"Zn", "Zn", 0, 0, 0, 0.6, 1.0 / 24}, {"S", "S", 0.25, 0.25, 0.25, 0.5, 1.0 / 24}}};
    struct Case {
        int job;
        const char *type, *wavelength, *atom_item;
    };
    const Case cases[] = {
        {4, "Electrons", "0.02508", "_atom_type_scat_Cromer_Mann_a1"},
        {1, "Constant Wavelength Neutron Diffraction", "0.71073", "_atom_type_scat_length_neutron"},
        // Laboratory X-rays have no wavelength item.
        {0, "X-ray", "", "_atom_type_scat_Cromer_Mann_a1"},
    };
    lkrn_test::Scratch_Dir dir;
    const bool gemmi = lkrn_test::references_installed("gemmi", dir.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.job);
        const fs::path folder = dir.path() / ("job" + std::to_string(c.job));
        fs::create_directories(folder);
        lkrn_test::write_file(folder / "calc.pcr", control_file(zns, c.job, "", true));
        const auto r = lkrn_test::run_process(KSTR_PATH, {"calc"}, folder);
        ASSERT_EQ(r.status, 0) << r.out;
        ASSERT_TRUE(fs::exists(folder / "calc.cif"));
        const std::string cif = lkrn_test::read_file(folder / "calc.cif");
        EXPECT_NE(cif.find(c.atom_item), std::string::npos);
        if (!gemmi)
            continue;
        // An independent reader's values of the phase block.
        const auto read = lkrn_test::run_process(
            lkrn_test::Reference_Python,
            {"-c", "import gemmi\n"
                   "b=gemmi.cif.read('calc.cif')[1]\n"
                   "print(gemmi.cif.as_string(b.find_value('_diffrn_radiation_type')))\n"
                   "print(b.find_value('_diffrn_radiation_wavelength') or '')\n"},
            folder);
        ASSERT_EQ(read.status, 0) << read.out;
        EXPECT_EQ(read.out, std::string(c.type) + "\n" + c.wavelength + "\n");
    }
}

// The zero scatterer (type ze, Z 1 and no coefficients) scattered electrons as a bare proton,
// 0.023934 / s^2. A structure with one added to it now has the intensities of the structure
// without, for every radiation.
TEST(Declared_Species_Run, TheZeroScattererAddsNothing) {
    const Structure nacl{
        "nacl",
        "F m -3 m",
        5.641087,
        {{"Cl", "Cl", 0, 0, 0, 1.0, 1.0 / 48}, {"Na", "Na", 0.5, 0, 0, 1.0, 1.0 / 48}}};
    Structure with_ze = nacl;
    with_ze.atoms.push_back({"Va", "ze", 0.25, 0.25, 0.25, 1.0, 1.0 / 24});
    lkrn_test::Scratch_Dir dir;
    for (int job : {0, 1, 4}) {
        SCOPED_TRACE(job);
        std::string written[2];
        for (int k = 0; k < 2; ++k) {
            const fs::path folder = dir.path() / (std::to_string(job) + (k ? "ze" : ""));
            fs::create_directories(folder);
            lkrn_test::write_file(folder / "calc.pcr", control_file(k ? with_ze : nacl, job, ""));
            const auto r = lkrn_test::run_process(KSTR_PATH, {"calc"}, folder);
            ASSERT_EQ(r.status, 0) << r.out;
            const std::string text = lkrn_test::read_file(folder / "calc.int");
            written[k] = text.substr(text.find("!  h   k   l"));
        }
        EXPECT_GT(written[0].size(), 500u);
        EXPECT_EQ(written[1], written[0]);
    }
}

// An isotope declared by its mass number and element ("7Li", "62Ni") took the element of its
// first two characters, "7L" or "62", of mass 0: the cell content, ATZ and density lost the
// atom (NaCl with 7Li for Na: ATZ 141.81 for 169.9, density 1.312 for 1.57 g/cm3). It now
// weighs its mass number, within 1 % of the isotope's mass (periodictable; 0.7 % for 2H, 0.2 %
// for 7Li, below 0.1 % from 11B on), and names its element, in the listing and in the viewer's
// file; a type of the element first ("Li") keeps the element's mean mass.
TEST(Declared_Species_Run, AnIsotopeNamedByItsMassNumberWeighsInTheCellContent) {
    struct Case {
        const char *type, *element;
        double mass;       // periodictable's isotope or element mass
        bool zns;          // the isotope on the S site of ZnS, else on the Na site of NaCl
        double other_mass; // the other atom's element (Cl 35.453, Zn 65.409 of the table)
    };
    const Case cases[] = {
        {"7Li", "LI", 7.016004, false, 35.453},  {"36Ar", "AR", 35.967545, false, 35.453},
        {"11B", "B ", 11.009305, false, 35.453}, {"2H", "H ", 2.014102, false, 35.453},
        {"62Ni", "NI", 61.928345, true, 65.409}, {"34S", "S ", 33.967867, true, 65.409},
        {"Li", "LI", 6.941, false, 35.453},
    };
    lkrn_test::Scratch_Dir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const Structure s = c.zns ? Structure{"zns",
                                              "F -4 3 m",
                                              5.4093,
                                              {{"Zn", "Zn", 0, 0, 0, 0.6, 1.0 / 24},
                                               {"X", c.type, 0.25, 0.25, 0.25, 0.5, 1.0 / 24}}}
                                  : Structure{"nacl",
                                              "F m -3 m",
                                              5.641087,
                                              {{"Cl", "Cl", 0, 0, 0, 1.0, 1.0 / 48},
                                               {"X", c.type, 0.5, 0, 0, 1.0, 1.0 / 48}}};
        const fs::path folder = dir.path() / c.type;
        fs::create_directories(folder);
        // A length of its own, so that the neutron run finds the type.
        lkrn_test::write_file(folder / "calc.pcr",
                              control_file(s, 1,
                                           "! Additional scattering factors for Pattern#  1\n" +
                                               std::string(c.type) +
                                               std::string(8 - std::strlen(c.type), ' ') +
                                               "0.50000    0.00000   0\n"));
        const auto r = lkrn_test::run_process(KSTR_PATH, {"calc"}, folder);
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string out = lkrn_test::read_file(folder / "calc.out");
        const std::string atom = std::string("      -> Atom: ") + c.type +
                                 std::string(4 - std::strlen(c.type), ' ') +
                                 ",  Chemical element: " + c.element + "  Atomic Mass: ";
        const std::size_t at = out.find(atom);
        ASSERT_NE(at, std::string::npos) << out.substr(0, 4000);
        EXPECT_NEAR(std::stod(out.substr(at + atom.size(), 10)), c.mass, 0.01 * c.mass);
        const std::string atz = " => The suggested value of ATZ is";
        const std::size_t z = out.find(atz);
        ASSERT_NE(z, std::string::npos);
        const double expected = 4 * (c.other_mass + c.mass);
        EXPECT_NEAR(std::stod(out.substr(z + atz.size(), 10)), expected, 0.002 * expected);
        // The viewer's file draws the element (it read "7l", an unknown element).
        std::string drawn = std::string("ATOM X       ") + c.element[0] +
                            static_cast<char>(std::tolower(c.element[1])) + "  ";
        EXPECT_NE(lkrn_test::read_file(folder / "calc1.kst").find(drawn), std::string::npos);
    }
}

} // namespace declared_species
