// Runs whose numbers leave the widths of the files' fields, on PbSO4's X-ray pattern in counts
// of 10^7 (the example's times 10^5), profile-matched under a fixed scale of 1e-4: squared
// structure factors of 10^10, and of a 120 A cell indices of -114. Every file the suite or
// gemmi reads again gives back each value the run held.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/control_file/pcr_parameters.h"
#include "engine/model/background_at_point.h"
#include "engine/model/engine_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace wide_fields_run {

namespace fs = std::filesystem;
const fs::path Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

int python(const std::vector<std::string> &args) {
    const auto r = lkrn_test::run_process(lkrn_test::Reference_Python, args, fs::current_path());
    if (r.status != 0)
        std::fprintf(stderr, "%s", r.out.c_str());
    return r.status;
}

std::string text_of(const fs::path &p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void replace_line_after(std::string &pcr, const std::string &head, const std::string &line) {
    const std::size_t at = pcr.find("\n" + head);
    ASSERT_NE(at, std::string::npos) << head;
    const std::size_t from = pcr.find('\n', at + 1) + 1;
    pcr.replace(from, pcr.find('\n', from) - from, line);
}

// The example's counts times factor as pbso4.xye, to max_2theta, with deviations of counting
// statistics or of 0.5.
void write_scaled_pattern(bool counting, double factor, double max_2theta = 180.0) {
    std::istringstream in(text_of(Examples / "pbso4x" / "PBSO4.XRA"));
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    std::ofstream xye("pbso4.xye");
    double x = 10.0;
    for (long c; in >> c && x <= max_2theta; x += 0.025)
        xye << x << " " << c * factor << " "
            << (counting ? std::sqrt(std::max(c, 1L)) * factor : 0.5) << "\n";
}

// The example as a profile-matching phase under a fixed scale of 1e-4, with Rpa -1 (the CIF
// files), on pbso4.xye.
std::string matching_control_file() {
    std::string pcr = text_of(Examples / "pbso4x" / "pbso4x.pcr");
    pcr.replace(pcr.find("\nPBSO4.XRA\n"), 11, "\npbso4.xye\n");
    replace_line_after(pcr, "!Mat Pcr", "   0   1   0  -1   0   0");
    replace_line_after(pcr, "!Nat Dis", "   5   0   0   2   0   0   0       1213.0400   0   0");
    replace_line_after(pcr, "!  Scale",
                       "  1.0E-04     0.00000   0.00000   0.00000   0.00000   0.00000       0");
    pcr.replace(pcr.find("   241.00000"), 12, "     0.00000");
    pcr.replace(pcr.find("      31    !Number"), 19, "      30    !Number");
    pcr.replace(pcr.find("     150.000       0.000"), 24, "  15000000.0       0.000");
    return pcr;
}

// The profile CIF: gemmi reads every row of the reflection loop, each with the indices and
// the F^2 that the run holds for that reflection, and every point with the counts and su of
// the data file: deviations of counting statistics, and of 0.5 for counts of up to 1.6 10^9
// (whose chi-squared of 10^14 is wider than its field too). Weights of an su of 0.5 are far
// from the fit's: one cycle, as a calculation.
void run_and_read(bool counting) {
    std::string pcr = matching_control_file();
    replace_line_after(pcr, "!Ipr Ppl",
                       "   0   0   1   0   0   0   1  10   0   0   0  !-> Patt#: 1");
    if (!counting)
        pcr.replace(pcr.find("\n 20  0.10"), 10, "\n  1  0.10");
    std::ofstream("pbso4x.pcr") << pcr;
    ASSERT_EQ(lkrn_test::run_refinement("pbso4x"), 0);
    ASSERT_TRUE(fs::exists("pbso4_prof.cif"));

    // The F^2 the run holds for each reflection, by its indices.
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    std::multimap<std::tuple<int, int, int>, float> held;
    float largest = 0;
    for (std::size_t r = 0; r < ra.IREFS.extent(0); ++r) {
        if (ra.IREFS(r, 0) == 0)
            continue;
        const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(r, 0));
        held.insert({{u.h, u.k, u.l}, ra.FF(r, 0)});
        largest = std::max(largest, ra.FF(r, 0));
    }
    ASSERT_GT(largest, 1.0e9f);
    {
        std::ofstream out("held.txt");
        for (const auto &[hkl, f2] : held) {
            char line[96];
            std::snprintf(line, sizeof line, "%d %d %d %.9g\n", std::get<0>(hkl), std::get<1>(hkl),
                          std::get<2>(hkl), f2);
            out << line;
        }
    }
    // Every point with the counts and su of its line of the data file, and the chi-squared
    // as a number.
    EXPECT_EQ(python({"-c", "import gemmi,math\n"
                            "b=gemmi.cif.read('pbso4_prof.cif')[0]\n"
                            "t=b.find(['_pd_proc_point_id','_pd_proc_intensity_total'])\n"
                            "data=[l.split() for l in open('pbso4.xye')]\n"
                            "assert len(t)>5000,len(t)\n"
                            "for r in t:\n"
                            "  d=data[int(r[0])-1]\n"
                            "  v,s=r[1].rstrip(')').split('(')\n"
                            "  y,sy=float(d[1]),float(d[2])\n"
                            "  n=len(v.split('.')[1]) if '.' in v else 0\n"
                            "  assert abs(float(v)-y)<=0.5*10**-n+1e-7*y,(r[1],d)\n"
                            "  assert abs(int(s)*10**-n-sy)<=0.5*10**-n+1e-6*sy,(r[1],d)\n"
                            "assert not math.isnan(gemmi.cif.as_number("
                            "b.find_value('_pd_proc_ls_prof_chi2')))\n"}),
              0);
    EXPECT_EQ(
        python({"-c",
                "import gemmi\n"
                "b=gemmi.cif.read('pbso4_prof.cif')[0]\n"
                "t=b.find(['_refln_index_h','_refln_index_k','_refln_index_l',"
                "'_refln_F_squared_calc','_refln_d_spacing'])\n"
                "held={}\n"
                "for l in open('held.txt'):\n"
                "  h,k,m,f=l.split()\n"
                "  held.setdefault((int(h),int(k),int(m)),[]).append(float(f))\n"
                "assert len(t)>300,len(t)\n"
                "for r in t:\n"
                "  hkl=(int(r[0]),int(r[1]),int(r[2]))\n"
                "  v=float(r[3]); float(r[4])\n"
                "  assert any(abs(v-f)<=6e-5+1e-7*f for f in held[hkl]),(hkl,v,held[hkl])\n"}),
        0);
}

TEST(Wide_Fields_Run, ProfileMatchingReflectionsOfLargeF2ReadByGemmi) {
    if (!fs::exists("/usr/bin/python3") || python({"-c", "import gemmi"}) != 0)
        GTEST_SKIP() << "python3-gemmi is not installed";
    for (const bool counting : {true, false}) {
        SCOPED_TRACE(counting ? "su of counting statistics" : "su of 0.5");
        lkrn_test::Scratch_Dir dir;
        write_scaled_pattern(counting, 1.0e5);
        run_and_read(counting);
    }
}

// A triclinic cell with b = 120 A profile-matched to 95 degrees: k reaches -114, wider than
// its four columns. The next run reads the reflection file the first wrote (Irf 2 of the
// written-back control file), all of it; gemmi reads the profile CIF's loop and each record
// of the Fourier file gives its five numbers.
TEST(Wide_Fields_Run, IndicesOfMinus100ReadBackByTheNextRun) {
    lkrn_test::Scratch_Dir dir;
    write_scaled_pattern(true, 1.0, 95.0);
    std::string pcr = text_of(Examples / "pbso4x" / "pbso4x.pcr");
    pcr.replace(pcr.find("\nPBSO4.XRA\n"), 11, "\npbso4.xye\n");
    replace_line_after(pcr, "!Mat Pcr", "   0   1   0  -1   0   0");
    replace_line_after(pcr, "!Ipr Ppl",
                       "   0   0   1   0   0   0   1  10   0   2   0  !-> Patt#: 1");
    replace_line_after(pcr, "!NCY", "  1  0.10  1.00  1.00  1.00  1.00");
    replace_line_after(pcr, "!Nat Dis", "   0   0   0   2   0   0   0       1213.0400   0   0");
    pcr.replace(pcr.find("P n m a   "), 10, "P -1      ");
    replace_line_after(pcr, "!     a          b",
                       "   5.398000 120.000000   6.958000  80.000000  95.000000  70.000000");
    pcr.replace(pcr.find("  281.00000  291.00000  301.00000"), 33,
                "    0.00000    0.00000    0.00000");
    // No atoms: their ten lines go, and their codes with them.
    const std::size_t atoms = pcr.find('\n', pcr.find("!Atom   Typ")) + 1;
    std::size_t end = atoms;
    for (int i = 0; i < 10; ++i)
        end = pcr.find('\n', end) + 1;
    pcr.erase(atoms, end - atoms);
    pcr.replace(pcr.find("      31    !Number"), 19, "      12    !Number");
    std::ofstream("pbso4x.pcr") << pcr;
    ASSERT_EQ(lkrn_test::run_refinement("pbso4x"), 0);
    const int generated = lkrn_reflection_tables::phase_in_pattern(1, 1).NREF_PH;
    if (fs::exists("pbso4x.new"))
        fs::copy_file("pbso4x.new", "pbso4x.pcr", fs::copy_options::overwrite_existing);
    ASSERT_NE(text_of("pbso4x.pcr").find("\n   2   7    0      0      0"), std::string::npos);

    int minus_100 = 0;
    {
        std::istringstream in(text_of("pbso4x1.hkl"));
        std::string line;
        std::getline(in, line);
        std::getline(in, line);
        for (int h, k, l; in >> h >> k >> l && std::getline(in, line);)
            minus_100 += k <= -100;
    }
    EXPECT_GT(minus_100, 10);
    {
        std::istringstream in(text_of("pbso4x.fou"));
        std::string line;
        std::getline(in, line);
        for (; std::getline(in, line);) {
            std::istringstream w(line);
            int n = 0;
            for (double v; w >> v;)
                ++n;
            EXPECT_TRUE(w.eof()) << line;
            EXPECT_EQ(n, 5) << line;
        }
    }
    if (fs::exists("/usr/bin/python3") && python({"-c", "import gemmi"}) == 0) {
        EXPECT_EQ(python({"-c", "import gemmi\n"
                                "b=gemmi.cif.read('pbso4_prof.cif')[0]\n"
                                "k=[int(x) for x in b.find_loop('_refln_index_k')]\n"
                                "assert min(k)<=-100,min(k)\n"}),
                  0);
    }

    ASSERT_EQ(lkrn_test::run_refinement("pbso4x"), 0);
    EXPECT_EQ(lkrn_reflection_tables::phase_in_pattern(1, 1).NREF_PH, generated);
}

// The Hkl 4 file of the fit (F^2 to 6 10^10) is an integrated-intensity file: the
// single-crystal refinement of PbSO4 reads every reflection of it.
TEST(Wide_Fields_Run, IntegratedIntensityFileOfLargeF2ReadAgain) {
    lkrn_test::Scratch_Dir dir;
    write_scaled_pattern(true, 1.0e5);
    std::string pcr = matching_control_file();
    replace_line_after(pcr, "!Ipr Ppl",
                       "   0   0   1   0   0   0   1  10   4   0   0  !-> Patt#: 1");
    std::ofstream("pbso4x.pcr") << pcr;
    ASSERT_EQ(lkrn_test::run_refinement("pbso4x"), 0);
    int records = 0;
    double largest = 0;
    {
        std::istringstream in(text_of("pbso4x.hkl"));
        std::string line;
        for (int i = 0; i < 3; ++i)
            std::getline(in, line);
        EXPECT_EQ(line.rfind("(3i4,2f", 0), 0u) << line;
        std::getline(in, line);
        for (int h, k, l, c; in >> h >> k >> l;) {
            double f2, s;
            ASSERT_TRUE(in >> f2 >> s >> c);
            largest = std::max(largest, f2);
            ++records;
        }
    }
    ASSERT_GT(largest, 1.0e10);
    ASSERT_GT(records, 300);
    fs::copy_file("pbso4x.hkl", "PbSO4_sim.int");
    std::string sx = text_of(fs::path(LATKERN_TEST_DATA) / "single_crystal" / "pbso4_sx.pcr");
    sx.replace(sx.find("   1.0000   0.0000   0.0000"), 27, " 5.9E+05    0.0000   0.0000");
    std::ofstream("pbso4_sx.pcr") << sx;
    ASSERT_EQ(lkrn_test::run_refinement("pbso4_sx"), 0);
    const std::string listing = text_of("pbso4_sx.out");
    const std::size_t at = listing.find("Total Number of reflections:");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(std::stoi(listing.substr(at + 28, 12)), records);
    EXPECT_EQ(listing.find("cannot be read"), std::string::npos);
}

// Counts of 10^7 in a constant-step file: the background file a run writes (Ppl 2) is read
// by the next run (Nba 1) with every point's background as the first run had it, and the
// phase contribution file (Ipr 3) gives the plotters its range and a count for every point.
TEST(Wide_Fields_Run, BackgroundFileOfTenMillionCountsReadBack) {
    lkrn_test::Scratch_Dir dir;
    {
        std::istringstream in(text_of(Examples / "pbso4x" / "PBSO4.XRA"));
        std::string line;
        std::getline(in, line);
        std::getline(in, line);
        std::ofstream dat("pbso4.dat");
        dat << "  10.0000   0.0250 160.0000  PbSO4 times 10^5\n";
        for (long c; in >> c;)
            dat << " " << c * 100000;
        dat << "\n";
    }
    std::string pcr = text_of(Examples / "pbso4x" / "pbso4x.pcr");
    pcr.replace(pcr.find("\nPBSO4.XRA\n"), 11, "\npbso4.dat\n");
    replace_line_after(pcr, "!Ipr Ppl",
                       "   3   2   1   0   0   0   1   0   0   0   0  !-> Patt#: 1");
    pcr.replace(pcr.find("     1.0000     0.00000"), 23, "  1.0E+05     0.00000");
    pcr.replace(pcr.find("     150.000       0.000"), 24, "  15000000.0       0.000");
    std::ofstream("pbso4x.pcr") << pcr;
    ASSERT_EQ(lkrn_test::run_refinement("pbso4x"), 0);
    const int n = lkrn_run_dimensions::Run_Dimensions.NPTS[0];
    ASSERT_GT(n, 6000);
    std::vector<long> first(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i)
        first[static_cast<std::size_t>(i - 1)] =
            std::lround(lkrn_profile_background::Background_At_Point(i, 1));
    ASSERT_GT(*std::max_element(first.begin(), first.end()), 10000000L);

    // The plotters' reading of the contribution file: the range, then n counts.
    {
        std::istringstream in(text_of("pbso4x1.sub"));
        double lo = 0, step = 0, hi = 0;
        ASSERT_TRUE(in >> lo >> step >> hi);
        EXPECT_NEAR(step, 0.025, 1e-6);
        std::string rest;
        std::getline(in, rest);
        int counts = 0;
        for (long c; in >> c; ++counts)
            EXPECT_LT(c, 2000000000L);
        EXPECT_TRUE(in.eof());
        EXPECT_EQ(counts, n);
    }

    fs::copy_file("pbso4x.bac", "pbso4.bac");
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "engine" / "pbso4x_bac.pcr", "pbso4x_bac.pcr");
    ASSERT_EQ(lkrn_test::run_refinement("pbso4x_bac"), 0);
    ASSERT_EQ(lkrn_run_dimensions::Run_Dimensions.NPTS[0], n);
    // The second run places the file's points at its own zero: a count or so apart.
    const auto &bk = lkrn_work_arrays::Point_Arrays.BK;
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(bk(static_cast<std::size_t>(i), 0),
                    static_cast<double>(first[static_cast<std::size_t>(i)]),
                    2.0 + 1.0e-5 * static_cast<double>(first[static_cast<std::size_t>(i)]))
            << "point " << i + 1;
}

// The profile-point file of a profile-matching run (Ipr -1) on counts of up to 10^8, their
// variances to 10^15: a 2theta X-ray pattern (PbSO4, counts times 10^3) and a time-of-flight
// one (LaB6, one phase: its lines carry the observed counts first). The annealing's reader
// takes every point line whole: the abscissa and the variance of its point in the data file,
// and the net counts and the background that add up to the point's counts.
TEST(Wide_Fields_Run, ProfilePointsOfLargeCountsReadBackByTheAnnealing) {
    struct Case {
        const char *name;
        bool tof;
    };
    for (const Case &c : {Case{"pbso4x", false}, Case{"lab6tof", true}}) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        std::string pcr;
        if (!c.tof) {
            write_scaled_pattern(true, 1.0e3);
            pcr = matching_control_file();
            pcr.replace(pcr.find("  15000000.0"), 12, "    150000.0");
            replace_line_after(pcr, "!Ipr Ppl",
                               "  -1   0   1   0   0   0   1  10   0   0   0  !-> Patt#: 1");
        } else {
            std::istringstream in(text_of(Examples / "lab6tof" / "PG3_17541.xye"));
            std::ofstream xye("pbso4.xye");
            for (std::string line; std::getline(in, line);) {
                std::istringstream w(line);
                double x, y, s;
                if (line.rfind("#", 0) != 0 && w >> x >> y >> s)
                    xye << x << " " << y * 1.0e5 << " " << s * 1.0e5 << "\n";
            }
            pcr = text_of(Examples / "lab6tof" / "lab6tof.pcr");
            pcr.replace(pcr.find("\nPG3_17541.xye\n"), 15, "\npbso4.xye\n");
            pcr.replace(pcr.find("   2   0   0   0   0   0   0       203.7650"), 43,
                        "   2   0   0   2   0   0   0       203.7650");
            pcr.replace(pcr.find("      40.000       0.000"), 24, "   4000000.0       0.000");
            replace_line_after(pcr, "!Ipr Ppl",
                               "  -1   0   1   0   0   0   1  10   0   0   0  !-> Patt#: 1");
        }
        const std::string code = c.tof ? "lab6tof" : "pbso4x";
        std::ofstream(code + ".pcr") << pcr;
        ASSERT_EQ(lkrn_test::run_refinement(code), 0);
        ASSERT_TRUE(fs::exists(code + ".spr"));

        // The data file's points, by abscissa.
        std::map<double, std::pair<double, double>> data;
        {
            std::istringstream in(text_of("pbso4.xye"));
            for (double x, y, s; in >> x >> y >> s;)
                data[x] = {y, s};
        }
        int count = 0;
        {
            std::istringstream in(text_of(code + ".spr"));
            std::string line;
            std::getline(in, line);
            ASSERT_TRUE(in >> count);
        }
        ASSERT_GT(count, 40);
        // As an annealing whose control file leaves the number of reflections to the file.
        lkrn_engine_tables::Num_Ref = 0;
        lkrn_pcr_parameters::Read_Profile_Intensity_File(1);
        const auto &pd = lkrn_engine_tables::Profile_Point_Data;
        ASSERT_EQ(pd.Point_Count, count);
        double largest = 0;
        for (int i = 0; i < count; ++i) {
            const auto &pt = pd.points[static_cast<std::size_t>(i)];
            // Half the last decimal written, and the abscissa held in single precision.
            const double tol = 6e-4 + 1e-7 * pt.X;
            auto at = data.lower_bound(pt.X - tol);
            ASSERT_NE(at, data.end()) << "point line " << i + 1;
            ASSERT_NEAR(at->first, pt.X, tol) << "point line " << i + 1;
            const double y = at->second.first, var = at->second.second * at->second.second;
            ASSERT_NEAR(pt.sigma2, var, 6e-4 + 1e-6 * var) << "point line " << i + 1;
            // Time of flight, one phase: yobs is the net count; 2theta: ycal is.
            const double net = c.tof ? pt.yobs : pt.ycal;
            if (y > pt.backg)
                ASSERT_NEAR(net + pt.backg, y, 2e-3 + 1e-6 * y) << "point line " << i + 1;
            else
                ASSERT_EQ(net, 0.0) << "point line " << i + 1;
            largest = std::max(largest, y);
        }
        EXPECT_GT(largest, 1.0e7);
    }
}

} // namespace wide_fields_run
