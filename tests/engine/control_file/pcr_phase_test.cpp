// The phase blocks: a plain crystal structure read whole in both layouts, the
// symmetry kept for it, the cell turned into the reciprocal metric, and the
// cases of the header, command, symmetry, atom and phase-parameter lines.
#include "engine/control_file/pcr_phase_header.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "engine/control_file/pcr_atoms.h"
#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_phase_params.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/text_units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/control_file/pcr_test_support.h"

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;
using lkrn_test::Captured_Messages;
using lkrn_test::Pcr_Test;

namespace {

// The multi-pattern form of the phase head. The flag line carries just what belongs to the phase
// as a whole; whether the phase contributes to a pattern, and its Irf, Npr, Jtyp, Pr1 to Pr3 and
// Brind, come on separate lines for that pattern. The text stops before the space group line, so
// it can be read only with Pbso4_Atoms put after it.
const char *Pbso4_Phase = R"(PbSO4
!
!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More
   5   0   0   0   0   0   0       1213.0400   0   0
!Contributions (0/1) of this phase to the  1 patterns
 1
!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1
   0   7    1      0      0
! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1
  0.000  0.000  1.000  1.000  0.000  0.000  0.000
)";

// The same phase in the single-pattern layout, where Pr1 to Pr3, Irf and Npr stand on the flag
// line itself. It has no contribution line and no Jtyp or Brind, so the reader has to fill those
// in. It also has to be followed by Pbso4_Atoms.
const char *Pbso4_Single_Flags = R"(PbSO4
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   5   0   0 0.0 0.0 1.0   0   0   0   0   0      1213.040   0   7   0
)";

// The tail both layouts share, from the symbol line to the plot range. An atom takes two lines,
// its values and then the codewords column by column. Four atoms lie on the mirror at y = 1/4 and
// have occupation 0.5 and codeword 0 for y; O3, at y = 0.026, is in a general position with
// occupation 1.0 and a y codeword of 251.
const char *Pbso4_Atoms = R"(!
P n m a                  <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Pb     Pb       0.18820  0.25000  0.16700  0.78957   0.50000   0   0   0    0
                 121.00     0.00   131.00   141.00      0.00
S      S        0.06300  0.25000  0.68600  0.78957   0.50000   0   0   0    0
                 151.00     0.00   161.00   171.00      0.00
O1     O       -0.09500  0.25000  0.60000  0.78957   0.50000   0   0   0    0
                 181.00     0.00   191.00   201.00      0.00
O2     O        0.18100  0.25000  0.54300  0.78957   0.50000   0   0   0    0
                 211.00     0.00   221.00   231.00      0.00
O3     O        0.08500  0.02600  0.80600  0.78957   1.00000   0   0   0    0
                 241.00   251.00   261.00   271.00      0.00
!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
   1.0000      0.00000   0.00000   0.00000   0.00000   0.00000       0
    51.00000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   0.196300  -0.421600   0.361300   0.000000   0.000000   0.000000   0.000000    0
     61.000     71.000     81.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000
   91.00000  101.00000  111.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00
!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
      10.000     155.900       1
)";

// Head of a control file with an NPATT line. Flags for the whole run, flags per pattern,
// wavelengths, cycles and angular range each have lines of their own, and the pattern's data file
// is named here, so a test using this head has to create PBSO4.CWN first.
const char *Multi_Head = R"(PbSO4, CPD Rietveld round robin: neutron data at 1.909 A
NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)
W_PAT   1.000
!Nph Dum Ias Nre Cry Opt Aut
   1   0   0   0   0   0   0
!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int
   1   7   0   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1
!File names of data(patterns) files
PBSO4.CWN
!
!Mat Pcr NLI Rpa Sym Sho
   0   1   0   0   0   0
!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana
   0   0   1   0   0   0   1  12   0   0   1  !-> Patt#: 1
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 1.909000 1.909000  0.00000   80.000 10.0000  0.0000  0.0000   50.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl
 15  0.10  1.00  1.00  1.00  1.00
!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#: 1
    10.0000   0.050000   155.9000   0.000   0.000
      27    !Number of refined parameters
  0.00000   11.0  0.00000    0.0  0.00000    0.0 1.909000    0.00   0
     200.000       0.000       0.000       0.000       0.000       0.000
       21.00       31.00       41.00        0.00        0.00        0.00
)";

// The same run in the older arrangement: job and phase counts share one line of nineteen integers,
// the output flags one of seventeen, and the cycle controls and the angular range stand together
// on one line. No data file is named in it.
const char *Single_Head = R"(PbSO4 neutron, single-pattern layout
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   1  12   0   0   0   0   0   1
 1.909000 1.909000  0.00000   80.000 10.0000  0.0000  0.0000   50.00    0.0000  0.0000
 15  0.10  1.00  1.00  1.00  1.00     10.0000   0.050000   155.9000   0.000   0.000
      27    !Number of refined parameters
  0.00000   11.0  0.00000    0.0  0.00000    0.0 1.909000    0.00   0
     200.000       0.000       0.000       0.000       0.000       0.000
       21.00       31.00       41.00        0.00        0.00        0.00
)";

// A single-pattern head (Job 0, one phase) for the phase cases below.
std::string head(int job = 0, int nph = 1) {
    // The nineteen integers follow the order of the Job line in Single_Head: Job first, Npr
    // second, Nph third, Nor seventh, Cry fifteenth. Tests that need Nor or Cry build their own
    // line by that count, since only Job and Nph can be set here. The caller has to append as many
    // phases as nph says.
    std::string s =
        "phase cases\n" +
        rt::write_fmt("(19i4)", {job, 7, nph, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
        "\n" + lkrn_test::Single_Flags;
    return s;
}

// Flag line of the single-pattern layout.
std::string phase_flags(int nat, int jbt, int isy = 0, int irf = 0, int npr = 7, int more = 0,
                        int nvk = 0) {
    // The fields follow the flag line of Pbso4_Single_Flags, not the order of the parameters: Jbt,
    // Irf, Isy on the line but jbt, isy, irf in the call, and Nvk, Npr, More against npr, more,
    // nvk. Count the arguments before changing a call; phase_flags(1, -2, 0, 2), for instance,
    // means Jbt -2, Isy 0 and Irf 2. Pr3 is fixed at 1.0.
    return rt::write_fmt("(3i4,3f4.1,5i4,f15.3,3i4)",
                         {nat, 0, 0, 0.0f, 0.0f, 1.0f, jbt, irf, isy, 0, 0, 0.0f, nvk, npr, more}) +
           "\n";
}

// The parameter lines of a powder phase with Npr 7.
const char *Powder_Lines = " 1.0 0 0 0 0 0 0\n 0 0 0 0 0 0\n"
                           " 0.1 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
                           " 5 5 5 90 90 90\n 0 0 0 0 0 0\n"
                           " 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n";

// The same with a cell that a hexagonal group allows: the reader refuses a cubic one there.
const char *Hexagonal_Powder_Lines = " 1.0 0 0 0 0 0 0\n 0 0 0 0 0 0\n"
                                     " 0.1 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
                                     " 5 5 8 90 90 120\n 0 0 0 0 0 0\n"
                                     " 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n";
// And with a cell in rhombohedral axes.
const char *Rhombohedral_Powder_Lines = " 1.0 0 0 0 0 0 0\n 0 0 0 0 0 0\n"
                                        " 0.1 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
                                        " 5 5 5 55 55 55\n 0 0 0 0 0 0\n"
                                        " 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n";

// Joins a whole phase: name, flags, symbol and whatever follows the symbol. Giving rest replaces
// the default parameter lines instead of adding to them, so a caller with atoms or operators has
// to append Powder_Lines itself, unless the read is meant to stop earlier.
std::string phase(const std::string &flag_line, const std::string &sg,
                  const std::string &rest = Powder_Lines) {
    return "a phase\n" + flag_line + sg + "\n" + rest;
}

// Gives the lines of the reference file that begin with the key and a blank, in file order and
// with that prefix removed. Comparing key.size() + 1 characters makes the blank part of the match,
// so the key "z" does not pick up a longer word that starts with z.
std::vector<std::string> reference_lines(const std::string &key) {
    std::vector<std::string> out;
    // A unit number of its own, because a test may call this while unit 1 still holds the control
    // file.
    const int u = 77;
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Read;
    // This is an EXPECT and not an ASSERT because a fatal assertion returns without a value, which
    // a function returning a vector does not allow. A missing reference file therefore shows up
    // here as a failure and the function goes on.
    EXPECT_EQ(rt::open_unit(
                  u, std::string(LATKERN_TEST_DATA) + "/control_file/phase_references.txt", opt),
              0);
    std::string line;
    while (rt::read_record(u, line) == 0)
        if (line.compare(0, key.size() + 1, key + " ") == 0)
            out.push_back(line.substr(key.size() + 1));
    rt::close_unit(u);
    return out;
}

// Runs the atom writer on a text unit and hands back what it wrote. The phase number j counts from
// 1, unlike the subscripts of the phase tables. Without any text the result is an empty string, so
// the searches in the tests fail instead of throwing.
std::string written_atoms(int j) {
    rt::open_text_unit(40);
    lkrn_pcr_atoms::Write_Pcr_Atoms(40, j);
    // The text is copied out while the unit is still open; closing comes after.
    auto text = rt::unit_text(40).value_or("");
    rt::close_unit(40);
    return text;
}

// Relative deviation, with an absolute one where the wanted value is practically zero. For want =
// 0 and got = 1e-7 the result is 1e-7 and no division by zero takes place; for want = 0.0139 the
// same tolerance of 1e-6 allows an error of about 1.4e-8.
float rel(float got, float want) {
    return std::abs(want) < 1.0e-9f ? std::abs(got) : std::abs(got - want) / std::abs(want);
}

} // namespace

TEST_F(Pcr_Test, PlainCrystalStructureIsReadInBothLayouts) {
    // Named by Multi_Head. An empty file is enough, because this test looks at the control file's
    // contents and expects the read to succeed without any data points.
    lkrn_test::write_file("PBSO4.CWN", "");
    // Both texts run through one set of expectations, so the layouts have to end in identical
    // tables. SCOPED_TRACE names the layout when one of them fails.
    for (const bool single : {true, false}) {
        SCOPED_TRACE(single ? "single-pattern layout" : "multi-pattern layout");
        const std::string text = single
                                     ? std::string(Single_Head) + Pbso4_Single_Flags + Pbso4_Atoms
                                     : std::string(Multi_Head) + Pbso4_Phase + Pbso4_Atoms;
        ASSERT_EQ(read(text), 0) << last_message();
        const auto &h = t::Phase_Header[0];
        EXPECT_EQ(h.Name, "PbSO4");
        EXPECT_EQ(h.Nat, 5);
        EXPECT_FLOAT_EQ(h.ATZ, 1213.04f);
        // Contribution, Jtyp and Brind are typed only in the multi-pattern text. In the
        // single-pattern pass the same expectations therefore check the values the reader supplies
        // on its own: 1, 1 and 1.0.
        const auto &pp = t::Phase_Pattern[0][0];
        EXPECT_EQ(pp.Contr, 1);
        EXPECT_EQ(pp.Npr, 7);
        EXPECT_EQ(pp.Jtyp, 1);
        EXPECT_EQ(pp.Brind, 1.0f);
        auto &at = t::Atom_Param_Table;
        // Two ways of counting meet here: Atom and Typ are plain arrays from 0, while value and
        // code take the atom and the slot from 1. O3, the fifth atom, is thus Atom[4] but row 5.
        EXPECT_EQ(t::Atom[4], "O3");
        EXPECT_EQ(t::Typ[4], "O");
        // Slots 1 to 5 of an atom are x, y, z, Biso and occupation, in the order of the line. The
        // comparison is exact, so the reader has to turn the text into the same float as the
        // literal.
        const std::array<float, 5> o3{0.085f, 0.026f, 0.806f, 0.78957f, 1.0f};
        const std::array<float, 5> o3c{241.0f, 251.0f, 261.0f, 271.0f, 0.0f};
        for (int s = 1; s <= 5; ++s) {
            EXPECT_EQ(at.value(5, s), o3[static_cast<std::size_t>(s - 1)]);
            EXPECT_EQ(at.code(5, s), o3c[static_cast<std::size_t>(s - 1)]);
        }
        EXPECT_EQ(at.value(3, 1), -0.095f);
        EXPECT_EQ(at.code(1, 1), 121.0f);
        // Scale, widths and their codewords.
        auto &ph = t::Phase_Param_Table;
        EXPECT_EQ(ph.value(1, 1, 1), 1.0f);
        EXPECT_EQ(ph.code(1, 1, 1), 51.0f);
        EXPECT_EQ(ph.value(1, 3, 1), 0.1963f);
        EXPECT_EQ(ph.value(1, 4, 1), -0.4216f);
        EXPECT_EQ(ph.code(1, 5, 1), 81.0f);
        // Pnma: four operators kept, the centre gives the rest.
        const auto &s = t::Phase_Symmetry[0];
        EXPECT_EQ(s.Spg_Symbol, "P n m a");
        // Pnma has eight general positions: four kept operators times two for the centre. The
        // structure factor multiplier is 2 for the centre times 1 for the primitive lattice, and
        // Sf_Factor_Int is its square, 4.
        EXPECT_EQ(s.NumOps, 4);
        EXPECT_EQ(s.Cen, 2);
        EXPECT_EQ(s.Sf_Factor, 2.0f);
        EXPECT_EQ(s.Sf_Factor_Int, 4);
        // Operators are compared as text in a set, so the order in which the library lists them
        // does not matter. An entry is nine rotation elements followed by three translations in
        // twenty-fourths, with single blanks between, which has to match the wording of the
        // reference lines exactly.
        std::set<std::string> ours;
        for (std::size_t k = 0; k < s.Rot_Index.size(); ++k) {
            for (const int sign : {1, -1}) {
                // Rot_Index counts from 1, hence the idx - 1 below. The assertion comes first
                // because zero or a negative index would turn into a huge subscript once cast to
                // size_t.
                const int idx = s.Rot_Index[k];
                ASSERT_GE(idx, 1);
                auto r = cs::Rot_Table[static_cast<std::size_t>(idx - 1)];
                std::ostringstream o;
                for (std::size_t i = 0; i < 3; ++i)
                    for (std::size_t j = 0; j < 3; ++j)
                        o << sign * r[i][j] << ' ';
                for (std::size_t i = 0; i < 3; ++i) {
                    // Applying the centre negates the translation as well. Subtracting the floor
                    // brings it back into the cell: -0.5 has floor -1 and becomes 0.5, which is
                    // written as 12.
                    float tr = sign * s.Translation[k][i];
                    tr -= std::floor(tr);
                    // Twenty-fourths hold halves, thirds, quarters, sixths and eighths as whole
                    // numbers. The remainder is needed because rounding can go up to a full cell:
                    // 0.99999 gives 24 and has to be written as 0. The last number gets no blank
                    // behind it, as the strings are compared whole.
                    o << static_cast<int>(std::lround(tr * 24.0f)) % 24 << (i < 2 ? " " : "");
                }
                ours.insert(o.str());
            }
        }
        const auto refs = reference_lines("op");
        EXPECT_EQ(ours, std::set<std::string>(refs.begin(), refs.end()));
        // The cell as reciprocal metric, the direct cell kept beside it.
        const std::array<float, 6> cell{8.48f, 5.398f, 6.958f, 90, 90, 90};
        // With all angles at 90 degrees the reciprocal metric is simply the inverse squares of the
        // edges, 1/8.48² = 0.013906 for the first, and its three cross terms vanish. The expected
        // values can therefore be written down without the conversion under test.
        const std::array<float, 6> metric{
            1.0f / (8.48f * 8.48f), 1.0f / (5.398f * 5.398f), 1.0f / (6.958f * 6.958f), 0, 0, 0};
        for (int k = 0; k < 6; ++k) {
            EXPECT_LT(rel(ph.value(1, 6 + k, 1), metric[static_cast<std::size_t>(k)]), 1.0e-6f)
                << k;
            // The edges and angles as typed survive in Phase_Cell, which counts from 0, after
            // slots 6 to 11 have been overwritten with the metric.
            EXPECT_NEAR(t::Phase_Cell[0][0][static_cast<std::size_t>(k)],
                        cell[static_cast<std::size_t>(k)], 1.0e-5f);
        }
        // Codewords stay where they were typed although the value beside them has changed meaning:
        // slot 6 keeps the 91 written under a, and slot 9 the 0 under alpha.
        EXPECT_EQ(ph.code(1, 6, 1), 91.0f);
        EXPECT_EQ(ph.code(1, 9, 1), 0.0f);
        // The last line of the file gives the range first and the pattern number after it.
        // Reaching it with the right values also shows that no earlier block took a line too many
        // or too few.
        EXPECT_EQ(t::Plot_Pattern, 1);
        EXPECT_EQ(t::Plot_Range[0][1], 155.9f);
        // Unit 1 is the control file's. It is closed here before the second layout is read.
        rt::close_unit(1);
    }
}

// Calls the cell conversion directly on tables filled by hand, without reading a control file, so
// the pattern count, the group and the Laue number have to be set here before the call.
TEST_F(Pcr_Test, CellsBecomeTheReciprocalMetric) {
    const std::array<std::pair<const char *, int>, 3> groups{
        {{"P 6/m m m", 3}, {"P 21/c", 1}, {"P m -3 m", 2}}};
    // The groups above are paired with the reference lines by position alone. A new cell line in
    // the reference file has to stand at the same place as its group in this list, and the count
    // below has to follow.
    const auto refs = reference_lines("cell");
    ASSERT_EQ(refs.size(), 3u);
    lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
    for (std::size_t c = 0; c < 3; ++c) {
        SCOPED_TRACE(groups[c].first);
        // A reference line is six cell constants, a separating word and six metric terms. The
        // separator is read as a string, so a blank has to follow it; otherwise it would swallow
        // the first metric term.
        std::istringstream in(refs[c]);
        std::array<float, 6> cell{}, want{};
        std::string colon;
        for (auto &v : cell)
            in >> v;
        in >> colon;
        for (auto &v : want)
            in >> v;
        auto &sym = t::Phase_Symmetry[0];
        cs::Set_SpaceGroup(groups[c].first, sym.Space_Group);
        ASSERT_FALSE(cs::ERR_Symm);
        // The Laue number is derived from the group just set, since no symmetry line was read that
        // could have stored it.
        sym.Laue = cs::get_laue_num(sym.Space_Group.Laue_Class);
        // The conversion works in place: slots 6 to 11 go in as a, b, c, alpha, beta, gamma and
        // come out as the metric. Calling it twice on the same slots would convert the metric as
        // if it were a cell.
        for (int k = 0; k < 6; ++k)
            t::Phase_Param_Table.value(1, 6 + k, 1) = cell[static_cast<std::size_t>(k)];
        lkrn_pcr_phase_params::Process_Phase_Cell(1, 1);
        for (int k = 0; k < 6; ++k)
            EXPECT_LT(rel(t::Phase_Param_Table.value(1, 6 + k, 1),
                          std::abs(want[static_cast<std::size_t>(k)]) < 1e-12f
                              ? 0.0f
                              : want[static_cast<std::size_t>(k)]),
                      1.0e-6f)
                << "slot " << 6 + k;
    }
}

TEST_F(Pcr_Test, SpaceGroupLines) {
    // One symbol line with what it should leave in the symmetry table. The last two numbers depend
    // on each other, sf_int being the square of sf: F m -3 m has a centre and four lattice points,
    // so sf is 2 × 4 = 8 and sf_int is 64.
    struct Case {
        const char *line;
        int code;
        const char *symbol;
        int numops, cen, sf_int;
        float sf;
    };
    // The factor of F is the centre times the lattice points: three for R in hexagonal axes,
    // one in rhombohedral axes, where the cell is the primitive one.
    const std::array<Case, 7> cases{{
        {"F m -3 m", 0, "F m -3 m", 24, 2, 64, 8.0f},
        {"P 63/m m c", 0, "P 63/m m c", 12, 2, 4, 2.0f},
        {"R -3 c", 0, "R -3 c", 6, 2, 36, 6.0f},
        {"R -3 c :R", 0, "R -3 c :R", 6, 2, 4, 2.0f},
        {"P 21/n   <--Space group symbol", 0, "P 21/n", 2, 2, 4, 2.0f},
        {"P 21  21  21", 0, "P 21 21 21", 4, 1, 1, 1.0f},
        {"HALL -P 2ac 2n", 0, "-P 2ac 2n", 4, 2, 4, 2.0f},
    }};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const std::string line = c.line;
        // The whole line is compared, so "R -3 c :R" is not taken for the hexagonal setting. The
        // cubic cell serves the other symbols, since a = b = c with right angles also meets the
        // conditions of monoclinic and orthorhombic groups.
        const bool hexagonal = line == "P 63/m m c" || line == "R -3 c";
        const char *lines = line == "R -3 c :R" ? Rhombohedral_Powder_Lines
                            : hexagonal         ? Hexagonal_Powder_Lines
                                                : Powder_Lines;
        // The stored symbol is tidied: text from the arrow on is dropped, doubled blanks shrink to
        // one, and the word HALL goes while the Hall symbol itself stays.
        EXPECT_EQ(read(head() + phase(phase_flags(0, 0), c.line, lines)), c.code) << last_message();
        const auto &s = t::Phase_Symmetry[0];
        EXPECT_EQ(s.Spg_Symbol, c.symbol);
        EXPECT_EQ(s.NumOps, c.numops);
        EXPECT_EQ(s.Cen, c.cen);
        EXPECT_EQ(s.Sf_Factor_Int, c.sf_int);
        EXPECT_EQ(s.Sf_Factor, c.sf);
        // The rotations of this hexagonal group have to be numbered 25 to 36 in the table,
        // whatever their sign. That includes the identity, so index 1, which it has in the
        // non-hexagonal cases, would fail here.
        if (std::string(c.line) == "P 63/m m c") {
            for (int k : s.Rot_Index)
                EXPECT_TRUE(std::abs(k) >= 25 && std::abs(k) <= 36) << k;
        }
        // A Hall symbol carries no group number, so 62 has to be found from the symbol's operators
        // or a lookup. It is the number of Pnma.
        if (std::string(c.line).compare(0, 4, "HALL") == 0) {
            EXPECT_EQ(s.Space_Group.Number, 62);
        }
        rt::close_unit(1);
    }
    // A misspelt symbol stops the run with the library's message and its line; an unspaced
    // one is either read as the same group or stopped, never another group.
    EXPECT_EQ(read(head() + phase(phase_flags(0, 0), "P n m x")), 100);
    // Two messages are expected, the reason and then the place in the input file. Only their
    // beginnings are compared, because the symbol, the library's text and the input line follow.
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0].substr(0, 29), " => Phase#  1: space group \"P");
    EXPECT_NE(messages()[0].find(cs::ERR_Symm_Mess.substr(0, 20)), std::string::npos);
    EXPECT_EQ(messages()[1].substr(0, 41), " => Please check your input file at line:");
    rt::close_unit(1);
    const int code = read(head() + phase(phase_flags(0, 0), "Pnma"));
    if (code == 0)
        EXPECT_EQ(t::Phase_Symmetry[0].Space_Group.Number, 62);
    else
        EXPECT_EQ(code, 100);
}

// Operators typed in the file in place of those from the symbol. The fourth number of the header
// line is the count of magnetic matrices per operator for Isy 3, and with Isy -2 the count of
// representations, followed by that of basis functions.
TEST_F(Pcr_Test, ListedAndMagneticOperators) {
    // Isy 3, a magnetic phase: SYMM and MSYM lines; a "!" line between is skipped.
    const std::string two_ops = "   2   1   1   1\nSYMM x,y,z\n! remark\nMSYM u,v,w,0.0\n"
                                "SYMM -x,-y,z\nMSYM -u,-v,w,0.0\n";
    // No parameter lines follow the operators, so the returned code says little here. The symmetry
    // is stored before the text runs out, and the expectations below look at that.
    EXPECT_NE(read(head() + phase(phase_flags(0, 1, 3), "P 2", two_ops)), 100 + 1);
    auto &s = t::Phase_Symmetry[0];
    EXPECT_EQ(s.NumOps, 2);
    ASSERT_EQ(s.Mag_Matrix.size(), 2u);
    // The moment part u,v,w leaves the moment as it is, which makes it the identity, place 1 of
    // the rotation table.
    EXPECT_EQ(s.Mag_Matrix[0][0].index, 1);
    // Two SYMM and two MSYM lines are kept for writing the file back; the remark between them is
    // not among them.
    EXPECT_EQ(s.Symmetry_Lines.size(), 4u);
    EXPECT_TRUE(s.User_Operators);
    rt::close_unit(1);
    struct Case {
        std::string block;
        const char *message;
    };
    // Each block breaks one rule: nine matrices where eight are allowed, words left over after a
    // Shubnikov operator, an operator missing altogether, and basis lines that yield fewer than
    // the 3 × 3 = 9 numbers three functions need. The first BASR line has just eight; the second
    // has nine fields, but 1/2 is not a plain number.
    const std::array<Case, 5> fails{{
        {"   1   1   1   9\n", " Too many magnetic rotation matrices in phase  1"},
        {"   1   1   1   0\nSHUB x,y,z,+1 more words here\n",
         " Error in Shubnikov operator: SHUB x,y,z,+1 more words here, for phase:  1"},
        {"   1   1   1   0\nSHUB\n", " Error in Shubnikov operator: SHUB, for phase:  1"},
        {"   1   1   1  -1   3\n   0   0   0\nSYMM x,y,z\nBASR 1 0 0 0 1 0 0 0\n",
         " Error Reading BASR! ...less Basis Functions than asked. Phase:  1"},
        // A fraction reads its numerator and ends the read: the coefficients after it were 0.
        {"   1   1   1  -1   3\n   0   0   0\nSYMM x,y,z\nBASR 1 0 0 0 1/2 0 0 0 1\n",
         " Error Reading BASR! ...less Basis Functions than asked. Phase:  1"},
    }};
    // Runs parallel to the list above: Isy 3 for SYMM with MSYM lines, 2 for Shubnikov operators,
    // -2 for basis functions. A new failing block needs its entry here at the same position.
    const std::array<int, 5> isy{3, 2, 2, -2, -2};
    for (std::size_t k = 0; k < fails.size(); ++k) {
        SCOPED_TRACE(fails[k].message);
        EXPECT_EQ(read(head() + phase(phase_flags(0, 1, isy[k]), "P 1", fails[k].block)), 100);
        EXPECT_EQ(last_message(), fails[k].message);
        rt::close_unit(1);
    }
    // Eight magnetic matrices are accepted.
    std::string eight = "   1   1   1   8\nSYMM x,y,z\n";
    // Eight is the largest count that passes, next to the nine refused above. The check on the
    // last matrix, subscript 7, shows that the line at the limit is stored and not just counted.
    for (int m = 0; m < 8; ++m)
        eight += "MSYM u,v,w,0.0\n";
    read(head() + phase(phase_flags(0, 1, 3), "P 1", eight));
    EXPECT_EQ(t::Phase_Symmetry[0].Mag_Matrix.at(0)[7].index, 1);
    rt::close_unit(1);
    // The three Shubnikov forms: one magnetic matrix each, -1 turns the moment.
    const std::string shub = "   3   1   1   0\nSHUB -x,-y,z,-1\nSHUB -x,y,-z -u,v,-w\n"
                             "SHUB x,-y,-z mx,-my,-mz\n";
    read(head() + phase(phase_flags(0, 1, 2), "P 2 2 2", shub));
    ASSERT_EQ(t::Phase_Symmetry[0].Mag_Matrix.size(), 3u);
    // The first operator has its moment turned by the sign -1, so its index is that of the
    // rotation with a minus. The other two write out a moment part equal to their own rotation,
    // -u,v,-w for -x,y,-z for example, so both indices agree.
    for (int k = 0; k < 3; ++k) {
        const int idx = t::Phase_Symmetry[0].Mag_Matrix[static_cast<std::size_t>(k)][0].index;
        EXPECT_EQ(idx, k == 0 ? -t::Phase_Symmetry[0].Rot_Index[0]
                              : t::Phase_Symmetry[0].Rot_Index[static_cast<std::size_t>(k)]);
    }
    rt::close_unit(1);
    // Time reversal of a crystal+magnetic phase: a zero sign fails.
    EXPECT_EQ(read(head() + phase(phase_flags(0, 10, 0), "P -1                Mag", " 1 0\n")),
              100);
    // The signs are given as "1 0". The first is valid, so the failure comes from the second,
    // which is neither +1 nor -1.
    EXPECT_EQ(last_message(), " Error Reading time reversal symbols! ...please provide +1 or -1 "
                              "for the first  2 symmetry operators");
}

TEST_F(Pcr_Test, PhaseHeaderCases) {
    // A fixed-scale profile-matching phase asked for intensities.
    EXPECT_EQ(read(head(2) + phase(phase_flags(0, 2), "P 1")), 100);
    // Job 2 together with profile matching brings this about: intensities are to be calculated,
    // but the phase has no atoms to calculate them from. Both lines of the message are compared,
    // in order.
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"  ERROR: You are trying to perform a calculation of "
                                        "intensities without atoms for phase  1",
                                        "  Introduce atoms or, if you have experimental data, "
                                        "just do a Profile Matching refinement!!! "}));
    rt::close_unit(1);
    // Jbt 6: "VARY xyz" blanked, "FIX xyz" in columns 32-38.
    read(head() + "short VARY xyz\n" + phase_flags(0, 6) + "P 1\n" + Powder_Lines);
    EXPECT_EQ(t::Phase_Header[0].Name, "short                          FIX xyz");
    rt::close_unit(1);
    // Nvk -2: stored 2 with the mark.
    read(head() + phase(phase_flags(0, 0, 0, 0, 7, 0, -2), "P 1"));
    EXPECT_EQ(t::Phase_Header[0].Nvk, 2);
    EXPECT_EQ(t::Phase_Header[0].Nvk_Mark, 'Y');
    rt::close_unit(1);
    // A comment line " !x" right after the name is a comment here.
    EXPECT_EQ(read(head() + "named\n !x\n" + phase_flags(0, 0) + "P 1\n" + Powder_Lines), 0)
        << last_message();
    // The 1.0 stands sixth on the flag line. Finding it in Pr3 shows that the comment was skipped
    // and the flag line was not shifted or mistaken for something else.
    EXPECT_EQ(t::Phase_Pattern[0][0].Pr3, 1.0f);
}

TEST_F(Pcr_Test, CommandBlock) {
    // Builds a block exactly at the limit: nineteen repeated commands and one CONTENT line make
    // twenty. The COMMANDS and END lines do not count, as the expectation on Command_Count shows.
    std::string block = "COMMANDS\n";
    for (int k = 0; k < 19; ++k)
        block += "MAG_MERGE\n";
    block += "CONTENT Fe 4 O 6 Zn 0 Cu 2\n";
    EXPECT_EQ(read(head() + "ph\n" + block + "END COMMANDS\n" + phase_flags(0, 0) + "P 1\n" +
                   Powder_Lines),
              0)
        << last_message();
    EXPECT_EQ(t::Phase_Commands[0].Command_Count, 20);
    EXPECT_TRUE(t::Phase_Commands[0].Mag_Merge);
    // The line lists four elements but two are kept. The zero count of Zn ends the list; if it
    // were merely skipped, Cu would follow as a third entry.
    ASSERT_EQ(t::Content_Count, 2);
    // The atomic numbers come from the reference file as a symbol and a number, and the
    // expectation puts together the same text from the table, such as "Fe 26".
    const auto z = reference_lines("z");
    EXPECT_EQ(t::Content[0].Symbol, "Fe");
    EXPECT_EQ("Fe " + std::to_string(t::Content[0].Z), z.at(0));
    EXPECT_EQ("O " + std::to_string(t::Content[1].Z), z.at(1));
    EXPECT_EQ(t::Content[1].Count, 6);
    rt::close_unit(1);
    // One more command after the full block is the twenty-first, and the read stops at it.
    EXPECT_EQ(read(head() + "ph\n" + block + "MAG_MERGE\nEND\n"), 100);
    EXPECT_EQ(last_message(), " Too many command lines for Phase:   1 # limited to:  20");
    rt::close_unit(1);
    EXPECT_EQ(read(head() + "ph\ncommands\nNN_GRID 10 12 14\n"), 100);
    // The block has no END, so the reader runs into the end of the file and reports it. The grid
    // line before that has already been stored, as the next expectation shows; the opening word is
    // accepted in lower case too.
    EXPECT_EQ(last_message(), " Error reading the command lines of Phase:   1");
    EXPECT_EQ(t::Phase_Commands[0].NN_Grid[2], 14);
    rt::close_unit(1);
    // A chiral MAGDOM line reads two populations and two codewords.
    read(head() + "ph\nCOMMANDS\nMAGDOM  -u,-v,-w,0.5 : 0.6 0.4 11.0 21.0 TWIN\nEND\n");
    // The numbers after the colon are 0.6 and 0.4 for the two chiral populations, then 11.0 and
    // 21.0 for their codewords. The second subscript picks the member of the pair, so [0][1] is
    // 0.4 with 21.0. The rotation's first element is -1 from -u.
    const auto &set = t::Magnetic_Domain_Set[0];
    EXPECT_EQ(set.Num_Domains, 1);
    EXPECT_TRUE(set.Chirality);
    EXPECT_TRUE(set.Twin);
    EXPECT_EQ(set.Pop[0][1], 0.4f);
    EXPECT_EQ(set.Pop_Code[0][1], 21.0f);
    EXPECT_EQ(set.Rot[0][0][0], -1);
    rt::close_unit(1);
    // A fourth phase with MAGDOM lines finds no free set and keeps none.
    read(head() + "ph\n");
    rt::close_unit(1);
    // The file begins behind the COMMANDS line, because Read_Pcr_Commands is called directly and
    // starts with the commands themselves.
    lkrn_test::write_file("c.pcr", "MAGDOM u,v,w : 1.0 0.0\nEND\n");
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    ASSERT_EQ(rt::open_unit(1, "c.pcr", opt), 0);
    // Marks three sets as taken, as if three earlier phases had used them. This stands in for a
    // file with four phases and has to be set before the call.
    t::Domain_Sets_Used = 3;
    // Running out of sets is not an error: the block still reads to its END and the function
    // returns true. Slot 0 is what tells the rest of the program that this phase has no domain
    // set.
    EXPECT_TRUE(lkrn_pcr_phase_header::Read_Pcr_Commands(4));
    EXPECT_EQ(t::Phase_Commands[3].Domain_Set_Slot, 0);
}

TEST_F(Pcr_Test, NuclearAtomLines) {
    // The second atom is built around the limits. Of its coordinates 1.2001, 1.2 and -1.2001 two
    // exceed 1.2 in magnitude and one equals it; the occupation -0.01 is just negative; of the
    // betas 0.5, -0.51 and 0.7 two exceed 0.5. This gives two, one and two warnings, so both the
    // strictness of the limits and the use of magnitudes are checked.
    const std::string atoms = "Fe1 FE 0.125 0.125 0.125 0.5 1.0 0 0 0 0 # CONN fe+3 o-2\n"
                              " 11.0 0 0 0 0\n"
                              "O1 O 1.2001 1.2 -1.2001 -1.0 -0.01 0 0 2 0\n 0 0 0 0 0\n"
                              " 0.5 -0.51 0.7 0 0 0\n 0 0 0 0 0 0\n";
    EXPECT_EQ(read(head() + phase(phase_flags(2, 0), "P 1", atoms + Powder_Lines)), 0)
        << last_message();
    // The read succeeds in spite of the warnings, so they are looked for among the captured
    // messages by count, leaving other messages free to appear. The captured lines are 80
    // characters wide, hence the wanted text is fitted to that width.
    const std::vector<std::string> warnings(Captured_Messages.begin(), Captured_Messages.end());
    const std::string pre = " Warning!!, Fractional coordidate of atom O1     exceeds 1.2!";
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), lkrn_text::fit(pre, 80)), 2);
    EXPECT_EQ(std::count(
                  warnings.begin(), warnings.end(),
                  lkrn_text::fit(" Warning!!, Occupation factor of atom O1     is negative !", 80)),
              1);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                         lkrn_text::fit(" Warning!!, Some anisotropic Beta of atom O1     "
                                        "exceeds 0.5!",
                                        80)),
              2);
    // The charges are gone and the symbols have their usual capitals, while the atom's own type
    // remains FE in the line written below.
    EXPECT_EQ(t::Atom_Comment[0], "# CONN Fe   O");
    const std::string text = written_atoms(1);
    // The piece searched for spans the value line and the codeword line, so it checks the column
    // widths, the comment behind the values and the order of the two lines in one go.
    EXPECT_NE(text.find("Fe1    FE      0.12500  0.12500  0.12500  0.50000   1.00000   0   0   0 "
                        "   0  # CONN Fe   O\n"
                        "                 11.00     0.00     0.00     0.00      0.00\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("    0.50000 -0.51000  0.70000  0.00000  0.00000   0.00000\n"),
              std::string::npos)
        << text;
    rt::close_unit(1);
    // A fixed-scale profile-matching phase keeps its values, never its codewords.
    read(head() + phase(phase_flags(1, -2, 0, 2), "P 1", "C C 0 0 0 0 1 0 0 0 0\n 11 21 31 0 0\n"));
    EXPECT_EQ(t::Atom_Param_Table.code(1, 1), 0.0f);
    // Slot 5 is the occupation, so the 1.0 typed on the value line is still there after the
    // codewords 11, 21 and 31 have been dropped.
    EXPECT_EQ(t::Atom_Param_Table.value(1, 5), 1.0f);
}

TEST_F(Pcr_Test, ExtraAtomLinesAndShapes) {
    // Two groups of seven numbers, each followed by its codeword line: four lines in all, holding
    // 1 to 14 so that a misplaced value can be recognised.
    const std::string ff = " 1 2 3 4 5 6 7\n 0 0 0 0 0 0 0\n 8 9 10 11 12 13 14\n 0 0 0 0 0 0 0\n";
    const std::string betas = " 0.01 0.01 0.01 0 0 0\n 0 0 0 0 0 0\n";
    // N_t 4, 5 and -5 read 4, 6 and 4 lines after the codeword line.
    const std::string atoms = "A X 0 0 0 0 1 0 0 4 0\n 0 0 0 0 0\n" + ff +
                              "B X 0 0 0 0 1 0 0 5 0\n 0 0 0 0 0\n" + ff + betas +
                              "C X 0 0 0 0 1 0 0 -5 0\n 0 0 0 0 0\n" + ff;
    EXPECT_EQ(read(head() + phase(phase_flags(3, 0), "P 1", atoms + Powder_Lines)), 0)
        << last_message();
    // Atom B has both blocks: slot 32 holds the last of the fourteen numbers and slot 13 one of
    // its betas. The lines have to be counted correctly for A first, because a line too many or
    // too few would shift what is read for B, C and the parameters.
    EXPECT_EQ(t::Atom_Param_Table.value(2, 32), 14.0f);
    EXPECT_EQ(t::Atom_Param_Table.value(2, 13), 0.01f);
    rt::close_unit(1);
    // SASH shapes in two phases get records 1 and 2; the kind is kept in lower case.
    const std::string sash = "S SASH 0 0 0 0 1 0 0 4 7\n 0 0 0 0 0\n" + ff +
                             "YLMP 2 0 0 0 0 0 0 0 0 0.9\n 1 2 3 4 5 6\n";
    const std::string two = head(0, 2) + phase(phase_flags(1, 0), "P 1", sash + Powder_Lines) +
                            phase(phase_flags(1, 0), "P 1", sash + Powder_Lines);
    EXPECT_EQ(read(two), 0) << last_message();
    // The atoms were typed with Spc 7. For a SASH atom that number is replaced by the place of its
    // shape in Sash_Shape_Table, which runs on over the phases, so the second phase's atom gets 2.
    EXPECT_EQ(t::Spc[0], 1);
    EXPECT_EQ(t::Spc[1], 2);
    ASSERT_EQ(t::Sash_Shape_Table.size(), 2u);
    EXPECT_EQ(t::Sash_Shape_Table[0].kind, "ylmp");
    EXPECT_EQ(t::Sash_Shape_Table[0].frame[4], 1.0f); // absolute sum below 1: identity
    // Two terms of three indices each share the line "1 2 3 4 5 6"; the last index of the second
    // term is 6.
    EXPECT_EQ(t::Sash_Shape_Table[1].indices[1][2], 6);
    // What is written back is the frame in use, the identity, and not the eight zeros and 0.9 that
    // were typed.
    EXPECT_NE(written_atoms(2).find("ylmp  2  1.0000  0.0000"), std::string::npos);
    rt::close_unit(1);
    EXPECT_EQ(read(head() + phase(phase_flags(1, 0), "P 1",
                                  "S SASH 0 0 0 0 1 0 0 4 7\n 0 0 0 0 0\n" + ff + "abc 1\n")),
              100);
    EXPECT_EQ(last_message(), " Error in the type of SASH! allowed types: ylmp or klj !");
}

TEST_F(Pcr_Test, ConnSymbolsAndCellTransformation) {
    // The pairs fix the rules one by one. A charge is replaced by blanks, so the following symbol
    // keeps its column; a digit without a sign stays, as in O2; a third symbol is left as typed;
    // and a comment without symbols or without the keyword comes back unchanged. The case of the
    // keyword itself is kept.
    const std::array<std::pair<const char *, const char *>, 5> cases{{
        {"# conn fe+3 o-2", "# conn Fe   O"},
        {"# CONN o2 s", "# CONN O2 S"},
        {"# CONN fe o cu", "# CONN Fe O cu"},
        {"# CONN", "# CONN"},
        {"# no bonding words", "# no bonding words"},
    }};
    for (const auto &[in, out] : cases) {
        std::string c = in;
        lkrn_pcr_atoms::Normalise_Conn_Symbols(c);
        EXPECT_EQ(c, out);
    }
    read(head() + "ph\n" + phase_flags(0, 0, 0, 0, 7, 1) + " 0 -2 0 0 0 0 1 0 0 0 0 0 0 0\nP 1\n" +
         " 0 1 0 0\n 1 0 0 0.5\n 0 0 1 0\n" + Powder_Lines);
    // A transformation line is three matrix elements and a shift, so subscript 3 is the shift. The
    // first line, 0 1 0 0, puts 1 at [0][1], and the second, 1 0 0 0.5, puts 0.5 at [1][3]; the
    // first subscript is the phase.
    EXPECT_EQ(t::Cell_Transformation[0][1][3], 0.5f);
    EXPECT_EQ(t::Cell_Transformation[0][0][1], 1.0f);
}

TEST_F(Pcr_Test, ScaleProfileAndOrientationLines) {
    // Npr 2: shape 0 with codeword 0; Npr 5: at least 1e-5.
    for (int npr : {2, 5}) {
        // The first two lines of Powder_Lines take 17 + 13 = 30 characters, so the cut at 30
        // removes exactly the scale line and its codewords, and the new pair takes their place.
        // Changing the width of those lines moves the cut.
        read(head() +
             phase(phase_flags(0, 0, 0, 0, npr), "P 1",
                   " 1.0 0 0 0 0 0 0\n 0 31 0 0 0 0\n" + std::string(Powder_Lines).substr(30)));
        EXPECT_EQ(t::Phase_Param_Table.value(1, 17, 1), npr == 2 ? 0.0f : 1.0e-5f);
        EXPECT_EQ(t::Phase_Param_Table.code(1, 17, 1), npr == 2 ? 0.0f : 31.0f);
        rt::close_unit(1);
    }
    // All widths zero without a resolution file.
    EXPECT_EQ(read(head() + phase(phase_flags(0, 0), "P 1",
                                  " 1.0 0 0 0 0 0 0\n 0 0 0 0 0 0\n"
                                  " 0 0 0 0 0 0 0 0\n")),
              100);
    // The text ends after the width line because the refusal is expected right there, before the
    // codewords are needed. Both lines of the message are compared in full.
    EXPECT_EQ(messages(),
              (std::vector<std::string>{" Zero half-width parameters for phase 1 and NO "
                                        "resolution-file provided!",
                                        " Please provide a resolution file (Res/=0) or give "
                                        "appropriate values for U,V,W,X,Y .."}));
    rt::close_unit(1);
    // Npr 8: the slot 41/42 line carries values and codewords.
    const std::string npr8 =
        std::string(Powder_Lines).substr(0, 94) + " 0 0 0 0 0 0\n 0 0 0 0 0 0\n 0.1 0.0 0.2 21.0\n";
    // The first six parameter lines are 93 characters long; the cut at 94 also takes the leading
    // blank of the seventh, which does no harm in front of the zeros joined to it. The preferred
    // orientation pair is thereby replaced by lines of six numbers, with the extra line after
    // them.
    EXPECT_EQ(read(head() + phase(phase_flags(0, 0, 0, 0, 8), "P 1", npr8)), 0) << last_message();
    EXPECT_EQ(t::Phase_Param_Table.value(1, 41, 1), 0.1f);
    EXPECT_EQ(t::Phase_Param_Table.code(1, 41, 1), 0.0f);
    EXPECT_EQ(t::Phase_Param_Table.value(1, 42, 1), 0.2f);
    EXPECT_EQ(t::Phase_Param_Table.code(1, 42, 1), 21.0f);
    rt::close_unit(1);
    // Nor 3: the axes line; 0 steps become 20, six axes fail.
    const std::string nor3 =
        "phase cases\n" +
        rt::write_fmt("(19i4)", {0, 7, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + "\n" +
        lkrn_test::Single_Flags;
    // Behind the usual parameters, "1 0" asks for one axis and gives zero steps. The next line is
    // the axis 0 0 1, then 0.5 with codeword 0 and 1.0 with codeword 0; the 0.5 goes to slot 85.
    EXPECT_EQ(read(nor3 + phase(phase_flags(0, 0), "P 1",
                                std::string(Powder_Lines) + " 1 0\n 0 0 1 0.5 0 1.0 0\n")),
              0)
        << last_message();
    EXPECT_EQ(t::Phase_Pattern[0][0].N_Int_steps, 20);
    EXPECT_EQ(t::Phase_Param_Table.value(1, 85, 1), 0.5f);
    EXPECT_FLOAT_EQ(t::PO_Directions[0][0][0][3], 0.04f); // 1/d^2 of (0 0 1), c = 5
    rt::close_unit(1);
    // This refusal comes back as -2, not as the 100 of the other failing reads, so a caller cannot
    // test for 100 alone. No axis lines are given because the count itself is refused.
    EXPECT_EQ(read(nor3 + phase(phase_flags(0, 0), "P 1", std::string(Powder_Lines) + " 6 0\n")),
              -2);
    EXPECT_EQ(last_message(), "  Maximum 5 preferred orientation directions");
}

// The numbers of a line are counted as FindFMT splits its fields: at blanks and tabs, and at
// a sign that neither leads a field nor follows an exponent letter; a word ends the count.
TEST(Pcr_Lines, ValuesAreCountedAsTheFieldsAreSplit) {
    // Some rows sit on the borders of the rule. In " 1.0-2.0  3.0" the minus starts a new field,
    // giving three; in "1.5E-02" it belongs to the exponent. In " 1 2 # 3 4" the count stops at
    // two, and in " 1,2 3" the comma spoils the very first field, giving none.
    const struct {
        const char *line;
        int n;
    } cases[] = {
        {"", 0},
        {"  0.00000  0.00000  0.00000", 3},
        {"\t1.5\t-2\t+3", 3},
        {" 1.0-2.0  3.0", 3},
        {" 1.5E-02 2.0e+1 3.0D-3 4.d0", 4},
        {"   0.00000    0.00   0.00000    0.00            Shape: Shp1 CShp1", 4},
        {"  12000.000  100000.000       1  ! plot", 3},
        {" 1 2 # 3 4", 2},
        {" 5. .5 -.5", 3},
        {" 1,2 3", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lkrn_pcr_lines::Count_Values(c.line), c.n) << c.line;
}

TEST_F(Pcr_Test, IntegratedIntensityScaleFactors) {
    // Cry 4 makes the phase of the integrated kind; N_Domains 7 reads the second pair.
    const std::string h =
        "phase cases\n" +
        rt::write_fmt("(19i4)", {0, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0}) + "\n" +
        "   0   0   1   0   1   0   4   0   0   0   0   0   0   0   0   0   0\n"
        " 15 0.1 1.0 1.0 1.0 1.0 10.0 0.02 120.0 0 0\n   0\n";
    // The extra line asked for by More 1. N_Domains is the last of its fourteen numbers.
    const std::string more = " 0 0 0 0 0 0 1 0 0 0 0 0 0 7\n";
    // The scale line has six factors and no seventh number, so a second pair of scale lines is
    // there only because N_Domains is 7. After the widths and the cell comes a line of five
    // numbers, the first of which belongs to slot 35 and the other four to XLambda_Values,
    // followed by their codewords.
    const std::string lines = " 1 .1 .1 .1 .1 .1\n 0 0 0 0 0 0\n .1 .1 .1 .1 .1 .1\n"
                              " 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
                              " 5 5 5 90 90 90\n 11 0 0 0 0 0\n 0.5 2 3 4 5\n 0 0 0 0 71\n";
    // Then the single-crystal conditions that close the file.
    const int code = read(h + "ph\n" + phase_flags(0, 0, 0, 0, 7, 1) + more + "P 1\n" + lines +
                          " 0.71 1 0 0 0 0\n");
    EXPECT_EQ(code, 0) << last_message();
    // The value comes from the second scale line, which shows that the pair was read at all.
    EXPECT_EQ(t::Phase_Param_Table.value(1, 25, 1), 0.1f);
    // The file gives 11 as the codeword of a. For a phase of the integrated kind it is expected to
    // be dropped, so the cell is not refined.
    EXPECT_EQ(t::Phase_Param_Table.code(1, 6, 1), 0.0f);
    EXPECT_EQ(t::Phase_Param_Table.value(1, 35, 1), 0.5f);
    EXPECT_EQ(t::XLambda_Values[0][0][3], 5.0f);
    EXPECT_EQ(t::XLambda_Codes[0][0][3], 71.0f);
}

TEST_F(Pcr_Test, NineteenScaleFactorsKeepTheXLambdaValuesApart) {
    const std::string h =
        "phase cases\n" +
        rt::write_fmt("(19i4)", {0, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0}) + "\n" +
        "   0   0   1   0   1   0   4   0   0   0   0   0   0   0   0   0   0\n"
        " 15 0.1 1.0 1.0 1.0 1.0 10.0 0.02 120.0 0 0\n   0\n";
    // The seventh number of the first line is the number of scale factors. Nineteen needs four
    // pairs of lines of six, so 24 numbers are read, numbered in sequence so that the slot of each
    // can be checked.
    const std::string lines = " 1 2 3 4 5 6 19\n 0 0 0 0 0 0\n"
                              " 7 8 9 10 11 12\n 0 0 0 0 0 0\n 13 14 15 16 17 18\n 0 0 0 0 0 0\n"
                              " 19 20 21 22 23 24\n 0 0 0 0 0 0\n"
                              " 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
                              " 5 5 5 90 90 90\n 0 0 0 0 0 0\n 0.5 -2 -3 -4 -5\n 0 0 0 0 0\n";
    EXPECT_EQ(read(h + phase(phase_flags(0, 0), "P 1", lines) + " 0.71 1 0 0 0 0\n"), 0)
        << last_message();
    EXPECT_EQ(t::Phase_Pattern[0][0].Num_ScaleFact, 19);
    auto &ph = t::Phase_Param_Table;
    // Slot 35 interrupts the row of scale factors. Of the fourth line, 19, 20 and 21 go to slots
    // 32 to 34 and 22, 23 and 24 to slots 36 to 38, while 35 keeps the 0.5 of the later line.
    // Storing the line in one run would let one overwrite the other.
    EXPECT_EQ(ph.value(1, 32, 1), 19.0f);
    EXPECT_EQ(ph.value(1, 34, 1), 21.0f);
    EXPECT_EQ(ph.value(1, 35, 1), 0.5f);
    EXPECT_EQ(ph.value(1, 36, 1), 22.0f);
    EXPECT_EQ(ph.value(1, 38, 1), 24.0f);
    // The four numbers after the 0.5 go to a table of their own. Stored in the slots behind 35,
    // the -2 would have replaced the scale factor 22.
    EXPECT_EQ(t::XLambda_Values[0][0][0], -2.0f);
}

TEST_F(Pcr_Test, CellOfAReflectionFileAndTheMagneticHexagonalCell) {
    const std::string cell_lines = " 1.0 0 0 0 0 0 0\n 0 0 0 0 0 0\n 0.1 0 0 0 0 0 0 0\n"
                                   " 0 0 0 0 0 0 0\n 5.43 5.43 5.43 90 90 90\n 0 0 0 0 0 0\n"
                                   " 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n";
    // One file cell differs from the typed 5.43 by 0.001, the other is far off. In the first case
    // the control file's cell stays; in the second the cell of the reflection file takes its
    // place.
    for (const char *file_cell : {"5.431 5.431 5.431 90 90 90", "9 9 9 90 90 90"}) {
        SCOPED_TRACE(file_cell);
        lkrn_test::write_file("si.hkl", "Si reflections\n  CELL: " + std::string(file_cell) + "\n");
        EXPECT_EQ(read(head() + "si\nCOMMANDS\nFILE_HKL 1 si.hkl\nEND\n" + phase_flags(0, 3) +
                       "F d -3 m\n" + cell_lines),
                  0)
            << last_message();
        EXPECT_EQ(t::Phase_Commands[0].File_Hkl[0], "si.hkl");
        EXPECT_EQ(lkrn_reflection_tables::Refl_File_Name[0][0], "si.hkl");
        EXPECT_EQ(t::Phase_Cell[0][0][0], file_cell[0] == '9' ? 9.0f : 5.43f);
        rt::close_unit(1);
    }
    // A magnetic phase of a hexagonal cell, gamma refined, ends with Laue 10.
    t::Phase_Header[0].Jbt = 1;
    // Starts from another Laue number, so that the 10 expected at the end can come only from the
    // call below.
    t::Phase_Symmetry[0].Laue = 1;
    const std::array<float, 6> cell{5, 5, 7, 90, 90, 120};
    for (int k = 0; k < 6; ++k)
        t::Phase_Param_Table.value(1, 6 + k, 1) = cell[static_cast<std::size_t>(k)];
    // Slot 11 is gamma. A codeword other than zero marks it as refined, one of the conditions of
    // this case beside Jbt 1 and the 120 degree cell.
    t::Phase_Param_Table.code(1, 11, 1) = 21.0f;
    lkrn_pcr_phase_params::Process_Phase_Cell(1, 1);
    EXPECT_EQ(t::Phase_Symmetry[0].Laue, 10);
}

TEST_F(Pcr_Test, PatternsThePhaseDoesNotContributeToGetDefaults) {
    lkrn_test::write_file("a.dat", "");
    lkrn_test::write_file("b.dat", "");
    const std::string wave = " 1.909 1.909 0.0 80 10 0 0 50 0 0\n";
    const std::string group = "  0.0 0.0 0.0 0.0 0.0 0.0 1.909 0.0 0\n"
                              " 200 0 0 0 0 0\n 0 0 0 0 0 0\n";
    // Lines that belong to a pattern appear twice up to the phase: flags, file names, wavelengths,
    // ranges and backgrounds. In the phase the contribution line is "1 0", so the second pattern
    // gets neither its own flag lines nor a set of parameter lines.
    const std::string text =
        "two patterns\nNPATT 2 1 1\nW_PAT 1.0 1.0\n   1   0   0   0   0   0   0\n"
        "   1   7   0   0   0   0   0   0   0   0   0   0   0   0\n"
        "   1   5   0   0   0   0   0   0   0   0   0   0   0   0\n"
        "a.dat\nb.dat\n   0   1   0   0   0   0\n"
        "   0   0   1   0   0   0   1  12   0   0   1\n   0   0   1   0   0   0   1  12   0   0   "
        "1\n" +
        wave + wave + " 15 0.1 1 1 1 1\n 10 0.05 150 0 0\n 10 0.05 150 0 0\n   0\n" + group +
        group +
        "ph\n   0   0   0   0   0   0   0  0.0   0   0\n 1 0\n   0   7    1      0      0\n"
        "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\nP 1\n" +
        Powder_Lines;
    EXPECT_EQ(read(text), 0) << last_message();
    const auto &other = t::Phase_Pattern[0][1];
    EXPECT_EQ(other.Contr, 0);
    EXPECT_EQ(other.Brind, 1.0f);
    EXPECT_EQ(other.Pr3, 1.0f);
    // This 5 is the second number of the second pattern's own flag line. The first pattern and the
    // phase line both say 7, so a plain copy of the neighbouring pattern would be noticed.
    EXPECT_EQ(other.Npr, 5);
    EXPECT_EQ(other.Jtyp, 1);
}

TEST_F(Pcr_Test, MagneticSpaceGroupBlock) {
    // Jbt 10 and -10 with Isy 2 read the block up to the atom header line.
    const std::string block = "! Nsym Cen N_Clat N_Ant\n   4    2    0     0\n"
                              "SYMM x,y,z u,v,w +1\nSYMM -x+1/2,-y,z+1/2 u,v,-w -1\n"
                              "SYMM -x,y+1/2,-z -u,v,-w +1\nSYMM x+1/2,-y+1/2,-z+1/2 -u,v,w -1\n"
                              "!Atom Typ  Mag Vek    X      Y      Z\n";
    // The key's "Mag" in column 26, 29 or 32 of the symbol line: the first is where the
    // time-reversal word of a group from its symbol stands, which this block has not.
    for (const char *symbol : {"Pn'ma' number: 62.448 <--Magnetic Space group symbol",
                               "Pn'ma'  number:62.8.509  <--Magnetic Space group symbol",
                               "P n' m a'  number: 62.448   <--Magnetic Space group symbol"})
        for (const int jbt : {10, -10}) {
            SCOPED_TRACE(std::string(symbol) + " " + std::to_string(jbt));
            EXPECT_EQ(read(head() + phase(phase_flags(0, jbt, 2), symbol, block + Powder_Lines)), 0)
                << last_message();
            const auto &s = t::Phase_Symmetry[0];
            EXPECT_EQ(s.Mag_Flag, 0);
            // The block is kept as a whole: the comment line before the counts, the counts, four
            // operators and the atom header line that ends it make seven.
            EXPECT_EQ(s.Symmetry_Lines.size(), 7u);
            // Four listed operators times the centre give eight. The ordinary group found beside
            // the magnetic one has to agree, number 62 with the same multiplicity.
            EXPECT_EQ(s.Magnetic_Group.Multip, 8);
            EXPECT_EQ(s.Cen, 2);
            EXPECT_EQ(s.Space_Group.Number, 62);
            EXPECT_EQ(s.Space_Group.Multiplicity, 8);
            rt::close_unit(1);
        }
    // The library's message is passed on.
    EXPECT_EQ(read(head() + phase(phase_flags(0, 10, 2), "Pn'ma' <--Magnetic Space group symbol",
                                  "! Nsym Cen N_Clat N_Ant\n   1    1    0     0\nSYMM x,y,z 1\n"
                                  "!Atom\n")),
              100);
    // The bare 1 after the operator is not accepted as a sign, while the blocks above, which write
    // +1 and -1, are. The text behind the arrow again plays no part.
    EXPECT_EQ(last_message(), " Shubnikov operator with neither a magnetic part nor a sign: SYMM "
                              "x,y,z 1");
}

TEST_F(Pcr_Test, NumericOperatorsKljShapesAndTheSymbolOfAReflectionFile) {
    // Isy 1: numeric matrices; the listed operators build the group ("FIX").
    const std::string ops = "   2   1   1   0\n 1 0 0 0.0 0 1 0 0.0 0 0 1 0.0\n"
                            "-1 0 0 0.0 0 -1 0 0.0 0 0 1 0.5\n";
    EXPECT_EQ(read(head() + phase(phase_flags(0, 0, 1), "P 1 1 21", ops + Powder_Lines)), 0)
        << last_message();
    const auto &s = t::Phase_Symmetry[0];
    ASSERT_EQ(s.NumOps, 2);
    // The expected index is looked up with the library's own search among the first 24 rotations,
    // so the test does not depend on where the table keeps the twofold axis along c.
    EXPECT_EQ(s.Rot_Index[1], cs::searchop(cs::Rot3{{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}}, 1, 24));
    // A numeric operator is three rows of three elements with the translation behind each row, so
    // the 0.5 is the twelfth number of the second line.
    EXPECT_EQ(s.Translation[1][2], 0.5f);
    EXPECT_EQ(s.Spg_Kind, 2);
    rt::close_unit(1);
    // A "klj" shape of twelve terms is written twelve pairs to one record.
    std::string klj = "S SASH 0 0 0 0 1 0 0 4 0\n 0 0 0 0 0\n 1 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
                      " 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\nklj 12 1 0 0 0 1 0 0 0 1\n";
    // Adds the pairs 1 2, 2 3, up to 12 13, so any pair in the written line shows its own
    // position.
    for (int k = 1; k <= 12; ++k)
        klj += " " + rt::int_text(k) + " " + rt::int_text(k + 1);
    EXPECT_EQ(read(head() + phase(phase_flags(1, 0), "P 1", klj + "\n" + Powder_Lines)), 0)
        << last_message();
    const std::string text = written_atoms(1);
    const auto k = text.find("klj 12");
    ASSERT_NE(k, std::string::npos) << text;
    // A pair takes eight characters, so twelve take 96 and the newline is the 97th. The last pair
    // starts at 88, and finding the newline right after it proves that all twelve share one
    // record.
    const std::string index_line = text.substr(text.find('\n', k) + 1, 97);
    EXPECT_EQ(index_line.substr(0, 16), "    1  2    2  3");
    EXPECT_EQ(index_line.substr(88, 9), "   12 13\n") << text;
    rt::close_unit(1);
    // A profile-matching phase takes the symbol between ":" and ";" of its reflection file.
    lkrn_test::write_file("r.hkl", "reflections\n Space group: P 21/c ; more\n");
    EXPECT_EQ(read(head() + "ph\nCOMMANDS\nFILE_HKL r.hkl\nEND\n" + phase_flags(0, 3) + "P 1\n" +
                   Powder_Lines),
              0)
        << last_message();
    // The control file says P 1, which would leave one operator. The symbol and the two operators
    // both show that the group of the reflection file was in effect when the operators were built.
    EXPECT_EQ(t::Phase_Symmetry[0].Spg_Symbol, "P 21/c");
    EXPECT_EQ(t::Phase_Symmetry[0].NumOps, 2);
}

TEST_F(Pcr_Test, DisplacementMatricesAndComplexBasisFunctions) {
    // A modulated phase: per operator its DSYM matrices (with their phase), then MSYM.
    const std::string mod = "   1   1   1   1   1\nSYMM x,y,z\nDSYM -u,-v,w,0.25\nMSYM u,v,w,0.0\n";
    // The fourth and fifth numbers of the header ask for one magnetic and one displacement matrix.
    // DSYM comes before MSYM in the text, and the two have to end in separate tables.
    EXPECT_EQ(read(head() + phase(phase_flags(0, 15, 3), "P 1", mod + Powder_Lines)), 0)
        << last_message();
    const auto &s = t::Phase_Symmetry[0];
    ASSERT_EQ(s.Dep_Matrix.size(), 1u);
    // The search covers places 1 to 36 here, so the expectation holds whichever part of the table
    // the rotation comes from.
    EXPECT_EQ(s.Dep_Matrix[0][0].index,
              cs::searchop(cs::Rot3{{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}}, 1, 36));
    EXPECT_EQ(s.Dep_Matrix[0][0].phase, 0.25f);
    EXPECT_EQ(s.Mag_Matrix[0][0].index, 1);
    rt::close_unit(1);
    // Isy -2 with Ireps -1: the real and the imaginary parts of one basis function.
    const std::string basis = "   1   1   1  -1   1\n   1\nSYMM x,y,z\nBASR 1 0 0\nBASI 0 0.5 0\n";
    EXPECT_EQ(read(head() + phase(phase_flags(0, 1, -2), "P 1", basis + Powder_Lines)), 0)
        << last_message();
    const auto &b = t::Basis_Functions;
    ASSERT_FALSE(b.re.empty());
    // The first argument of index is the component and the second the function, both from 1. The
    // real part 1 0 0 has its 1 in component 1, the imaginary part 0 0.5 0 its 0.5 in component 2.
    EXPECT_EQ(b.re[b.index(1, 1, 1, 1)], 1.0f);
    EXPECT_EQ(b.im[b.index(2, 1, 1, 1)], 0.5f);
    // The indicator line says 1 for this function, which is what makes the BASI line part of the
    // input. With 0, as in the tests below, there are just the BASR lines.
    EXPECT_EQ(t::Phase_Symmetry[0].Basis_Indicator[0], 1);
}

TEST_F(Pcr_Test, IrreducibleRepresentationsShareNinePlaces) {
    // A magnetic phase body with one operator and one real basis function per representation; a
    // representation adds one BASR line, so the number of lines follows ireps.
    const auto block = [](int ireps) {
        std::string s = rt::write_fmt("(5i4)", {1, 1, 1, ireps, 1}) + "\n   0\nSYMM x,y,z\n";
        for (int r = 0; r < ireps; ++r)
            s += "BASR 1 0 0\n";
        return s;
    };
    // The phases draw on common places: 3 + 3 = 6 fit into nine, and the four of the last phase
    // would make ten. None of the phases is too large by itself, so the test fails if the count is
    // started afresh for a phase. The last one needs no parameter lines because the read stops in
    // its header.
    const std::string file = head(0, 3) +
                             phase(phase_flags(0, 1, -2), "P 1", block(3) + Powder_Lines) +
                             phase(phase_flags(0, 1, -2), "P 1", block(3) + Powder_Lines) +
                             phase(phase_flags(0, 1, -2), "P 1", block(4));
    EXPECT_EQ(read(file), 100);
    EXPECT_EQ(last_message(), " Too many irreducible representations. Phase:   3");
    // The second phase's functions begin behind the three places of the first, so the offset is 3
    // and not 0.
    EXPECT_EQ(t::Phase_Symmetry[1].Basis_Place, 3);
}

namespace {

// Up to twelve basis functions are read, their indicators on one line or nine to a line
// (as the basis-function program writes them) and all their vectors kept, their lines whole
// for the writer; more than twelve are refused.
TEST_F(Pcr_Test, BasisFunctionsUpToTwelveAreRead) {
    struct Case {
        int nbas;
        std::string indicators, message;
    };
    // The last function is marked complex in the accepted cases, and with twelve the last two, so
    // a lost or shifted indicator is noticed. The broken lines split after the ninth number. An
    // empty message stands for a read that should succeed.
    const Case cases[] = {
        {10, "   0   0   0   0   0   0   0   0   0   1\n", ""},
        {12, "  0  0  0  0  0  0  0  0  0  0  1  1\n", ""},
        {12, "  0  0  0  0  0  0  0  0  0\n  0  1  1\n", ""},
        {11, "  0  0  0  0  0  0  0  0  0\n  0  1\n", ""},
        {13, "  0  0  0  0  0  0  0  0  0  0  0  0\n",
         " => Phase#  1: N_Bas above 12 basis functions"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.nbas << ": " << c.indicators);
        // Reals in ten columns: twelve functions make a line of 364 characters.
        std::string basr = "BASR";
        // Function fn gets the vector fn, 0, -fn/2, so function 12 is 12, 0, -6. A value taken
        // from the wrong function or component therefore cannot pass for the right one.
        for (int fn = 1; fn <= c.nbas; ++fn)
            basr += rt::write_fmt("(3f10.4)", {static_cast<float>(fn), 0.0f, -0.5f * fn});
        const std::string block = rt::write_fmt("(5i4)", {1, 1, 1, 1, c.nbas}) + "\n" +
                                  c.indicators + "SYMM x,y,z\n" + basr + "\n";
        const int code = read(head() + phase(phase_flags(0, 1, -2), "P 1", block + Powder_Lines));
        if (!c.message.empty()) {
            EXPECT_NE(code, 0);
            EXPECT_EQ(last_message(), c.message);
            // After a refusal the tables are not filled, so the checks below would have nothing to
            // look at.
            continue;
        }
        ASSERT_EQ(code, 0) << last_message();
        const auto &s = t::Phase_Symmetry[0];
        EXPECT_EQ(s.N_Bas, c.nbas);
        // All twelve places are checked, also those beyond the functions given, which have to be
        // 0. For ten functions only k = 9 is 1; for twelve it is k = 10 and k = 11.
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(s.Basis_Indicator[static_cast<std::size_t>(k)],
                      k == c.nbas - 1 || (c.nbas == 12 && k == 10) ? 1 : 0)
                << k;
        const auto &b = t::Basis_Functions;
        ASSERT_FALSE(b.re.empty());
        for (int fn = 1; fn <= c.nbas; ++fn) {
            EXPECT_EQ(b.re[b.index(1, fn, 1, 1)], static_cast<float>(fn));
            EXPECT_EQ(b.re[b.index(3, fn, 1, 1)], -0.5f * fn);
        }
        // Kept whole for the writer, which gives the lines back as read.
        ASSERT_FALSE(s.Symmetry_Lines.empty());
        // The BASR line is the last symmetry line of the block. Equality with the text as built
        // shows that even the longest one was not cut off.
        EXPECT_EQ(s.Symmetry_Lines.back(), basr);
    }
}

// Counts of the operator header beyond what the phase can hold are refused
// with the reader's message before any arithmetic is done on them (the centre
// is squared in the normalisation, the representations taken in magnitude,
// the magnetic block's counts multiplied into its operator count).
TEST_F(Pcr_Test, OperatorHeaderCountsOutsideTheirRangeAreRefused) {
    struct Case {
        int jbt, isy;
        std::string header, message;
    };
    // Most values lie just outside or far outside the range: 385 against 384 operators, ten
    // representations against nine places, and a centre of 0. The value -2147483648 has no
    // positive counterpart in 32 bits, so taking its magnitude first would overflow before any
    // comparison.
    const std::vector<Case> cases{
        {0, 1, " 385   1   1   0", " => Phase#  1: Nsym = 385 outside 0..384 operators"},
        {0, 1, "   1 2000000000   1   0", " => Phase#  1: Cen = 2000000000 is neither 1 nor 2"},
        {0, 1, "   1   0   1   0", " => Phase#  1: Cen = 0 is neither 1 nor 2"},
        {1, -2, "   1   1   1 -2147483648   1\n   0",
         " Too many irreducible representations. Phase:   1"},
        {1, -2, "   1   1   1  10   1\n   0", " Too many irreducible representations. Phase:   1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        // A readable operator line and the parameters follow the header, so the failure can be
        // blamed on the count alone and not on missing input.
        EXPECT_EQ(read(head() + phase(phase_flags(0, c.jbt, c.isy), "P 1",
                                      c.header + "\n  1  0  0 0.0  0  1  0 0.0  0  0  1 0.0\n" +
                                          Powder_Lines)),
                  100);
        EXPECT_EQ(last_message(), c.message);
        rt::close_unit(1);
    }
    // The magnetic block: each operator and vector on a line of its own.
    for (const char *counts : {"2000000000    2    0     0", "   4    2 1000000000     0",
                               "   4    2    0 1000000000"}) {
        // One count at a time is out of range, the other three staying ordinary: first the
        // operators, then the lattice vectors, then the vectors of the last column.
        SCOPED_TRACE(counts);
        EXPECT_EQ(read(head() + phase(phase_flags(0, 10, 2),
                                      "Pn'ma'  number:62.8.509  <--Magnetic Space group symbol",
                                      std::string("! Nsym Cen N_Clat N_Ant\n") + counts +
                                          "\nSYMM x,y,z u,v,w +1\n!Atom\n")),
                  100);
        // The message repeats the counts line as typed, leading blanks included, so the wanted
        // text is put together from the same string that went into the file.
        EXPECT_EQ(last_message(),
                  std::string(" Error reading Nsym, Cen, N_Clat, N_Ant in line: ") + counts);
        rt::close_unit(1);
    }
}

} // namespace
