// The calculation against cctbx structure factors and a numpy pattern, the profile numbers,
// and the supercell.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>

#include "library/runtime/clock.h"
#include "library/runtime/memory_check.h"
#include "tests/support/test_paths.h"
#include "tests/tools/powdraw/powdraw_test_support.h"

using namespace lkrn_powdraw;
namespace fs = std::filesystem;

// Shares one comparison routine between the neutron and the X-ray test. The routine returns void
// because gtest's ASSERT macros leave the function they stand in with a plain return.
class PowdrawCctbx : public PowdrawTest {
protected:
    // Runs the named input of the test data and compares the reflection table of its
    // listing with cctbx's F^2 (fixture f2_name) for every F^2 above 1 % of the largest.
    void expect_listing_f2_of_cctbx(const char *lkf, const char *f2_name,
                                    const std::string &table_title);
};

// Copies the input under the fixed name pbso4.lkf, so the listing is read back as pbso4.powder and
// a caller finds the pattern in pbso4_powdraw.dat. The structure factors are checked twice: first
// as printed in the listing, then as held in Work. State and Work keep the results afterwards,
// which the callers rely on.
void PowdrawCctbx::expect_listing_f2_of_cctbx(const char *lkf, const char *f2_name,
                                              const std::string &table_title) {
    // Without an overwrite option copy_file throws if the target exists, so this can run once per
    // working directory.
    fs::copy_file(data(lkf), "pbso4.lkf");
    read_input("pbso4.lkf");
    ASSERT_EQ(State.state, 0);
    EXPECT_TRUE(State.save_reflections);
    Calculate_Powder_Pattern();
    ASSERT_EQ(State.state, 0) << (errors.empty() ? "" : errors[0]);
    // Keyed by the exact indices: the fixture has to list the same representative of each set of
    // equivalent reflections as the calculation does, or the lookups below fail.
    std::map<std::array<int, 3>, double> ref;
    std::ifstream f2(data(f2_name));
    double f2max = 0;
    for (int h, k, l; f2 >> h >> k >> l;) {
        double v;
        f2 >> v;
        ref[{h, k, l}] = v;
        f2max = std::max(f2max, v);
    }
    int compared = 0;
    for (const auto &[h, mine] : listed_f2("pbso4.powder", table_title)) {
        // Has to come before ref[h]: operator[] would insert an unknown index with the value 0,
        // which lies below the threshold, and the reflection would be skipped without a failure.
        ASSERT_TRUE(ref.count(h)) << h[0] << h[1] << h[2];
        // With a largest F^2 of 1000, only reflections above 10 are compared; at 10 the tolerance
        // is 0.001 plus 0.0005 for the rounding of the print.
        if (ref[h] > 0.01 * f2max) {
            // The listing prints three decimals.
            EXPECT_NEAR(mine, ref[h], 1e-4 * ref[h] + 0.0005) << h[0] << " " << h[1] << " " << h[2];
            ++compared;
        }
    }
    // Keeps the test from passing when the listing is empty or nearly so.
    EXPECT_GT(compared, 50);
    // The values behind the listing, to the full tolerance.
    for (int r = 0; r < Work.reflections.NRef; ++r) {
        // Fc is an amplitude and is squared in double before the comparison. An index that the
        // fixture lacks makes ref.at throw, which fails the test.
        const auto &x = Work.reflections.Ref[r];
        const double v = ref.at({x.H[0], x.H[1], x.H[2]});
        if (v > 0.01 * f2max) {
            EXPECT_NEAR(static_cast<double>(x.Fc) * x.Fc, v, 1e-4 * v)
                << x.H[0] << x.H[1] << x.H[2];
        }
    }
}

TEST_F(PowdrawCctbx, PbSO4NeutronReflectionsAndPatternMatchCctbxAndNumpy) {
    expect_listing_f2_of_cctbx("pbso4_neutron.lkf", "pbso4_neutron_f2.txt",
                               "LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
    // The pattern file (background 0) against the numpy sum over cctbx's unique set.
    std::ifstream pat(data("pbso4_neutron_pattern.txt"));
    std::vector<double> y;
    for (double v; pat >> v;)
        y.push_back(v);
    // The first two lines of the pattern file are skipped; from the third on, the numbers of each
    // line are appended in order, however many a line holds.
    const auto lines = lines_of("pbso4_powdraw.dat");
    std::vector<double> mine;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        for (double v; in >> v;)
            mine.push_back(v);
    }
    // The loop below indexes mine by the positions of y, so the lengths must agree before it
    // starts.
    ASSERT_EQ(mine.size(), y.size());
    const double ymax = *std::max_element(y.begin(), y.end());
    double worst = 0;
    for (std::size_t i = 0; i < y.size(); ++i)
        worst = std::max(worst, std::fabs(mine[i] - y[i]));
    // The tolerance is a share of the highest point and is the same everywhere: with a maximum of
    // 5000 any point may differ by just under 1. Points near zero are therefore not held to a
    // relative accuracy.
    EXPECT_LT(worst, 2e-4 * ymax);
}

// X-rays: cctbx with the IT1992 form factors and the library's f' and f''.
TEST_F(PowdrawCctbx, PbSO4XrayReflectionsMatchCctbx) {
    expect_listing_f2_of_cctbx("pbso4_xray.lkf", "pbso4_xray_f2.txt",
                               "LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
    EXPECT_EQ(State.cond.job, 0);
}

// Integrated peak areas of X-ray patterns over 10-140 degrees against cctbx's m |F|^2 / V with
// the hand Lorentz-polarisation factor of an unpolarised tube (powdraw_xray_area_references.py):
// the peaks are nearly Gaussian with a FWHM of 0.1 degree, so the sum over a cluster of lines
// closer than six widths, taken three widths beyond its ends, holds the whole of its lines.
// The listing's multiplicities are those of cctbx, held in the occupancies (Occ x the general
// multiplicity: 8 in P n m a, 16 in P 42/m n m).
TEST_F(PowdrawTest, XrayPeakAreasFollowMultiplicityF2AndLp) {
    struct Case {
        const char *name;
        int general;
    };
    for (const Case c : {Case{"pbso4", 8}, Case{"rutile", 16}}) {
        SCOPED_TRACE(c.name);
        const std::string code = c.name;
        fs::copy_file(data((code + "_xray_area.lkf").c_str()), code + ".lkf",
                      fs::copy_options::overwrite_existing);
        // State carries over from the previous case, so the output name is emptied before the next
        // input is read; the files checked below are named after the current case.
        State.output_file.clear();
        read_input(code + ".lkf");
        ASSERT_EQ(State.state, 0);
        ASSERT_EQ(State.cond.job, 0);
        Calculate_Powder_Pattern();
        ASSERT_EQ(State.state, 0) << (errors.empty() ? "" : errors[0]);
        std::vector<std::pair<double, double>> lines; // 2theta, area
        std::ifstream ref(data((code + "_xray_area.txt").c_str()));
        for (double t, a; ref >> t >> a;)
            lines.emplace_back(t, a);
        // The grouping below looks only at the distance between neighbours and needs ascending
        // angles.
        std::sort(lines.begin(), lines.end());
        const auto &pat = Work.pattern;
        const double H = 0.1, step = State.cond.step;
        int clusters = 0;
        double worst = 0;
        // Each pass takes one cluster, lines i to j - 1, and then jumps to j. Lines at 20.0, 20.3
        // and 21.2 degrees give two clusters: the gap of 0.3 is below 0.6 and joins, the gap of
        // 0.9 does not. The first is summed from 19.7 to 20.6. Since clusters lie at least 6 H
        // apart and each window reaches 3 H outwards, windows do not overlap.
        for (std::size_t i = 0; i < lines.size();) {
            std::size_t j = i + 1;
            double area = lines[i].second;
            while (j < lines.size() && lines[j].first - lines[j - 1].first < 6 * H)
                area += lines[j++].second;
            const double lo = lines[i].first - 3 * H, hi = lines[j - 1].first + 3 * H;
            const bool before_gap =
                j == lines.size() || lines[j].first - lines[j - 1].first >= 6 * H;
            // A cluster whose window reaches the limits of the pattern is left out, as part of its
            // area would not be in the sum.
            if (lo > State.cond.Thmin && hi < State.cond.Thmax && before_gap) {
                // The integral is taken as a plain sum of the points times the step, so it has the
                // unit of the reference area, intensity times degrees.
                double sum = 0;
                for (int k = 0; k < pat.npts; ++k)
                    if (pat.x[k] >= lo && pat.x[k] <= hi)
                        sum += pat.calculated[k] * step;
                worst = std::max(worst, std::fabs(sum / area - 1));
                EXPECT_NEAR(sum / area, 1.0, 0.01) << "at " << lines[i].first << " degrees";
                ++clusters;
            }
            i = j;
        }
        // A minimum number of clusters, so that the area check cannot pass by comparing nothing.
        EXPECT_GT(clusters, code == "rutile" ? 20 : 40);
        EXPECT_LT(worst, 0.01);
        // The pattern's title says X-rays; the listing's atom rows give the multiplicities.
        EXPECT_NE(lines_of(code + "_powdraw.dat")[0].find("=> X-rays, lambda"), std::string::npos);
        int rows = 0;
        for (const std::string &l : lines_of(code + ".powder")) {
            std::istringstream in(l);
            std::string label, chem;
            double x, y, z, b, occ;
            int mult = -1;
            // An atom row is recognised by its shape: two words, five numbers and an integer.
            // Other lines of the listing fail to parse and are passed over; the count after the
            // loop shows that the expected atoms were found.
            if (in >> label >> chem >> x >> y >> z >> b >> occ >> mult &&
                l.find("Atom") == std::string::npos) {
                // An occupancy of 0.5 with a general multiplicity of 8 must be listed as 4.
                // Rounding absorbs the few decimals of the printed occupancy.
                EXPECT_EQ(mult, static_cast<int>(std::lround(occ * c.general))) << label;
                ++rows;
            }
        }
        EXPECT_EQ(rows, code == "rutile" ? 2 : 5);
    }
}

TEST_F(PowdrawTest, PseudoVoigtMatchesNumpyAndHasUnitArea) {
    std::ifstream f(data("pseudo_voigt.txt"));
    int n = 0;
    // Each row holds the width, the mixing parameter, the offset, the expected value and the area.
    // The last two both come from the fixture.
    for (double H, eta, x, v, area; f >> H >> eta >> x >> v >> area; ++n) {
        // The relative part suits single precision arguments; the 1e-30 keeps the tolerance above
        // zero where the expected value itself vanishes.
        EXPECT_NEAR(
            Pseudo_Voigt(static_cast<float>(x), {static_cast<float>(H), static_cast<float>(eta)}),
            v, 2e-6 * v + 1e-30)
            << H << " " << eta << " " << x;
        EXPECT_NEAR(area, 1.0, 1e-5);
    }
    EXPECT_EQ(n, 16);
}

TEST_F(PowdrawTest, ProfilePointsEtaAndTails) {
    Powder_Conditions c;
    c.title = "t";
    c.Scalef = 1.0f;
    Reflection_List_Type none;
    Diffraction_Pattern p;
    // From 10 to 20 by 0.1 there are 100 steps and so 101 points. A maximum of 20.05 gives 100.5
    // steps; the half step is dropped and the count stays 101.
    for (const auto &[tmax, npts] : {std::pair{20.0f, 101}, std::pair{20.05f, 101}}) {
        c.Thmin = 10.0f;
        c.step = 0.1f;
        c.Thmax = tmax;
        Compute_Powder_Profile(c, none, p);
        EXPECT_EQ(p.npts, npts) << tmax;
    }
    // Wavelength and sizes are not set above, so the title shows the defaults of
    // Powder_Conditions, as does the word neutrons for the job.
    EXPECT_EQ(p.title, "t  => neutrons, lambda,Ls,Gs:  1.5600 4900.0 4900.0");
    c.job = 0;
    Compute_Powder_Profile(c, none, p);
    EXPECT_EQ(p.title, "t  => X-rays, lambda,Ls,Gs:  1.5600 4900.0 4900.0");
    c.job = 1;
    // One reflection just above the range: only its lower tail lands, rising to the end.
    Reflection_List_Type one;
    one.NRef = 1;
    one.Ref.resize(1);
    one.Ref[0].Mult = 1;
    one.Ref[0].Fc = 1.0f;
    // The last point, index 100, lies at 20.0 degrees, so the peak is 0.3 degrees beyond it. S is
    // sin(theta)/lambda, hence the halving of 2theta and the conversion to radians.
    const float pos = 20.3f;
    one.Ref[0].S = std::sin(pos / 2.0f * 3.14159265f / 180.0f) / c.lambda;
    c.X = 0.0f;
    c.Ls = 1.0e12f; // nearly Gaussian: eta is raised to 1e-6
    Compute_Powder_Profile(c, one, p);
    EXPECT_GT(p.calculated[100], 0.0f);
    EXPECT_GT(p.calculated[100], p.calculated[99]);
    // Nearly Gaussian peak at 15 degrees: 5 degrees away the Gaussian part underflows, and only
    // the raised eta of 1e-6 leaves a Lorentzian trace.
    one.Ref[0].S = std::sin(7.5f * 3.14159265f / 180.0f) / c.lambda;
    // Point 50 is at 10 + 50 x 0.1 = 15 degrees, the top of the peak, and point 0 is 5 degrees
    // away. The two bounds on their ratio frame the tail: present, but scaled down by the tiny
    // eta.
    Compute_Powder_Profile(c, one, p);
    EXPECT_GT(p.calculated[0], 0.0f);
    EXPECT_GT(p.calculated[0], 1e-10f * p.calculated[50]);
    EXPECT_LT(p.calculated[0], 1e-8f * p.calculated[50]);
}

TEST_F(PowdrawTest, SupercellOfOneCellIsTheOrbitInP1) {
    fs::copy_file(data("pbso4_neutron.lkf"), "pbso4.lkf");
    read_input("pbso4.lkf");
    State.supercell = true;
    State.N1 = State.N2 = State.N3 = 1;
    State.distortion = 0.0f;
    State.cond.Thmax = 40.0f;
    // Smax is stored separately and does not follow a change of Thmax. It is also the limit of the
    // reference list below, so both lists must end at the same value.
    State.cond.Smax = max_sin_theta_over_lambda(State.cond);
    Calculate_Powder_Pattern();
    ASSERT_EQ(State.state, 0);
    ASSERT_EQ(Work.atoms.Natoms, 24); // 4 + 4 + 4 + 4 + 8
    for (const auto &a : Work.atoms.Atom) {
        // The suffix has two digits for the cell index along each axis, counted from 0; a single
        // cell gives only zeros.
        EXPECT_TRUE(a.Label.ends_with("_000000")) << a.Label;
        EXPECT_FLOAT_EQ(a.Occ, 1.0f);
    }
    EXPECT_EQ(Work.atoms.Atom[0].Label, "Pb_000000");
    EXPECT_NEAR(Work.atoms.Atom[0].X[0], 0.1882f, 1e-6);
    EXPECT_EQ(Work.p1.Multiplicity, 1);
    // The reflections of P 1 with Friedel pairs merged: every index of the half sphere.
    Reflection_List_Type p1;
    lkrn_reflections_utilities::hkl_uni_refllist(Work.super_cell, Work.p1, true, 0.0f,
                                                 State.cond.Smax, "s", 100000, p1);
    EXPECT_EQ(Work.reflections.NRef, p1.NRef);
}

TEST_F(PowdrawTest, RandomSupercellsDifferUnlessTheClockIsFixed) {
    fs::copy_file(data("pbso4_neutron.lkf"), "pbso4.lkf");
    read_input("pbso4.lkf");
    State.supercell = true;
    State.N1 = 2;
    State.N2 = State.N3 = 1;
    State.distortion = 0.2f;
    State.cond.Thmax = 30.0f;
    // The lambda returns the coordinates by value, so a later run that refills Work does not alter
    // an earlier result.
    const auto run = [&] {
        Calculate_Powder_Pattern();
        EXPECT_EQ(State.state, 0);
        return Work.atoms.Atom[5].X;
    };
    const auto a = run();
    const auto b = run();
    EXPECT_NE(a, b);
    // The displacements depend on the clock: with its count held, both runs draw the same ones.
    lkrn_runtime::fix_system_clock(lkrn_runtime::Clock_Count{123456789, 1000});
    const auto c = run();
    const auto d = run();
    // The fixed clock is global; it is released here so that later tests see the running one.
    lkrn_runtime::fix_system_clock(std::nullopt);
    EXPECT_EQ(c, d);
    // One cell holds 24 atoms, so index 24 is the first atom of the second cell, which is one step
    // along the first axis.
    EXPECT_EQ(Work.atoms.Atom[24].Label, "Pb_010000");
}

TEST_F(PowdrawTest, SupercellLabelsWidenBeyond99) {
    std::ofstream("x.lkf") << "Title  x\nCell 3 3 3 90 90 90\nSpgr P 1\nAtom Sr Sr 0 0 0 0.5 1\n";
    read_input("x.lkf");
    State.supercell = true;
    State.N1 = 101;
    State.N2 = State.N3 = 1;
    State.cond.Thmax = 5.0f;
    State.cond.Thmin = 1.0f;
    Calculate_Powder_Pattern();
    ASSERT_EQ(State.state, 0);
    // With one atom per cell the atom index is the cell index. Index 100 needs three digits, so
    // the first axis is padded to three throughout, 007 for cell 7, while the other two axes keep
    // two.
    EXPECT_EQ(Work.atoms.Atom[100].Label, "Sr_1000000");
    EXPECT_EQ(Work.atoms.Atom[7].Label, "Sr_0070000");
}

TEST_F(PowdrawTest, UnusableInputIsRefusedBeforeComputing) {
    fs::copy_file(data("pbso4_neutron.lkf"), "pbso4.lkf");
    struct Case {
        const char *what;
        void (*change)(Powdraw_State &);
        const char *message;
    };
    const Case cases[] = {
        {"step 0", [](Powdraw_State &s) { s.cond.step = 0.0f; },
         "The 2Theta step (Range: Step) must be positive!"},
        {"max below min", [](Powdraw_State &s) { s.cond.Thmax = s.cond.Thmin; },
         "The maximum 2Theta (Range: T_max) must be above the minimum (T_min)!"},
        // 10 to 120 degrees by 1e-9: 1.1e11 points, past any int.
        {"step of 1e-9", [](Powdraw_State &s) { s.cond.step = 1.0e-9f; },
         "The 2Theta step (Range: Step) gives more points than the memory holds!"},
        // 1.1e9 points of 28 bytes, 31 GB: beyond the budget below.
        {"step of 1e-7", [](Powdraw_State &s) { s.cond.step = 1.0e-7f; },
         "The 2Theta step (Range: Step) gives more points than the memory holds!"},
        {"Ls 0", [](Powdraw_State &s) { s.cond.Ls = 0.0f; },
         "The Lorentzian size (Size: Lorentzian) must not be zero!"},
        {"Gs 0", [](Powdraw_State &s) { s.cond.Gs = 0.0f; },
         "The Gaussian size (Size: Gaussian) must not be zero!"},
        {"bad group",
         [](Powdraw_State &s) {
             // The flag and the text are set directly, without an input that has a bad group; the
             // message must quote the text.
             s.spg_bad = true;
             s.spg_text = "Q 9 9";
         },
         "The space group (Space Group: Q 9 9) cannot be interpreted!"},
        {"wavelength in metres",
         [](Powdraw_State &s) {
             // Smax must be recomputed after the wavelength changes. For 120 degrees, sin(60
             // degrees) / 1.5e-10 is about 5.8e9, far too many indices to list.
             s.cond.lambda = 1.5e-10f;
             s.cond.Smax = max_sin_theta_over_lambda(s.cond);
         },
         "Too many reflections up to the maximum 2Theta (Range: T_max): check the wavelength "
         "(Wavelength)!"},
        {"supercell of 10^9 cells",
         [](Powdraw_State &s) {
             s.supercell = true;
             s.N1 = s.N2 = s.N3 = 1000;
         },
         "Too many reflections up to the maximum 2Theta (Range: T_max): check the wavelength "
         "(Wavelength) and the SuperCell dimensions (SuperCell: N1, N2, N3)!"},
        // Few reflections to a low angle, but 300^3 cells of 24 atoms.
        {"supercell atoms",
         [](Powdraw_State &s) {
             s.supercell = true;
             s.N1 = s.N2 = s.N3 = 300;
             // The low limit keeps the reflection count small, so that the check on atoms is the
             // one that refuses: 27 million cells of 24 atoms are 648 million.
             s.cond.Smax = 0.01f;
         },
         "Too many atoms in the SuperCell (SuperCell: N1, N2, N3)!"},
    };
    // Keeps the global budget on construction and restores it on every way out, including the
    // return of a failed ASSERT. It must be constructed before the budget is changed.
    struct Budget {
        std::uint64_t kept = lkrn_runtime::detail::Memory_Budget_Bytes;
        ~Budget() { lkrn_runtime::detail::Memory_Budget_Bytes = kept; }
    } budget;
    // 256 MiB, so that the refusals do not depend on the memory of the machine.
    lkrn_runtime::detail::Memory_Budget_Bytes = std::uint64_t{256} << 20;
    for (const Case &c : cases) {
        errors.clear();
        // Reads the input afresh for each case before one change is made to it; with the errors
        // cleared as well, the single message expected below belongs to this case.
        read_input("pbso4.lkf");
        c.change(State);
        Calculate_Powder_Pattern();
        EXPECT_EQ(State.state, 1) << c.what;
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_EQ(errors[0], c.message);
        // All cases share this output name, so the absence of the file shows that no case so far
        // has written a pattern.
        EXPECT_FALSE(fs::exists("pbso4_powdraw.dat")) << c.what;
    }
}

// Every reflection of cells beyond the orthorhombic one (monoclinic, hexagonal, trigonal,
// triclinic): its sin(theta)/lambda, multiplicity and neutron F^2 against cctbx for the same
// indices.
TEST_F(PowdrawTest, ReflectionsOfOtherCellsAreCctbxs) {
    struct Case {
        const char *what, *cell, *group, *cctbx_cell, *cctbx_group;
    };
    // The cell is given twice, with spaces for the input and with commas for the script. The
    // trigonal group needs :H on the cctbx side to select the hexagonal axes that its cell
    // describes.
    for (const Case c : {
             Case{"monoclinic", "7.1 5.2 9.3 90 104.5 90", "P 1 21/c 1", "7.1,5.2,9.3,90,104.5,90",
                  "P 1 21/c 1"},
             Case{"hexagonal", "5.1 5.1 8.3 90 90 120", "P 63/m", "5.1,5.1,8.3,90,90,120",
                  "P 63/m"},
             Case{"trigonal", "5.0356 5.0356 13.7489 90 90 120", "R -3 c",
                  "5.0356,5.0356,13.7489,90,90,120", "R -3 c :H"},
             Case{"triclinic", "5.3 6.1 7.2 81.5 97.2 104.3", "P -1", "5.3,6.1,7.2,81.5,97.2,104.3",
                  "P -1"},
         }) {
        SCOPED_TRACE(c.what);
        // The two atoms are repeated in the command line for the script below; positions, B values
        // and occupancies have to agree in both places.
        std::ofstream("cell.lkf") << "Title  probe\nCell " << c.cell << "\nSpgr " << c.group
                                  << "\nJobtype   Neutrons\nLambda 1.5\n"
                                     "Pattern 5.0 0.05 100.0\nReflist\n"
                                     "Atom Fe1 Fe 0.1234 0.2345 0.3456 0.5 1.0\n"
                                     "Atom O1 O 0.3123 0.0876 0.4521 0.7 1.0\n";
        State.output_file.clear();
        read_input("cell.lkf");
        ASSERT_EQ(State.state, 0);
        Calculate_Powder_Pattern();
        ASSERT_EQ(State.state, 0) << (errors.empty() ? "" : errors[0]);
        ASSERT_GT(Work.reflections.NRef, 10);
        {
            // The inner block closes the stream, which flushes hkl.txt before the script reads it.
            std::ofstream h("hkl.txt");
            for (int r = 0; r < Work.reflections.NRef; ++r)
                h << Work.reflections.Ref[r].H[0] << " " << Work.reflections.Ref[r].H[1] << " "
                  << Work.reflections.Ref[r].H[2] << "\n";
        }
        const fs::path script = fs::path(LATKERN_TEST_DATA).parent_path().parent_path() /
                                "scripts/fixtures/powdraw_reflections_cctbx.py";
        // A non-zero status means that the interpreter or the module is absent; the test is then
        // skipped, as it has no reference to compare with.
        if (std::system("/usr/bin/python3 -c 'import cctbx' 2>/dev/null") != 0)
            GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
        const std::string cmd = "/usr/bin/python3 " + script.string() + " " + c.cctbx_cell + " '" +
                                c.cctbx_group +
                                "' Fe1:Fe:0.1234:0.2345:0.3456:0.5:1 "
                                "O1:O:0.3123:0.0876:0.4521:0.7:1 < hkl.txt > ref.txt";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream ref("ref.txt");
        int r = 0;
        // Row r of the script's output is compared with reflection r, so the script must keep the
        // order of hkl.txt. The indices read here serve only to name a failure.
        for (int h, k, l, m; ref >> h >> k >> l >> m; ++r) {
            double s, f2;
            ref >> s >> f2;
            ASSERT_LT(r, Work.reflections.NRef);
            const auto &x = Work.reflections.Ref[r];
            SCOPED_TRACE(std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l));
            EXPECT_EQ(x.Mult, m);
            EXPECT_NEAR(x.S, s, 2e-6);
            // Here weak reflections are compared too, so an absolute term of 1e-4 is added for F^2
            // near zero.
            EXPECT_NEAR(static_cast<double>(x.Fc) * x.Fc, f2, 1e-4 * f2 + 1e-4);
        }
        // Catches an output that ends early, whose missing rows the loop would not notice.
        EXPECT_EQ(r, Work.reflections.NRef);
    }
}
