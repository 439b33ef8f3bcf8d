// The phase side of the run set-up, block by block, against hand values and
// the cctbx/xraylib references of scripts/fixtures/setup_phase_cctbx_values.py.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/profile_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/setup/limits_and_checks.h"
#include "engine/setup/phase_constraints.h"
#include "engine/setup/phase_profile.h"
#include "engine/setup/phase_reflections.h"
#include "engine/setup/phase_steps.h"
#include "engine/setup/phase_symmetry.h"
#include "library/crystal/crystal_metrics.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/program_stop.h"
#include "library/scattering_tables/scattering_tables.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/support/reflection_run.h"

namespace {

namespace t = lkrn_engine_tables;
namespace pst = lkrn_phase_setup_tables;
namespace refl = lkrn_reflection_tables;
namespace cs = lkrn_crystallographic_symmetry;
namespace sp = lkrn_setup_phases;

// One atom as the tests write it. occ is the site multiplicity divided by the order of the space
// group when the site is full: a position on a mirror of P n m a, four of eight, is given as 0.5,
// and the Na of F m -3 m as 4/192. The set-up gets the atoms per cell back by multiplying with the
// group order.
struct Atom_Line {
    std::string label, typ;
    float x, y, z, occ;
};

// Reads the reference file into a map from the first word of a line to the numbers after it. Lines
// that repeat a key append to the same vector, and the first word that is not a number ends its
// line. If the file cannot be opened the map stays empty, and the at() calls of the tests then
// throw, so a lost reference fails the test and does not let it pass.
std::map<std::string, std::vector<double>> reference() {
    std::map<std::string, std::vector<double>> m;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/setup_phase/reference_values.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        double v;
        while (s >> v)
            m[key].push_back(v);
    }
    return m;
}

// A line feed at the very end of the text adds no empty element, so v.back() is the last line
// written and v.size() can be compared with an exact count of lines.
std::vector<std::string> setup_lines(const std::string &text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}

// Compares whole lines, leading and trailing blanks included, so an expected text must carry the
// padding of its format. Where a test knows just a part of the line it uses find on the listing.
bool has_line(const std::string &text, const std::string &line) {
    for (const auto &l : setup_lines(text))
        if (l == line)
            return true;
    return false;
}

// Runs f and gives the text of the program stop it raises, or "" when f returns normally. Another
// kind of exception is not caught here and fails the test.
std::string stop_text(auto &&f) {
    try {
        f();
    } catch (const lkrn_runtime::Program_Stop &s) {
        return s.what();
    }
    return "";
}

// The tables the set-up works on are namespace globals, not members, so the fixture has to bring
// them to a known state before a test and undo afterwards what the reset does not reach.
class Phase_Setup : public testing::Test {
protected:
    // The run state is reset before the flags are written, so that the one active pattern set here
    // is what the test sees. Unit 7 can be read from this point on: several tests call listing()
    // without opening it first.
    void SetUp() override {
        lkrn_test::start_small_run(400, 200, 1);
        lkrn_run_state::Reset_Run_State();
        lkrn_scattering_tables::Set_Chem_Info();
        t::Nph = 1;
        t::Pattern_Flag[0] = 1;
        t::Job[0] = 1;
        t::Npr[0] = 7;
    }
    void TearDown() override {
        // Not every table the tests set is one the reset clears.
        t::Ishif.fill(0);
        t::Phase_Commands[0].Layer_Kind = 0;
        lkrn_test::end_small_run();
    }

    // Writes phase ph (counted from 1) straight into the global tables, in place of a control
    // file. It overwrites what it names and leaves the rest: Jbt, Isy, Irf, N_t beyond the given
    // atoms and the parameter slots above 5 keep their earlier values, so a test that changes them
    // sets them after this call or puts them back itself.
    static void phase(int ph, std::string_view symbol, std::array<float, 6> cell,
                      const std::vector<Atom_Line> &atoms = {}) {
        const std::size_t c = static_cast<std::size_t>(ph - 1);
        auto &h = t::Phase_Header[c];
        h.Name = "Test phase";
        h.Nat = static_cast<int>(atoms.size());
        auto &s = t::Phase_Symmetry[c];
        s.Spg_Symbol = std::string(symbol);
        cs::Set_SpaceGroup(symbol, s.Space_Group);
        // The operators are appended below, and a test may set the same phase several times;
        // without the two clears the operators of the previous symbol would stay in front.
        s.Rot_Index.clear();
        s.Translation.clear();
        const auto &g = s.Space_Group;
        for (int i = 0; i < g.Num_Reduced_Ops && i < static_cast<int>(g.SymOp.size()); ++i) {
            const auto &op = g.SymOp[static_cast<std::size_t>(i)];
            // The rotation tables share one numbering: 1 to 24 is searched for the cubic family,
            // 25 to 36 for the hexagonal one. The choice follows the space group and not the cell,
            // so a hexagonal symbol works even with the 90 degree cell of the symmetry echo test.
            s.Rot_Index.push_back(g.Hexagonal ? cs::searchop(op.Rot, 25, 36)
                                              : cs::searchop(op.Rot, 1, 24));
            s.Translation.push_back(op.Tr);
        }
        // The order of the full group, while Rot_Index and Translation hold just the reduced
        // operators.
        s.Nsym = g.Multiplicity;
        t::Phase_Cell[c][0] = cell;
        lkrn_crystal_metrics::set_crystal_cell({cell[0], cell[1], cell[2]},
                                               {cell[3], cell[4], cell[5]}, t::Phase_Cell_Type[c]);
        t::Cell_Constraint_Flag[c] = true;
        auto &pp = t::Phase_Pattern[c][0];
        pp.Contr = 1;
        pp.Npr = 7;
        // Copied from Job, so a test that wants another kind of pattern must set Job before
        // calling phase, or set Jtyp itself afterwards.
        pp.Jtyp = t::Job[0];
        // Atoms of all phases share one run-wide table, so the first atom of a phase follows the
        // last of the phase before. With five atoms in phase 1, phase 2 starts at k = 6, index 5.
        // The phases must therefore be set in ascending order, and changing the atom count of an
        // earlier one shifts the later ones.
        int n0 = 0;
        for (int p = 1; p < ph; ++p)
            n0 += t::Phase_Header[static_cast<std::size_t>(p - 1)].Nat;
        for (std::size_t i = 0; i < atoms.size(); ++i) {
            const int k = n0 + static_cast<int>(i) + 1;
            t::Atom[static_cast<std::size_t>(k - 1)] = atoms[i].label;
            t::Typ[static_cast<std::size_t>(k - 1)] = atoms[i].typ;
            t::N_t[static_cast<std::size_t>(k - 1)] = 0;
            auto &a = t::Atom_Param_Table;
            a.value(k, 1) = atoms[i].x;
            a.value(k, 2) = atoms[i].y;
            a.value(k, 3) = atoms[i].z;
            a.value(k, 4) = 0.5f;
            a.value(k, 5) = atoms[i].occ;
        }
    }
    // The text written to unit 7 so far. It grows with each block, so a test that goes through
    // several cases opens the unit again to start from an empty listing.
    static std::string listing() { return lkrn_test::unit_contents(7); }
};

// Four atoms lie on the mirror at y = 1/4 and one is in a general position. With the group order 8
// this gives 0.5 x 8 = 4 Pb, S, O1 and O2, and 1.0 x 8 = 8 O3 in the cell.
const std::vector<Atom_Line> PbSO4 = {{"Pb", "PB", 0.1879f, 0.25f, 0.1667f, 0.5f},
                                      {"S", "S", 0.0654f, 0.25f, 0.6841f, 0.5f},
                                      {"O1", "O", 0.9082f, 0.25f, 0.5956f, 0.5f},
                                      {"O2", "O", 0.1935f, 0.25f, 0.5432f, 0.5f},
                                      {"O3", "O", 0.0811f, 0.0272f, 0.8086f, 1.0f}};

} // namespace

// The printed multiplicity must count centring and inversion too, though the operators listed
// below it are a smaller set. F m -3 m shows the difference best: its general position has 192
// points.
TEST_F(Phase_Setup, SymmetryEchoStatesTheOrderOfTheFullGroup) {
    const auto ref = reference();
    const struct {
        const char *symbol, *key;
    } cases[] = {
        {"P n m a", "pbso4_order"}, {"F m -3 m", "order_fm3m"}, {"P 63/m m c", "order_p63mmc"}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.symbol);
        lkrn_runtime::open_text_unit(7);
        phase(1, k.symbol, {5, 5, 5, 90, 90, 90});
        sp::Write_Phase_Symmetry(1, 7);
        const std::string text = listing();
        const std::string want =
            lkrn_runtime::write_fmt("(a,i4)", {" -> The multiplicity of the general position is:",
                                               static_cast<int>(ref.at(k.key)[0])});
        EXPECT_TRUE(has_line(text, want)) << text;
        // Only the reduced set is listed.
        int ops = 0;
        // An operator line starts with a number four wide, as in "   2: ( 4)", so the mark ": ("
        // is at characters 4 to 6. The length is tested first because substr throws when it starts
        // past the end of a shorter line.
        for (const auto &l : setup_lines(text))
            ops += l.size() > 6 && l.substr(4, 3) == ": (";
        EXPECT_EQ(ops, t::Phase_Symmetry[0].Space_Group.Num_Reduced_Ops);
    }
}

// A legal symbol fills the tables first; then the symbol text and the group number are
// overwritten. Number 0 stands for a symbol that was not recognised, and the stop must quote the
// text as it is in Spg_Symbol.
TEST_F(Phase_Setup, IllegalSymbolStopsTheRun) {
    phase(1, "P 1", {5, 5, 5, 90, 90, 90});
    t::Phase_Symmetry[0].Spg_Symbol = "X 1 2 3";
    t::Phase_Symmetry[0].Space_Group.Number = 0;
    EXPECT_EQ(stop_text([] { sp::Write_Phase_Symmetry(1, 7); }),
              " Space Group Symbol X 1 2 3 is illegal: reflections cannot be generated!");
}

TEST_F(Phase_Setup, UserOperatorsOfAShubnikovPhaseUseTheirOwnTable) {
    // A cubic phase first leaves the run in the cubic table; the hexagonal
    // operators of the next phase must still be named from the hexagonal one.
    t::Nph = 2;
    phase(1, "P m -3 m", {4, 4, 4, 90, 90, 90});
    sp::Write_Phase_Symmetry(1, 7);
    phase(2, "P 6/m m m", {3, 3, 5, 90, 90, 120});
    auto &s = t::Phase_Symmetry[1];
    t::Phase_Header[1].Isy = 2;
    // 25 is the first hexagonal entry and is listed as 1. -26 is the second one combined with the
    // inversion: 26 - 24 = 2, and 12 more for the improper half gives 14.
    s.Rot_Index = {25, -26};
    s.Translation = {{0, 0, 0}, {0, 0, 0.5f}};
    lkrn_runtime::open_text_unit(7);
    sp::Write_Phase_Symmetry(2, 7);
    const auto v = setup_lines(listing());
    // The lines are addressed from the end. With fewer than two, v.size() - 2 would wrap round to
    // a huge index.
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(v[v.size() - 2].substr(0, 18), "   1: ( 1)   1    ");
    EXPECT_EQ(v.back().substr(0, 10), "   2: (14)");
}

// Phase_Data_Block finds the site multiplicities under the coarse tolerance 0.001 and leaves it in
// force; Phase_Cell_Content puts 1.0e-5 back. The two calls belong together in this order, or
// later symmetry work would run with the coarse value.
TEST_F(Phase_Setup, PbSO4AtomTableMultiplicitiesAndTolerance) {
    const auto ref = reference();
    phase(1, "P n m a", {8.478f, 5.397f, 6.958f, 90, 90, 90}, PbSO4);
    sp::Phase_Data_Block(1);
    EXPECT_FLOAT_EQ(lkrn_math_general::epsg, 0.001f);
    sp::Phase_Cell_Content(1);
    EXPECT_FLOAT_EQ(lkrn_math_general::epsg, 1.0e-5f);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pst::Mult[static_cast<std::size_t>(i)],
                  ref.at("pbso4_mult")[static_cast<std::size_t>(i)]);
    const std::string text = listing();
    EXPECT_TRUE(has_line(text, " =>-------> Data for PHASE: 1"));
    // The second operator of P n m a is a twofold axis along x, entry 4 of the cubic table, with a
    // half translation along all three axes.
    EXPECT_TRUE(has_line(text, "   2: ( 4)   2 ( x, 0, 0) --> ( x,-y,-z)     + {  0.5000  0.5000  "
                               "0.5000}"));
    EXPECT_TRUE(has_line(text, " -> The multiplicity of the general position is:   8"));
    EXPECT_TRUE(has_line(text, " Pb     PB                 0.18790   0.25000   0.16670   0.50000   "
                               "0.50000           0    0    0    4"))
        << text;
}

// The site 1/3, 2/3, 1/4 is typed with four decimals. The threefold axis takes x = 0.3333, y =
// 0.6667 to a point with y = -0.3334, that is 0.6666, which is 0.0001 away from the start. Under
// 1.0e-5 this would count as another atom; under 0.001 it is the same one, and the multiplicity is
// 24 / 12 = 2.
TEST_F(Phase_Setup, HexagonalSpecialSiteUnderTheSetupTolerance) {
    const auto ref = reference();
    phase(1, "P 63/m m c", {3, 3, 5, 90, 90, 120},
          {{"C1", "C", 0.3333f, 0.6667f, 0.25f, 1.0f / 12}});
    sp::Phase_Data_Block(1);
    EXPECT_EQ(pst::Mult[0], ref.at("p63mmc_site_mult")[0]);
    sp::Phase_Cell_Content(1);
    EXPECT_FLOAT_EQ(lkrn_math_general::epsg, 1.0e-5f);
}

// 4/192 times the order 192 gives four Na and four Cl. Their mass, 4 x 58.44 = 233.8 atomic units,
// over a volume of 179.4 cubic angstroms and times 1.6605 gives 2.164 g/cm3.
TEST_F(Phase_Setup, NaClContentAndDensity) {
    const auto ref = reference();
    phase(1, "F m -3 m", {5.6402f, 5.6402f, 5.6402f, 90, 90, 90},
          {{"Na", "NA", 0, 0, 0, 4.0f / 192}, {"Cl", "CL", 0.5f, 0.5f, 0.5f, 4.0f / 192}});
    // Checked before the blocks run, so a wrong density below can be told from a wrong cell
    // volume.
    EXPECT_NEAR(t::Phase_Cell_Type[0].CellVol, ref.at("nacl_volume")[0], 0.01);
    sp::Phase_Data_Block(1);
    sp::Phase_Cell_Content(1);
    const std::string text = listing();
    EXPECT_TRUE(has_line(text, "       4.0000 NA   +   4.0000 CL     ")) << text;
    const std::string density = lkrn_runtime::write_fmt(
        "(a,f8.3,a)", {" => The density (volumic mass) of the compound is: ",
                       static_cast<float>(ref.at("nacl_density")[0]), " g/cm3"});
    // Ties the reference file to the literal text that is expected in the summary on unit 8, where
    // the sentence names the phase and so cannot be compared with the same string.
    EXPECT_EQ(density, " => The density (volumic mass) of the compound is:    2.164 g/cm3");
    EXPECT_TRUE(has_line(text, density)) << text;
    EXPECT_TRUE(has_line(lkrn_test::unit_contents(8),
                         " => The density (volumic mass) of phase 1 is:    2.164 g/cm3"));
}

TEST_F(Phase_Setup, CellContentEdgeCases) {
    // Element symbols: characters 2-3 of Ntyp for the magnetic atoms (N_t 1 or 3) of a
    // crystal-and-magnetic phase, characters 1-2 elsewhere, a non-letter second character
    // blanked.
    struct Element_Case {
        int jbt, nt;
        const char *typ, *element;
    };
    // With Jbt 10 or -10 and N_t 1 or 3 the leading M is skipped: MFE3 gives FE, and MV3 gives V3,
    // whose digit becomes a blank. CO with N_t 3 stays CO because Jbt is 0, so both conditions
    // have to hold.
    const Element_Case elements[] = {
        {10, 1, "MFE3", "FE"}, {10, 3, "MMN3", "MN"}, {-10, 3, "MV3", "V "}, {10, 0, "O2-", "O "},
        {0, 1, "PB", "PB"},    {0, 3, "CO", "CO"},    {0, 0, "O2-", "O "}};
    for (const auto &e : elements) {
        SCOPED_TRACE(e.typ);
        lkrn_runtime::open_text_unit(7);
        phase(1, "P 1", {5, 5, 5, 90, 90, 90}, {{"X1", e.typ, 0, 0, 0, 1}});
        // Set after phase(), which puts N_t back to 0 for the atoms it writes.
        t::Phase_Header[0].Jbt = e.jbt;
        t::N_t[0] = e.nt;
        // A mass above 1 shows that the symbol was found in the element table.
        EXPECT_GT(sp::Write_Atom_Element_Mass(1), 1.0f);
        sp::Phase_Data_Block(1);
        sp::Phase_Cell_Content(1);
        EXPECT_NE(listing().find(std::string(",  Chemical element: ") + e.element + "  Atomic"),
                  std::string::npos)
            << listing();
    }
    // phase() does not touch Jbt, and the cases that follow need an ordinary phase.
    t::Phase_Header[0].Jbt = 0;
    t::N_t[0] = 0;
    std::string text;
    // A first occupancy of 0 is not divided by: a warning, factors as given.
    lkrn_runtime::open_text_unit(7);
    // The occupations are normalised by the first one. When it is 0 the divisor becomes 1, so the
    // second atom keeps its factor and no nan reaches the listing.
    phase(1, "P 1", {5, 5, 5, 90, 90, 90}, {{"O1", "O", 0, 0, 0, 0}, {"O2", "O", 0.5f, 0, 0, 1}});
    sp::Phase_Data_Block(1);
    sp::Phase_Cell_Content(1);
    text = listing();
    EXPECT_NE(text.find("occupations are not normalised"), std::string::npos) << text;
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_FLOAT_EQ(pst::First_Site_Occupancy[0], 1.0f);
    // A phase without atoms writes no content block, and the tolerance is back.
    lkrn_runtime::open_text_unit(7);
    // With no atoms the content block is skipped, but Phase_Cell_Content must still restore the
    // tolerance that Phase_Data_Block changed; an early return ahead of that step would leave
    // 0.001 in force for the rest of the run.
    phase(1, "P 1", {5, 5, 5, 90, 90, 90});
    sp::Phase_Data_Block(1);
    sp::Phase_Cell_Content(1);
    EXPECT_EQ(listing().find("chemical content"), std::string::npos);
    EXPECT_FLOAT_EQ(lkrn_math_general::epsg, 1.0e-5f);
}

// The mass of an atom with form-factor lines (N_t 4) is multiplied by its position 20
// only where that is the number of atoms it stands for (a C60 shell of weight 60); for an
// ANOM atom it is f'', for MPOL the <j2> weight, for an orbital its first coefficient, for
// an object a length, and the mass came out as Cl times f'' (10.64) or Fe times c2 (16.75).
TEST_F(Phase_Setup, FormFactorAtomsWeighTheirMassOnlyByACountOfAtoms) {
    struct Case {
        const char *label, *typ;
        float mass;
    };
    // The type names a kind of form factor and not an element, so the element has to come from the
    // label: Cl1 gives 35.453 and Fe3 gives 55.847.
    const Case cases[] = {{"C1", "SPHS", 60 * 12.011f}, {"C1", "SPHE", 60 * 12.011f},
                          {"C1", "SASH", 60 * 12.011f}, {"Cl1", "ANOM", 35.453f},
                          {"Fe3", "MPOL", 55.847f},     {"Fe3", "QUAD", 55.847f},
                          {"Fe3", "MULT", 55.847f},     {"C1", "CYLI", 12.011f}};
    // Form-factor lines with betas (5) or without (4, and -4, -5 as read) alike: a MULT atom
    // with betas was weighed as "MU", no element.
    for (const int nt : {4, -4, 5, -5})
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.typ) + " " + std::to_string(nt));
            lkrn_runtime::open_text_unit(7);
            phase(1, "P 1", {5, 5, 5, 90, 90, 90}, {{c.label, c.typ, 0, 0, 0, 1}});
            t::N_t[0] = nt;
            // Position 20 is 60 for the shells, whose expected mass is 60 x 12.011 = 720.66, and
            // 0.3 for the others. A mass multiplied by mistake would show at once: 35.453 x 0.3 is
            // about 10.64.
            t::Atom_Param_Table.value(1, 20) = c.mass > 100 ? 60.0f : 0.3f;
            sp::Phase_Data_Block(1);
            sp::Phase_Cell_Content(1);
            const std::string want =
                lkrn_runtime::write_fmt("(a,f10.4)", {"  Atomic Mass: ", c.mass});
            EXPECT_NE(listing().find(want), std::string::npos) << listing();
        }
    // phase() does not write position 20, so it is cleared here by hand.
    t::N_t[0] = 0;
    t::Atom_Param_Table.value(1, 20) = 0;
}

// The same phase is tried twice with Irf unchanged. It stops first, and passes once the pattern is
// marked as one of integrated intensities, so that mark alone lifts the demand for a list.
TEST_F(Phase_Setup, ProfileMatchingWithVariableScaleNeedsAReflectionList) {
    phase(1, "P 1", {5, 5, 5, 90, 90, 90});
    t::Phase_Header[0].Jbt = 3;
    EXPECT_EQ(stop_text([] { sp::Phase_Header_Block(1); }), " Illegal JBT and IRF ");
    const auto &m = lkrn_test::Captured_Messages;
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(m[m.size() - 3], "  Illegal JBT and IRF for phase:");
    EXPECT_EQ(m[m.size() - 2], "  If ABS(JBT)=3 then IRF must be = 2");
    lkrn_run_globals::Integrated_Intensity_Pattern[0] = true;
    EXPECT_EQ(stop_text([] { sp::Phase_Header_Block(1); }), "");
}

// Two corrections made to the parameter table itself, not just to the listing. A negative value in
// slot 15 or 16 becomes 0.001 while its positive neighbour is kept. A slot 12 value at 1 becomes
// 0.999 when it is refined.
TEST_F(Phase_Setup, NegativeLorentzianTermsAndMarchDollaseAtOne) {
    phase(1, "P 1", {5, 5, 5, 90, 90, 90});
    auto &P = t::Phase_Param_Table;
    P.value(1, 15, 1) = -0.2f;
    P.value(1, 16, 1) = 0.05f;
    sp::Phase_Profile_Parameters(1, 1);
    const auto &m = lkrn_test::Captured_Messages;
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[m.size() - 2], " Input X and/or Y parameters negative!");
    EXPECT_EQ(m[m.size() - 1], "                (value fixed at 0.001)");
    EXPECT_FLOAT_EQ(P.value(1, 15, 1), 0.001f);
    EXPECT_FLOAT_EQ(P.value(1, 16, 1), 0.05f);
    t::Nor[0] = 1;
    // The value moves if it is within about 1.0e-5 of 1 and its codeword names a parameter:
    // 1.000005 is changed and 1.00002 is not. The codes 0.1 and 0 name no parameter, so 1.0 stays.
    const struct {
        float value, code, after;
    } md[] = {{1.0f, 121.0f, 0.999f},
              {1.000005f, 121.0f, 0.999f},
              {1.00002f, 121.0f, 1.00002f},
              {1.0f, 0.1f, 1.0f},
              {1.0f, 0.0f, 1.0f}};
    for (const auto &c : md) {
        // Value and code are written again for each case because the call stores its result in the
        // same slot.
        P.value(1, 12, 1) = c.value;
        P.code(1, 12, 1) = c.code;
        sp::Phase_Profile_Parameters(1, 1);
        EXPECT_FLOAT_EQ(P.value(1, 12, 1), c.after) << c.value << " " << c.code;
    }
}

TEST_F(Phase_Setup, ShiftModelWithoutDescription) {
    phase(1, "P 1", {5, 5, 5, 90, 90, 90});
    t::Ishif[0] = 3;
    t::Phase_Param_Table.value(1, 38, 1) = 0.1f;
    sp::Phase_Profile_Parameters(1, 1);
    const std::string text = listing();
    EXPECT_TRUE(has_line(text, " ==> Sorry, no shift model available!   3")) << text;
    EXPECT_TRUE(has_line(text, " => Shift parameters:    0.10000   0.00000   0.00000")) << text;
}

// No angle is 90 degrees, so all the cosine terms count: 5.1 x 6.2 x 7.3 = 230.83, times the root
// of 0.9031, gives about 219.36. A formula that dropped a term would miss the tolerance of 0.01.
TEST_F(Phase_Setup, TriclinicCellVolume) {
    const auto ref = reference();
    phase(1, "P 1", {5.1f, 6.2f, 7.3f, 80, 95, 105});
    sp::Phase_Profile_Parameters(1, 1);
    EXPECT_NEAR(lkrn_engine_tables::Phase_Cell_Volume[0][0][0], ref.at("triclinic_volume")[0],
                0.01);
}

TEST_F(Phase_Setup, ReflectionSourceCodes) {
    phase(1, "P 1", {5, 5, 5, 90, 90, 90});
    t::Phase_Pattern[0][0].Irf = 5;
    EXPECT_EQ(stop_text([] { sp::Phase_Reflection_Source(1, 1); }), " Illegal IRF value ");
    t::Phase_Pattern[0][0].Irf = -5;
    EXPECT_EQ(stop_text([] { sp::Phase_Reflection_Source(1, 1); }), " Illegal IRF value ");
    // An excluded pattern gets nothing generated or read.
    t::Pattern_Flag[0] = 0;
    for (int irf : {0, -1, 1, 3}) {
        t::Phase_Pattern[0][0].Irf = irf;
        EXPECT_EQ(stop_text([] { sp::Phase_Reflection_Source(1, 1); }), "");
    }
}

// Phase 1 has reflections 1 to 70 of the pattern and phase 2 has 71 to 130. The header before 121
// thus falls inside phase 2, at its 51st reflection, and phase 2 gets none of its own at 71.
TEST_F(Phase_Setup, ReflectionListHeadersFollowThePatternNumbering) {
    t::Nph = 2;
    phase(1, "P 1", {5, 5, 5, 90, 90, 90});
    phase(2, "P 1", {5, 5, 5, 90, 90, 90});
    refl::phase_in_pattern(1, 1).NREF_PH = 70;
    refl::phase_in_pattern(2, 1).NREF_PH = 60;
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    for (std::size_t j = 0; j < 130; ++j) {
        // One integer holds the code and the three indices, with 128 added to each index so that a
        // negative one fits its byte. Here the code is 1 and (1, -2, 3) is stored as 129, 126,
        // 131; the first listed line must give them back.
        r.IREFS(j, 0) = (1 << 24) + ((1 + 128) << 16) + ((-2 + 128) << 8) + (3 + 128);
        r.MLT(j, 0) = 2;
        r.REFS(j, 2, 0) = 1.5f;
    }
    t::Ls1[0] = 1;
    // Listing a phase also multiplies its stored factors by the multiplicity, so this is to be
    // called once per phase. 1.5 x 2 = 3 is expected at the end for all 130; a second pass over
    // phase 1 would leave 6.
    sp::List_Phase_Reflections(1, 1);
    sp::List_Phase_Reflections(2, 1);
    const auto v = setup_lines(listing());
    const std::string header =
        "1No.  Code    H   K   L   Mult      Hw    2theta/TOF       L-factor  "
        "     HWL       HWG     ETA ";
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] == header)
            at.push_back(i);
    // Headers before reflections 1, 61 and 121 of the pattern.
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(v[at[0] + 2].substr(0, 24), "    1   1      1  -2   3");
    EXPECT_EQ(v[at[1] + 2].substr(0, 5), "   61");
    EXPECT_EQ(v[at[2] + 2].substr(0, 5), "  121");
    // 130 reflections and three headers of two lines each, so no other line may be written.
    EXPECT_EQ(v.size(), 130u + 6u);
    // The listed Lorentz factor is without the multiplicity; the stored one with it, once.
    EXPECT_NE(v[at[0] + 2].find("1.5000"), std::string::npos) << v[at[0] + 2];
    for (std::size_t j = 0; j < 130; ++j)
        ASSERT_FLOAT_EQ(r.REFS(j, 2, 0), 3.0f);
}

// Limits given for a cell edge or angle are turned, in place, into limits on the reciprocal metric
// element that is refined. As an edge grows, 1/a² falls, so the two limits change places.
TEST_F(Phase_Setup, CellLimitsInMetricForm) {
    const auto ref = reference();
    auto &w = lkrn_work_arrays::Work_Arrays;
    auto number = [](int slot) -> int & {
        return t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, slot, 1)];
    };
    phase(1, "P 1", {4, 5, 6, 90, 90, 90});
    t::Nre = 1;
    // The limit is for parameter number 3, its values are at index 2, and slot 6, the edge a,
    // carries that number. The conversion finds the cell parameter by matching the number.
    w.ILI(0) = 3;
    number(6) = 3;
    w.VLIM1(2) = 3.9f;
    w.VLIM2(2) = 4.1f;
    ASSERT_TRUE(sp::Convert_Cell_Limits());
    // 1/4.1² = 0.05949 becomes the lower limit and 1/3.9² = 0.06575 the upper one.
    EXPECT_NEAR(w.VLIM1(2), ref.at("g11_a_4.1")[0], 1e-6);
    EXPECT_NEAR(w.VLIM2(2), ref.at("g11_a_3.9")[0], 1e-6);
    // The limits in cell units are kept as lower and upper pairs for the six cell parameters.
    // Those without a limit have their current value twice, as 5, 5 for b.
    const std::array<float, 12> saved = {3.9f, 4.1f, 5, 5, 6, 6, 90, 90, 90, 90, 90, 90};
    EXPECT_EQ(pst::Saved_Cell_Limits[0], saved);
    // beta: twice G*13, lower first.
    phase(1, "P 1", {4, 5, 6, 90, 97, 90});
    // Number 3 is taken from a and given to beta; the limits are then written anew because the
    // first conversion replaced them.
    number(6) = 0;
    number(10) = 3;
    w.VLIM1(2) = 95.0f;
    w.VLIM2(2) = 100.0f;
    ASSERT_TRUE(sp::Convert_Cell_Limits());
    // G*13 is -cos(beta) / (a c sin²(beta)). With a = 4 and c = 6 this is 0.003659 at 95 degrees
    // and 0.007460 at 100, so it grows with beta and the order is kept.
    EXPECT_NEAR(w.VLIM1(2), 2 * ref.at("g13_beta_95")[0], 1e-6);
    EXPECT_NEAR(w.VLIM2(2), 2 * ref.at("g13_beta_100")[0], 1e-6);
    // Not a cell parameter: nothing found.
    number(10) = 0;
    EXPECT_FALSE(sp::Convert_Cell_Limits());
}

// Numbers 1, 2 and 4 are given to a pattern, a phase and an atom parameter while the count is 4.
// The check must look through all these tables and report 3 as the missing one.
TEST_F(Phase_Setup, HoleInTheNormalMatrix) {
    phase(1, "P 1", {5, 5, 5, 90, 90, 90}, {{"O1", "O", 0, 0, 0, 1}});
    lkrn_run_globals::Refined_Parameter_Count = 4;
    t::Pattern_Param_Numbers[t::Pattern_Globals_Type::index(1, 1)] = 1;
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 1, 1)] = 2;
    t::Atom_Param_Table.param_number(1, 1) = 4;
    EXPECT_EQ(stop_text([] { sp::End_Of_Setup_Checks(); }), " Hole(s) in the Normal Matrix ");
    EXPECT_TRUE(
        has_line(listing(), " => Hole in the matrix!, element   3in the Normal matrix is missing"));
    EXPECT_EQ(pst::Npar_Phase[0], 1);
    // A domain population carries number 3: no hole.
    t::Domain_Population_Numbers[0][0][0] = 3.0f;
    EXPECT_FALSE(sp::Report_Normal_Matrix_Holes());
}

// The test is on the variance, not the intensity: the last point has Y = 5 and still is replaced
// because its variance is 0. The new variance of 1.0e6 leaves it almost no weight and avoids a
// division by zero.
TEST_F(Phase_Setup, ZeroCountsGetAHarmlessWeight) {
    phase(1, "P 1", {5, 5, 5, 90, 90, 90});
    auto &p = lkrn_work_arrays::Point_Arrays;
    lkrn_run_dimensions::Run_Dimensions.NPTS[0] = 12;
    for (std::size_t i = 0; i < 12; ++i) {
        p.TXV(i, 0) = 10.02f + 0.02f * static_cast<float>(i);
        p.VAR(i, 0) = 1.0f;
        p.Y(i, 0) = 5.0f;
    }
    // Set directly so that the accumulated rounding of the steps cannot alter the printed 10.2400.
    p.TXV(11, 0) = 10.24f;
    p.VAR(11, 0) = 0.0f;
    sp::End_Of_Setup_Checks();
    EXPECT_TRUE(has_line(listing(),
                         " => Zero counts at step no.     12 at 2theta/TOF/E(KeV):        "
                         "10.2400  Intensity fixed to 1.0 and variance to 1E6"))
        << listing();
    EXPECT_FLOAT_EQ(p.Y(11, 0), 1.0f);
    EXPECT_FLOAT_EQ(p.VAR(11, 0), 1.0e6f);
}

// The mode depends on job, profile code and the kind of phase. Pattern and phase values are
// changed together here, since phase() has already copied the job into Jtyp.
TEST_F(Phase_Setup, CalculationModes) {
    phase(1, "P 1", {5, 5, 5, 90, 90, 90});
    t::Opt = false;
    sp::Set_Calculation_Modes();
    EXPECT_EQ(listing(), " \n => No optimization for routine tasks\n");
    t::Opt = true;
    t::Job[0] = 0;
    t::Phase_Pattern[0][0].Jtyp = 0;
    t::Phase_Pattern[0][0].Npr = 5;
    t::Npr[0] = 5;
    lkrn_runtime::open_text_unit(7);
    sp::Set_Calculation_Modes();
    EXPECT_EQ(pst::Calculation_Mode[0], 5);
    EXPECT_TRUE(has_line(listing(), " => Calculation mode for patter#:   1  CM_XRAYS       "));
    // A layered phase needs the general family.
    t::Phase_Commands[0].Layer_Kind = 3;
    // The same pattern falls back from mode 5 to mode 0 once one of its phases is layered.
    // TearDown clears Layer_Kind again.
    sp::Set_Calculation_Modes();
    EXPECT_EQ(pst::Calculation_Mode[0], 0);
}

// The result is 20 characters wide. An ending for phase 1 or pattern 1 is removed and a short name
// is moved right to end at column 8. "_ph10" must not be taken for "_ph1" with a digit left over,
// and in the last name just the final "_ph1" goes while "_ph12" stays.
TEST_F(Phase_Setup, GlobalOptimisationNames) {
    const struct {
        const char *in, *out;
    } cases[] = {{"Scale_ph1_pat1", "   Scale            "},
                 {"Scale_ph10_pat1", "Scale_ph10_pat1     "},
                 {"Bov_ph1", "     Bov            "},
                 {"X_O1_ph12_ph1", "X_O1_ph12           "}};
    for (const auto &c : cases)
        EXPECT_EQ(sp::Short_Global_Name(c.in), c.out) << c.in;
    // 14 is the last Laue class; a number beyond it gives five blanks, not a read past the table.
    EXPECT_EQ(sp::Strain_Laue_Symbol(15), "     ");
    EXPECT_EQ(sp::Strain_Laue_Symbol(14), " m3m ");
}

TEST_F(Phase_Setup, ConstraintOperatorCodes) {
    // 3, -3, 27, -27: cubic 3 and 27, hexagonal 3 and 15.
    const struct {
        // Codes above 24 lose 24, so 27 becomes 3 and 48 becomes 24. A negative code adds the size
        // of the proper half of its table, 24 for cubic and 12 for hexagonal: -3 gives 27, and -36
        // gives 36 - 24 + 12 = 24.
        int code, n;
    } ok[] = {{3, 3}, {-3, 27}, {27, 3}, {-27, 15}, {48, 24}, {-36, 24}};
    for (const auto &c : ok) {
        lkrn_runtime::open_text_unit(7);
        sp::Write_Constraint_Operator(7, c.code, {0, 0.5f, 0}, "Pb-O1");
        const std::string l = listing();
        EXPECT_EQ(l.substr(0, 10), lkrn_runtime::write_fmt("(a,i2,a)", {"     (", c.n, ") "}))
            << c.code;
        EXPECT_NE(l.find(" + {  0.0000  0.5000  0.0000}"), std::string::npos) << l;
    }
    // 0 is no operator, and 49 and -37 are the first codes past the two ends of the range.
    for (int bad : {0, 49, -37})
        EXPECT_EQ(stop_text([&] {
                      sp::Write_Constraint_Operator(7, bad, {0, 0, 0}, "Pb-O1");
                  }),
                  lkrn_runtime::write_fmt("(a,i4,a)", {" => Invalid symmetry-operator code", bad,
                                                       " in constraint: Pb-O1"}));
}

// Calls the blocks one after the other on shared state. The tolerance, the multiplicities and the
// cell that an earlier block leaves are used by a later one, so this order is part of what is
// tested.
TEST_F(Phase_Setup, PbSO4NeutronPhaseSectionInDriverOrder) {
    phase(1, "P n m a", {8.478f, 5.397f, 6.958f, 90, 90, 90}, PbSO4);
    t::Lambda[0] = {1.912f, 1.912f};
    t::Lambda_Weight[0] = {1.0f, 0.0f};
    t::Thmin[0] = 10.0f;
    t::Thmax[0] = 60.0f;
    t::Step[0] = 0.05f;
    t::Wdt[0] = 8.0f;
    t::Ls1[0] = 1;
    t::Constant_Step.fill(1);
    auto &pts = lkrn_work_arrays::Point_Arrays;
    lkrn_run_dimensions::Run_Dimensions.NPTS[0] = 2;
    pts.TXV(0, 0) = 10.0f;
    pts.TXV(1, 0) = 60.0f;
    auto &P = t::Phase_Param_Table;
    P.value(1, 1, 1) = 1.0f;
    P.value(1, 3, 1) = 0.15f;
    P.value(1, 4, 1) = -0.4f;
    P.value(1, 5, 1) = 0.4f;
    P.value(1, 15, 1) = 0.05f;
    lkrn_scattering_tables::Set_Delta_Fp_Table();
    lkrn_scattering_tables::Set_Xray_Form();
    sp::Phase_Header_Block(1);
    sp::Phase_Data_Block(1);
    sp::Phase_Cell_Content(1);
    sp::Phase_Profile_Block(1, 1);
    sp::Phase_Constraint_Listings(1);
    sp::Phase_Reflections_And_Scattering(1, 1);
    const std::string text = listing();
    // The suggested ATZ is the mass in the cell: four formula units of 303.26 give 1213.05. In the
    // content line the oxygens are listed by site, 4, 4 and 8, and not summed.
    for (const char *l : {" => Phase  No. 1", " =>-------> Pattern#  1",
                          " => Preferred orientation vector:   0.0000  0.0000  0.0000",
                          " =>-------> PROFILE PARAMETERS FOR PATTERN:  1",
                          " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#  1",
                          " => Cell constraints according to Laue symmetry: mmm  ",
                          " => The suggested value of ATZ is   1213.05",
                          "       4.0000 PB   +   4.0000 S    +   4.0000 O    +   4.0000 O    +   "
                          "8.0000 O      "})
        EXPECT_TRUE(has_line(text, l)) << l << "\n" << text;
    EXPECT_GT(refl::phase_in_pattern(1, 1).NREF_PH, 10);
    EXPECT_NE(text.find("1No.  Code    H   K   L   Mult"), std::string::npos);
    EXPECT_FLOAT_EQ(lkrn_math_general::epsg, 1.0e-5f);
}

// The first half runs with Uni as the set-up leaves it, the second with Uni 1. The codes 181, 191
// and 201 differ by slot, so an exchange in the printed order would be seen.
TEST_F(Phase_Setup, StrainCodewordsOfTofAndConstantWavelengthPhases) {
    phase(1, "P 1", {5, 5, 5, 90, 90, 90});
    t::Phase_Header[0].Str = 1;
    auto &P = t::Phase_Param_Table;
    for (int s = 18; s <= 20; ++s)
        P.code(1, s, 1) = 10.0f * static_cast<float>(s) + 1.0f;
    sp::Write_Profile_Codewords(1, 1);
    EXPECT_TRUE(has_line(listing(), " => Strain parameters        :    0.000   0.000   0.000"))
        << listing();
    lkrn_runtime::open_text_unit(7);
    t::Uni[0] = 1;
    t::Phase_Pattern[0][0].Npr = 7;
    P.value(1, 16, 1) = -1.0f;
    sp::Phase_Profile_Parameters(1, 1);
    const std::string text = listing();
    EXPECT_TRUE(has_line(text, " => Codewords - Strain parameters s2,s1,s0:    181.00000   "
                               "191.00000   201.00000"))
        << text;
    EXPECT_NE(text.find(" => T.O.F. Extinction parameter: "), std::string::npos);
    // The size and strain wording of the constant-wavelength case must not appear for time of
    // flight, while the negative value in slot 16 is still raised to 0.001.
    EXPECT_EQ(text.find("S_L and D_L"), std::string::npos);
    EXPECT_FLOAT_EQ(P.value(1, 16, 1), 0.001f);
}

// The further parameters of a rigid-body phase are its TLS terms; those of a
// symmetry-mode phase its amplitudes, held inside the given bound.
TEST_F(Phase_Setup, TlsTermsListedAndModeAmplitudesClamped) {
    phase(1, "P 1", {5, 5, 5, 90, 90, 90});
    auto &h = t::Phase_Header[0];
    auto &P = t::Phase_Param_Table;
    h.Jbt = 4;
    // Furth counts the further parameters, which are stored from slot 98 on: two here use 98 and
    // 99, and three below use 98 to 100.
    h.Furth = 2;
    t::Amplitude_Names[0] = {"T11_RGB1", "T22_RGB1"};
    P.value(1, 98, 1) = 0.0123f;
    P.code(1, 98, 1) = 311.0f;
    P.value(1, 99, 1) = -0.5f;
    sp::Write_Profile_Codewords(1, 1);
    std::string text = listing();
    EXPECT_NE(text.find("\n\n => TLS parameters : \n\n\n"
                        "  T11_RGB1            0.0123    311.0000\n"
                        "  T22_RGB1           -0.5000      0.0000\n"),
              std::string::npos)
        << text;

    lkrn_runtime::open_text_unit(7);
    h.Jbt = 6;
    h.Furth = 3;
    P.value(1, 98, 1) = 0.7f;
    P.value(1, 99, 1) = -0.9f;
    P.value(1, 100, 1) = 0.2f;
    sp::Write_Profile_Codewords(1, 1);
    EXPECT_TRUE(has_line(listing(), " => Amplitudes of symmetry modes not constrained "));
    EXPECT_FLOAT_EQ(P.value(1, 98, 1), 0.7f);
    lkrn_runtime::open_text_unit(7);
    // Without this flag 0.7 stays as it is. With it and a bound of 0.5 the values are changed in
    // the table: 0.7 to 0.5 and -0.9 to -0.5, while 0.2 lies inside and is kept.
    lkrn_results_state::Max_Amplitude_Given[0] = true;
    lkrn_results_state::Max_Amplitude[0] = 0.5f;
    sp::Write_Profile_Codewords(1, 1);
    EXPECT_TRUE(has_line(
        listing(), " => Amplitudes of symmetry modes limited to interval: ( -0.5000  0.5000 )"));
    EXPECT_FLOAT_EQ(P.value(1, 98, 1), 0.5f);
    EXPECT_FLOAT_EQ(P.value(1, 99, 1), -0.5f);
    EXPECT_FLOAT_EQ(P.value(1, 100, 1), 0.2f);
    // The bound and the names are put back by the test itself so that they do not carry over into
    // the next one.
    lkrn_results_state::Max_Amplitude_Given[0] = false;
    t::Amplitude_Names[0].clear();
}

TEST_F(Phase_Setup, TenAtomsEndTheContentListWithAnEmptyLine) {
    // 20(5X,10(F8.4,A,A,A),/) with exactly ten items per group: the slash
    // closes the line and the next group opens an empty one.
    std::vector<Atom_Line> atoms;
    for (int i = 0; i < 10; ++i)
        atoms.push_back({"O" + lkrn_runtime::int_text(i + 1), "O", 0.05f * static_cast<float>(i),
                         0.1f, 0.2f, 1.0f});
    phase(1, "P 1", {5, 5, 5, 90, 90, 90}, atoms);
    sp::Phase_Data_Block(1);
    sp::Phase_Cell_Content(1);
    const auto v = setup_lines(listing());
    std::size_t k = 0;
    // Finds the heading of the content list; the lines after it are then checked by their distance
    // from k, since the empty line would be no proof by itself elsewhere in the listing.
    for (; k < v.size(); ++k)
        if (v[k] == " => The chemical content of the unit cell is: ")
            break;
    ASSERT_LT(k + 2, v.size());
    EXPECT_EQ(v[k + 1].substr(0, 18), "       1.0000 O   ");
    EXPECT_EQ(v[k + 2], "");
    EXPECT_EQ(v[k + 3], " => The normalized site occupation numbers in % are: ");
}

// A time-of-flight phase the point routine cannot evaluate gets one line in
// the listing and the summary naming it, its code or type, and the pattern.
TEST_F(Phase_Setup, TimeOfFlightPhasesThatContributeNothingAreNamed) {
    struct Case {
        int npr, jbt;
        const char *line; // nullptr: no such line
    };
    // Both reasons are covered: profile code 5 is refused for the code, Jbt -7 and 8 for the phase
    // type. Codes 9, 10 and 13 with Jbt 0 or 2 must give no such line.
    const Case cases[] = {
        {9, 0, nullptr},
        {13, 0, nullptr},
        {5, 0,
         " => Phase no.  1: profile code   5 is not a time-of-flight code; no contribution "
         "to pattern  1"},
        {9, -7,
         " => Phase no.  1: phase type Jbt  -7 has no time-of-flight intensity; no "
         "contribution to pattern  1"},
        {7, 8,
         " => Phase no.  1: phase type Jbt   8 has no time-of-flight intensity; no "
         "contribution to pattern  1"},
        {10, 2, nullptr},
    };
    // Set before phase() is called, which copies the job into the phase.
    t::Job[0] = -1;
    t::Npr[0] = 9;
    t::Uni[0] = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.npr << ", Jbt " << c.jbt);
        lkrn_runtime::open_text_unit(7);
        // Both units are emptied for each case. Otherwise the last one, which expects no message,
        // would still find the line written for Jbt 8.
        lkrn_runtime::open_text_unit(8);
        phase(1, "P 1", {5, 5, 5, 90, 90, 90});
        // phase() has just put 7 here, so the code under test is written after it.
        t::Phase_Pattern[0][0].Npr = c.npr;
        t::Phase_Pattern[0][0].Jtyp = -1;
        t::Phase_Header[0].Jbt = c.jbt;
        sp::Phase_Header_Block(1);
        for (int u : {7, 8}) {
            const std::string text = lkrn_test::unit_contents(u);
            if (c.line)
                EXPECT_TRUE(has_line(text, c.line)) << c.npr << " " << c.jbt << "\n" << text;
            else
                EXPECT_EQ(text.find("no contribution"), std::string::npos) << text;
        }
    }
}
