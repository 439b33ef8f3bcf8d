// The profile CIF: header and block names, probe and wavelength by pattern
// kind, points with excluded regions, the x column of time-of-flight data,
// reflection codes of high phase numbers and satellites, the fixed-length
// records, and the file read back by gemmi against the engine's arrays.
#include "engine/export/profile_cif.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/model/packed_hkl.h"
#include "engine/model/resolution_tables.h"
#include "tests/engine/export/cif_fixture.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

using namespace lkrn_cif_test;

constexpr int Npts = 10, Nref = 4;

// Sets up a pattern of ten points and four reflections with values simple enough to work out by
// hand. The scratch directory is a member, so it exists before SetUp and lasts through the whole
// test.
class ProfileCif : public ::testing::Test {
protected:
    lkrn_test::Scratch_Dir dir;
    void SetUp() override {
        // The reset comes first, because the lines below overwrite parts of the state it prepares.
        reset_run();
        lkrn_run_dimensions::Run_Dimensions.NPTS[0] = Npts;
        auto &pa = wa::Point_Arrays;
        for (auto *a : {&pa.TXV, &pa.Y, &pa.VAR, &pa.YC, &pa.BK}) {
            // The arrays are global and may still hold an earlier test's storage, so they are
            // released before being sized again.
            a->release();
            a->allocate({Npts + 1, 1, 1});
        }
        for (int i = 0; i < Npts; ++i) {
            const auto r = static_cast<std::size_t>(i);
            pa.TXV(r, 0) = 10.0f + static_cast<float>(i);
            pa.Y(r, 0) = 100.0f + 7.0f * static_cast<float>(i);
            // The variance equals the observed intensity, so the printed sigma is its square root:
            // 100 gives 100(10).
            pa.VAR(r, 0) = pa.Y(r, 0);
            pa.YC(r, 0) = 98.5f + 7.0f * static_cast<float>(i);
            pa.BK(r, 0) = 50.25f;
        }
        // Two excluded regions take points 3, 4 and 7.
        t::Nex[0] = 2;
        // Point n lies at 9 + n. The region 12 to 13.5 takes points 3 and 4, and 16 to 16.5 takes
        // point 7. Points 3 and 7 sit exactly on a lower limit, so that limit counts as excluded.
        t::Excluded_Low[0] = {12.0f, 16.0f};
        t::Excluded_High[0] = {13.5f, 16.5f};
        t::Thmin[0] = 10.0f;
        t::Thmax[0] = 19.0f;
        t::Step[0] = 1.0f;
        auto &ra = wa::Reflection_Arrays;
        for (auto *a : {&ra.IREFS, &ra.MLT, &ra.IHKL})
            a->release(), a->allocate({Nref, 1, 1});
        for (auto *a : {&ra.FOBS, &ra.FF, &ra.PHASEN})
            a->release(), a->allocate({Nref, 1, 1});
        ra.REFS.release();
        ra.REFS.allocate({Nref, 6, 1});
        // 12.5 falls in the first excluded region and 9 lies below Thmin, which leaves 15 and 18.
        const float tt[Nref] = {15.0f, 18.0f, 12.5f, 9.0f}; // the last two are left out
        for (int r = 0; r < Nref; ++r) {
            const auto k = static_cast<std::size_t>(r);
            ra.IREFS(k, 0) = lkrn_packed_hkl::Pack_Hkl(1, 0, 0, 1, 1);
            ra.MLT(k, 0) = 6;
            ra.IHKL(k, 0) = 0;
            ra.FOBS(k, 0) = 123.4567f;
            ra.FF(k, 0) = 120.0f;
            // Phases are held in radians; pi must come out as 180.00 degrees.
            ra.PHASEN(k, 0) = 3.14159265f;
            ra.REFS(k, 1, 0) = tt[r];
            // d = lambda / (2 sin theta)
            ra.REFS(k, 3, 0) = 1.5406f / (2.0f * std::sin(tt[r] / 2.0f * 3.14159265f / 180.0f));
        }
        // Only the code of the second reflection changes, so its row must still show 1 0 0 and
        // multiplicity 6, now with phase 12.
        ra.IREFS(1, 0) = -545357952; // phase 12, 1 0 0
        // The counts per phase, 3 and 1, add up to Nref.
        lkrn_reflection_tables::phase_in_pattern(1, 1).NREF_PH = 3;
        lkrn_reflection_tables::phase_in_pattern(12, 1).NREF_PH = 1;
        auto &a = lkrn_agreement_factors::agreement_of(1);
        // The three figures differ so that a mix-up shows: the file's R factor comes from All, but
        // its echi2 from Bragg, 2.5 and not 1.75.
        a.All.Rp = 5.25f;
        a.All.Chi2 = 1.75f;
        a.Bragg.Chi2 = 2.5f;
    }
    // A failed write is recorded with EXPECT, since the fatal ASSERT macros need a function
    // returning void. Each call uses the same file name, so a test reads the result of its latest
    // write.
    Lines write(int p = 1) {
        EXPECT_TRUE(lkrn_profile_cif::Write_Profile_Cif("si_data_prof.cif", p));
        return read_lines("si_data_prof.cif");
    }
};

TEST_F(ProfileCif, AngularPatternPointsAndReflections) {
    const Lines l = write();
    EXPECT_EQ(l[1], "#" + std::string(46, '='));
    EXPECT_EQ(l[2], "# Powder diffraction pattern number   1");
    EXPECT_EQ(l[5], "data_si_data");
    EXPECT_EQ(l[7], "_pd_block_id    si_data");
    EXPECT_TRUE(has(l, "_diffrn_radiation_probe                x-rays "));
    EXPECT_TRUE(has(l, "_diffrn_radiation_wavelength          1.540600"));
    EXPECT_TRUE(has(l, "_pd_proc_ls_prof_R_factor                5.2500"));
    EXPECT_TRUE(has(l, "_pd_proc_ls_prof_echi2                2.5000"));
    EXPECT_TRUE(has(l, "_pd_proc_2theta_range_inc       1.000000"));
    EXPECT_TRUE(has(l, "_pd_calc_method  \"   Rietveld Refinement\" "));
    EXPECT_TRUE(has(l, "_pd_proc_2theta_corrected   "));
    // Fixed-length records keep their blanks.
    EXPECT_TRUE(has(l, lkrn_text::fit("# 9. INSTRUMENT CHARACTERIZATION", 92)));
    EXPECT_TRUE(has(l, lkrn_text::fit("_pd_proc_ls_profile_function", 79)));
    EXPECT_TRUE(has(l, lkrn_text::fit("      _refln_d_spacing", 31)));
    // Point rows: 132 characters; id, corrected 2theta, Y(sigma), YC, BK.
    const int first = index_of(l, "_pd_proc_intensity_bkg_calc") + 2;
    ASSERT_GT(first, 1);
    const std::string &row = l[static_cast<std::size_t>(first)];
    EXPECT_EQ(row.size(), 132u);
    EXPECT_EQ(row.substr(0, 65), "     1    10.0000    100(10) " + std::string(11, ' ') +
                                     "98.5000" + std::string(11, ' ') + "50.2500");
    // Excluded points get no row: seven rows fill first to first + 6, and the count follows them.
    EXPECT_EQ(l[static_cast<std::size_t>(first + 7)], "_pd_proc_number_of_points      7");
    // Reflections: phase 12 from a negative code; two left out by range and region.
    const int refl = index_of(l, lkrn_text::fit("      _refln_d_spacing", 31)) + 1;
    // The spacing follows from 2theta = 15: 1.5406 / (2 sin 7.5°) = 5.9015.
    EXPECT_EQ(l[static_cast<std::size_t>(refl)],
              "   1   0   0  6  1  o        123.4567      120.0000  180.00   5.90150");
    EXPECT_EQ(l[static_cast<std::size_t>(refl + 1)].substr(0, 20), "   1   0   0  6 12  ");
    // The blank line right after two rows shows that the other two reflections were not written.
    EXPECT_EQ(l[static_cast<std::size_t>(refl + 2)], " ");
    EXPECT_EQ(l.back(), "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
    EXPECT_EQ(l[l.size() - 2].size(), 78u);
}

TEST_F(ProfileCif, GemmiReadsTheEngineArrays) {
    // Writing comes before the module check, so the write itself is tested even where gemmi is
    // absent.
    write();
    if (!have_module("gemmi"))
        GTEST_SKIP() << "python3-gemmi is not installed";
    // A failed Python assert ends the script with a nonzero status, which fails the comparison
    // with 0. Expected values are rebuilt from the point id, so a shifted row is noticed: id 5
    // must have 100 + 7 x 4 = 128. Sigma is printed as a whole number, hence the margin of 1.
    EXPECT_EQ(python({"-c", "import gemmi,math\n"
                            "b=gemmi.cif.read('si_data_prof.cif')['si_data']\n"
                            "n=int(b.find_value('_pd_proc_number_of_points'))\n"
                            "ids=[int(x) for x in b.find_loop('_pd_proc_point_id')]\n"
                            "assert n==len(ids)==7 and ids==[1,2,5,6,8,9,10],ids\n"
                            "y=list(b.find_loop('_pd_proc_intensity_total'))\n"
                            "yc=[float(x) for x in b.find_loop('_pd_calc_intensity_total')]\n"
                            "bk=[float(x) for x in b.find_loop('_pd_proc_intensity_bkg_calc')]\n"
                            "for i,k in enumerate(ids):\n"
                            "  yo=100+7*(k-1)\n"
                            "  v,s=y[i].rstrip(')').split('(')\n"
                            "  assert float(v)==yo,(y[i],yo)\n"
                            "  assert abs(int(s)-round(math.sqrt(yo)))<=1,(y[i],yo)\n"
                            "  assert abs(yc[i]-(98.5+7*(k-1)))<1e-4 and bk[i]==50.25\n"
                            "f=[float(x) for x in b.find_loop('_refln_F_squared_meas')]\n"
                            "assert f==[123.4567,123.4567],f\n"
                            "c=[float(x) for x in b.find_loop('_refln_F_squared_calc')]\n"
                            "assert c==[120.0,120.0],c\n"}),
              0);
}

TEST_F(ProfileCif, TimeOfFlightNoProbeAndNoPattern) {
    t::Uni[0] = 1;
    t::Job[0] = -1;
    // The x column becomes a d spacing with both offsets taken off: (10 - 5 - 3) / 5 = 0.4 for the
    // first point.
    t::Pattern_Globals.value(1, 1) = 5.0f;
    lkrn_resolution_tables::Irf_Parameters[0].Zero_i = 3.0f;
    t::Dtt1_Effective[0] = 5.0f;
    t::Nex[0] = 0;
    Lines l = write();
    for (const auto &x : l) {
        // rfind with position 0 returns 0 only if the line begins with the text, so this checks
        // that no line starts with the item.
        EXPECT_NE(x.rfind("_diffrn_radiation_probe", 0), 0u);
        EXPECT_NE(x.rfind("_diffrn_radiation_wavelength", 0), 0u);
        EXPECT_NE(x.rfind("_pd_meas_2theta_range_min", 0), 0u);
    }
    EXPECT_TRUE(has(l, "_pd_proc_d_spacing "));
    const int first = index_of(l, "_pd_proc_intensity_bkg_calc") + 2;
    EXPECT_EQ(l[static_cast<std::size_t>(first)].substr(0, 17), "     1     0.4000");
    // Satellites of a phase with propagation vectors.
    t::Phase_Header[0].Nvk = 1;
    t::Kvec_Param_Table.value(1, 1, 1) = 0.5f;
    wa::Reflection_Arrays.IHKL(0, 0) = 1;
    // The pattern returns to the angular scale with its shift cleared before the second write.
    t::Uni[0] = 0;
    t::Pattern_Globals.value(1, 1) = 0.0f;
    l = write();
    const int refl = index_of(l, lkrn_text::fit("      _refln_d_spacing", 31)) + 1;
    EXPECT_EQ(l[static_cast<std::size_t>(refl)].substr(0, 21), "   1.50   0.00   0.00");
    // No pattern: the generic block name.
    l = write(0);
    EXPECT_EQ(l[5], "data_profile");
    EXPECT_EQ(l[7], "_pd_block_id      ?");
    // These globals outlive the test, so the propagation vector is removed again.
    t::Phase_Header[0].Nvk = 0;
    t::Kvec_Param_Table.value(1, 1, 1) = 0.0f;
}

// In CIF a blank ends a block name, so "si data" would leave "data" as a stray value; the blank
// becomes an underscore in both the header and the block id.
TEST_F(ProfileCif, ADataFileNameWithBlanksStillNamesOneBlock) {
    rg::Run_File_Names[1] = "si data";
    const Lines l = write();
    EXPECT_EQ(l[5], "data_si_data");
    EXPECT_EQ(l[7], "_pd_block_id    si_data");
}

} // namespace
