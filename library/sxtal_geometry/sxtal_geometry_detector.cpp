/*
 * Converts between detector pixels and scattering angles, for three shapes of area detector and a
 * time-of-flight detector, and takes a pixel of a scan frame on to a reciprocal vector in the
 * crystal frame. The geometry is shared state, Current_Detector (filled by Set_Detector_Params)
 * and Tof_Detector, so it must be set before a conversion runs. Where a converter has a mode, zero
 * or positive goes from pixel to angles and negative goes back. The inverse branches must stay
 * algebraically in step with pixel_to_angles.
 */
#include "library/sxtal_geometry/sxtal_geometry.h"

#include <cmath>
#include <string_view>

#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/sxtal_geometry/sxtal_geometry_detail.h"

namespace lkrn_sxtal_geometry {

using lkrn_math_general::atan2d_sp;
using lkrn_math_general::cosd_sp;
using lkrn_math_general::sind_sp;
using lkrn_math_general::tand_sp;

namespace {

constexpr double pi = 3.14159265358979323846;

// Pixel (c, r) to positions and detector angles for kinds 1 to 3; false for any other
// kind (nothing written but the positions).
bool pixel_to_angles(const Detector_Geometry_Type &d, float gamma_centre, float c, float r,
                     float &gamma, float &nu, float &xobs, float &zobs) {
    // Pixel indices start at 0, so the centre lies at (n - 1) / 2: 256 columns give 127.5, between
    // columns 127 and 128.
    const float c0 = static_cast<float>(d.n_horizontal - 1) / 2.0f;
    const float r0 = static_cast<float>(d.n_vertical - 1) / 2.0f;
    xobs = (c0 - c) * d.h_spacing;
    // Rows count the other way for kind 2, and the inverse in Pixel_Angles_Convert flips the same
    // sign.
    zobs = d.ipsd == 2 ? (r - r0) * d.v_spacing : (r0 - r) * d.v_spacing;
    const float big_r = d.distance + d.y_offset;
    switch (d.ipsd) {
    case 1: {
        // The surface is curved vertically: zobs is a length along the arc, so zobs / distance is
        // an angle in radians, and cos and sin give the pixel's depth and height before the
        // offsets are added.
        const float a = zobs / d.distance;
        const float x = d.x_offset + xobs;
        const float y = d.distance * std::cos(a) + d.y_offset;
        const float z = d.distance * std::sin(a) + d.z_offset;
        const float rho = std::sqrt(x * x + y * y);
        gamma = gamma_centre + atan2d_sp(x, y);
        nu = atan2d_sp(z, rho);
        return true;
    }
    case 2: {
        const float x = d.x_offset + xobs, z = d.z_offset + zobs;
        const float rho = std::sqrt(x * x + big_r * big_r);
        gamma = gamma_centre + atan2d_sp(x, big_r);
        nu = atan2d_sp(z, rho);
        return true;
    }
    case 3: {
        const float x = d.x_offset + xobs, z = d.z_offset + zobs;
        // Here x is an arc length on a cylinder of radius big_r, so x / big_r is already the angle
        // in radians; the horizontal distance is big_r for each pixel, which is why nu needs no
        // rho.
        gamma = static_cast<float>(gamma_centre + static_cast<double>(x) / big_r * (180.0 / pi));
        nu = atan2d_sp(z, big_r);
        return true;
    }
    default:
        return false;
    }
}

// The limits are strict: with 256 columns, c = 0 and c = 255 both count as outside. A NaN fails
// the comparisons and is outside too.
bool inside(const Detector_Geometry_Type &d, float c, float r) {
    return r > 0.0f && r < static_cast<float>(d.n_vertical - 1) && c > 0.0f &&
           c < static_cast<float>(d.n_horizontal - 1);
}

} // namespace

// Takes all six values or none: if one is absent, the whole geometry, offsets included, is read
// from Current_Instrm and the values passed are not used. With all six given, the offsets become
// zero.
void Set_Detector_Params(std::optional<float> distance, std::optional<float> h_spacing,
                         std::optional<float> v_spacing, std::optional<int> n_horizontal,
                         std::optional<int> n_vertical, std::optional<int> ipsd) {
    Detector_Geometry_Type &d = Current_Detector;
    if (distance && h_spacing && v_spacing && n_horizontal && n_vertical && ipsd) {
        d.distance = *distance;
        d.h_spacing = *h_spacing;
        d.v_spacing = *v_spacing;
        d.n_horizontal = *n_horizontal;
        d.n_vertical = *n_vertical;
        d.ipsd = *ipsd;
        d.x_offset = d.y_offset = d.z_offset = 0.0f;
        return;
    }
    const lkrn_raw_data::Diffractometer_Type &in = lkrn_raw_data::Current_Instrm;
    d.distance = in.dist_sdetr;
    d.h_spacing = in.cathode_gap;
    d.v_spacing = in.anode_gap;
    d.n_horizontal = in.horiz_pxel;
    d.n_vertical = in.vert_pxel;
    d.ipsd = in.ipsd;
    d.x_offset = in.det_offset[0];
    d.y_offset = in.det_offset[1];
    d.z_offset = in.det_offset[2];
}

void Pixel_Angles_Convert(int mode, float gamma_centre, float &gamma, float &nu, float &xobs,
                          float &zobs, float &c, float &r, int &ierr) {
    const Detector_Geometry_Type &d = Current_Detector;
    ierr = 0;
    if (mode >= 0) {
        pixel_to_angles(d, gamma_centre, c, r, gamma, nu, xobs, zobs);
        return;
    }
    const float dg = gamma - gamma_centre;
    const float td = tand_sp(dg), tn = tand_sp(nu);
    const float big_r = d.distance + d.y_offset;
    switch (d.ipsd) {
    case 1: {
        // With t = z / y, the forward relation becomes distance * sqrt(1 + t * t) * sin(a -
        // atan(t)) = t * y_offset - z_offset, which is solved for a. Without offsets and at dg = 0
        // this leaves a = nu in radians.
        const float s = std::sqrt(1.0f + td * td);
        const float t = s * tn;
        const float a = std::atan(t) + std::asin((t * d.y_offset - d.z_offset) /
                                                 (d.distance * std::sqrt(1.0f + t * t)));
        zobs = a * d.distance;
        xobs = td * (d.y_offset + d.distance * std::cos(a)) - d.x_offset;
        break;
    }
    case 2:
        xobs = td * big_r - d.x_offset;
        zobs = tn * big_r / cosd_sp(dg) - d.z_offset;
        break;
    case 3:
        xobs = static_cast<float>(static_cast<double>(dg) * big_r * pi / 180.0 - d.x_offset);
        zobs = tn * big_r - d.z_offset;
        break;
    default:
        break;
    }
    if (d.ipsd >= 1 && d.ipsd <= 3) {
        const float c0 = static_cast<float>(d.n_horizontal - 1) / 2.0f;
        const float r0 = static_cast<float>(d.n_vertical - 1) / 2.0f;
        c = c0 - xobs / d.h_spacing;
        r = d.ipsd == 2 ? r0 + zobs / d.v_spacing : r0 - zobs / d.v_spacing;
    }
    if (!inside(d, c, r))
        ierr = -1;
}

void Pixel_Angles_Curved_Vertical(int mode, float &gamma, float &nu, float &c, float &r,
                                  int &ierr) {
    // A copy, so that forcing kind 1 below leaves the shared detector as it was.
    Detector_Geometry_Type d = Current_Detector;
    ierr = 0; // also on success, so that an earlier failure does not linger
    if (mode >= 0) {
        d.ipsd = 1;
        float xobs = 0.0f, zobs = 0.0f;
        // gamma goes in by value as the centre and comes out through the reference as the pixel's
        // angle, so the caller's centre is replaced.
        pixel_to_angles(d, gamma, c, r, gamma, nu, xobs, zobs);
        return;
    }
    const float c0 = static_cast<float>(d.n_horizontal - 1) / 2.0f;
    const float r0 = static_cast<float>(d.n_vertical - 1) / 2.0f;
    // The column is the one where x_offset + xobs is zero, that is, where the pixel lies at the
    // central gamma; the incoming gamma is not read.
    c = c0 + d.x_offset / d.h_spacing;
    if (!(c > 0.0f && c < static_cast<float>(d.n_horizontal - 1))) {
        ierr = -1;
        return;
    }
    // With x at zero, the arc angle is nu - asin(t) in radians. For distance 1000, v_spacing 2, no
    // offsets and nu = 9 degrees it is 0.157, so r is 157 / 2 = 78.5 less than r0.
    const float t = (d.z_offset * cosd_sp(nu) - d.y_offset * sind_sp(nu)) / d.distance;
    r = r0 - d.distance * (nu * static_cast<float>(pi / 180.0) - std::asin(t)) / d.v_spacing;
    if (!(r > 0.0f && r < static_cast<float>(d.n_vertical - 1)))
        ierr = -1;
}

Vec3 Z1_From_Pixel(int r, int c, int frame, const SXTAL_Numor_Type &numor) {
    float phi = numor.angles[0], chi = numor.angles[1], omega = numor.angles[2];
    float gamma = numor.angles[3];
    const std::string_view scan = lkrn_text::trim_right(numor.scan_type);
    const auto &fv = numor.frame_values;
    // A frame outside the record keeps the record's angles rather than reading past it.
    const bool in_record = frame >= 1 && static_cast<std::size_t>(frame) <= fv.cols();
    // frame counts from 1 and columns from 0. For frame 0 the cast wraps to a huge value, which
    // the in_record tests keep from being used.
    const std::size_t f = static_cast<std::size_t>(frame - 1);
    if (scan == "omega" && in_record && fv.rows() >= 4) {
        omega = fv(3, f);
    } else if (scan == "phi" && in_record && fv.rows() >= 4) {
        phi = fv(3, f);
    } else if (scan == "q-scan" && in_record && fv.rows() >= 7) {
        gamma = fv(3, f);
        omega = fv(4, f);
        chi = fv(5, f);
        phi = fv(6, f);
    }
    float gamma_p = 0.0f, nu = 0.0f, xobs = 0.0f, zobs = 0.0f;
    // The parameters arrive as (r, c) but the helper takes (c, r). An unknown detector kind ends
    // in a zero vector.
    if (!pixel_to_angles(Current_Detector, gamma, static_cast<float>(c), static_cast<float>(r),
                         gamma_p, nu, xobs, zobs))
        return Vec3{};
    const Vec3 z4 = Z4_From_Gamma_Nu(lkrn_raw_data::Current_Orient.wave, gamma_p, nu);
    return Z1_From_Z3(transpose(Phi_Matrix(omega)) * z4, chi, phi);
}

void Tof_Pixel_Convert(int mode, float gamma_centre, float &wave, float &nu, float &gamma, float &x,
                       float &z, float &px, float &tof, float &pz, int &ierr) {
    const Tof_Detector_Type &t = Tof_Detector;
    const float hx = static_cast<float>(t.nx / 2), hz = static_cast<float>(t.nz / 2);
    const float big_y = t.distance + t.y_offset;
    if (mode >= 0) {
        if (std::abs(px) > hx || std::abs(pz) > hz) {
            ierr = -1;
            return;
        }
        x = px * t.width / static_cast<float>(t.nx);
        z = pz * t.height / static_cast<float>(t.nz);
        const float bx = t.x_offset + x, bz = t.z_offset + z;
        const float rho = std::sqrt(bx * bx + big_y * big_y);
        gamma = atan2d_sp(bx, big_y) + gamma_centre;
        nu = atan2d_sp(bz, rho);
        wave = (t.t_offset + tof) * t.tof_factor / (std::sqrt(bz * bz + rho * rho) + t.l_primary);
        ierr = 0;
        return;
    }
    const float dg = gamma - gamma_centre;
    if (std::abs(dg) >= 90.0f) {
        ierr = -1;
        return;
    }
    const float td = tand_sp(dg);
    const float bx = td * big_y;
    const float bz = std::sqrt(td * td + 1.0f) * big_y * tand_sp(nu);
    x = bx - t.x_offset;
    px = x * static_cast<float>(t.nx) / t.width;
    z = bz - t.z_offset;
    pz = z * static_cast<float>(t.nz) / t.height;
    // x, z, px and pz are written even when the ray misses the window; tof is set just when it
    // hits.
    if (std::abs(px) <= hx && std::abs(pz) <= hz) {
        tof = (std::sqrt(bx * bx + big_y * big_y + bz * bz) + t.l_primary) * wave / t.tof_factor -
              t.t_offset;
        ierr = 0;
    } else {
        ierr = -1;
    }
}

} // namespace lkrn_sxtal_geometry
