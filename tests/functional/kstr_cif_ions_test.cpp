// A CIF of ions (Ca2+, F1-) taken by Phasmoro into a control file, simulated by kstr, and the
// structure CIF kstr writes (Rpa -1) read by gemmi and cctbx: every site keeps its element
// and charge, and cctbx's F^2 from that CIF is the F^2 kstr listed. The control file writes an
// ion sign first (Ca+2, F-1), and the CIF carried that form: gemmi took F-1 for no element
// and cctbx had no form factor for Ca+2; nor could cctbx read the SHELX file (Fou 2), whose SFAC
// named ca+2. (The library's O2- is a two-term form factor of its
// own, not cctbx's, so the X-ray cases keep to ions of four-term tables, oxygen neutral.)
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

struct Ion_Case {
    std::string name, cell, group;
    bool neutron;
    // label, type symbol as a CIF writes it, x, y, z; Uiso 0.01 each.
    std::vector<std::vector<std::string>> sites;
    friend void PrintTo(const Ion_Case &c, std::ostream *os) { *os << c.name; }
};

const Ion_Case Ion_Cases[] = {
    {"NAC_I213_Xray",
     "10.2512 10.2512 10.2512 90 90 90",
     "I 21 3",
     false,
     {{"Ca1", "Ca2+", "0.46652", "0", "0.25"},
      {"Al1", "Al3+", "0.24866", "0.24866", "0.24866"},
      {"Na1", "Na1+", "0.08462", "0.08462", "0.08462"},
      {"F1", "F1-", "0.13825", "0.30584", "0.12061"},
      {"F2", "F1-", "0.36399", "0.36257", "0.18698"},
      {"F3", "F1-", "0.46141", "0.46141", "0.46141"}}},
    {"Hematite_R3c_Xray",
     "5.0356 5.0356 13.7489 90 90 120",
     "R -3 c",
     false,
     {{"Fe1", "Fe3+", "0", "0", "0.35530"}, {"O1", "O", "0.3059", "0", "0.25"}}},
    {"KMgF3_Pm3m_Xray",
     "3.989 3.989 3.989 90 90 90",
     "P m -3 m",
     false,
     {{"K1", "K1+", "0", "0", "0"},
      {"Mg1", "Mg2+", "0.5", "0.5", "0.5"},
      {"F1", "F1-", "0.5", "0.5", "0"}}},
    {"NaCl_Fm3m_Neutron",
     "5.6411 5.6411 5.6411 90 90 90",
     "F m -3 m",
     true,
     {{"Na1", "Na1+", "0.5", "0", "0"}, {"Cl1", "Cl1-", "0", "0", "0"}}},
    {"PbSO4_Pnma_XrayNeutral",
     "8.48 5.398 6.958 90 90 90",
     "P n m a",
     false,
     {{"Pb", "Pb", "0.1882", "0.25", "0.167"},
      {"S", "S", "0.063", "0.25", "0.686"},
      {"O3", "O", "0.085", "0.026", "0.806"}}},
};

std::string ion_cif(const Ion_Case &c) {
    std::istringstream cell(c.cell);
    std::ostringstream o;
    o << "data_start\n";
    for (const char *k : {"a", "b", "c", "alpha", "beta", "gamma"}) {
        std::string v;
        cell >> v;
        o << (std::string(k).size() == 1 ? "_cell_length_" : "_cell_angle_") << k << " " << v
          << "\n";
    }
    o << "_symmetry_space_group_name_H-M '" << c.group << "'\n"
      << "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
      << "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n";
    for (const auto &s : c.sites)
        o << s[0] << " " << s[1] << " " << s[2] << " " << s[3] << " " << s[4] << " 0.0100\n";
    return o.str();
}

// The type symbol's element and charge, as gemmi names them.
std::pair<std::string, int> ion_of(const std::string &symbol) {
    std::size_t n = 1;
    while (n < symbol.size() && std::islower(static_cast<unsigned char>(symbol[n])))
        ++n;
    if (n == symbol.size())
        return {symbol, 0};
    const int q = std::stoi(symbol.substr(n, symbol.size() - n - 1));
    return {symbol.substr(0, n), symbol.back() == '-' ? -q : q};
}

class KstrCifIons : public testing::TestWithParam<Ion_Case> {};

TEST_P(KstrCifIons, StructureCifKeepsEveryIonForGemmiAndCctbx) {
    const Ion_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("gemmi, iotbx.cif, cctbx.xray", dir.path()))
        GTEST_SKIP() << "python3-gemmi or python3-cctbx is not installed";
    lkrn_test::write_file(dir.path() / "start.cif", ion_cif(c));
    const auto ph = lkrn_test::run_process(PHASMORO_PATH, {"start.cif"}, dir.path());
    ASSERT_EQ(ph.status, 0) << ph.out;
    // A calculated pattern with its structure CIF and the F^2 of every reflection (Hkl 5).
    const std::string job = c.neutron ? "3" : "2";
    std::string lacking;
    ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(
        dir.path() / "start.pcr",
        {{"!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n   0",
          "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n   " +
              job},
         {"!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
          "   0   0   1   0   1   0   0   0   0   3  10   0   0   0",
          "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
          "   0   0   1   0   1   0   0   0   0   3  10  -1   0   5   2"}},
        lacking))
        << lacking;
    const auto r = lkrn_test::run_process(KSTR_PATH, {"start"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;

    const auto ref = lkrn_test::run_fixture_script(
        "cif_ion_types_check.py",
        {"start.cif", "start.hkl", c.neutron ? "neutron" : "xray", "start.ins"}, dir.path());
    ASSERT_EQ(ref.status, 0) << ref.out;
    std::map<std::string, std::pair<std::string, int>> read;
    std::map<std::string, std::string> shelx;
    std::map<std::string, double> content;
    double worst = 1.0;
    int reflections = 0;
    for (const std::string &l : lkrn_test::lines_of(ref.out)) {
        std::istringstream in(l);
        std::string word, label, element;
        int charge = 0;
        if (in >> word && word == "site" && in >> label >> element >> charge)
            read[label] = {element, charge};
        else if (word == "f2")
            in >> reflections >> worst;
        else if (word == "shelx" && in >> label >> element)
            shelx[label] = element;
        else if (double n = 0; word == "content" && in >> element >> n)
            content[element] = n;
    }
    ASSERT_EQ(read.size(), c.sites.size()) << ref.out;
    for (const auto &s : c.sites)
        EXPECT_EQ(read[s[0]], ion_of(s[1])) << s[0] << " " << s[1];
    // The SHELX file (Fou 2) of the same phase, its SFAC types as cctbx names them (and its
    // labels in capitals).
    ASSERT_EQ(shelx.size(), c.sites.size()) << ref.out;
    for (const auto &s : c.sites) {
        std::string label = s[0];
        for (char &ch : label)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(shelx[label], s[1]) << s[0];
    }
    EXPECT_GT(reflections, 10);
    EXPECT_LT(worst, 2e-4) << ref.out;

    // The charge-flipping and EDMA inputs (Fou 7) give the cell content by element, as gemmi
    // counts it in the CIF: the ion's charge ran into the count (Ca+212 for 12 Ca).
    ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(
        dir.path() / "start.pcr", {{"   3  10  -1   0   5   2", "   3  10  -1   0   5   7"}},
        lacking))
        << lacking;
    ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {"start"}, dir.path()).status, 0);
    for (const char *file : {"start.spf", "edma.input"}) {
        std::map<std::string, double> listed;
        for (const std::string &l : lkrn_test::lines_of(lkrn_test::read_file(dir.path() / file)))
            if (l.rfind("composition ", 0) == 0) {
                std::istringstream in(l.substr(12));
                for (std::string w; in >> w;) {
                    const std::size_t d = w.find_first_of("0123456789");
                    ASSERT_NE(d, std::string::npos) << l;
                    listed[w.substr(0, d)] = std::stod(w.substr(d));
                }
            }
        EXPECT_EQ(listed, content) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Ions, KstrCifIons, testing::ValuesIn(Ion_Cases),
                         [](const auto &info) { return info.param.name; });

// The magnetic CIF in P1 of a magnetic phase types every site by the element its scattering
// names, as the structure CIF does: its Typ (MMN3, the Mn3+ magnetic form factor) went into
// the file, which gemmi reads as no element. LaMnO3 (the example) and La0.7Ca0.3MnO3 (a
// mixed site, La and Ca on one position), both in Pnma with k = 0.
TEST(KstrMagneticP1Cif, EverySiteIsTheElementOfItsLabel) {
    const fs::path data = fs::path(LATKERN_TEST_DATA);
    const struct {
        std::string code;
        std::vector<fs::path> files;
    } cases[] = {
        {"lamno3n",
         {data / ".." / ".." / "examples" / "lamno3n" / "lamno3n.pcr",
          data / ".." / ".." / "examples" / "lamno3n" / "LaMnO3_50k.gsas"}},
        {"lcmo", {data / "magnetic" / "lcmo.pcr", data / "magnetic" / "La7Ca3MnO3_50k.gsas"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        lkrn_test::Scratch_Dir dir;
        if (!lkrn_test::references_installed("gemmi", dir.path()))
            GTEST_SKIP() << "python3-gemmi is not installed";
        lkrn_kstr_run_files::copy_into(dir.path(), c.files);
        const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const auto g =
            lkrn_test::run_process(lkrn_test::Reference_Python,
                                   {"-c",
                                    "import sys, gemmi\n"
                                    "b = gemmi.cif.read(sys.argv[1])[0]\n"
                                    "for s in gemmi.make_small_structure_from_block(b).sites:\n"
                                    "    print(s.label, s.element.name)\n",
                                    c.code + "1.mcif"},
                                   dir.path());
        ASSERT_EQ(g.status, 0) << g.out;
        int sites = 0;
        for (const std::string &l : lkrn_test::lines_of(g.out)) {
            std::istringstream in(l);
            std::string label, element;
            if (!(in >> label >> element))
                continue;
            ++sites;
            // Labels are the control file's (La, Mn, O1, Ca) and an image number: La_1, O1_3.
            std::size_t n = 1;
            while (n < label.size() && std::islower(static_cast<unsigned char>(label[n])))
                ++n;
            EXPECT_EQ(element, label.substr(0, n)) << label;
        }
        EXPECT_GE(sites, 20) << g.out;
    }
}

} // namespace
