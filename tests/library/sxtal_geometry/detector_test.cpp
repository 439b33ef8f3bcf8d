// Area-detector pixels to detector angles and back, the scattering vector of a pixel of a
// numor frame, and the time-of-flight detector model.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "library/raw_data/raw_data.h"
#include "library/sxtal_geometry/sxtal_geometry.h"
#include "tests/library/sxtal_geometry/sxtal_test_util.h"

namespace {

using namespace lkrn_sxtal_geometry;
using sxtal_test::near_rel;

// Radians per degree, used to turn the atan2 result of the hand values into degrees.
constexpr float degree = 3.14159265f / 180.0f;

// Result of one pixel-to-angle conversion. The observed coordinates are kept with the angles
// because the reverse call takes the same argument list. The initial ierr of 9 is neither of the
// codes expected here, 0 and -1, so an unset code shows up.
struct Angles {
    float gamma = 0, nu = 0, xobs = 0, zobs = 0;
    int ierr = 9;
};

// Runs Pixel_Angles_Convert with selector 0, from pixel to angles; -1 asks for the reverse. The
// geometry comes from the global Current_Detector, so a test must set that up before calling this.
Angles forward(float gamma_centre, float c, float r) {
    Angles a;
    Pixel_Angles_Convert(0, gamma_centre, a.gamma, a.nu, a.xobs, a.zobs, c, r, a.ierr);
    return a;
}

// A detector with offsets on every axis.
void offset_detector(int kind) {
    // This has to come before the offsets are assigned: a call with all six arguments resets them,
    // so the reverse order would leave a centred detector.
    Set_Detector_Params(300.0f, 2.0f, 1.5f, 64, 48, kind);
    Current_Detector.x_offset = 3.0f;
    Current_Detector.y_offset = 5.0f;
    Current_Detector.z_offset = -4.0f;
}

TEST(DetectorPixels, FlatDetectorHandValues) {
    // With 101 pixels the centre index is (101 - 1) / 2 = 50. At distance 100 and spacing 1, ten
    // pixels off centre is atan(10 / 100), about 5.71 degrees.
    Set_Detector_Params(100.0f, 1.0f, 1.0f, 101, 101, 2);
    const float gc = 25.0f;
    const float t = std::atan2(10.0f, 100.0f) / degree;
    struct Case {
        float c, r, gamma, nu;
    };
    // The signs matter as much as the sizes: a lower column raises gamma, and on this flat
    // detector a higher row raises nu.
    const Case cases[] = {{50, 50, gc, 0}, {40, 50, gc + t, 0}, {50, 60, gc, t}};
    for (const auto &k : cases) {
        const Angles a = forward(gc, k.c, k.r);
        EXPECT_EQ(a.ierr, 0);
        EXPECT_NEAR(a.gamma, k.gamma, 1e-4f) << k.c << " " << k.r;
        EXPECT_NEAR(a.nu, k.nu, 1e-4f) << k.c << " " << k.r;
    }
    // The row index runs downwards on the curved detectors.
    for (int kind : {1, 3}) {
        Set_Detector_Params(100.0f, 1.0f, 1.0f, 101, 101, kind);
        // Ten rows off centre is about 5.7 degrees whether measured along an arc or by its
        // tangent, so the bound of -5 tests the direction, not the exact curvature.
        EXPECT_LT(forward(gc, 50, 60).nu, -5.0f) << kind;
    }
}

TEST(DetectorPixels, EveryInteriorPixelReturnsToItselfAndTheBorderIsOutside) {
    for (int kind : {1, 2, 3}) {
        offset_detector(kind);
        // A reference to the global, so the loop limits follow the detector just configured.
        const Detector_Geometry_Type &d = Current_Detector;
        int interior = 0, border = 0;
        for (int r = 0; r < d.n_vertical; ++r)
            for (int c = 0; c < d.n_horizontal; ++c) {
                Angles a = forward(-40.0f, static_cast<float>(c), static_cast<float>(r));
                float cb = -7, rb = -7;
                int ierr = 9;
                Pixel_Angles_Convert(-1, -40.0f, a.gamma, a.nu, a.xobs, a.zobs, cb, rb, ierr);
                const bool edge =
                    r == 0 || c == 0 || r == d.n_vertical - 1 || c == d.n_horizontal - 1;
                // The position is compared for border pixels too: a reverse call that returns -1
                // must still write the column and row it found.
                EXPECT_NEAR(cb, static_cast<float>(c), 2e-3f) << kind;
                EXPECT_NEAR(rb, static_cast<float>(r), 2e-3f) << kind;
                if (!edge) {
                    ++interior;
                    EXPECT_EQ(ierr, 0) << kind << " " << c << " " << r;
                } else if (ierr == -1) {
                    ++border;
                }
            }
        // The detector is 64 by 48, and removing one pixel on each side leaves 62 by 46.
        EXPECT_EQ(interior, 62 * 46);
        // Rounding may put a border pixel a hair inside; most come back outside.
        EXPECT_GT(border, (2 * 64 + 2 * 46) / 2) << kind;
    }
    // Strictly inside: just past the first and last columns is refused, just within kept.
    Set_Detector_Params(100.0f, 1.0f, 1.0f, 101, 101, 2);
    struct Case {
        float c;
        int ierr;
    };
    // With 101 columns the limits are 0 and 100. The step of 0.05 is well above the 2e-3 rounding
    // allowed in the round trip, so the outcome does not hang on the last digits.
    for (const Case k : {Case{-0.05f, -1}, Case{0.05f, 0}, Case{99.95f, 0}, Case{100.05f, -1}}) {
        Angles a = forward(0.0f, k.c, 50.0f);
        float cb = 0, rb = 0;
        int ierr = 9;
        Pixel_Angles_Convert(-1, 0.0f, a.gamma, a.nu, a.xobs, a.zobs, cb, rb, ierr);
        EXPECT_EQ(ierr, k.ierr) << k.c;
    }
}

TEST(DetectorPixels, CurvedVerticalWhateverTheKind) {
    offset_detector(1);
    const Angles k1 = forward(12.0f, 20.0f, 30.0f);
    // The kind is changed after the reference angles were taken with kind 1. Exact equality below
    // then shows that the curved-vertical routine ignores this field.
    Current_Detector.ipsd = 2;
    float gamma = 12.0f, nu = 0, c = 20.0f, r = 30.0f;
    int ierr = 9;
    Pixel_Angles_Curved_Vertical(0, gamma, nu, c, r, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(gamma, k1.gamma);
    EXPECT_EQ(nu, k1.nu);

    // Inverse on the central column (X = 0): c = c0 + x_offset / h_spacing.
    const float cc = 31.5f + 3.0f / 2.0f;
    for (float row : {1.5f, 10.0f, 23.5f, 46.0f}) {
        // Gamma is both input and output: it enters as the detector centre and leaves as the
        // pixel's angle, so it is reset for each row.
        gamma = 0.0f;
        c = cc;
        r = row;
        Pixel_Angles_Curved_Vertical(0, gamma, nu, c, r, ierr);
        EXPECT_NEAR(gamma, 0.0f, 1e-4f);
        // Clears the position so that the comparisons below can succeed only on values written by
        // the reverse call.
        c = r = -1;
        ierr = -1; // a success clears an earlier failure
        Pixel_Angles_Curved_Vertical(-1, gamma, nu, c, r, ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_NEAR(c, cc, 1e-5f);
        EXPECT_NEAR(r, row, 2e-3f);
    }
    // The detector is 48 rows of 1.5 high, 72 in all, at distance 300, so a direction 60 degrees
    // up passes far above it.
    nu = 60.0f;
    Pixel_Angles_Curved_Vertical(-1, gamma, nu, c, r, ierr);
    EXPECT_EQ(ierr, -1);
    // The central column becomes 31.5 + 100 / 2 = 81.5, beyond the last index 63, so even nu 0 is
    // refused.
    Current_Detector.x_offset = 100.0f; // central column off the detector
    nu = 0.0f;
    Pixel_Angles_Curved_Vertical(-1, gamma, nu, c, r, ierr);
    EXPECT_EQ(ierr, -1);
}

TEST(DetectorPixels, ParamsFromTheInstrumentWhenAnyIsMissing) {
    auto &in = lkrn_raw_data::Current_Instrm;
    in.dist_sdetr = 488.0f;
    in.cathode_gap = 2.5f;
    in.anode_gap = 3.5f;
    in.horiz_pxel = 32;
    in.vert_pxel = 16;
    in.ipsd = 3;
    in.det_offset = Vec3{1, 2, 3};
    Current_Detector.name_inst = "kept";
    // The detector kind is left out, and one missing argument is enough: all values are taken from
    // the current instrument, and the five that were given are ignored, so the distance is 488,
    // not 100.
    Set_Detector_Params(100.0f, 1.0f, 1.0f, 101, 101);
    const Detector_Geometry_Type &d = Current_Detector;
    EXPECT_EQ(d.distance, 488.0f);
    EXPECT_EQ(d.h_spacing, 2.5f);
    EXPECT_EQ(d.v_spacing, 3.5f);
    EXPECT_EQ(d.n_horizontal, 32);
    EXPECT_EQ(d.n_vertical, 16);
    EXPECT_EQ(d.ipsd, 3);
    EXPECT_EQ(d.x_offset, 1.0f);
    EXPECT_EQ(d.y_offset, 2.0f);
    EXPECT_EQ(d.z_offset, 3.0f);
    // With every argument present the call's own values win and the instrument's offsets no longer
    // apply. The reference d shows the new state, and the instrument name survives both calls.
    Set_Detector_Params(100.0f, 1.0f, 1.5f, 101, 99, 2);
    EXPECT_EQ(d.distance, 100.0f);
    EXPECT_EQ(d.v_spacing, 1.5f);
    EXPECT_EQ(d.n_vertical, 99);
    EXPECT_EQ(d.x_offset, 0.0f);
    EXPECT_EQ(d.z_offset, 0.0f);
    EXPECT_EQ(d.name_inst, "kept");
}

// Builds a record of three frames for the given scan type, with different values in the record and
// in the frames, so that an angle taken from the wrong place changes the result.
SXTAL_Numor_Type frame_numor(const std::string &scan) {
    SXTAL_Numor_Type n;
    n.scan_type = scan;
    n.angles = {15.0f, 35.0f, 20.0f, 40.0f, 0.0f}; // phi, chi, omega, gamma, psi
    n.frame_values = lkrn_dense_matrix::Dense_Matrix<float>(7, 3);
    for (std::size_t f = 0; f < 3; ++f) {
        // The callers ask for frame 2, counted from one, which is f = 1 here: rows 3 to 6 then
        // hold 60, 26, -30 and 100.
        n.frame_values(3, f) = 50.0f + 10.0f * static_cast<float>(f);
        n.frame_values(4, f) = 25.0f + static_cast<float>(f);
        n.frame_values(5, f) = -30.0f;
        n.frame_values(6, f) = 100.0f;
    }
    return n;
}

TEST(DetectorPixels, ScatteringVectorOfAFramePixel) {
    // Z1_From_Pixel has no wavelength argument, so the value is set in the global orientation; the
    // local copy feeds the reference calculation.
    lkrn_raw_data::Current_Orient.wave = 1.25f;
    const float wave = 1.25f;
    struct Case {
        const char *scan;
        float phi, chi, omega, gamma; // the frame's angles for frame 2
    };
    // The scan type decides which record angles the frame overrides. An omega or phi scan replaces
    // that one angle with row 3, 60; a q-scan takes gamma 60, omega 26, chi -30 and phi 100 from
    // rows 3 to 6.
    const Case cases[] = {
        {"omega", 15, 35, 60, 40},
        {"phi", 60, 35, 20, 40},
        {"q-scan", 100, -30, 26, 60},
        {"Omega", 15, 35, 20, 40}, // case-sensitive: the record's angles
    };
    sxtal_test::Random rnd(4809);
    for (int kind : {1, 2, 3}) {
        offset_detector(kind);
        for (const auto &k : cases) {
            const SXTAL_Numor_Type n = frame_numor(k.scan);
            for (int i = 0; i < 50; ++i) {
                // Truncation turns the range up to 63.99 into the indices 0 to 63, so the last
                // column can be drawn but never one past it.
                const int c = static_cast<int>(rnd.uniform(0, 63.99f));
                const int r = static_cast<int>(rnd.uniform(0, 47.99f));
                const Angles a = forward(k.gamma, static_cast<float>(c), static_cast<float>(r));
                const Vec3 ref =
                    Z1_From_Normal_Beam_Chi_Phi(wave, k.chi, k.phi, a.gamma, k.omega, a.nu);
                // The row comes before the column here, the opposite of the order in forward.
                EXPECT_TRUE(near_rel(Z1_From_Pixel(r, c, 2, n), ref, 1e-6f))
                    << kind << " " << k.scan;
            }
        }
    }
    // A kind outside 1 to 3 has no conversion, and the result is the zero vector.
    Current_Detector.ipsd = 4;
    EXPECT_EQ(Z1_From_Pixel(3, 3, 1, frame_numor("omega")), Vec3{});
}

TEST(TofDetector, PixelAndTimeOfFlightRoundTrip) {
    Tof_Detector = Tof_Detector_Type{8000.0f, 400.0f, 300.0f,    200.0f, 2.0f, -3.0f,
                                     1.5f,    10.0f,  3.956e-3f, 256,    128};
    sxtal_test::Random rnd(4810);
    for (int i = 0; i < 2000; ++i) {
        // Positions are counted from the detector centre. Half of 256 and of 128 pixels is 128 and
        // 64, so these ranges stay just inside the edges.
        float px = rnd.uniform(-127.9f, 127.9f), pz = rnd.uniform(-63.9f, 63.9f);
        float tof = rnd.uniform(1e3f, 2e4f);
        float wave = 0, nu = 0, gamma = 0, x = 0, z = 0;
        int ierr = 9;
        const float gc = rnd.uniform(-90, 90);
        // With selector 0 the pixel position and time of flight are inputs and the rest is filled
        // in; the call with -1 uses those results to recover them.
        Tof_Pixel_Convert(0, gc, wave, nu, gamma, x, z, px, tof, pz, ierr);
        ASSERT_EQ(ierr, 0);
        float px2 = 0, pz2 = 0, tof2 = 0;
        ierr = 9;
        Tof_Pixel_Convert(-1, gc, wave, nu, gamma, x, z, px2, tof2, pz2, ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_NEAR(px2, px, 2e-3f);
        EXPECT_NEAR(pz2, pz, 2e-3f);
        // The tolerance grows with the value, from 0.1 at 1000 to 2 at 20000, since single
        // precision holds a relative accuracy.
        EXPECT_NEAR(tof2, tof, 1e-4f * tof);
    }
    float wave = 1, nu = 0, gamma = 95, x = 0, z = 0, px = 0, tof = 0, pz = 0;
    int ierr = 0;
    Tof_Pixel_Convert(-1, 5.0f, wave, nu, gamma, x, z, px, tof, pz, ierr);
    EXPECT_EQ(ierr, -1); // |gamma - gamma_centre| = 90
    // One pixel past the half width of 128, so the forward direction is refused as well.
    px = 129.0f;
    ierr = 0;
    Tof_Pixel_Convert(0, 0.0f, wave, nu, gamma, x, z, px, tof, pz, ierr);
    EXPECT_EQ(ierr, -1);
    // Gamma is put back on the detector centre so that nu alone causes the refusal.
    gamma = 0.0f;
    nu = 60.0f;
    ierr = 0;
    Tof_Pixel_Convert(-1, 0.0f, wave, nu, gamma, x, z, px, tof, pz, ierr);
    EXPECT_EQ(ierr, -1); // above the detector
}

} // namespace
