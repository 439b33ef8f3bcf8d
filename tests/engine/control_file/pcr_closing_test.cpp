// The closing lines of the phases and of the file on both sides: soft
// restraints, further parameters, special reflections, propagation vectors
// and chirality, limits with the search conditions, single-crystal
// conditions, linear restraints and the data sets of single-crystal
// patterns. Round trips of hand-written files, the exact layouts that carry a
// rule, and the reading failures with their texts.
#include <filesystem>
#include <sstream>
#include <tuple>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/runtime/format.h"
#include "tests/engine/control_file/write_pcr_support.h"

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
using lkrn_test::Write_Pcr_Test;

namespace {

std::string closing_example() {
    return lkrn_test::test_data("setup/neutron.pcr");
}

void replace_in_closing(std::string &text, const std::string &from, const std::string &to) {
    const auto k = text.find(from);
    ASSERT_NE(k, std::string::npos) << from;
    text.replace(k, from.size(), to);
}

bool closing_has_line(const std::string &text, const std::string &line) {
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        if (l == line)
            return true;
    return false;
}

// The lines from the one that equals first on, n of them.
std::string closing_lines_from(const std::string &text, const std::string &first, int n) {
    const auto k = text.find("\n" + first + "\n");
    if (k == std::string::npos)
        return "(no line \"" + first + "\")";
    std::size_t end = k + 1;
    for (int i = 0; i < n && end != std::string::npos; ++i)
        end = text.find('\n', end) + 1;
    return text.substr(k + 1, end - k - 1);
}

const char *Closing_Phase_Start =
    "!-------------------------------------------------------------------------"
    "------\n!  Data for PHASE";
const char *Closing_Plot_Start = "!  2Th1/TOF1";
const char *Flag_Line = "   5   0   0   0   0   0   0       1213.0400   0   0\n";
const char *Irf_Line = "   0   7    1      0      0\n";

// The example with phase lines: the first phase's flag line and the lines
// closing its block; with a second phase, a copy of the first whose flag
// line, atom labels and closing lines are given too.
struct Phases {
    std::string flags1 = Flag_Line, irf1 = Irf_Line, end1;
    bool two = false;
    std::string flags2 = Flag_Line, irf2 = Irf_Line, end2;
    std::vector<std::pair<std::string, std::string>> labels1, labels2;
    std::string run_line = "   1   0   0   0   0   0   0"; // Nph Dum Ias Nre Cry Opt Aut
    std::string tail;                                      // after the last phase
};

std::string phases(const Phases &ph) {
    std::string text = closing_example();
    const auto k0 = text.find(Closing_Phase_Start);
    const auto k1 = text.find(Closing_Plot_Start);
    const std::string block = text.substr(k0, k1 - k0);
    const auto phase_block = [&](const std::string &flags, const std::string &irf,
                                 const std::vector<std::pair<std::string, std::string>> &labels,
                                 const std::string &end) {
        std::string b = block;
        replace_in_closing(b, Flag_Line, flags);
        replace_in_closing(b, Irf_Line, irf);
        for (const auto &l : labels)
            replace_in_closing(b, l.first, l.second);
        return b + end;
    };
    std::string body = phase_block(ph.flags1, ph.irf1, ph.labels1, ph.end1);
    if (ph.two)
        body += phase_block(ph.flags2, ph.irf2, ph.labels2, ph.end2);
    text.replace(k0, k1 - k0, body + ph.tail);
    std::string run = ph.run_line;
    if (ph.two)
        run[3] = '2';
    replace_in_closing(text, "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0",
                       "!Nph Dum Ias Nre Cry Opt Aut\n" + run);
    return text;
}

// A magnetic phase (Jbt 1) without atoms: its flag line fields after Jbt,
// then the lines after its parameter lines.
std::string magnetic(const std::string &nvk, const std::string &end, int mom = 1,
                     const std::string &more = "   0") {
    std::string text = closing_example();
    replace_in_closing(text, Flag_Line,
                       "   0   0   " + std::to_string(mom) + "   1   0   0   0       1213.0400 " +
                           nvk + more + "\n");
    const auto from = text.find("P n m a                  <--Space group symbol\n");
    const auto to = text.find("!-------> Profile");
    text.replace(from, to - from, "P n m a                  <--Space group symbol\n");
    replace_in_closing(text, Closing_Plot_Start, end + Closing_Plot_Start);
    return text;
}

} // namespace

TEST_F(Write_Pcr_Test, DistanceAndAngleRestraints) {
    Phases ph;
    ph.two = true;
    ph.flags1 = "   5   2   2   0   0   0   0       1213.0400   0   0\n";
    ph.labels1 = {{"S      S        0.06300", "Fe1    S        0.06300"}};
    ph.end1 = "! Soft distance constraints:\n"
              "O1   Fe1    1  0.0 0.0 0.0  1.95 0.01\n"
              "Fe1  O1     2  1.0 0.0 0.0  2.10 0.0\n"
              "O1   Fe1  O2    1 -2   0 0 0  1 0 0  109.5 0.001\n"
              "O2   Fe1  O3    1  1   0 0 0  0 0 0   90.0 12.5\n";
    // Phase 2: Fe1 is a label of phase 1 only; O2 is renamed O1, so that the
    // second O1 replaces the first while Zz is still missing.
    ph.flags2 = "   5   2   0   0   0   0   0       1213.0400   0   0\n";
    ph.labels2 = {{"O2     O        0.18100", "O1     O        0.18100"}};
    ph.end2 = "Fe1  Pb  1 0 0 0 2.0 0.01\nO1   Zz  1 0 0 0 2.0 0.01\n";
    const std::string w = round_trip(phases(ph));
    const auto &d = t::Soft_Restraint_Table[0].Distances;
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].Dis_Atoms, (std::array<int, 2>{3, 2}));
    EXPECT_EQ(d[1].Dis_Atoms, (std::array<int, 2>{2, 3}));
    EXPECT_EQ(d[1].Dis_Sigma, 1.0E-5f);
    EXPECT_EQ(d[1].Dis_Symop, 2);
    EXPECT_EQ(d[1].Dis_Trans[0], 1.0f);
    const auto &a = t::Soft_Restraint_Table[0].Angles;
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].Ang_Atoms, (std::array<int, 3>{3, 2, 4}));
    EXPECT_EQ(a[0].Ang_Symop, (std::array<int, 2>{1, -2}));
    EXPECT_EQ(a[0].Ang_Trans[1][0], 1.0f);
    // Sigmas read back as given: 0.001 stays, 12.5 does not abut the angle.
    EXPECT_EQ(a[0].Ang_Sigma, 0.001f);
    EXPECT_EQ(a[1].Ang_Sigma, 12.5f);
    const auto &d2 = t::Soft_Restraint_Table[1].Distances;
    ASSERT_EQ(d2.size(), 2u);
    EXPECT_EQ(d2[0].Dis_Atoms, (std::array<int, 2>{0, 6}));
    EXPECT_EQ(d2[1].Dis_Atoms, (std::array<int, 2>{9, 0}));
    EXPECT_TRUE(t::Restraints_Present);
    EXPECT_EQ(closing_lines_from(w, "! Soft distance constraints:", 3),
              "! Soft distance constraints:\n"
              "O1   Fe1    1    0.00000    0.00000    0.00000    1.95000    0.01000\n"
              "Fe1  O1     2    1.00000    0.00000    0.00000    2.10000    0.00001\n");
    EXPECT_EQ(closing_lines_from(w, "! Soft angle constraints:", 3),
              "! Soft angle constraints:\n"
              "O1   Fe1  O2     1  -2  0.0000 0.0000 0.0000  1.0000 0.0000 0.0000 109.50  "
              "0.10000E-02\n"
              "O2   Fe1  O3     1   1  0.0000 0.0000 0.0000  0.0000 0.0000 0.0000  90.00   "
              "12.500    \n");
}

TEST_F(Write_Pcr_Test, MomentRestraintsAndChiralityOfAMagneticPhase) {
    const std::string text =
        magnetic(" -1", "! Propagation vectors:\n  0.1 0.0 0.0\n  0.0 0.0 0.0\n"
                        "! Chiral fraction + code\n  0.25 41.0\nFe 4.5 0.1\n");
    const std::string w = round_trip(text);
    EXPECT_TRUE(t::Chiral_Fraction_Switch[0]);
    EXPECT_EQ(t::Phase_Param_Table.value(1, 39, 1), 0.25f);
    EXPECT_EQ(t::Phase_Param_Table.code(1, 39, 1), 41.0f);
    // The opposite vector was appended with its negated codes.
    EXPECT_EQ(t::Phase_Header[0].Nvk, 2);
    EXPECT_EQ(t::Kvec_Param_Table.value(1, 2, 1), -0.1f);
    const auto &m = t::Soft_Restraint_Table[0].Moments;
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].Mom_Label, "Fe");
    EXPECT_EQ(m[0].Mom_Value, 4.5f);
    EXPECT_EQ(t::Phase_Pattern[0][0].Irf, -1);
    EXPECT_EQ(closing_lines_from(w, "! Propagation vectors: ", 7),
              "! Propagation vectors: \n"
              "   0.1000000   0.0000000   0.0000000          Propagation Vector  1\n"
              "    0.000000    0.000000    0.000000\n"
              "! Chiral fraction + code\n"
              "       0.25000      41.00000\n"
              "! Soft moment constraints:\n"
              "Fe   4.500 0.10000\n");
    EXPECT_TRUE(closing_has_line(w, "   0   0   1   1   0   0   0       1213.0400  -1   0")) << w;
    // A label longer than two letters runs into the next field.
    EXPECT_EQ(read(magnetic(" -1", "  0.1 0.0 0.0\n  0.0 0.0 0.0\nFe1 4.5 0.1\n")), 10);
    EXPECT_EQ(messages().at(0), " FindFMT: separator missing !");
}

TEST_F(Write_Pcr_Test, PropagationVectorRules) {
    // -k equivalent to k in a primitive lattice: no chirality record is sought,
    // the next line is the moment line; Irf 0 becomes -1.
    std::string w = round_trip(magnetic("  1", "  0.5 0.0 0.0\n  0.0 0.0 0.0\nFe 4.5 0.1\n"));
    EXPECT_FALSE(t::Chiral_Fraction_Switch[0]);
    EXPECT_EQ(t::Phase_Pattern[0][0].Irf, -1);
    EXPECT_TRUE(
        closing_has_line(w, "   0.5000000   0.0000000   0.0000000          Propagation Vector  1"))
        << w;
    // Not equivalent, one vector given positive.
    EXPECT_EQ(read(magnetic("  1", "  0.1 0.0 0.0\n  0.0 0.0 0.0\nFe 4.5 0.1\n")), -2);
    EXPECT_EQ(messages(), std::vector<std::string>{"  K is not equivalent to -K and you have "
                                                   "provided only a single vector: put Nvk=-1!"});
    // Given negative without chirality lines: the record is read again by the
    // restraint reader, and the file is written back with its single vector.
    w = round_trip(magnetic(" -1", "  0.1 0.0 0.0\n  0.0 0.0 0.0\nFe 4.5 0.1\n"));
    EXPECT_FALSE(t::Chiral_Fraction_Switch[0]);
    EXPECT_EQ(t::Soft_Restraint_Table[0].Moments.size(), 1u);
    EXPECT_EQ(w.find("Chiral"), std::string::npos);
    EXPECT_EQ(w.find("Propagation Vector  2"), std::string::npos);
    // No moment restraint: the record after the vectors belongs to the plot range.
    w = round_trip(magnetic(" -1", "  0.1 0.0 0.0\n  0.0 0.0 0.0\n", 0));
    EXPECT_EQ(t::Plot_Pattern, 1);
    // A chiral fraction cannot share slot 39 with the shift lines.
    EXPECT_EQ(read(magnetic(" -1",
                            " 0.1 0 0 2\n 0 0 0\n  0.1 0.0 0.0\n  0.0 0.0 0.0\n"
                            "! Chiral fraction + code\n  0.25 41.0\nFe 4.5 0.1\n",
                            1, "   1\n   0   0   0   1   0   0      0")),
              100);
    EXPECT_EQ(messages().at(0), " => Phase#  1: a chiral fraction (slot 39) cannot be given with "
                                "peak-shift lines (Sol 1)");
}

TEST_F(Write_Pcr_Test, TooManyVectorsAreRefused) {
    EXPECT_EQ(read(magnetic("385", "")), 100);
    EXPECT_EQ(messages().at(0), " => Phase#  1: 385 propagation vectors given, at most 384");
    EXPECT_EQ(read(magnetic("-193", "")), 100);
    EXPECT_EQ(messages().at(0),
              " => Phase#  1: -193 propagation vectors given, at most 192 with Nvk negative");
}

TEST(Minus_K_Equivalent, HandCases) {
    struct Case {
        lkrn_vec3::Vec3 k;
        const char *lattice;
        bool equivalent;
    };
    // -k = k - 2k: equivalent when 2k is a vector of the centred reciprocal lattice.
    const Case cases[] = {{{0.5f, 0, 0}, "P", true},
                          {{0.1f, 0, 0}, "P", false},
                          {{0.5f, 0.5f, 0.5f}, "P", true},
                          {{0, 0.5f, 0.5f}, "A", true},
                          {{0, 0.5f, 0}, "A", false},
                          {{0.5f, 0, 0}, "A", true},
                          {{0.5f, 0.5f, 0}, "C", true},
                          {{0.5f, 0, 0}, "C", false},
                          {{0.5f, 0.5f, 0.5f}, "I", false},
                          {{0.5f, 0.5f, 0}, "I", true},
                          {{1.0f, 0, 0}, "I", true},
                          {{0.5f, 0.5f, 0.5f}, "F", true},
                          {{0.5f, 0, 0}, "F", false},
                          {{1.0f, 0, 0}, "F", true},
                          {{0, 0, 1.5f}, "R", true},
                          {{0.5f, 0, 0}, "R", false},
                          {{1.0f / 3, 1.0f / 3, 0}, "R", false}};
    for (const auto &c : cases)
        EXPECT_EQ(lkrn_magnetic_symmetry::Is_Minus_K_Equivalent(c.k, c.lattice), c.equivalent)
            << c.k[0] << " " << c.k[1] << " " << c.k[2] << " " << c.lattice;
}

namespace {

// One special-reflection line: h k l nvk and five value-code pairs.
std::string special(const std::string &hkl, float first, float last) {
    return hkl + rt::write_fmt("(f8.4,a,f8.4,a)",
                               {first, " 0.0  0.002 0.0  0.01 61.0  0.0 0.0 ", last, " 0.0\n"});
}

} // namespace

TEST_F(Write_Pcr_Test, SpecialReflectionsOfTwoPhases) {
    Phases ph;
    ph.two = true;
    ph.irf1 = "   0   7    1      3      0\n";
    ph.irf2 = "   0   7    1      2      0\n";
    ph.end1 = special("  1  0  0  0", 0.5f, 0.0f) + special("  0  1  0  1", 0.1f, 0.0f) +
              special("  0  0  2  0", 0.1f, 0.7f);
    ph.end2 = special("  1  1  0  0", 0.3f, 0.0f) + special("  1  1  1  0", 0.1f, 0.9f);
    const std::string w = round_trip(phases(ph));
    auto &pt = t::Phase_Param_Table;
    EXPECT_EQ(pt.value(1, 98, 1), 0.5f);
    EXPECT_EQ(pt.code(1, 100, 1), 61.0f);
    EXPECT_EQ(pt.value(1, 112, 1), 0.7f);
    EXPECT_EQ(pt.value(2, 113, 1), 0.3f);
    EXPECT_EQ(pt.value(2, 122, 1), 0.9f);
    EXPECT_EQ(pt.value(2, 98, 1), 0.0f);
    EXPECT_EQ(t::Special_Reflections[0][0][1], (t::Special_Reflection_Entry{0, 1, 0, 1}));
    EXPECT_EQ(t::Special_Reflections[1][0][1], (t::Special_Reflection_Entry{1, 1, 1, 0}));
    EXPECT_EQ(closing_lines_from(w, "! Special reflections: ", 3),
              "! Special reflections: \n"
              "!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      Shift    "
              "Cod_Shift    Del_U/sig1      Code     Del_Y/gam2     Code\n"
              "   1   0   0    0  0.50000           0.000     0.00200       0.000     0.01000"
              "      61.000     0.00000       0.000     0.00000       0.000\n");
}

TEST_F(Write_Pcr_Test, SpecialReflectionOfATimeOfFlightPattern) {
    std::string text = lkrn_test::test_data("control_file/tof.pcr");
    replace_in_closing(text, "   0   9    1      0      0\n", "   0   9    1      1      0\n");
    replace_in_closing(text, Closing_Plot_Start,
                       special("  2  0  0  0", 0.5f, 0.0f) + Closing_Plot_Start);
    const std::string w = round_trip(text);
    EXPECT_TRUE(
        closing_has_line(w, "   2   0   0    0       0.500       0.000     0.00200       0.000"
                            "     0.01000      61.000     0.00000       0.000     0.00000       "
                            "0.000"))
        << w;
}

TEST_F(Write_Pcr_Test, FurtherParametersOfARigidBodyPhase) {
    std::string text = closing_example();
    replace_in_closing(text, Flag_Line, "   0   0   0   4   0   0   2       1213.0400   0   0\n");
    const auto from = text.find("P n m a                  <--Space group symbol\n");
    const auto to = text.find("!-------> Profile");
    text.replace(from, to - from, "P n m a                  <--Space group symbol\n");
    replace_in_closing(text, Closing_Plot_Start,
                       "T11  0.01 31.0\nL22 -0.02 0.0\n" + std::string(Closing_Plot_Start));
    const std::string w = round_trip(text);
    EXPECT_EQ(t::Phase_Slot_Count[0], 99);
    EXPECT_EQ(t::Phase_Param_Table.value(1, 99, 1), -0.02f);
    EXPECT_EQ(t::Phase_Param_Table.code(1, 98, 1), 31.0f);
    EXPECT_EQ(closing_lines_from(w, "! TLS parameters: ", 3),
              "! TLS parameters: \n"
              "T11                 0.010000     31.000000\n"
              "L22                -0.020000      0.000000\n");
}

namespace {

// A single-pattern file of the given Nre and Cry with one powder phase
// (title "COMM", so that it is written back in its layout), then tail.
std::string single_run(int nre, int cry, const std::string &tail, int nli = 0) {
    return "COMM closing sections\n" +
           rt::write_fmt("(19i4)", {0, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nre, cry, 0, 0, 0, 0}) +
           "\n" + rt::write_fmt("(17i4)", {0, 0, 1, 0, 1, 0, 4, 0, nli, 0, 0, 0, 0, 0, 0, 0, 0}) +
           "\n 15 0.1 1.0 1.0 1.0 1.0 10.0 0.02 120.0 0 0\n   0\n"
           "a phase\n   0   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   7   0\n"
           "P 1\n"
           " 1.0 0 0 0 0 0 0\n 0 0 0 0 0 0\n 0.1 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
           " 5 5 5 90 90 90\n 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n" +
           tail;
}

} // namespace

TEST_F(Write_Pcr_Test, LimitsOfARefinement) {
    Phases ph;
    ph.run_line = "   1   0   0   2   0   0   0";
    ph.tail = "!\n   9  1.0 2.0 0.0 0 Scale_ph1\n  12 -1.0 1.0 0.0 0 Zero\n";
    std::string w = round_trip(phases(ph));
    const auto &wa = lkrn_work_arrays::Work_Arrays;
    EXPECT_EQ(wa.ILI(1), 12);
    EXPECT_EQ(wa.VLIM1(11), -1.0f);
    EXPECT_EQ(wa.NUMPAR(8), 1);
    EXPECT_EQ(wa.NAMPAR(8), "Scale_ph            ");
    EXPECT_EQ(closing_lines_from(w, "! Limits for selected parameters :", 3),
              "! Limits for selected parameters :\n"
              "   9      1.0000      2.0000      0.0000   0  Scale_ph            \n"
              "  12     -1.0000      1.0000      0.0000   0  Zero                \n");
    // A refinement writes no steps nor boundary conditions, whatever was read.
    ph.tail = "   9  1.0 2.0 -0.5 3 Scale\n  12 -1.0 1.0 0.0 0 Zero\n";
    ASSERT_EQ(read(phases(ph)), 0) << last_message();
    w = write_back();
    EXPECT_TRUE(
        closing_has_line(w, "   9      1.0000      2.0000      0.0000   0  Scale               "))
        << w;
    // The cell limits the set-up kept replace those of a refined cell value,
    // in memory too.
    ASSERT_EQ(read(phases(ph)), 0) << last_message();
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 6, 1)] = 9;
    lkrn_phase_setup_tables::Saved_Cell_Limits[0][0] = 8.4f;
    lkrn_phase_setup_tables::Saved_Cell_Limits[0][1] = 8.6f;
    w = write_back();
    EXPECT_TRUE(
        closing_has_line(w, "   9      8.4000      8.6000      0.0000   0  Scale               "))
        << w;
    EXPECT_EQ(wa.VLIM2(8), 8.6f);
    // Numbers outside the work arrays are refused.
    ph.tail = "   0  1.0 2.0 0.0 0 Scale\n  12 -1.0 1.0 0.0 0 Zero\n";
    EXPECT_EQ(read(phases(ph)), 100);
    EXPECT_EQ(messages().at(0), " => Limit line 1: parameter number 0 is outside 1..500");
}

TEST_F(Write_Pcr_Test, LimitsWithAnnealingConditions) {
    const std::string limits = "   4  0.0 1.0 -0.5 1 Scale_ph1\n  12 0.0 2.0 -0.25 0 Biso\n"
                               "   7 -1 1 0.1 2 x_O1\n";
    const std::string text =
        single_run(3, 3, limits + " 10.0 0.9 -30.0 100 5 0\n 50 3 0 0 1\n 1 0\n");
    ASSERT_EQ(read(text), 0) << last_message();
    EXPECT_EQ(lkrn_run_globals::Refined_Parameter_Count, 12);
    const auto &wa = lkrn_work_arrays::Work_Arrays;
    EXPECT_EQ(wa.DVX(0), 0.5f);
    EXPECT_EQ(wa.VX(0), 1.0f);
    const auto &c = t::Search_Conditions;
    EXPECT_TRUE(c.SA_Chi2_Cost);
    EXPECT_EQ(c.Accept, 30.0f);
    EXPECT_EQ(c.Seeds[7], 0);
    std::string w = round_trip(text);
    EXPECT_EQ(
        closing_lines_from(w, "! Limits for selected parameters (+ steps & BoundCond for SA):", 12),
        "! Limits for selected parameters (+ steps & BoundCond for SA):\n"
        "   4      0.0000      1.0000     -0.5000   1  Scale_ph            \n"
        "  12      0.0000      2.0000     -0.2500   0  Biso                \n"
        "   7     -1.0000      1.0000      0.1000   2  x_O1                \n"
        "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf\n"
        // A negative Accept that fills its field is written with a blank before it.
        " 10.00000   0.9000 -30.00000      100        5        0\n"
        "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n"
        "      50       3       0       0       1\n"
        "! ISwap     Var-Real/Imag\n"
        "       1       0\n"
        "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
        "      10.000     120.000       1\n");
    // A tiny step is written as the least one; a seed gets its column.
    ASSERT_EQ(read(single_run(1, 3,
                              "   4  0.0 1.0 -0.0002 1 Scale\n 10.0 0.9 30.0 100 5 0 77\n"
                              " 50 3 0 0 1\n 1 0\n")),
              0)
        << last_message();
    EXPECT_EQ(t::Search_Conditions.Seeds[3], 77);
    w = write_back();
    EXPECT_TRUE(
        closing_has_line(w, "   4      0.0000      1.0000     -0.0010   1  Scale               "))
        << w;
    EXPECT_EQ(closing_lines_from(
                  w, "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random", 2),
              "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random\n"
              " 10.00000   0.9000 30.00000      100        5        0           77\n");
}

TEST_F(Write_Pcr_Test, MonteCarloConditions) {
    const std::string w = round_trip(single_run(2, 2,
                                                "   4  0.0 1.0 0.0 0 Scale\n   9  0.0 1.0 0.0 0 B\n"
                                                " 1000 5 120 1\n"));
    EXPECT_EQ(lkrn_run_globals::Refined_Parameter_Count, 9);
    EXPECT_EQ(t::Num_Ref, 120);
    EXPECT_EQ(closing_lines_from(w, "! Nconfg   Nsolu  Num_Ref  Nscalef", 2),
              "! Nconfg   Nsolu  Num_Ref  Nscalef\n    1000       5     120       1\n");
}

namespace {

// The integrated-intensity lines of a phase with seven scale factors.
const char *Integrated_Lines = " 1.0 0.5 0.25 2 3 4 7\n 11 21 0 0 0 0\n 5 6 7 8 9 10\n"
                               " 0 0 0 0 0 0\n 0.01 0 0 0 0 0 0 1\n 31 0 0 0 0 0 0\n"
                               " 5 5 5 90 90 90\n 0 0 0 0 0 0\n 0.5 2 3 4 5\n 0 0 0 0 71\n";

// A single-pattern file with one integrated-intensity phase: Cry 4, or a
// pattern of single-crystal data sets (Uni 10) whose block is sets.
std::string integrated_run(int cry, const std::string &sets, const std::string &tail) {
    const int uni = sets.empty() ? 0 : 10;
    const int irf = cry == 4 ? 0 : 4;
    return "COMM integrated intensities\n" +
           rt::write_fmt("(19i4)", {0, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, cry, uni, 0, 0, 0}) +
           "\n   0   0   1   0   1   0   4   0   0   0   0   0   0   0   0   0   0\n" + sets +
           " 15 0.1 1.0 1.0 1.0 1.0 10.0 0.02 120.0 0 0\n   0\nph\n" +
           rt::write_fmt("(3i4,3f4.1,5i4,f15.3,3i4)",
                         {0, 0, 0, 0.0f, 0.0f, 1.0f, 0, irf, 0, 0, 0, 0.0f, 0, 7, 0}) +
           "\nP 1\n" + Integrated_Lines + tail;
}

} // namespace

TEST_F(Write_Pcr_Test, SingleCrystalConditions) {
    std::string w =
        round_trip(integrated_run(4, "", " 0.7107 1 0 0.5 0.25 2\n 0.1 0 0\n 0 0.2 0\n 0 0 0.3\n"));
    EXPECT_TRUE(t::UB_Given[0]);
    EXPECT_EQ(t::UB_Matrix[0][1][1], 0.2f);
    EXPECT_EQ(t::Lambda_Int[0][0], 0.7107f);
    EXPECT_EQ(t::Itypdata[0][0], 1);
    EXPECT_EQ(closing_lines_from(w, "! Parameters for Single X-tal calculations", 7),
              "! Parameters for Single X-tal calculations\n"
              "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat\n"
              "  0.7107       1       0   0.50000   0.25000    1\n"
              "! UB_matrix\n"
              "    0.100000    0.000000    0.000000\n"
              "    0.000000    0.200000    0.000000\n"
              "    0.000000    0.000000    0.300000\n");
    w = round_trip(integrated_run(4, "", " 0.7107 1 0 0.5 0.25 0\n"));
    EXPECT_FALSE(t::UB_Given[0]);
    EXPECT_TRUE(closing_has_line(w, "  0.7107       1       0   0.50000   0.25000    0")) << w;
    EXPECT_EQ(w.find("! UB_matrix"), std::string::npos);
}

namespace {

std::string with_linear_restraints(int nli, const std::string &lines) {
    std::string text = closing_example();
    replace_in_closing(text, "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0",
                       "!Mat Pcr NLI Rpa Sym Sho\n   0   1" + rt::write_fmt("(i4)", {nli}) +
                           "   0   0   0");
    replace_in_closing(text, Closing_Plot_Start, lines + Closing_Plot_Start);
    return text;
}

} // namespace

TEST_F(Write_Pcr_Test, LinearRestraints) {
    // Three terms from a line of ten pairs; a set without terms has no line.
    const std::string w = round_trip(with_linear_restraints(
        2, "LR1 3 1.0 0.01\n 1.0 9 -1.0 10 0.5 11 2.0 12 0 0 0 0 0 0 0 0 0 0 0 0\n"
           "LR2 0 0.0 0.1\n"));
    const auto &r = t::Linear_Restraint_Table;
    EXPECT_EQ(r[0].LR_N_Coeff, 3);
    EXPECT_EQ(r[0].LR_Param, (std::array<int, 10>{9, 10, 11, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r[0].LR_Coeff[1], -1.0f);
    EXPECT_EQ(r[0].LR_Coeff[3], 0.0f);
    EXPECT_EQ(r[1].LR_Identifier, "LR2     ");
    EXPECT_EQ(closing_lines_from(w, "!  Set of  2 linear restraints:", 5),
              "!  Set of  2 linear restraints:\n"
              "!  Identifier, number of coeff., value, sigma / List of coeff & Parameters \n"
              "LR1       3        1.000000        0.010000          -> Current calculated value: "
              "        0.000000\n"
              "  1.0000    9  -1.0000   10   0.5000   11\n"
              "LR2       0        0.000000        0.100000          -> Current calculated value: "
              "        0.000000\n");
}

TEST_F(Write_Pcr_Test, LinearRestraintFailures) {
    struct Case {
        int nli;
        std::string lines, message;
    };
    const Case cases[] = {
        // The second coefficient line is missing: the plot line does not read.
        {2, "LR1 1 1.0 0.01\n 1.0 9\nLR2 1 1.0 0.01\n",
         " Error reading the  2 linear restraints# "},
        {1, "LR1 1 1.0 0.0\n 1.0 9\n", " => Linear restraint#  1 (LR1): the sigma must be above 0"},
        {1, "LR1 1 1.0 0.1\n 1.0 28\n",
         " => Linear restraint#  1 (LR1): parameter number 28 is outside 1..27"},
        {1, "LR1 11 1.0 0.1\n 1.0 9\n",
         " => Linear restraint#  1 (LR1): 11 coefficients given, 0 to 10 are allowed"},
        {31, "", " => NLI = 31 sets of linear restraints given, at most 30 are allowed"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(read(with_linear_restraints(c.nli, c.lines)), 100) << c.message;
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    }
}

namespace {

const char *Spectrum_Lines = " 0.5 100 0\n 1.0 200 0\n 1.5 300 0\n";
const char *Absorption_Lines = " 0.1 0.2 0.3 0.4\n 0 0 0 21.0\n 1 2 3 4 5 6\n 7 8 9 10 11 12\n"
                               " 13 14 15 16 17 18\n 19 20 21 22 23 24\n";
const char *Efficiency_Lines = " 0.9 0 0 0 0 0\n 0 0 0 0 0 0.5\n";

std::string laue_sets(const std::string &head, const std::string &vary_fix,
                      const std::string &rest) {
    return head + "set1.int\n   ! between the names\nset2.int\n" + vary_fix + rest;
}

int refined(int from, int to) {
    int n = 0;
    for (int s = from; s <= to; ++s)
        n += t::Pattern_Globals.code(1, s) == 1.0f ? 1 : 0;
    return n;
}

} // namespace

TEST_F(Write_Pcr_Test, LaueDataSets) {
    lkrn_test::write_file("set1.int", "");
    lkrn_test::write_file("set2.int", "");
    const std::string sets =
        laue_sets("   2   3   1   1   0.0 0.5 0.0\n", "VARY flux_300 eff_12 abs_3 multiphase\n",
                  std::string(Spectrum_Lines) + Absorption_Lines + Efficiency_Lines);
    const std::string w = round_trip(integrated_run(0, sets, ""));
    EXPECT_EQ(t::SinTL_Step[0], 0.01f);
    EXPECT_EQ(t::Thmax[0], 0.5f);
    EXPECT_EQ(t::Intensity_File_Names[0], (std::vector<std::string>{"set1.int", "set2.int"}));
    EXPECT_EQ(lkrn_results_state::Hist_Wavelength[0][2], 1.5f);
    EXPECT_EQ(t::Pattern_Globals.value(1, 43), 300.0f);
    EXPECT_EQ(t::Lambda_max[0], 1.5f);
    EXPECT_EQ(t::Pattern_Globals.value(1, 40), 24.0f);
    EXPECT_EQ(t::Pattern_Globals.value(1, 12), 0.5f);
    EXPECT_EQ(refined(41, 300), 260);
    EXPECT_EQ(refined(1, 12), 11);
    EXPECT_EQ(refined(17, 28), 3);
    EXPECT_EQ(refined(29, 40), 3);
    EXPECT_TRUE(t::Multiphase_Flag[0]);
    // The user's comment between the names stays between them.
    EXPECT_EQ(closing_lines_from(w, "!   Information about Laue patterns", 8),
              "!   Information about Laue patterns\n"
              "! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    "
              "Delta(SinT/Lamb)\n"
              "         2         3         1         1          0.00000          0.50000"
              "          0.01000\n"
              "!   List of Intensity files:\n"
              "     set1.int\n"
              "   ! between the names\n"
              "     set2.int\n"
              "!\n");
    EXPECT_NE(w.find("!    Wavelength         Flux             Code\n"
                     "        0.50000      100.00000           1.00\n"),
              std::string::npos)
        << w;
}

TEST_F(Write_Pcr_Test, LaueDataSetRules) {
    lkrn_test::write_file("set1.int", "");
    lkrn_test::write_file("set2.int", "");
    // FIX flux_5 after VARY flux_10: coefficients 1-4 stay refined.
    std::string sets = laue_sets("   2   3   0   0   0.0 0.5 1e-7\n", "VARY flux_10\nFIX flux_5\n",
                                 Spectrum_Lines);
    std::string w = round_trip(integrated_run(0, sets, ""));
    EXPECT_EQ(t::SinTL_Step[0], 0.01f);
    EXPECT_EQ(refined(41, 44), 4);
    EXPECT_EQ(refined(45, 300), 0);
    EXPECT_NE(w.find("!\nVARY flux_10\nFIX flux_5\n!\n"), std::string::npos) << w;
    // All three models 0: monochromatic single crystals.
    sets = laue_sets("   2   0   0   0   0.0 0.5 0.02\n", "", "");
    w = round_trip(integrated_run(0, sets, ""));
    EXPECT_TRUE(
        closing_has_line(w, "!   Information about Monochromatic multiphasic single crystals"))
        << w;
    struct Case {
        std::string sets, message;
    };
    const Case cases[] = {
        {"   1   0   0   0   0.0 0.5 0.02\nx.int\n",
         " The LAUE reflection file: x.int does not exist! -> Pattern#  1"},
        {"   0   0   0   0   0.0 0.5 0.02\n",
         " => Pattern#  1: Laue_Sets = 0, at least one data set is needed"},
        // More sets than the file has lines (a damaged count) size no list of names.
        {"50000000   0   0   0   0.0 0.5 0.02\nset1.int\n",
         " => Pattern#  1: Laue_Sets = 50000000, more data sets than the control file has lines"},
        {"2000000000   0   0   0   0.0 0.5 0.02\nset1.int\n",
         " => Pattern#  1: Laue_Sets = 2000000000, more data sets than the control file has "
         "lines"},
        {"   1 261   0   0   0.0 0.5 0.02\nset1.int\n",
         " => Pattern#  1: Inc_Spect = 261 is outside 0..260"},
        {"   1   0   1   0   0.0 0.5 0.02\nset1.int\nVARY abs_13\n" + std::string(Absorption_Lines),
         " => Pattern#  1: abs_13 names more than the 12 absorption coefficients"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(read(integrated_run(0, c.sets, "")), 100) << c.message;
        EXPECT_EQ(messages().at(0), c.message);
    }
}

// The list's first file names the data file of a one-pattern run: the points of its folders are
// no extension, and the whole name is kept.
TEST_F(Write_Pcr_Test, LaueListNamesTheDataFileByItsPath) {
    const std::string code = g::Run_File_Names[1], code_ext = g::Data_File_Extension[0];
    for (const auto &[file, name, ext] :
         {std::tuple<std::string, std::string, std::string>{"sets.1/set1.int", "sets.1/set1",
                                                            ".int"},
          {"./sets.1/a.b.intensity", "./sets.1/a", ".b.intensity"}}) {
        std::filesystem::create_directories("sets.1");
        lkrn_test::write_file(file, "");
        g::Run_File_Names[1] = "no_such_data";
        g::Data_File_Extension[0].clear();
        read(integrated_run(0, "   1   0   0   0   0.0 0.5 0.02\n" + file + "\n", ""));
        EXPECT_EQ(g::Run_File_Names[1], name) << file;
        EXPECT_EQ(g::Data_File_Extension[0], ext) << file;
    }
    g::Run_File_Names[1] = code;
    g::Data_File_Extension[0] = code_ext;
}

TEST_F(Write_Pcr_Test, CountsBeyondTheTablesAreRefused) {
    struct Case {
        std::string flags, irf, message;
    };
    const Case cases[] = {
        {"   5 501   0   0   0   0   0       1213.0400   0   0\n", Irf_Line,
         " => Phase#  1: 501 soft distance restraints given, at most 500 are allowed"},
        {"   5   0 501   0   0   0   0       1213.0400   0   0\n", Irf_Line,
         " => Phase#  1: 501 soft angle restraints given, at most 500 are allowed"},
        {Flag_Line, "   0   7    1    341      0\n",
         " => Phase#  1 pattern#  1: Nsp_Ref = 341 special reflections do not fit the 1800 phase "
         "parameters"},
    };
    for (const auto &c : cases) {
        Phases ph;
        ph.flags1 = c.flags;
        ph.irf1 = c.irf;
        EXPECT_EQ(read(phases(ph)), 100) << c.message;
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    }
    std::string text = closing_example();
    replace_in_closing(text, Flag_Line, "   0   0   0   4   0   0 1704       1213.0400   0   0\n");
    const auto from = text.find("P n m a                  <--Space group symbol\n");
    const auto to = text.find("!-------> Profile");
    text.replace(from, to - from, "P n m a                  <--Space group symbol\n");
    EXPECT_EQ(read(text), 100);
    EXPECT_EQ(messages().at(0),
              " => Phase#  1: Furth = 1704 further parameters, allowed 0 to 1703");
}

TEST_F(Write_Pcr_Test, LaueHistogramSpectrumAndSphericalAbsorption) {
    lkrn_test::write_file("set1.int", "");
    lkrn_test::write_file("flux.his", "");
    // A line that is not the histogram line is passed over.
    const std::string sets = "   1   2   2   0   0.0 0.5 0.02\nset1.int\n"
                             "any other line\n   W_HISTOGRAM   flux.his\n"
                             " 1 2 3 4 5 6\n 0 0 31 0 0 0\n";
    const std::string w = round_trip(integrated_run(0, sets, ""));
    EXPECT_EQ(t::Flux_Histogram_File[0], "flux.his");
    EXPECT_EQ(t::Pattern_Globals.value(1, 18), 6.0f);
    EXPECT_EQ(t::Pattern_Globals.code(1, 15), 31.0f);
    EXPECT_NE(w.find("! The incident spectrum is fixed and stored in the file below\n"
                     "W_HISTOGRAM  flux.his\n!\n!\n"
                     "! Absorption Coefficients for pseudo-spherical correction \n"
                     "     1.00000     2.00000     3.00000     4.00000     5.00000     6.00000\n"
                     "        0.00        0.00       31.00        0.00        0.00        0.00\n"),
              std::string::npos)
        << w;
    std::string missing = sets;
    replace_in_closing(missing, "flux.his", "none.his");
    EXPECT_EQ(read(integrated_run(0, missing, "")), 100);
    EXPECT_EQ(messages().at(0),
              " The F(L) histogram file: none.his does not exist! -> Pattern#  1");
}

TEST_F(Write_Pcr_Test, TheNextFileStartsFromEmptyTables) {
    // A sequential run reads control files one after the other in one process.
    Phases ph;
    ph.flags1 = "   5   1   0   0   0   0   0       1213.0400   0   0\n";
    ph.irf1 = "   0   7    1      1      0\n";
    ph.end1 = special("  1  0  0  0", 0.5f, 0.0f) + "O1   O2    1  0.0 0.0 0.0  1.95 0.01\n";
    ASSERT_EQ(read(with_linear_restraints(1, "LR1 1 1.0 0.01\n 1.0 9\n")), 0) << last_message();
    ASSERT_EQ(read(phases(ph)), 0) << last_message();
    EXPECT_EQ(t::Soft_Restraint_Table[0].Distances.size(), 1u);
    EXPECT_EQ(t::Linear_Restraint_Table[0].LR_N_Coeff, 0);
    ASSERT_EQ(read(closing_example()), 0) << last_message();
    EXPECT_TRUE(t::Soft_Restraint_Table[0].Distances.empty());
    EXPECT_TRUE(t::Special_Reflections[0][0].empty());
    EXPECT_EQ(t::Phase_Param_Table.value(1, 98, 1), 0.0f);
}
