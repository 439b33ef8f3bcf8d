/*
 * Checks Read_LKF_Structure, which builds a cell, a space group and an atom list from LKF lines,
 * with the job information on request. Most tests go through read_lkf, which clears the error
 * state, reads, and returns the results together. The error flag and message stay in shared
 * variables, so they must be checked before the next read. The cases follow the completion of
 * atoms (multiplicity, occupancy, betas), the choice of a phase block, what is kept after a
 * failure, and the accepted spellings of a group symbol.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "library/structure_files/structure_files.h"
#include "sfiles_test_util.h"
#include "tests/support/text_table.h"

namespace {

namespace sf = lkrn_structure_files;
using sf_test::lines_of;

// Holds the outputs of one read; info keeps its initial values unless the job information was
// asked for.
struct Lkf_Read {
    sf::Cell_Type cell;
    sf::Space_Group_Type spg;
    sf::Atom_List_Type atoms;
    sf::Job_Info_Type info;
};

// Passes the full line count and, without a phase, leaves the choice of block to the reader. A
// null job pointer means that no job information is wanted.
Lkf_Read read_lkf(const std::vector<std::string> &lines, std::optional<int> phase = std::nullopt,
                  bool job = false) {
    Lkf_Read r;
    sf_test::reset();
    sf::Read_LKF_Structure(lines, static_cast<int>(lines.size()), r.cell, r.spg, r.atoms,
                           std::nullopt, phase, job ? &r.info : nullptr);
    return r;
}

// Uses at(), so a table that is too short throws and fails the test instead of reading past its
// end. Rows and columns count from 0.
float ref_value(const std::vector<std::vector<std::string>> &t, std::size_t row, std::size_t col) {
    return std::stof(t.at(row).at(col));
}

TEST(ReadLkfStructure, P21cMultiplicitiesOccupanciesAndBetas) {
    // References from cctbx (site_symmetry, u_cif_as_u_star as beta).
    const auto ref = test_support::read_text_table("structure_files/lkf_references.txt", '|');
    const Lkf_Read r = read_lkf(lines_of({
        "Title test",
        "Cell 5 6 7 90 100 90",
        "Spgr P 21/c",
        "Atom C1 C 0.1 0.2 0.3",
        "U_ij 0.01 0.02 0.03 0.001 0.002 0.003(1)",
        "Atom Fe1 Fe 0 0 0 0.5",
    }));
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_EQ(r.spg.Number, 14);
    EXPECT_EQ(r.cell.CartType, 'A');
    ASSERT_EQ(r.atoms.Natoms, 2);
    // Table rows 0 and 1 belong to C1 and Fe1, with the multiplicity in column 3 and the occupancy
    // in column 4. Row 2 holds the six betas of C1 from column 1 on.
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(r.atoms.Atom[k].Mult, std::stoi(ref[k][3]));
        EXPECT_FLOAT_EQ(r.atoms.Atom[k].Occ, ref_value(ref, k, 4));
    }
    const sf::Atom_Type &c1 = r.atoms.Atom[0];
    // The line gave U_ij, but the finished atom holds betas, so its kind must change along with
    // its numbers.
    EXPECT_EQ(c1.U_Kind, "beta");
    EXPECT_EQ(c1.Thermal_Kind, "aniso");
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(c1.U[k], ref_value(ref, 2, k + 1), 1e-6f);
    // Deviations go with their terms, as betas: U23 0.003(1) gives a third of beta23.
    EXPECT_NEAR(c1.U_Std[5], ref_value(ref, 2, 6) / 3.0f, 1e-7f);
    // Fe1 has no anisotropic line of its own and must not inherit the one of C1.
    EXPECT_EQ(r.atoms.Atom[1].U_Kind, "none");
}

TEST(ReadLkfStructure, GeneratorsAndFixedOperators) {
    // The two generators give four operators: the identity, the inversion, x+1/2,-y,z and the
    // product of the last two. An atom in a general position therefore has multiplicity 4. No
    // symbol line is present, and with an atom read no error is left.
    Lkf_Read r = read_lkf(lines_of(
        {"cell 5 6 7 90 100 90", "  GEN -x,-y,-z", "gen x+1/2,-y,z", "Atom O1 O 0.1 0.2 0.3"}));
    EXPECT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_EQ(r.spg.Multiplicity, 4);
    EXPECT_EQ(r.atoms.Atom[0].Mult, 4);

    // Without atoms the missing symbol stays reported, with the group built.
    r = read_lkf(lines_of({"cell 5 6 7 90 100 90", "symm x,y,z", "symm -x,-y,-z"}));
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, " Problems reading the Space Group symbol/number");
    EXPECT_EQ(r.spg.Multiplicity, 2);
    EXPECT_EQ(r.atoms.Natoms, 0);
}

TEST(ReadLkfStructure, PhaseBlocksAndJobInformation) {
    std::vector<std::string> lines(50, "! filler");
    lines[0] = "cell 9 9 9 90 90 90";
    lines[9] = "PHASE_1 Garnet";
    lines[10] = "cell 11.5 11.5 11.5 90 90 90";
    lines[11] = "spgr I a -3 d";
    lines[12] = "Atom Ca1 Ca 0.125 0 0.25";
    lines[29] = "PHASE_2 Spinel";
    lines[30] = "TITLE of phase two";
    lines[31] = "cell 8.4 8.4 8.4 90 90 90";
    lines[32] = "spgr F d -3 m";
    lines[49] = "Atom O1 O 0.26 0.26 0.26";
    Lkf_Read r = read_lkf(lines, 2, true);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_FLOAT_EQ(r.cell.cell[0], 8.4f);
    EXPECT_EQ(r.spg.Number, 227);
    ASSERT_EQ(r.atoms.Natoms, 1);
    EXPECT_EQ(r.atoms.Atom[0].Label, "O1");
    // The job information covers only the chosen block, so the phase numbered 2 is the only one
    // counted and sits in slot 0.
    EXPECT_EQ(r.info.num_phases, 1);
    EXPECT_EQ(r.info.phase_name[0], " Spinel");
    EXPECT_EQ(r.info.title, "OF PHASE TWO");

    // Phase 1 runs from its line to the next phase line: two phases seen, no title.
    r = read_lkf(lines, 1, true);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_FLOAT_EQ(r.cell.cell[0], 11.5f);
    EXPECT_EQ(r.info.num_phases, 2);
    EXPECT_EQ(r.info.title, " General Job: Latkern");

    // Beyond the phases: the last line alone.
    r = read_lkf(lines, 3);
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, " Bad Cell Parameters...");

    // 0 and 21 are the values just outside the accepted range of 1 to 20.
    for (int p : {0, 21}) {
        r = read_lkf(lines, p);
        EXPECT_TRUE(sf::ERR_Form);
        EXPECT_EQ(sf::ERR_Form_Mess,
                  " => Phase number out of range (1 to 20): " + std::to_string(p));
    }
    std::vector<std::string> many(22, "phase_x");
    // Too many phases is an error even when phase 1 is asked for, and it is placed on the
    // twenty-second phase line.
    r = read_lkf(many, 1);
    EXPECT_EQ(sf::ERR_Form_Mess, " => Too many phases in this file"); // stored trimmed
    EXPECT_EQ(sf::ERR_Form_Place.line, 22);
}

TEST(ReadLkfStructure, Failures) {
    // The last two fields say what must be left after the failure: the atoms kept and the group
    // number, 0 when no group was built. A null message stands for the text of the symmetry
    // module.
    struct Case {
        std::vector<std::string> lines;
        const char *mess;
        int natoms;
        int number;
    };
    // A bad cell or symbol stops the reading before any atom is kept. A bad atom line costs only
    // that atom: in the fourth case C1 and C3 fail, C2 stays, and the message is that of the first
    // failure. In the fifth C1 is lost through its short U_IJ line and the indented C2 is not
    // taken.
    const Case cases[] = {
        {lines_of({"TITLE cell of sample 5 6 7 90 100 90", "spgr P 1"}), " Bad Cell Parameters...",
         0, 0},
        {lines_of({"Cell 5 6 7 90 100 90", "Atom C1 C 0 0 0"}),
         " Problems reading the Space Group symbol/number", 0, 0},
        {lines_of({"Cell 5 6 7 90 100 90", "Spgr Q 42/x", "Atom C1 C 0 0 0"}), nullptr, 0, 0},
        {lines_of({"Cell 5 6 7 90 100 90", "Spgr P 21/c", "Atom C1 C 0.1 0.2",
                   "Atom C2 C 0.1 0.2 0.3", "Atom C3 C 0.1 0.2"}),
         "Error reading Coordinates of atom:C1", 1, 14},
        {lines_of({"Cell 5 6 7 90 100 90", "Spgr P 21/c", "Atom C1 C 0 0 0",
                   "U_IJ 0.01 0.02 0.03 0.001 0.002", " Atom C2 C 0.1 0.2 0.3"}),
         "  Error reading the anisotropic thermal parameters of atom:C1", 0, 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines[1]);
        const Lkf_Read r = read_lkf(c.lines);
        EXPECT_TRUE(sf::ERR_Form);
        if (c.mess)
            EXPECT_EQ(sf::ERR_Form_Mess, c.mess);
        else // the symmetry module's own message, copied
            EXPECT_EQ(sf::ERR_Form_Mess, lkrn_crystallographic_symmetry::ERR_Symm_Mess);
        EXPECT_EQ(r.atoms.Natoms, c.natoms);
        EXPECT_EQ(r.spg.Number, c.number);
    }
    // The atoms kept after a failing line are still completed.
    const Lkf_Read r = read_lkf(cases[3].lines);
    // Slot 0 now holds C2, since the failed C1 takes no place. Its line gives no occupancy, and in
    // this general position of multiplicity 4 it comes out as 1.
    EXPECT_EQ(r.atoms.Atom[0].Mult, 4);
    EXPECT_FLOAT_EQ(r.atoms.Atom[0].Occ, 1.0f);
    EXPECT_EQ(sf::ERR_Form_Place.line, 3);
}

} // namespace

namespace {

TEST(ReadLkfStructure, FileWithTwoPhasesAndAJob) {
    namespace sf = lkrn_structure_files;
    sf::File_List_Type list;
    sf_test::reset();
    sf::File_To_FileList(sf_test::data_path("pbso4_two_phases.lkf"), list);
    ASSERT_FALSE(sf::ERR_Form);
    Lkf_Read r;
    // The lines come from File_To_FileList and so are padded with blanks to 256 characters, which
    // the reader has to cope with.
    sf::Read_LKF_Structure(list.line, list.nlines, r.cell, r.spg, r.atoms, std::nullopt, 1,
                           &r.info);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_EQ(r.spg.Number, 62);
    ASSERT_EQ(r.atoms.Natoms, 5);
    EXPECT_EQ(r.atoms.Atom[0].Info, " Wyckoff 4c");
    EXPECT_FLOAT_EQ(r.atoms.Atom[0].Charge, 2.0f);
    // Fits a 4c site in group 62, whose general position has multiplicity 8: 4/8 = 0.5.
    EXPECT_FLOAT_EQ(r.atoms.Atom[0].Occ, 0.5f);
    EXPECT_FLOAT_EQ(r.atoms.Atom[4].Occ, 1.0f);
    EXPECT_FLOAT_EQ(r.atoms.Atom[4].X_Std[2], 0.003f);
    EXPECT_EQ(r.atoms.Atom[4].U_Kind, "beta");
    // The job lines stand before the first phase line: phase 1 does not see them.
    EXPECT_EQ(r.info.title, " General Job: Latkern");
    EXPECT_EQ(r.info.num_phases, 2);
    EXPECT_EQ(r.info.phase_name[1], " Rutile");

    // Reading into the same objects must replace them: two atoms afterwards, not five plus two. No
    // job pointer is passed, so r.info still describes phase 1.
    sf::Read_LKF_Structure(list.line, list.nlines, r.cell, r.spg, r.atoms, std::nullopt, 2);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_EQ(r.spg.Number, 136);
    ASSERT_EQ(r.atoms.Natoms, 2);
    // B_ij to beta: beta_11 = B_11 a*^2 / 4.
    EXPECT_NEAR(r.atoms.Atom[0].U[0], 0.0064f / (4.0f * 4.5937f * 4.5937f), 1e-8f);
    EXPECT_FLOAT_EQ(r.atoms.Atom[1].U[2], 0.0079f);
    EXPECT_EQ(r.atoms.Atom[1].Mult, 4);

    sf::Job_Info_Type info;
    // Read over the whole text, the job lines before the first phase are seen, unlike in the phase
    // 1 read above.
    sf::Read_Job_Info(list.line, 1, list.nlines, info);
    EXPECT_EQ(info.title, "PBSO4 AND RUTILE");
    ASSERT_EQ(info.num_patterns, 2);
    EXPECT_EQ(info.pattern_kind[1], "NEUT_TOF");
    EXPECT_FLOAT_EQ(info.dtt2[1], -1.5f);
    EXPECT_EQ(info.cmd_line[0], "-v");
}

} // namespace

namespace {

TEST(ReadLkfStructure, OnlyTheGivenNumberOfLinesIsRead) {
    namespace sf = lkrn_structure_files;
    const auto lines = sf_test::lines_of(
        {"cell 5 5 5 90 90 90", "spgr P 1", "Atom C1 C 0 0 0", "BETA 1 2 3 4 5 6"});
    Lkf_Read r;
    sf_test::reset();
    // With a count of 3 the BETA line stays unread although the vector holds it, so the atom
    // remains isotropic. Taking the line after the last one, as Read_LKF_Atoms does for its range,
    // would break this limit.
    sf::Read_LKF_Structure(lines, 3, r.cell, r.spg, r.atoms);
    ASSERT_EQ(r.atoms.Natoms, 1);
    EXPECT_EQ(r.atoms.Atom[0].Thermal_Kind, "isotr");
}

} // namespace

// The SPGR line in the forms users type: the full symbol with and without blanks, an "e"
// glide, a cctbx-spelled Hall symbol, the number, name their table setting; an incomplete
// symbol, or a full one whose axes are not its group's, is refused by name.
TEST(ReadLkfStructure, SymbolFormsOfTheSpgrLine) {
    // The pairs give the symbol as typed and the expected group number. Blanks may be left out of
    // the full symbol, and the short and full forms with an "e" glide must lead to the same group,
    // 64.
    const std::pair<const char *, int> named[] = {{"P 21/n 21/m 21/a", 62},
                                                  {"P21/n21/m21/a", 62},
                                                  {"C m c e", 64},
                                                  {"C 2/m 2/c 21/e", 64},
                                                  {"A -2yab", 9},
                                                  {"F 41/d -3 2/m :1", 227},
                                                  {"62", 62}};
    for (const auto &[symbol, number] : named) {
        const std::string spgr = std::string("Spgr ") + symbol;
        const Lkf_Read r =
            read_lkf(lines_of({"Cell 5 6 7 90 90 90", spgr.c_str(), "Atom O1 O 0.1 0.2 0.3"}));
        EXPECT_FALSE(sf::ERR_Form) << symbol << sf::ERR_Form_Mess;
        EXPECT_EQ(r.spg.Number, number) << symbol;
        // Whatever form was typed, even a bare number, the group must end up with a Hall symbol.
        EXPECT_FALSE(r.spg.Hall_Symbol.empty()) << symbol;
    }
    // The first symbol lacks its third axis. The second differs from the accepted "P 21/n 21/m
    // 21/a" only by 2 in place of 21 on the first axis.
    for (const char *symbol : {"P 21/n 21/m", "P 2/n 21/m 21/a"}) {
        const std::string spgr = std::string("Spgr ") + symbol;
        read_lkf(lines_of({"Cell 5 6 7 90 90 90", spgr.c_str(), "Atom O1 O 0.1 0.2 0.3"}));
        EXPECT_TRUE(sf::ERR_Form) << symbol;
        // The message must quote the symbol as typed, so that users can find it in their own text.
        EXPECT_NE(sf::ERR_Form_Mess.find(symbol), std::string::npos) << sf::ERR_Form_Mess;
    }
}
