// The geometry menu through its options: the current cell, zone axes and basis changes
// against gemmi, angles of directions against gemmi and numpy, the Euler frame against scipy,
// planes of a zone against cctbx and numpy, and the indexing of a face's edges by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

#include "tests/tools/tabulon/tabulon_calculations_util.h"

namespace {

using namespace tabulon_test;
namespace tabu = lkrn_tabulon;
using lkrn_vec3::Vec3i;

// Three different edges and one angle off 90 degrees make a swapped axis or angle change the
// results.
constexpr const char *Mono = "5 6 7 90 100 90";
constexpr const char *No_Cell = " -> The unit cell must be given first !";

// A cell typed in the cell sub-menu, frame letter first.
std::string set_cell(const std::string &params, const std::string &letter = "C") {
    // 1 selects the entry of a cell, the blank line answers the wait after it and 0 leaves the
    // sub-menu.
    return run_with_input("1\n" + letter + "\n" + params + "\n\n0\n", tabu::Unit_Cell_Menu);
}

// A failed ASSERT here returns from this helper only: the failure is recorded, but the calling
// test goes on.
void fresh_cell(const std::string &params, const std::string &letter = "C") {
    fresh_run();
    set_cell(params, letter);
    ASSERT_TRUE(tabu::Current_Cell_Given);
}

// NAN stands for a number that was not found. EXPECT_NEAR fails on it, because a comparison with
// NAN is false, so a missing line cannot pass as a zero.
double first_number(const std::string &line, const std::string &after) {
    const auto v = numbers_after(line, after);
    return v.empty() ? NAN : v[0];
}

TEST(TabulonGeometry, TheCellIsTakenOverOnceAndNeverReplacesATypedOne) {
    fresh_run();
    const std::string batio3 = std::string(LATKERN_TEST_DATA) + "/tabulon/batio3_p4mm.lkf";
    const std::string nacl = std::string(LATKERN_TEST_DATA) + "/tabulon/nacl_charged.lkf";
    // The structure is read through the atomistics menu, so the cell can reach the geometry menu
    // only through the shared state of the program.
    run_with_input("2\n" + batio3 + "\n\n0\n", tabu::Atomistics_Menu);
    std::string out = run_with_input("1\n2\n\n0\n0\n", tabu::Geometry_Menu);
    EXPECT_TRUE(tabu::Current_Cell_Given);
    // 4.2 is the c edge of the structure just read, so the cell came across without being typed.
    EXPECT_FLOAT_EQ(tabu::Current_Cell.cell[2], 4.2f);
    EXPECT_EQ(count_of(out, " -> You have to provide first the cell parameters!"), 0);
    // A typed cell replaces it; a later structure does not.
    run_with_input("1\n1\nC\n" + std::string(Mono) + "\n\n0\n0\n", tabu::Geometry_Menu);
    run_with_input("2\n" + nacl + "\n\n0\n", tabu::Atomistics_Menu);
    // Entering the geometry menu and leaving at once gives a takeover its chance to happen. The
    // checks below still find the typed edges and angle.
    run_with_input("0\n", tabu::Geometry_Menu);
    EXPECT_FLOAT_EQ(tabu::Current_Cell.cell[0], 5.0f);
    EXPECT_FLOAT_EQ(tabu::Current_Cell.ang[1], 100.0f);
}

TEST(TabulonGeometry, FrameLettersAndCellAnswers) {
    struct Case {
        std::string letter;
        char stored;
        // Selects the expected first element of Cr_Orth_cel: the full edge 5 when true, 5 sin(100)
        // = 4.924 when false.
        bool x_along_a;
    };
    // Only A and a select x along a, and the letter is stored in the case typed. Any other answer
    // here, even A after a blank, falls back to C.
    const Case cases[] = {{"A", 'A', true},  {"a", 'a', true}, {"C", 'C', false}, {"c", 'c', false},
                          {"B", 'C', false}, {"", 'C', false}, {" A", 'C', false}};
    for (const Case &c : cases) {
        fresh_cell(Mono, c.letter);
        EXPECT_EQ(tabu::Current_Cell.CartType, c.stored) << "[" << c.letter << "]";
        // x // a puts a on the first axis; z // c tilts it by beta - 90.
        EXPECT_NEAR(tabu::Current_Cell.Cr_Orth_cel(0, 0),
                    c.x_along_a ? 5.0 : 5.0 * std::sin(100.0 * M_PI / 180.0), 1e-4)
            << "[" << c.letter << "]";
    }
    // Angles typed as zero are taken as 90 degrees.
    fresh_cell("5 6 7 0 0 0");
    EXPECT_EQ(tabu::Current_Cell.ang[0], 90.0f);
    EXPECT_EQ(tabu::Current_Cell.ang[1], 90.0f);
    EXPECT_EQ(tabu::Current_Cell.ang[2], 90.0f);
    // Five numbers, and a cell the library cannot build: the error line, the old cell kept.
    for (const std::string bad : {"5 5 5 90 90", "0 6 7 90 90 90"}) {
        // Both answers leave edge 5 from the cell set just above. In the second, the first edge is
        // 0, so a partial overwrite would show in cell[0].
        const std::string out = set_cell(bad);
        EXPECT_EQ(count_of(out, " -> Error in the unit cell parameters ... retry!"), 1) << bad;
        EXPECT_EQ(tabu::Current_Cell.cell[0], 5.0f) << bad;
    }
    // Show without a cell; a blank cell answer leaves for the geometry menu at once; an
    // unknown answer and a leading blank.
    fresh_run();
    std::string out = run_with_input("2\n\n0\n", tabu::Unit_Cell_Menu);
    EXPECT_EQ(count_of(out, " -> You have to provide first the cell parameters!"), 1);
    // The sub-menu text appears once: after the blank answer it is not printed again.
    out = run_with_input("1\nC\n\n", tabu::Unit_Cell_Menu);
    EXPECT_EQ(count_of(out, " [2] Show current Cell type"), 1);
    EXPECT_FALSE(tabu::Current_Cell_Given);
    // The blank before 1 keeps the answer from selecting the entry of a cell, so the prompt for
    // the Cartesian system never appears.
    out = run_with_input("x\n\n 1\n", tabu::Unit_Cell_Menu);
    EXPECT_EQ(count_of(out, " => Press <enter> to continue ..."), 1);
    EXPECT_EQ(count_of(out, "Cartesian System choice"), 0);
}

TEST(TabulonGeometry, MonoclinicMetricsAgreeWithGemmi) {
    fresh_run();
    const std::string out = set_cell(Mono);
    // Records are keyed by their third field, the name of the quantity. A name missing from the
    // file would give an empty vector, and indexing that is undefined.
    std::map<std::string, std::vector<double>> ref;
    for (const auto &r : calculation_records("metric"))
        ref[r[2]] = numbers(r[3]);
    const lkrn_crystal_metrics::Cell_Type &c = tabu::Current_Cell;
    EXPECT_NEAR(c.CellVol, ref["volume"][0], 1e-3);
    // The volume is checked as stored and as printed. By hand it is 5 x 6 x 7 x sin(100) = 206.81.
    EXPECT_NEAR(first_number(out, "Direct Cell Volume ="), ref["volume"][0], 1e-4);
    for (std::size_t k = 0; k < 3; ++k) {
        // The reciprocal record holds six numbers, three lengths and then three angles, hence the
        // offset of 3 for the angles.
        EXPECT_NEAR(c.rcell[k], ref["reciprocal"][k], 1e-6);
        EXPECT_NEAR(c.rang[k], ref["reciprocal"][k + 3], 1e-3);
        // The nine reference values are stored row by row. Element (0, 2) is at index 2, with 5 x
        // 7 x cos(100) = -6.078.
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_NEAR(c.GD(k, j), ref["GD"][3 * k + j], 1e-4);
    }
}

TEST(TabulonGeometry, ZoneAxesOfTwoPlanes) {
    // No cell is set: the axis is the cross product of the two index triples and needs no metric.
    fresh_run();
    struct Case {
        // The whole output row: the two planes, then their axis.
        std::string h1, h2, line;
    };
    // The axis is not reduced to its smallest indices: (1 1 0) x (1 -1 0) gives 0 0 -2, not 0 0
    // -1. Parallel planes give 0 0 0 and no error.
    const Case cases[] = {
        {"1 0 0", "0 1 0", "         1   0   0         0   1   0         0   0   1"},
        {"1 1 0", "1 -1 0", "         1   1   0         1  -1   0         0   0  -2"},
        {"1 0 0", "2 0 0", "         1   0   0         2   0   0         0   0   0"},
    };
    for (const Case &c : cases) {
        const auto lines =
            lines_of(run_with_input(c.h1 + "\n" + c.h2 + "\n\n\n", tabu::Zone_Axis_Two_Planes));
        const auto at = std::find(lines.begin(), lines.end(), c.line);
        ASSERT_NE(at, lines.end()) << c.h1 << " x " << c.h2;
        // The row must come directly below the rule of the table header. The ASSERT above keeps at
        // - 1 and the dereference valid.
        EXPECT_EQ(*(at - 1), "     ==============    ==============     ============ ");
    }
    // Indices typed without blanks are read as one number, not three.
    const std::string out = run_with_input("110\n\n", tabu::Zone_Axis_Two_Planes);
    EXPECT_EQ(count_of(out, " -> Error in the indices ... retry!"), 1);
}

TEST(TabulonGeometry, BasisChangesAgreeWithGemmi) {
    for (const auto &r : calculation_records("basis")) {
        // Each record names its cell, which is set afresh here so that no record depends on the
        // one before.
        fresh_cell(r[1] == "cubic4" ? "4 4 4 90 90 90" : Mono);
        // Typed in upper case, echoed in lower case.
        std::string typed = r[2];
        // The cast is needed because std::toupper is undefined for a negative char.
        for (char &ch : typed)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const std::string out = run_with_input(typed + "\n\n\n", tabu::Basis_Change_Cell);
        EXPECT_EQ(count_of(out, " => Matrix corresponding to trasformation: " + r[2] + "\n"), 1);
        // first_number takes the first match of a label, so the text is cut at the heading of the
        // new cell to keep earlier output out. If the heading is absent, substr throws and the
        // test fails.
        const std::string after = out.substr(out.find(" => New metric information <="));
        // Six numbers in the order a, b, c, alpha, beta, gamma.
        const std::vector<double> want = numbers(r[3]);
        EXPECT_NEAR(first_number(after, "a ="), want[0], 1e-4) << r[2];
        EXPECT_NEAR(first_number(after, "b ="), want[1], 1e-4) << r[2];
        EXPECT_NEAR(first_number(after, "c ="), want[2], 1e-4) << r[2];
        EXPECT_NEAR(first_number(after, "alpha ="), want[3], 1e-3) << r[2];
        EXPECT_NEAR(first_number(after, "beta ="), want[4], 1e-3) << r[2];
        EXPECT_NEAR(first_number(after, "gamma ="), want[5], 1e-3) << r[2];
        // The current cell does not change.
        EXPECT_EQ(tabu::Current_Cell.cell[0], r[1] == "cubic4" ? 4.0f : 5.0f);
    }
    fresh_cell("4 4 4 90 90 90");
    // Each new axis is one row of the matrix: 2a+b gives 2 1 0 and -b gives 0 -1 0. Its
    // determinant is 2, so the change is accepted.
    const auto rows =
        lines_with(run_with_input("2a+b,c,-b\n\n\n", tabu::Basis_Change_Cell), "           ");
    EXPECT_NE(std::find(rows.begin(), rows.end(), "           2.00000  1.00000  0.00000"),
              rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "           0.00000 -1.00000  0.00000"),
              rows.end());
    // A singular matrix is refused; so is an expression the parser cannot read.
    std::string out = run_with_input("a,a,c\n\n\n", tabu::Basis_Change_Cell);
    // Two equal rows make the determinant zero. The symbol itself is readable, so this refusal
    // differs from the one for an illegal symbol.
    EXPECT_EQ(count_of(out, " => The transformation matrix of a,a,c is singular!"), 1);
    EXPECT_EQ(count_of(out, "New metric information"), 0);
    out = run_with_input("a+b+c-a,b,c\n\n\n", tabu::Basis_Change_Cell);
    // The message names only the component that could not be read, up to the first comma, and not
    // the whole expression.
    EXPECT_EQ(count_of(out, " => The provided symbol is illegal: a+b+c-a\n"), 1);
}

TEST(TabulonGeometry, OptionsThatNeedACellRefuseWithoutOne) {
    fresh_run();
    // Each option gets its own visit to the menu: the option number, a blank line for the wait and
    // 0 to leave. One refusal is expected per visit.
    for (int option = 3; option <= 12; ++option) {
        const std::string out =
            run_with_input(std::to_string(option) + "\n\n0\n", tabu::Geometry_Menu);
        EXPECT_EQ(count_of(out, No_Cell), 1) << option;
    }
    // Option 2 is outside the loop because it works without a cell.
    EXPECT_EQ(count_of(run_with_input("2\n\n0\n", tabu::Geometry_Menu), No_Cell), 0);
}

TEST(TabulonGeometry, DirectionsOfCubicAndHexagonalCells) {
    fresh_cell("5 5 5 90 90 90");
    // With a = 5, [1 0 0] has Cartesian components 5 0 0 and 25 0 0 in the last group, the metric
    // applied to it. The cosine with [1 1 0] is 25 / (5 x 7.0711) = 0.7071, so 45 degrees.
    std::string out = run_with_input("1 0 0\n1 1 0\n\n\n", tabu::Angle_Direct_Directions);
    EXPECT_EQ(count_of(out, "     First:  1.0000  0.0000  0.0000    5.0000  0.0000  0.0000     "
                            "25.000    0.000    0.000\n"),
              1);
    EXPECT_EQ(count_of(out, "     Angle:  45.00000 degrees  or  180-Angle: 135.00000\n"), 1);
    // [1 1 0] is 5 x sqrt(2) = 7.0711 long, so its unit components are 1 / 7.0711 = 0.1414.
    // Multiplied by 25 they give the reciprocal components, 3.5355.
    out = run_with_input("1 1 0\n\n", tabu::Direct_To_Reciprocal_Unit_Vector);
    EXPECT_EQ(count_of(out, "                        [uvw] : [   1.0000   1.0000   0.0000]  -> "
                            "Unit vector: [   0.1414   0.1414   0.0000]\n"),
              1);
    EXPECT_EQ(count_of(out, "   Cartesian Unit vector[uvw]c: [   0.7071   0.7071   0.0000]\n"), 1);
    EXPECT_EQ(count_of(out, "  Reciprocal Unit vector[hkl]*: [   3.5355   3.5355   0.0000]*\n"), 1);
    // The reverse way: (1 0 0)* has length 1/5, so its unit vector has component 5, and 5 / 25 =
    // 0.2 in direct space.
    out = run_with_input("1 0 0\n\n", tabu::Reciprocal_To_Direct_Unit_Vector);
    EXPECT_EQ(count_of(out, "                        [hkl]*: [   1.0000   0.0000   0.0000]  -> "
                            "Unit vector: [   5.0000   0.0000   0.0000]\n"),
              1);
    EXPECT_EQ(count_of(out, "   Cartesian Unit vector[hkl]c: [   1.0000   0.0000   0.0000]\n"), 1);
    EXPECT_EQ(count_of(out, "      Direct Unit vector[uvw] : [   0.2000   0.0000   0.0000]*\n"), 1);
    // Equal directions, zero directions, a half component, a blank second answer.
    out = run_with_input("1 1 1\n1 1 1\n\n\n", tabu::Angle_Direct_Directions);
    // Rounding can push the cosine of two equal directions just above 1, where acos gives NAN. The
    // exact zero expected here covers that case.
    EXPECT_EQ(count_of(out, "     Angle:   0.00000 degrees  or  180-Angle: 180.00000\n"), 1);
    // A zero vector has no length to divide by, so it is refused before any angle is printed.
    out = run_with_input("0 0 0\n1 0 0\n\n\n", tabu::Angle_Direct_Directions);
    EXPECT_EQ(count_of(out, " -> One of the directions is [0 0 0] ... retry!"), 1);
    out = run_with_input("0 0 0\n\n\n", tabu::Direct_To_Reciprocal_Unit_Vector);
    EXPECT_EQ(count_of(out, " -> The directions is [0 0 0] ... retry!"), 1);
    // Components may be fractions, so 0.5 raises no error. The blank second answer then leaves
    // without an angle.
    out = run_with_input("0.5 0 0\n\n", tabu::Angle_Direct_Directions);
    EXPECT_EQ(count_of(out, "Angle:"), 0);
    EXPECT_EQ(count_of(out, " -> Error in the indices"), 0);
    out = run_with_input("1 a 0\n\n", tabu::Angle_Direct_Directions);
    EXPECT_EQ(count_of(out, " -> Error in the indices ... retry!"), 1);

    // With gamma = 120 the reciprocal angle is 60, and a* lies 30 degrees from a. Mistaking one
    // space for the other would therefore show in the printed angle.
    fresh_cell("3 3 5 90 90 120");
    out = run_with_input("1 0 0\n0 1 0\n\n\n", tabu::Angle_Reciprocal_Directions);
    EXPECT_EQ(count_of(out, "     Angle:  60.00000 degrees  or  180-Angle:  120.00000\n"), 1);
    out = run_with_input("1 0 0\n1 0 0\n\n\n", tabu::Angle_Reciprocal_Direct_Directions);
    EXPECT_EQ(count_of(out, "     Angle:  30.00000 degrees  or 180-Angle: 150.00000\n"), 1);
    // [5] lists the reciprocal components of [uvw] first.
    EXPECT_EQ(lines_with(out, "  u-Second:  9.0000 -4.5000  0.0000").size(), 1u);
}

TEST(TabulonGeometry, AnglesOfMonoclinicDirectionsAgreeWithGemmi) {
    fresh_cell(Mono);
    // Each kind of record goes with the menu option that computes the same angle.
    const std::pair<const char *, void (*)()> options[] = {
        {"angle3", tabu::Angle_Direct_Directions},
        {"angle4", tabu::Angle_Reciprocal_Directions},
        {"angle5", tabu::Angle_Reciprocal_Direct_Directions}};
    for (const auto &[kind, option] : options) {
        const auto refs = calculation_records(kind);
        ASSERT_EQ(refs.size(), 6u);
        std::string input;
        for (const auto &r : refs)
            input += r[1] + "\n" + r[2] + "\n\n";
        const auto lines = lines_with(run_with_input(input + "\n", option), "     Angle:");
        // All pairs run in one call, so lines and records are matched by position. One refused
        // pair would shift the rest, hence the size check first.
        ASSERT_EQ(lines.size(), refs.size()) << kind;
        for (std::size_t i = 0; i < refs.size(); ++i)
            EXPECT_NEAR(first_number(lines[i], "Angle:"), std::stod(refs[i][3]), 1e-4)
                << kind << " " << refs[i][1] << " / " << refs[i][2];
    }
}

TEST(TabulonGeometry, EulerFrameAgreesWithScipy) {
    fresh_cell("5 5 5 90 90 90");
    // Field 1 holds the three Euler angles, and fields 2 to 4 the vectors u, v and w they should
    // give.
    for (const auto &r : calculation_records("euler")) {
        const std::string out = run_with_input(r[1] + "\n\n", tabu::Euler_Angles_Frame);
        const char *names[] = {" => u =(", " => v =(", " => w =("};
        for (std::size_t k = 0; k < 3; ++k) {
            const auto got = numbers_after(out, names[k]);
            const auto want = numbers(r[2 + k]);
            ASSERT_EQ(got.size(), 3u);
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_NEAR(got[i], want[i], 1e-5) << r[1] << " " << names[k];
        }
    }
    // The angles of [1 0 0] and [0 0 1]* with the standard frame.
    std::string out = run_with_input("0 0 0\n1 0 0\n0 0 1\n\n\n", tabu::Euler_Angles_Frame);
    // The first three rows belong to the direct vector and the last three to the reciprocal one,
    // although both are labelled h. With zero angles u is along x and w along z.
    EXPECT_EQ(lines_with(out, "    Angle("),
              (std::vector<std::string>{"    Angle(u,h) =   0.00000 Complementary: 180.00000",
                                        "    Angle(v,h) =  90.00000 Complementary:  90.00000",
                                        "    Angle(w,h) =  90.00000 Complementary:  90.00000",
                                        "    Angle(u,h) =  90.00000 Complementary:  90.00000",
                                        "    Angle(v,h) =  90.00000 Complementary:  90.00000",
                                        "    Angle(w,h) =   0.00000 Complementary: 180.00000"}));
    // The closing bracket with a star marks the heading of the reciprocal vector only.
    EXPECT_EQ(count_of(out, "]* with vectors u,v & w are:"), 1);
    // Errors: two angles; a letter among the components asks the same prompt again; a zero
    // vector is refused in the same way.
    out = run_with_input("0 0\n\n", tabu::Euler_Angles_Frame);
    EXPECT_EQ(count_of(out, " -> Error in the angles ... retry!"), 1);
    // The answers are the three angles, a vector with a letter, a blank for the wait, the zero
    // vector and blanks to leave. The prompt thus appears three times: at first and after each of
    // the two errors.
    out = run_with_input("0 0 0\n1 x 0\n\n0 0 0\n\n\n", tabu::Euler_Angles_Frame);
    EXPECT_EQ(count_of(out, " -> Error in the components ... retry!"), 1);
    EXPECT_EQ(count_of(out, " -> The directions is [0 0 0] ... retry!"), 1);
    EXPECT_EQ(count_of(out, " => Enter the components of a direct space vector"), 3);
}

TEST(TabulonGeometry, PlanesAtAZoneAxis) {
    fresh_cell("4 4 4 90 90 90");
    std::string out =
        run_with_input("1 0 0\n0 0 1\n0 180\n2\n\n\n", tabu::List_Planes_At_Zone_Axis);
    // The answers were the plane, the zone axis, the range of angles and dmin, in that order.
    const auto lines = lines_with(out, "    #");
    ASSERT_GE(lines.size(), 6u);
    // (1 3 0) makes acos(1 / sqrt(10)) = 71.565 degrees with (1 0 0), and the row gives the
    // supplement, 108.435. Its d is 4 / sqrt(10) = 1.265, so a row may lie below the dmin of 2
    // typed here.
    EXPECT_EQ(
        std::vector<std::string>(lines.begin(), lines.begin() + 6),
        (std::vector<std::string>{"    #    1  (hkl):   0   1   0  Angle:   90.000 degrees",
                                  "    #    2  (hkl):   0  -1   0  Angle:   90.000 degrees",
                                  "    #    3  (hkl):   1   3   0  Angle:  108.435 degrees",
                                  "    #    4  (hkl):   1   2   0  Angle:  116.565 degrees",
                                  "    #    5  (hkl):   1   1   0  Angle:  135.000 degrees",
                                  "    #    6  (hkl):   1  -1   0  Angle:  135.000 degrees"}));
    // Twelve characters hold the row marker and number. Skipping them checks the last plane
    // without fixing how many rows there are.
    EXPECT_EQ(lines.back().substr(12, 18), "(hkl):   3  -2   0");
    EXPECT_EQ(
        count_of(out, " => List of planes intersecting (  1  0  0) at the zone axis: [  0  0  1]"),
        1);
    // Reversed range, a plane out of the zone, and the error lines.
    EXPECT_EQ(
        count_of(run_with_input("1 0 0\n0 0 1\n180 0\n2\n\n\n", tabu::List_Planes_At_Zone_Axis),
                 "    #"),
        0);
    // (0 0 1) does not belong to the zone [0 0 1], as 0 x 0 + 0 x 0 + 1 x 1 is not zero, so there
    // is nothing to list.
    EXPECT_EQ(
        count_of(run_with_input("0 0 1\n0 0 1\n0 180\n2\n\n\n", tabu::List_Planes_At_Zone_Axis),
                 "    #"),
        0);
    // Each input stops at the answer that is wrong: a letter in the indices, one limit in place of
    // two, then a zero and a negative dmin.
    const std::pair<std::string, std::string> errors[] = {
        {"1 0 x\n", " -> Error in the indices ... retry!"},
        {"1 0 0\n0 0 1\n10\n", " -> Error in ang1-ang2 ... retry!"},
        {"1 0 0\n0 0 1\n0 180\n0\n", " -> Error in dmin ... retry!"},
        {"1 0 0\n0 0 1\n0 180\n-1\n", " -> Error in dmin ... retry!"}};
    for (const auto &[input, message] : errors)
        EXPECT_EQ(count_of(run_with_input(input + "\n\n", tabu::List_Planes_At_Zone_Axis), message),
                  1)
            << input;

    // The monoclinic cell against a numpy enumeration of the same box and rules.
    fresh_cell(Mono);
    out = run_with_input("1 0 0\n0 0 1\n0 180\n1\n\n\n", tabu::List_Planes_At_Zone_Axis);
    const auto listed = lines_with(out, "    #");
    const auto refs = calculation_records("zoneplanes");
    ASSERT_EQ(listed.size(), refs.size());
    for (std::size_t i = 0; i < refs.size(); ++i) {
        // Four numbers follow the label: h, k, l and the angle.
        const auto v = numbers_after(listed[i], "(hkl)");
        ASSERT_EQ(v.size(), 4u);
        // Rows and records are compared at the same position, so the order of the list is checked
        // too.
        EXPECT_EQ(numbers(refs[i][1]), std::vector<double>(v.begin(), v.begin() + 3)) << i;
        // The angle is printed with three decimals, so rounding alone can account for 5e-4.
        EXPECT_NEAR(v[3], std::stod(refs[i][2]), 6e-4) << refs[i][1];
    }
}

TEST(TabulonGeometry, LatticeVectorsOfAReciprocalPlane) {
    fresh_cell("4 4 4 90 90 90");
    tabu::Plane_Vector_List_Type list;
    // In reciprocal space the limit is a spacing: 2.0 admits vectors up to 1/2 long. With a = 4,
    // (1 1 0) at 0.354 is in and (2 1 0) at 0.559 is out. (2 0 0) reaches 0.5 but is a multiple of
    // (1 0 0), and is not listed.
    tabu::Get_Plane_Lattice_Vectors({1, 0, 0}, {0, 1, 0}, 2.0f, tabu::Current_Cell, list);
    const std::vector<Vec3i> want = {{-1, -1, 0}, {-1, 0, 0}, {-1, 1, 0}, {0, -1, 0},
                                     {0, 1, 0},   {1, -1, 0}, {1, 0, 0},  {1, 1, 0}};
    // The loop below indexes modulus and cartesian by the positions of want, so a different count
    // must stop the test first.
    ASSERT_EQ(list.count, 8);
    EXPECT_EQ(list.indices, want);
    for (std::size_t m = 0; m < want.size(); ++m) {
        const bool diagonal = want[m][0] != 0 && want[m][1] != 0;
        EXPECT_NEAR(list.modulus[m], diagonal ? std::sqrt(2.0) / 4 : 0.25, 1e-6);
        // In the frame of the plane: x along (1 0 0), y on the side of (0 1 0), z = 0.
        EXPECT_NEAR(list.cartesian[m][0], 0.25 * want[m][0], 1e-6);
        EXPECT_NEAR(list.cartesian[m][1], 0.25 * want[m][1], 1e-6);
        EXPECT_NEAR(list.cartesian[m][2], 0.0, 1e-6);
    }
    // Entries 6 and 1 are (1 0 0) and (-1 0 0), opposite vectors, so the expected angle depends on
    // the order checked above.
    EXPECT_FLOAT_EQ(tabu::Angle_From_Norms(list.cartesian[6], list.modulus[6], list.cartesian[1],
                                           list.modulus[1]),
                    180.0f);
    // A limit shorter than every vector lists nothing.
    tabu::Get_Plane_Lattice_Vectors({1, 0, 0}, {0, 1, 0}, 5.0f, tabu::Current_Cell, list);
    EXPECT_EQ(list.count, 0);
}

// The direct lattice vectors of a plane, as the face options take them: every primitive
// vector up to the length, as gemmi measures them, in an oblique net as in a square one.
TEST(TabulonGeometry, LatticeVectorsOfADirectPlaneAreGemmis) {
    for (const auto &r : calculation_records("lattice")) {
        SCOPED_TRACE(r[1] + " " + r[2] + " " + r[3] + " " + r[4]);
        // The fields are the cell, the two vectors that span the plane, the longest length and the
        // expected vectors separated by semicolons.
        fresh_cell(r[1]);
        const auto a1 = numbers(r[2]), a2 = numbers(r[3]);
        // The cast drops any fraction, so the vectors in the records must have whole components.
        const auto as_int = [](const std::vector<double> &v) {
            return Vec3i{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])};
        };
        // The last argument "R" asks for direct vectors, for which the limit is a length and not a
        // spacing. Leaving it out, as the test above does, gives the reciprocal plane.
        tabu::Plane_Vector_List_Type list;
        tabu::Get_Plane_Lattice_Vectors(as_int(a1), as_int(a2), std::stof(r[4]), tabu::Current_Cell,
                                        list, "R");
        // Sets make the comparison independent of order, but they also hide a vector listed twice.
        // The key must have the same spacing as the text in the records.
        std::set<std::string> listed;
        for (const Vec3i &v : list.indices) {
            std::ostringstream key;
            key << v[0] << " " << v[1] << " " << v[2];
            listed.insert(key.str());
        }
        const auto want = split(r[5], ';');
        EXPECT_EQ(listed, std::set<std::string>(want.begin(), want.end()));
    }
}

TEST(TabulonGeometry, ZonePlanesAndSpecialAngles) {
    fresh_cell("4 4 4 90 90 90");
    // The answers are the zone axis, the number of special angles, the two angles, the tolerance
    // and dmin.
    const std::string out =
        run_with_input("0 0 1\n2\n90\n135\n0.5\n2\n\n\n", tabu::List_Zone_Planes);
    std::vector<std::string> table;
    // Table rows are recognised by their width, 64 characters for a row of the pair table. The
    // width test comes first, so l[6] is never read past the end of a short line.
    for (const std::string &l : lines_of(out))
        if ((l.size() == 64 || l.size() == 66) && l.rfind("    ", 0) == 0 && l[6] != '=')
            table.push_back(l);
    // dmin 2 with a = 4 leaves eight primitive planes, four like (1 0 0) and four like (1 1 0),
    // hence 8 x 7 / 2 = 28 pairs. They lie 45 degrees apart, so 8 pairs are at 90 and 8 at 135:
    // the 16 further rows.
    ASSERT_EQ(table.size(), 28u + 16u);
    EXPECT_EQ(table.front(), "      -1  -1   0      -1   0   0         45.0000        135.0000");
    EXPECT_EQ(table[27].substr(0, 32), "       1   0   0       1   1   0");
    // The tolerance 0.5 is taken as 1: every pair at 90 or 135 degrees matches once.
    std::size_t special = 0;
    // Only the first 28 rows are pairs; the rest belong to the block of special angles. Exact
    // comparison works because the values are read back from text such as 90.0000.
    for (std::size_t i = 0; i < 28; ++i)
        special += numbers(table[i]).back() == 90.0 || numbers(table[i]).back() == 135.0;
    const auto at = out.find("    Special angles to compare with calculations");
    ASSERT_NE(at, std::string::npos);
    // The count starts at the heading of the special angles, which keeps the pair table out of it.
    EXPECT_EQ(count_of(out.substr(at), "         90.0000          90.0000") +
                  count_of(out.substr(at), "        135.0000         135.0000"),
              static_cast<int>(special));
    // No special angles: no tolerance asked, no block. Errors: dmin 0, no basis.
    std::string other = run_with_input("0 0 1\n0\n2\n\n\n", tabu::List_Zone_Planes);
    EXPECT_EQ(count_of(other, "Angular tolerance"), 0);
    EXPECT_EQ(count_of(other, "Special angles"), 0);
    other = run_with_input("0 0 1\n0\n0\n\n\n", tabu::List_Zone_Planes);
    EXPECT_EQ(count_of(other, " -> Error in dmin ... retry!"), 1);
    // dmin 100 admits only vectors up to 0.01 long, while the shortest here is 0.25, so no two
    // vectors are left to span the plane.
    other = run_with_input("0 0 1\n0\n100\n\n\n", tabu::List_Zone_Planes);
    EXPECT_EQ(count_of(other, " => Problem in getting the basis in the reciprocal plane "
                              "perpendicular to [  0  0  1]"),
              1);
    other = run_with_input("0 0 1\n1\nx\n\n\n", tabu::List_Zone_Planes);
    EXPECT_EQ(count_of(other, " -> Error in the angles ... retry!"), 1);
}

TEST(TabulonGeometry, NormalAnglesOfAMonoclinicZoneAgreeWithCctbx) {
    fresh_cell(Mono);
    // The key is the two planes written as "h k l|h k l", so the order of the planes in a pair
    // matters.
    std::map<std::string, double> ref;
    for (const auto &r : calculation_records("normal"))
        ref[r[1] + "|" + r[2]] = std::stod(r[3]);
    const std::string out = run_with_input("0 1 0\n0\n1.5\n\n\n", tabu::List_Zone_Planes);
    int rows = 0;
    for (const std::string &l : lines_of(out)) {
        // numbers stops at the first word, so text lines yield too few values. A table row has
        // eight: two planes, the angle and its supplement.
        const auto v = numbers(l);
        if (v.size() != 8 || l.find('=') != std::string::npos)
            continue;
        ++rows;
        // The cast to int writes 1 and not 1.000000, as the reference keys need.
        const auto key = [](double a, double b, double c) {
            return std::to_string(int(a)) + " " + std::to_string(int(b)) + " " +
                   std::to_string(int(c));
        };
        const std::string k = key(v[0], v[1], v[2]) + "|" + key(v[3], v[4], v[5]);
        // This check comes before ref[k] because operator[] would insert a missing pair as 0 and
        // change the size compared at the end.
        ASSERT_EQ(ref.count(k), 1u) << k;
        EXPECT_NEAR(v[6], ref[k], 1.5e-4) << k;
        EXPECT_NEAR(v[7], 180.0 - ref[k], 1.5e-4) << k;
    }
    // Every pair of the planes with d >= 1.5 in both orders is in the references.
    EXPECT_EQ(2 * rows, static_cast<int>(ref.size()));
}

// The planes of a zone are every primitive (h k l) of it with d >= dmin, as cctbx lists them,
// whatever the angle of the zone's net: the oblique nets of hexagonal, monoclinic and
// triclinic cells and of a cubic [1 1 1] held planes near the limit past the search's reach.
TEST(TabulonProgram, ZonePlanesOfObliqueNetsAreCctbxs) {
    lkrn_test::Scratch_Dir dir;
    for (const auto &r : calculation_records("zone")) {
        SCOPED_TRACE(r[1] + " [" + r[2] + "] " + r[3]);
        // From the principal menu: 5 opens geometry, 1 and 1 reach the entry of a cell, 0 goes
        // back, and 9 lists the zone's planes for an axis, no special angles and dmin. The
        // remaining lines answer the waits and leave each menu.
        const std::string script =
            "5\n1\n1\nC\n" + r[1] + "\n\n0\n9\n" + r[2] + "\n0\n" + r[3] + "\n\n\n0\n0\n\n";
        const auto run = lkrn_test::run_process(TABULON_PATH, {}, dir.path(), script);
        EXPECT_EQ(run.status, 0);
        std::set<std::string> listed;
        // True from the rule under the table header until the first line that is not a row of
        // eight numbers, so numbers elsewhere in the transcript are not taken for planes.
        bool table = false;
        for (const std::string &l : lines_of(run.out)) {
            if (l.find("    ============    ============     ============     ==========") == 0)
                table = true;
            else if (table && numbers(l).size() == 8) {
                const auto v = numbers(l);
                // Each row is a pair of planes, in columns 0 to 2 and 3 to 5. The set reduces the
                // many repeats to one entry per plane.
                for (int p = 0; p < 2; ++p) {
                    std::ostringstream key;
                    key << v[3 * p] << " " << v[3 * p + 1] << " " << v[3 * p + 2];
                    listed.insert(key.str());
                }
            } else if (table)
                table = false;
        }
        const auto want = split(r[4], ';');
        EXPECT_EQ(listed, std::set<std::string>(want.begin(), want.end()));
    }
}

TEST(TabulonGeometry, EdgesOfACubicFace) {
    fresh_cell("4 4 4 90 90 90");
    // A right trapezoid: 45, 135, 90 and so 90 for the fourth angle.
    const std::string out =
        run_with_input("0 0 1\n45\n135\n90\n10\n1\n\n\n", tabu::Index_Trapezoid_Edges);
    // The answers were the face, three angles, n_max and the tolerance. The fourth angle is not
    // asked for: 360 - 45 - 135 - 90 = 90.
    EXPECT_EQ(count_of(out, " -> The best solution is that of number:"), 1);
    EXPECT_EQ(count_of(out, " of R-Factor(%)=  0.000\n"), 1);
    const auto at = out.find("Angle(Obs)");
    ASSERT_NE(at, std::string::npos);
    const auto table = lines_of(out.substr(at));
    // A heading line, a rule and four rows, one for each angle.
    ASSERT_GE(table.size(), 6u);
    const double observed[] = {45, 135, 90, 90};
    // Several equivalent solutions are possible on a cubic face, so the test accepts any edge
    // along an axis or a diagonal of it. w must be zero for the edge to lie in (0 0 1).
    const auto kind = [](double u, double v, double w) {
        const int nz = (u != 0) + (v != 0) + (w != 0);
        const bool unit = std::abs(u) <= 1 && std::abs(v) <= 1 && std::abs(w) <= 1;
        return unit && w == 0 && (nz == 1 || nz == 2);
    };
    for (std::size_t m = 0; m < 4; ++m) {
        // The two edges are cut out by column, since the characters between them are not part of
        // either. The numbers from column 32 on are read separately below.
        const auto v = numbers(table[2 + m].substr(0, 18) + " " + table[2 + m].substr(23, 9));
        ASSERT_EQ(v.size(), 6u) << table[2 + m];
        EXPECT_TRUE(kind(v[0], v[1], v[2]) && kind(v[3], v[4], v[5])) << table[2 + m];
        // The angle of two directions of a cubic cell, by hand.
        const double dot = v[0] * v[3] + v[1] * v[4] + v[2] * v[5];
        const double n1 = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        const double n2 = std::sqrt(v[3] * v[3] + v[4] * v[4] + v[5] * v[5]);
        const double hand = std::acos(dot / n1 / n2) * 180.0 / M_PI;
        const auto rest = numbers(table[2 + m].substr(32));
        ASSERT_EQ(rest.size(), 3u);
        // The first remaining number is the observed angle, which must come back as typed. The
        // second is the calculated one, compared with the value by hand.
        EXPECT_EQ(rest[0], observed[m]);
        EXPECT_NEAR(rest[1], hand, 1e-3) << table[2 + m];
    }
    // Only improving solutions get a block: their numbers rise and their R-factors fall.
    std::vector<double> r_factors;
    for (const std::string &l : lines_with(out, "   Sol# "))
        r_factors.push_back(first_number(l, "R-factor(%)="));
    // An empty list counts as sorted, so the check below would pass without any solution.
    ASSERT_FALSE(r_factors.empty());
    // Walking backwards in rising order means falling in the order printed. Equal neighbours would
    // also pass.
    EXPECT_TRUE(std::is_sorted(r_factors.rbegin(), r_factors.rend()));

    // No solution for a rectangle, nor for angles over 360; n_max 0 is refused.
    for (const std::string angles : {"90\n90\n90\n", "200\n100\n100\n"})
        EXPECT_EQ(count_of(run_with_input("0 0 1\n" + angles + "10\n1\n\n\n",
                                          tabu::Index_Trapezoid_Edges),
                           " => NO solution! ... increase tolerance?"),
                  1)
            << angles;
    // The input ends at n_max, since the tolerance is not asked for after the error.
    EXPECT_EQ(count_of(run_with_input("0 0 1\n45\n135\n90\n0\n\n", tabu::Index_Trapezoid_Edges),
                       " -> Error in n_max ... retry!"),
              1);
    EXPECT_EQ(count_of(run_with_input("0 0 1\n45\nx\n\n", tabu::Index_Trapezoid_Edges),
                       " -> Error in the angles ... retry!"),
              1);
}

TEST(TabulonGeometry, PolygonEdgesOfTheSameFace) {
    fresh_cell("4 4 4 90 90 90");
    const std::string out =
        run_with_input("0 0 1\n4\n45\n135\n90\n90\n10\n1\n\n\n", tabu::Index_Polygon_Edges);
    // Unlike the trapezoid option, this one is given the number of edges, 4, and then all four
    // angles. a1 is the first vector of the face's basis.
    EXPECT_EQ(count_of(out, "  a1:    1   0   0"), 1);
    EXPECT_EQ(count_of(out, "    List of solutions:"), 1);
    // The number of solutions is left open: at least one must be listed.
    EXPECT_GE(count_of(out, "    Solutions #"), 1);
    EXPECT_EQ(count_of(out, "    Edge indices      n_uvw(Angstroms)"), 1);
    // In a cubic cell with a = 4 the edge [1 0 0] is 4.000 long.
    EXPECT_EQ(count_of(out, "       1   0   0         4.000"), 1);
}

// The three menus reached from the principal menu of the program run as a process: a
// structure read, its cell taken over by the geometry menu, and an element looked up.
TEST(TabulonProgram, ReachesAtomisticsChemistryAndGeometry) {
    lkrn_test::Scratch_Dir dir;
    const std::string lkf = std::string(LATKERN_TEST_DATA) + "/tabulon/batio3_p4mm.lkf";
    // One process runs all the menus, so the structure read under 3 is still there when 5 opens
    // geometry. Each menu is left with 0 before the next number is typed at the principal menu.
    const std::string script = "3\n2\n" + lkf + "\n\n4\n\n0\n" + // read, polarisation
                               "4\n1\nFe\n\n\n0\n" +             // Iron by symbol
                               "5\n4\n0 0 1\n0 0 1\n\n\n" +      // angle on the taken cell
                               "11\n1 0 0\n0 0 1\n0 180\n2\n\n\n0\n\n\n";
    const auto r = lkrn_test::run_process(TABULON_PATH, {}, dir.path(), script);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count_of(r.out, " successfully read!"), 1);
    EXPECT_EQ(count_of(r.out, " => Angle of Polarisation vector with c-axis:      0.000 degrees"),
              1);
    EXPECT_EQ(count_of(r.out, "Name: Iron"), 1);
    // No cell is typed in the script. An angle here, in place of the refusal, shows that the cell
    // of the structure was taken over.
    EXPECT_EQ(count_of(r.out, "     Angle:   0.00000 degrees"), 1);
    EXPECT_EQ(count_of(r.out, "    #    1  (hkl):   0   1   0  Angle:   90.000 degrees"), 1);
    // The closing prompt appears only if the script was used up in step with the menus. One answer
    // too many or too few would leave the program elsewhere.
    EXPECT_EQ(count_of(r.out, " => Press <enter> to close the program ..."), 1);
}

} // namespace
