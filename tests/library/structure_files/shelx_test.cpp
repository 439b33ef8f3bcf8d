// SHELX reader: free-variable and fixed codes, riding atoms, the LATT table, the
// item readers and their start line, real and cctbx-checked files.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/fixed_text.h"
#include "library/structure_files/structure_files.h"
#include "library/structure_files/structure_files_detail.h"
#include "sfiles_test_util.h"

namespace {

namespace sf = lkrn_structure_files;
using sf_test::lines_of;

struct Shelx_Read {
    sf::Cell_Type cell;
    sf::Space_Group_Type spg;
    sf::Atom_List_Type atoms;
};

Shelx_Read read_shelx(const std::vector<std::string> &lines) {
    Shelx_Read r;
    sf_test::reset();
    sf::Read_Shelx_Structure(lines, static_cast<int>(lines.size()), r.cell, r.spg, r.atoms);
    return r;
}

std::vector<std::string> shelx_file_lines(const std::string &name) {
    sf::File_List_Type list;
    sf_test::reset();
    sf::File_To_FileList(sf_test::data_path(name), list);
    std::vector<std::string> lines;
    for (const std::string &l : list.line)
        lines.push_back(l.substr(0, 132));
    return lines;
}

// Reference block of shelx_references.txt for one file.
struct Reference {
    std::vector<double> cell;
    int order = 0;
    int number = 0;
    struct Atom {
        std::string label;
        double x, y, z, occ, ueq;
    };
    std::vector<Atom> atoms;
};

Reference reference(const std::string &file) {
    std::ifstream in(sf_test::data_path("shelx_references.txt"));
    Reference r;
    std::string line;
    bool mine = false;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "file") {
            std::string f;
            s >> f;
            mine = f == file;
        } else if (mine && key == "cell") {
            double v;
            while (s >> v)
                r.cell.push_back(v);
        } else if (mine && key == "group") {
            s >> r.order >> r.number;
        } else if (mine && key == "atom") {
            Reference::Atom a;
            s >> a.label >> a.x >> a.y >> a.z >> a.occ >> a.ueq;
            r.atoms.push_back(a);
        }
    }
    return r;
}

struct Reference_Beta {
    std::string label;
    std::array<double, 6> beta{};
};

// The betas of one file's anisotropic atoms, in the file's order.
std::vector<Reference_Beta> reference_betas(const std::string &file) {
    std::ifstream in(sf_test::data_path("shelx_references.txt"));
    std::vector<Reference_Beta> out;
    std::string line;
    bool mine = false;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "file") {
            std::string f;
            s >> f;
            mine = f == file;
        } else if (mine && key == "beta") {
            Reference_Beta b;
            s >> b.label;
            for (double &v : b.beta)
                s >> v;
            out.push_back(b);
        }
    }
    return out;
}

double riding_parent_ueq() {
    std::ifstream in(sf_test::data_path("shelx_references.txt"));
    std::string key;
    double v = 0.0;
    while (in >> key)
        if (key == "riding_parent_ueq")
            in >> v;
    return v;
}

sf::Atom_List_Type atoms_of(const std::vector<std::string> &lines, std::vector<float> fvar,
                            const sf::Cell_Type &cell) {
    const std::vector<std::string> names = {"C", "H", "fe"};
    sf::Atom_List_Type atoms;
    sf_test::reset();
    sf::Read_Shelx_Atoms(lines, 1, static_cast<int>(lines.size()), static_cast<int>(fvar.size()),
                         fvar, names, cell, atoms);
    return atoms;
}

sf::Cell_Type cubic(float a) {
    sf::Cell_Type cell;
    lkrn_crystal_metrics::set_crystal_cell({a, a, a}, {90.0f, 90.0f, 90.0f}, cell);
    return cell;
}

TEST(ShelxAtoms, OccupancyAndCoordinateCodes) {
    struct Case {
        const char *code;
        float occ;
    };
    const Case cases[] = {{"11.0", 1.0f},  {"10.5", 0.5f},    {"21.0", 0.3f}, {"-21.0", 0.7f},
                          {"30.5", 0.35f}, {"-11.0", -11.0f}, {"1.0", 1.0f},  {"20.0", 10.0f}};
    for (const Case &c : cases) {
        const auto atoms = atoms_of({std::string("C1 1 0.1 0.2 0.3 ") + c.code + " 0.02"},
                                    {0.5f, 0.3f, 0.7f}, cubic(5.0f));
        ASSERT_EQ(atoms.Natoms, 1) << c.code;
        EXPECT_NEAR(atoms.Atom[0].Occ, c.occ, 1e-6f) << c.code;
        EXPECT_FALSE(sf::ERR_Form) << c.code;
    }
    const auto x = atoms_of({"C1 1 10.25 20.5 -10.25 11 0.02"}, {1.0f}, cubic(5.0f));
    ASSERT_EQ(x.Natoms, 1);
    EXPECT_FLOAT_EQ(x.Atom[0].X[0], 0.25f);
    EXPECT_FLOAT_EQ(x.Atom[0].X[1], 10.5f);
    EXPECT_FLOAT_EQ(x.Atom[0].X[2], -10.25f);
}

// PART n sof gives the atoms of its part their sof, coded as one on an atom line, in place of
// the line's own until the next PART; PART 0 and a PART without a sof leave the lines' own.
TEST(ShelxAtoms, PartOccupancyReplacesTheAtomLines) {
    struct Case {
        const char *part;
        const char *atom_sof;
        float occ;
    };
    const Case cases[] = {{"PART 1 21", " 11.0 0.02", 0.3f},    {"PART 2 -21", " 11.0 0.02", 0.7f},
                          {"PART -1 10.5", " 11.0 0.02", 0.5f}, {"PART 1 0.25", " 0.6 0.02", 0.25f},
                          {"PART 3 30.5", " 21.0 0.02", 0.35f}, {"PART 1 21", "", 0.3f},
                          {"PART 1", " 21.0 0.02", 0.3f},       {"PART 0 21", " 10.5 0.02", 0.5f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.part);
        const auto atoms = atoms_of({c.part, std::string("C1 1 0.1 0.2 0.3") + c.atom_sof, "PART 0",
                                     "C2 1 0.2 0.3 0.4 11.0 0.02"},
                                    {0.5f, 0.3f, 0.7f}, cubic(5.0f));
        ASSERT_EQ(atoms.Natoms, 2);
        EXPECT_NEAR(atoms.Atom[0].Occ, c.occ, 1e-6f);
        EXPECT_FLOAT_EQ(atoms.Atom[1].Occ, 1.0f);
        EXPECT_FALSE(sf::ERR_Form);
    }
    // A sof that is no number, or that names a free variable the file lacks, names its line.
    auto atoms =
        atoms_of({"C0 1 0.1 0.2 0.3 11.0 0.02", "PART 1 half", "C1 1 0.1 0.2 0.3 11.0 0.02"},
                 {0.5f, 0.3f}, cubic(5.0f));
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, " => PART: its site occupation factor \"half\" is not a number");
    EXPECT_EQ(sf::ERR_Form_Place.line, 2);
    atoms = atoms_of({"PART 1 41", "C1 1 0.1 0.2 0.3 11.0 0.02"}, {0.5f, 0.3f}, cubic(5.0f));
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess,
              " => Atom C1: its occupancy names a free variable missing on the FVAR line");
    EXPECT_EQ(sf::ERR_Form_Place.line, 2);
}

// Every free variable of the caller's table decodes, past the tenth too.
TEST(ShelxAtoms, FreeVariablesPastTheTenth) {
    std::vector<float> fv(12, 0.5f);
    fv[10] = 0.65f;
    fv[11] = 0.72f;
    struct Case {
        const char *code;
        float occ;
    };
    for (const Case &c : {Case{"111.0", 0.65f}, Case{"-121.0", 0.28f}, Case{"120.5", 0.36f}}) {
        const auto atoms =
            atoms_of({std::string("C1 1 0.1 0.2 0.3 ") + c.code + " 0.02"}, fv, cubic(5.0f));
        ASSERT_EQ(atoms.Natoms, 1) << c.code;
        EXPECT_NEAR(atoms.Atom[0].Occ, c.occ, 1e-6f) << c.code;
        EXPECT_FALSE(sf::ERR_Form) << c.code << sf::ERR_Form_Mess;
    }
}

TEST(ShelxAtoms, FreeVariableMissingFromFvarIsAnError) {
    // A code beyond int too (8.9e29 once converted to int without a check).
    for (const char *code : {"31.0", "8.9e29", "-8.9e29"}) {
        const auto atoms = atoms_of({std::string("O1 1 0.1 0.2 0.3 ") + code + " 0.02"},
                                    {0.5f, 0.3f}, cubic(5.0f));
        EXPECT_TRUE(sf::ERR_Form) << code;
        EXPECT_EQ(sf::ERR_Form_Mess,
                  " => Atom O1: its occupancy names a free variable missing on the FVAR line");
        EXPECT_EQ(sf::ERR_Form_Place.line, 1);
    }
}

TEST(ShelxAtoms, RidingHydrogensTakeTheParentsUeq) {
    sf::Cell_Type cell;
    lkrn_crystal_metrics::set_crystal_cell({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, cell);
    const auto atoms =
        atoms_of(lines_of({"C1 1 0.1 0.2 0.3 11 0.01 0.02 =", "   0.03 0.003 0.002 0.001",
                           "H1 2 0.2 0.2 0.3 11 -1.2", "H2 2 0.2 0.3 0.3 11 -1.5",
                           "C2 1 0.3 0.3 0.3 11 0.02", "H3 2 0.3 0.4 0.3 11 -1.2",
                           "H4 2 0.3 0.4 0.3 11 -0.4"}),
                 {1.0f}, cell);
    ASSERT_EQ(atoms.Natoms, 6);
    const float ueq = static_cast<float>(riding_parent_ueq());
    EXPECT_NEAR(atoms.Atom[0].Ueq, ueq, 2e-7f);
    EXPECT_NEAR(atoms.Atom[1].Ueq, 0.0242110f, 2e-7f);
    EXPECT_NEAR(atoms.Atom[1].Biso, 1.91162f, 2e-5f);
    // The second hydrogen still rides on C1; one after an isotropic parent takes its U.
    EXPECT_NEAR(atoms.Atom[2].Ueq, 1.5f * ueq, 2e-7f);
    EXPECT_NEAR(atoms.Atom[4].Ueq, 1.2f * 0.02f, 1e-7f);
    // -0.4 is no riding code.
    EXPECT_FLOAT_EQ(atoms.Atom[5].Ueq, -0.4f);
    EXPECT_FLOAT_EQ(atoms.Atom[5].Biso, 0.0f);
}

// Displacements carry SHELXL's code 10m + p as the other parameters do (cctbx's reading):
// fixed, on a free variable or its complement, 0 for m -1; a fixed U read as written gave B
// near 800. A riding U takes its parent's U as decoded.
TEST(ShelxAtoms, DisplacementCodes) {
    struct Case {
        const char *code;
        float u;
    };
    const Case cases[] = {{"0.02", 0.02f},  {"10.04", 0.04f}, {"9.995", -0.005f},
                          {"21.0", 0.3f},   {"20.5", 0.15f},  {"-21.0", 0.7f},
                          {"-30.5", 0.15f}, {"-10.03", 0.0f}, {"-0.4", -0.4f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const auto iso = atoms_of({std::string("C1 1 0.1 0.2 0.3 11 ") + c.code},
                                  {0.5f, 0.3f, 0.7f}, cubic(5.0f));
        ASSERT_EQ(iso.Natoms, 1);
        EXPECT_FALSE(sf::ERR_Form);
        EXPECT_NEAR(iso.Atom[0].Ueq, c.u, 1e-6f);
        // The same code on each of the six terms in turn, the others 0.01 (file order U11 U22
        // U33 U23 U13 U12; the list's 11 22 33 12 13 23).
        static constexpr int Slot[6] = {0, 1, 2, 5, 4, 3};
        for (int k = 0; k < 6; ++k) {
            std::array<std::string, 6> w;
            w.fill("0.01");
            w[static_cast<std::size_t>(k)] = c.code;
            const auto an = atoms_of({"O1 1 0.1 0.2 0.3 11 " + w[0] + " " + w[1] + " =",
                                      "   " + w[2] + " " + w[3] + " " + w[4] + " " + w[5]},
                                     {0.5f, 0.3f, 0.7f}, cubic(5.0f));
            ASSERT_EQ(an.Natoms, 1);
            EXPECT_FALSE(sf::ERR_Form);
            for (int j = 0; j < 6; ++j)
                EXPECT_NEAR(an.Atom[0].U[static_cast<std::size_t>(Slot[j])], j == k ? c.u : 0.01f,
                            1e-6f)
                    << "term " << j << " coded " << k;
        }
    }
    const auto ride =
        atoms_of({"C1 1 0.1 0.2 0.3 11 10.03", "H1 2 0.2 0.2 0.3 11 -1.2"}, {1.0f}, cubic(5.0f));
    ASSERT_EQ(ride.Natoms, 2);
    EXPECT_NEAR(ride.Atom[1].Ueq, 0.036f, 1e-6f);
    for (const char *code : {"41.0", "-41.0"}) {
        const auto missing =
            atoms_of({std::string("O1 1 0.1 0.2 0.3 11 ") + code}, {0.5f, 0.3f}, cubic(5.0f));
        EXPECT_TRUE(sf::ERR_Form) << code;
        EXPECT_EQ(sf::ERR_Form_Mess,
                  " => Atom O1: its displacement names a free variable missing on the FVAR line");
    }
}

TEST(ShelxAtoms, LinesThatAreNoAtoms) {
    // UNIT and FVAR lines of atom shape, a one-line anisotropic atom, a label and an
    // SFAC name to normalise, instructions continued after "=" (a REM line is not
    // continued), then the Q peaks after HKLF.
    const auto atoms = atoms_of(
        lines_of({"UNIT 8 12 4 4", "FVAR 1.0 0.5 0.3 0.2 0.1", "REM  a b c d e f", "AFIX 137",
                  "Fe12a 3 0.1 0.2 0.3 11 0.01 0.02 0.03 0.004 0.005 0.006", "C1 1 0.1 0.2 0.3",
                  "C2 1 0.1 0.2 0.3 11 0.02 1.23", "SFAC C 2.31 20.84 1.02 10.21 1.59 =",
                  "  0.57 0.87 51.65 0.22 0.00 0.00 1.0 0.7 12.01", "REM  R1 = 0.0314 =", "HKLF 4",
                  "Q1 1 0.1 0.2 0.3 11 0.05 0.5"}),
        {1.0f}, cubic(5.0f));
    ASSERT_EQ(atoms.Natoms, 3);
    EXPECT_EQ(atoms.Atom[0].Label, "Fe12");
    EXPECT_EQ(atoms.Atom[0].Chem_Symbol, "Fe");
    EXPECT_EQ(atoms.Atom[0].Thermal_Kind, "aniso");
    const lkrn_atoms::Tensor6 u{0.01f, 0.02f, 0.03f, 0.006f, 0.005f, 0.004f};
    for (int k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(atoms.Atom[0].U[k], u[k]) << k;
    EXPECT_EQ(atoms.Atom[1].Label, "C1");
    EXPECT_FLOAT_EQ(atoms.Atom[1].Occ, 1.0f);
    EXPECT_EQ(atoms.Atom[2].Label, "C2");
    EXPECT_FLOAT_EQ(atoms.Atom[2].Ueq, 0.02f);
    EXPECT_FALSE(sf::ERR_Form);
}

// What an atom line leaves out takes SHELXL's defaults, sof 11 (fixed at 1) and U 0.05, free
// variables and PART sofs applied as to a written one; a line of x y z came at occupancy 0.
TEST(ShelxAtoms, ShortLinesTakeTheDefaults) {
    struct Case {
        std::vector<std::string> lines;
        float occ, ueq; // of the last atom
    };
    const Case cases[] = {
        {{"C1 1 0.1 0.2 0.3"}, 1.0f, 0.05f},
        {{"C1 1 0.1 0.2 0.3 10.5"}, 0.5f, 0.05f},
        {{"C1 1 0.1 0.2 0.3 -21"}, 0.7f, 0.05f},
        {{"C1 1 0.1 0.2 0.3 0.25"}, 0.25f, 0.05f},
        {{"C1 1 0.1 0.2 0.3 11 0.02"}, 1.0f, 0.02f},
        {{"PART 1 21", "C1 1 0.1 0.2 0.3"}, 0.3f, 0.05f},
        // A hydrogen riding on a parent that took the default U.
        {{"C1 1 0.1 0.2 0.3", "H1 2 0.2 0.2 0.3 11 -1.5"}, 1.0f, 0.075f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines.back());
        const auto atoms = atoms_of(c.lines, {0.5f, 0.3f}, cubic(5.0f));
        EXPECT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        ASSERT_GE(atoms.Natoms, 1);
        const auto &a = atoms.Atom.back();
        EXPECT_FLOAT_EQ(a.Occ, c.occ);
        EXPECT_EQ(a.Thermal_Kind, "isotr");
        EXPECT_FLOAT_EQ(a.Ueq, c.ueq);
    }
}

// Difference-density peaks (SHELX names them Q and a number) are no atoms, before HKLF as
// after it, with or without their height; a label that only starts with Q is an atom.
TEST(ShelxAtoms, PeaksAreNoAtoms) {
    const auto atoms =
        atoms_of(lines_of({"C1 1 0.1 0.2 0.3 11 0.02", "Q1 1 0.15 0.2 0.3 11 0.05 1.23",
                           "q12 1 0.2 0.2 0.3 11 0.05", "Q3 1 0.25 0.2 0.3",
                           "QA 3 0.3 0.2 0.3 11 0.03", "Q 3 0.35 0.2 0.3 11 0.03",
                           "C2 1 0.4 0.2 0.3 11 0.02", "HKLF 4", "Q4 1 0.1 0.2 0.3 11 0.05 0.5"}),
                 {1.0f}, cubic(5.0f));
    EXPECT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    ASSERT_EQ(atoms.Natoms, 4);
    EXPECT_EQ(atoms.Atom[0].Label, "C1");
    EXPECT_EQ(atoms.Atom[1].Label, "QA");
    EXPECT_EQ(atoms.Atom[2].Label, "Q");
    EXPECT_EQ(atoms.Atom[3].Label, "C2");
}

TEST(ShelxAtoms, AtomsThatCannotBeReadAreDroppedAndReported) {
    struct Case {
        std::vector<std::string> lines;
        const char *mess;
        int line;
    };
    const Case cases[] = {
        {lines_of({"C1 1 0.1 0.2 0.3 11 0.02", "X1 4 0.1 0.2 0.3 11 0.02"}),
         " => Atom X1: scattering type 4 is not on the SFAC line", 2},
        {lines_of({"X0 0 0.1 0.2 0.3 11 0.02", "C1 1 0.1 0.2 0.3 11 0.02"}),
         " => Atom X0: scattering type 0 is not on the SFAC line", 1},
        {lines_of({"C1 1 0.1 0.2 0.3 11 0.02", "C2 1 0.1 0.2 0.3 11 0.01 0.02 ="}),
         " => Atom C2: no line with U33 U23 U13 U12", 2},
        {lines_of({"C1 1 0.1 0.2 0.3 11 0.02", "C2 1 0.1 0.2 0.3 11 0.01 0.02 0.03 =", "",
                   "   0.001 0.002 0.003"}),
         " => Atom C2: no line with U23 U13 U12", 2},
        // Two terms short of the six, and one too many.
        {lines_of({"C1 1 0.1 0.2 0.3 11 0.02", "C3 1 0.1 0.2 0.3 11 0.02 0.03 =", "  0.04 0.00"}),
         " => Atom C3: 10 words, no atom line of 5 to 8 words or of 12 with the six Uij", 2},
        {lines_of({"C1 1 0.1 0.2 0.3 11 0.02",
                   "C4 1 0.1 0.2 0.3 11 0.02 0.03 0.04 =", "  0.001 0.002 0.003 0.004"}),
         " => Atom C4: 13 words, no atom line of 5 to 8 words or of 12 with the six Uij", 2},
        {lines_of({"C1 1 0.1 0.2 0.3 11 0.02", "REM", "C5 1 0.1 0.2 0.3 11 0.02 0.03 0.04 0.05"}),
         " => Atom C5: 10 words, no atom line of 5 to 8 words or of 12 with the six Uij", 3},
        {lines_of({"C1 1 0.1 0.2 0.3 11 0.02", "C6 1 0.1 0.2 0.3 1l.0 0.02"}),
         " => Atom C6: word 6 \"1l.0\" is not a number", 2},
        {lines_of({"C1 1 0.1 0.2 0.3 11 0.02",
                   "C7 1 0.1 0.2 0.3 11 0.01 0.02 0.03 =", "  0.001 O.002 0.003"}),
         " => Atom C7: word 11 \"O.002\" is not a number", 2},
    };
    for (const Case &c : cases) {
        const auto atoms = atoms_of(c.lines, {1.0f}, cubic(5.0f));
        EXPECT_EQ(atoms.Natoms, 1) << c.mess;
        EXPECT_EQ(atoms.Atom[0].Label, "C1");
        EXPECT_TRUE(sf::ERR_Form);
        EXPECT_EQ(sf::ERR_Form_Mess, c.mess);
        EXPECT_EQ(sf::ERR_Form_Place.line, c.line);
    }
}

// Both layouts of a continued anisotropic atom give (U11, U22, U33, U12, U13, U23): the
// Olex2 one (U11 U22 U33 =, then U23 U13 U12) and the SHELXL one (U11 U22 =, then U33 U23
// U13 U12), the "=" also joined to the last number; free-variable codes on the occupancy.
TEST(ShelxAtoms, ContinuedAnisotropicAtomsAndFreeVariables) {
    const auto atoms =
        atoms_of(lines_of({"F1 3 0.16726 0.42638 -0.23772 11.00000 0.03596 0.02944 0.01904 =",
                           " -0.00761 -0.00298 -0.00009", "PART 1",
                           "C7a 1 0.30537 0.70214 0.21212 21.00000 0.03415 0.02081 =",
                           "         0.02014 -0.00399 0.00271 0.00061", "PART 2",
                           "C7b 1 0.40368 0.69420 0.21920 -21.00000 0.02814 0.02120 0.02427=",
                           " -0.00252 -0.00560 0.00546", "PART 0",
                           "N3 2 0.22193 0.43032 0.12983 31.0 0.02131",
                           "C3 1 0.22193 0.43032 0.12983 -31.00000 0.02131"}),
                 {0.35838f, 0.87977f, 0.5f}, cubic(7.0f));
    EXPECT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    ASSERT_EQ(atoms.Natoms, 5);
    struct Expected {
        const char *label;
        float occ;
        lkrn_atoms::Tensor6 u;
    };
    const Expected expected[] = {
        {"F1", 1.0f, {0.03596f, 0.02944f, 0.01904f, -0.00009f, -0.00298f, -0.00761f}},
        {"C7a", 0.87977f, {0.03415f, 0.02081f, 0.02014f, 0.00061f, 0.00271f, -0.00399f}},
        {"C7b", 1.0f - 0.87977f, {0.02814f, 0.02120f, 0.02427f, 0.00546f, -0.00560f, -0.00252f}},
        {"N3", 0.5f, {}},
        {"C3", 0.5f, {}}};
    for (int i = 0; i < 5; ++i) {
        const auto &a = atoms.Atom[static_cast<std::size_t>(i)];
        const Expected &e = expected[i];
        EXPECT_EQ(a.Label, e.label);
        EXPECT_NEAR(a.Occ, e.occ, 1e-6f) << e.label;
        EXPECT_EQ(a.Thermal_Kind, i < 3 ? "aniso" : "isotr") << e.label;
        for (int k = 0; k < 6 && i < 3; ++k)
            EXPECT_FLOAT_EQ(a.U[k], e.u[k]) << e.label << " " << k;
    }
    EXPECT_FLOAT_EQ(atoms.Atom[3].Ueq, 0.02131f);
}

TEST(ShelxStructure, LattTable) {
    using sf::detail::shelx_operator_texts;
    const std::vector<std::string> none;
    const std::vector<std::string> one = {"-X,1/2+Y,1/2-Z"};
    EXPECT_EQ(shelx_operator_texts(none, 1), (std::vector<std::string>{"-X,-Y,-Z"}));
    EXPECT_TRUE(shelx_operator_texts(none, -1).empty());
    EXPECT_EQ(shelx_operator_texts(one, -7),
              (std::vector<std::string>{"-X,1/2+Y,1/2-Z", "X+1/2,Y+1/2,Z"}));
    EXPECT_EQ(shelx_operator_texts(one, 4),
              (std::vector<std::string>{"-X,1/2+Y,1/2-Z", "-X,-Y,-Z", "X,Y+1/2,Z+1/2",
                                        "X+1/2,Y,Z+1/2", "X+1/2,Y+1/2,Z"}));
    EXPECT_EQ(shelx_operator_texts(none, -3),
              (std::vector<std::string>{"X+2/3,Y+1/3,Z+1/3", "X+1/3,Y+2/3,Z+2/3"}));
    EXPECT_EQ(shelx_operator_texts(none, -2), (std::vector<std::string>{"X+1/2,Y+1/2,Z+1/2"}));
    EXPECT_EQ(shelx_operator_texts(none, -5), (std::vector<std::string>{"X,Y+1/2,Z+1/2"}));
    EXPECT_EQ(shelx_operator_texts(none, -6), (std::vector<std::string>{"X+1/2,Y,Z+1/2"}));
    EXPECT_TRUE(shelx_operator_texts(none, -8).empty());

    // Without LATT the centre is added.
    const Shelx_Read r =
        read_shelx(lines_of({"CELL 0.7 5 6 7 90 100 90", "SFAC C", "C1 1 0.1 0.2 0.3"}));
    EXPECT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_EQ(r.spg.Multiplicity, 2);
}

TEST(ShelxStructure, AgreesWithCctbxOnAnInstructionFile) {
    const Reference ref = reference("p21c.ins");
    ASSERT_EQ(ref.atoms.size(), 5u);
    const Shelx_Read r = read_shelx(shelx_file_lines("shelx/p21c.ins"));
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(r.cell.cell[k], ref.cell[static_cast<std::size_t>(k)], 1e-5);
        EXPECT_NEAR(r.cell.ang[k], ref.cell[static_cast<std::size_t>(k + 3)], 1e-4);
    }
    EXPECT_FLOAT_EQ(r.cell.ang_std[1], 0.011f);
    EXPECT_EQ(r.spg.Multiplicity, ref.order);
    ASSERT_EQ(r.atoms.Natoms, 5);
    for (std::size_t k = 0; k < ref.atoms.size(); ++k) {
        const auto &a = r.atoms.Atom[k];
        const auto &e = ref.atoms[k];
        EXPECT_EQ(a.Label, e.label);
        EXPECT_NEAR(a.X[0], e.x, 1e-6);
        EXPECT_NEAR(a.X[1], e.y, 1e-6);
        EXPECT_NEAR(a.X[2], e.z, 1e-6);
        EXPECT_NEAR(a.Occ, e.occ, 1e-6) << e.label;
        EXPECT_NEAR(a.Ueq, e.ueq, 2e-7) << e.label;
        EXPECT_NEAR(a.Biso, 78.95683 * e.ueq, 2e-5) << e.label;
        EXPECT_EQ(a.Mult, 4);
    }
    EXPECT_EQ(r.atoms.Atom[0].U_Kind, "beta");
    EXPECT_EQ(r.atoms.Atom[0].Chem_Symbol, "O");
    EXPECT_EQ(r.atoms.Atom[3].Chem_Symbol, "H");
}

TEST(ShelxStructure, RealResultFileOfNaCl) {
    const Reference ref = reference("NaCl.res");
    const Shelx_Read r = read_shelx(shelx_file_lines("shelx/NaCl.res"));
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_NEAR(r.cell.cell[0], ref.cell[0], 1e-6);
    EXPECT_FLOAT_EQ(r.cell.cell_std[0], 0.000051f);
    EXPECT_EQ(r.spg.Multiplicity, ref.order);
    EXPECT_EQ(r.spg.Multiplicity, 192);
    lkrn_crystallographic_symmetry::Space_Group_Type fm3m;
    lkrn_crystallographic_symmetry::Set_SpaceGroup("F m -3 m", fm3m);
    EXPECT_EQ(r.spg.Multiplicity, fm3m.Multiplicity);
    // The Q peaks after HKLF and END are no atoms.
    ASSERT_EQ(r.atoms.Natoms, 2);
    for (std::size_t k = 0; k < 2; ++k) {
        const auto &a = r.atoms.Atom[k];
        EXPECT_EQ(a.Label, ref.atoms[k].label);
        EXPECT_NEAR(a.Occ, 0.02083f, 1e-6f);
        EXPECT_NEAR(a.Occ, 4.0f / 192.0f, 1e-5f);
        // cctbx gives the occupancy of the site, the library's is per general position.
        EXPECT_NEAR(a.Occ * 192.0f / static_cast<float>(a.Mult), ref.atoms[k].occ, 1e-5);
        EXPECT_EQ(a.Mult, 4);
        EXPECT_NEAR(a.Ueq, ref.atoms[k].ueq, 1e-7);
    }
    EXPECT_EQ(r.atoms.Atom[0].Chem_Symbol, "Cl");
    EXPECT_EQ(r.atoms.Atom[1].Chem_Symbol, "Na");
}

// cctbx's own SHELX files (P 21/n; P 1 with 44 riding hydrogens): every atom kept, as cctbx
// reads them, and the Uij of the anisotropic ones (U12, U13, U23 not zero) turned into the
// control file's betas as cctbx turns them.
TEST(ShelxStructure, EveryAtomOfCctbxFilesWithTheirBetas) {
    struct Case {
        const char *file;
        std::size_t atoms, aniso;
        int order;
    };
    for (const Case &c : {Case{"thpp.ins", 18, 16, 4}, Case{"sucrose_p1.res", 90, 46, 1},
                          Case{"p21c_coded.ins", 5, 2, 4}}) {
        SCOPED_TRACE(c.file);
        const Reference ref = reference(c.file);
        ASSERT_EQ(ref.atoms.size(), c.atoms);
        const Shelx_Read r = read_shelx(shelx_file_lines(std::string("shelx/") + c.file));
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        EXPECT_EQ(r.spg.Multiplicity, ref.order);
        EXPECT_EQ(r.spg.Multiplicity, c.order);
        ASSERT_EQ(r.atoms.Natoms, static_cast<int>(c.atoms));
        const auto betas = reference_betas(c.file);
        ASSERT_EQ(betas.size(), c.aniso);
        const bool coded = std::string(c.file) == "p21c_coded.ins";
        std::size_t aniso = 0;
        for (std::size_t k = 0; k < ref.atoms.size(); ++k) {
            const auto &a = r.atoms.Atom[k];
            const auto &e = ref.atoms[k];
            EXPECT_EQ(lkrn_text::upper(a.Label), e.label);
            EXPECT_NEAR(a.X[0], e.x, 1e-6) << e.label;
            EXPECT_NEAR(a.X[1], e.y, 1e-6) << e.label;
            EXPECT_NEAR(a.X[2], e.z, 1e-6) << e.label;
            EXPECT_NEAR(a.Occ, e.occ, 1e-6) << e.label;
            // A fixed code keeps the float digits of 10 + U (five of U).
            EXPECT_NEAR(a.Ueq, e.ueq, coded ? 1e-6 : 2e-7) << e.label;
            if (a.Thermal_Kind != "aniso")
                continue;
            ASSERT_LT(aniso, betas.size());
            const auto &b = betas[aniso++];
            EXPECT_EQ(lkrn_text::upper(a.Label), b.label);
            EXPECT_EQ(a.U_Kind, "beta");
            // Single precision: a few units of the seventh digit of the largest term.
            const double scale = std::max({b.beta[0], b.beta[1], b.beta[2]});
            for (int j = 0; j < 6; ++j)
                EXPECT_NEAR(a.U[j], b.beta[static_cast<std::size_t>(j)],
                            (coded ? 1e-4 : 1e-6) * scale)
                    << e.label << " beta " << j;
        }
        EXPECT_EQ(aniso, c.aniso);
    }
}

TEST(ShelxStructure, Failures) {
    // A title or a REM line holding "cell" before CELL is text, not the CELL line (the file was
    // refused).
    Shelx_Read r =
        read_shelx(lines_of({"TITL cell test", "REM cell 1 2 3", "CELL 0.7 5 5 5 90 90 90",
                             "SFAC C", "C1 1 0 0 0 11 0.01"}));
    EXPECT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_FLOAT_EQ(r.cell.cell[0], 5.0f);
    EXPECT_EQ(r.atoms.Natoms, 1);
    r = read_shelx(lines_of({"CELL 5 5 5 90 90 90", "SFAC C", "C1 1 0 0 0 11 0.01"}));
    EXPECT_EQ(sf::ERR_Form_Mess, " No CELL line with the wavelength and six cell parameters");

    std::vector<std::string> many = {"CELL 0.7 5 5 5 90 90 90", "LATT -1"};
    for (int k = 0; k < 193; ++k)
        many.push_back("SYMM X,Y,Z");
    r = read_shelx(many);
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, " => Too many symmetry operators: room for 192");

    r = read_shelx(lines_of(
        {"CELL 0.7 5 5 5 90 90 90", "SFAC A B C D E F G H I J K L M N O P", "C1 1 0 0 0 11 0.01"}));
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, " => Too many SFAC names: room for 15");
    EXPECT_EQ(r.atoms.Natoms, 1);
}

TEST(ShelxItems, StartLineCarriedFromSearchToSearch) {
    const auto lines = shelx_file_lines("shelx/p21c.ins");
    const int last = static_cast<int>(lines.size());
    int start = 1;
    std::string title;
    sf::Read_Shelx_Title(lines, start, last, title);
    EXPECT_EQ(title, "test in P2(1)/c");
    std::array<float, 6> cell{}, esd{};
    float wave = 0.0f;
    int z = 0;
    sf::Read_Shelx_Cell(lines, start, last, cell, &esd, &wave, &z);
    EXPECT_FLOAT_EQ(wave, 0.71073f);
    EXPECT_FLOAT_EQ(cell[4], 104.5f);
    EXPECT_FLOAT_EQ(esd[0], 0.0012f);
    EXPECT_EQ(z, 4);
    EXPECT_EQ(start, 3);
    int latt = 0;
    sf::Read_Shelx_Latt(lines, start, last, latt);
    EXPECT_EQ(latt, 1);
    std::array<std::string, 4> ops;
    int nops = 0;
    sf::Read_Shelx_Symm(lines, start, last, nops, ops);
    EXPECT_EQ(nops, 1);
    EXPECT_EQ(ops[0], "-X,1/2+Y,1/2-Z");
    EXPECT_EQ(start, 6);
    std::array<std::string, 15> names;
    std::array<float, 15> unit{};
    int nel = 0;
    sf::Read_Shelx_Sfac_Unit(lines, start, last, nel, names, unit);
    EXPECT_EQ(nel, 3);
    EXPECT_EQ(names[2], "O");
    EXPECT_FLOAT_EQ(unit[1], 12.0f);
    std::array<float, 10> fv{};
    int nfv = 0;
    sf::Read_Shelx_Fvar(lines, start, last, nfv, fv);
    EXPECT_EQ(nfv, 2);
    EXPECT_FLOAT_EQ(fv[1], 0.6f);
    EXPECT_FLOAT_EQ(fv[2], 0.0f);
    // A keyword before the start line is no longer found.
    sf::Read_Shelx_Latt(lines, start, last, latt);
    EXPECT_EQ(latt, 1);
    std::array<std::string, 1> small;
    start = 1;
    sf::Read_Shelx_Symm(lines_of({"SYMM -X,Y,Z", "SYMM X,-Y,Z"}), start, 2, nops, small);
    EXPECT_EQ(nops, 1);
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, " => Too many SYMM lines for the operator list: room for 1");
    // No FVAR: count 1, every entry 1.
    start = 1;
    sf::Read_Shelx_Fvar(lines_of({"SFAC C"}), start, 1, nfv, fv);
    EXPECT_EQ(nfv, 1);
    EXPECT_FLOAT_EQ(fv[5], 1.0f);
}

} // namespace
