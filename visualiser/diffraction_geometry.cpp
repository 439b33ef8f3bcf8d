/*
 * Turns measured angle sets into scattering vectors, the direction to the spot minus the beam,
 * divided by the wavelength and turned back by the sample rotation where the geometry uses one. A
 * first pass stores the vectors in the angle sets and a second builds the point list from them, so
 * both must cover the same n entries.
 */
#include "visualiser/diffraction_geometry.h"

#include <algorithm>
#include <cmath>

#include "library/geometry/geometry.h"
#include "library/sxtal_geometry/sxtal_geometry.h"
#include "visualiser/visualiser_records.h"

namespace lkrn_visualiser {

namespace {

namespace geo = lkrn_geometry;
namespace sg = lkrn_sxtal_geometry;

constexpr Vec3 Beam{0.0f, 1.0f, 0.0f};

// Unit vector from the sample to the spot, in the frame of the detector arm.
Vec3 detector_direction(const Angle_Set &s, float distance) {
    // The beam runs along y, so the distance goes there and the two positions on the detector go
    // on x and z.
    Vec3 t{s.v[5], distance, s.v[6]};
    const float len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    return len > 0.0f ? (1.0f / len) * t : Beam;
}

// Acts from right to left: v[4] about z, v[3] about y, then v[2] about z. The transpose of a
// rotation is its inverse, which is how scattering_vector undoes it.
Mat3 sample_rotation(const Angle_Set &s) {
    return geo::Rot_Matrix_Z(s.v[2], "D") * geo::Rot_Matrix_Y(s.v[3], "D") *
           geo::Rot_Matrix_Z(s.v[4], "D");
}

bool scattering_vector(const Angle_Set &s, int geometry, float wave, float distance, Vec3 &z) {
    switch (geometry) {
    case 0: {
        // The diffracted beam is turned by twice v[2]: at 30 degrees it lies 60 from Beam, their
        // difference has length 1 and z has length 1 / wave.
        const Vec3 d = geo::Rot_Matrix_Z(2.0f * s.v[2], "D") * Beam;
        z = (1.0f / wave) * (lkrn_vec3::transpose(sample_rotation(s)) * (d - Beam));
        return true;
    }
    case 1:
        z = sg::Z1_From_Angles(wave, s.v[0], s.v[2], s.v[3], s.v[4]);
        return true;
    case 2: {
        const Vec3 d = geo::Rot_Matrix_Z(s.v[0], "D") * detector_direction(s, distance);
        z = (1.0f / wave) * (lkrn_vec3::transpose(sample_rotation(s)) * (d - Beam));
        return true;
    }
    case 3:
        z = sg::Z1_From_Normal_Beam(wave, s.v[0], s.v[2], s.v[1]);
        return true;
    case 4:
    case 5: {
        const Vec3 d = geo::Rot_Matrix_Z(s.v[0], "D") * geo::Rot_Matrix_Z(s.v[1], "D") *
                       detector_direction(s, distance);
        z = (1.0f / wave) * (d - Beam);
        return true;
    }
    default:
        // z is not set here; the caller then keeps what v[7] to v[9] held.
        return false;
    }
}

} // namespace

void Spots_From_Angles(std::optional<Mat3> view) {
    Visualiser_Data &d = Vis_Data;
    // Only the sets that were read: n_obs may count REFFIL points when no angle file was given.
    const std::size_t n =
        std::min(d.angle_sets.size(), static_cast<std::size_t>(std::max(d.n_obs, 0)));
    for (std::size_t p = 0; p < n; ++p) {
        Angle_Set &s = d.angle_sets[p];
        Vec3 z;
        if (scattering_vector(s, d.geometry, d.wavelength, d.det_distance, z))
            for (std::size_t i = 0; i < 3; ++i)
                s.v[7 + i] = z[i];
    }

    // The reflection list keeps its own count: the 3D view sizes its arrays from n_spots.
    d.spots.assign(n, Spot{});
    d.spot_mask.assign(n, false);
    d.spot_hkl.assign(n, Vec3i{});
    d.n_spots = static_cast<int>(n);
    for (std::size_t p = 0; p < n; ++p) {
        const Angle_Set &s = d.angle_sets[p];
        const Vec3 z{s.v[7], s.v[8], s.v[9]};
        const float len = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
        Spot &spot = d.spots[p];
        // The last slot is the lattice spacing, 1 / length, or 0 for a zero vector.
        spot = {z[0], z[1], z[2], 100.0f, len > 0.0f ? 1.0f / len : 0.0f};
        bool inside = true;
        for (std::size_t i = 0; i < 3; ++i)
            inside = inside && d.xyz_min[i] <= z[i] && z[i] <= d.xyz_max[i];
        d.spot_mask[p] = inside;
        if (view) {
            // Turns the point alone; the angle set keeps the unrotated vector.
            const Vec3 r = *view * z;
            for (std::size_t i = 0; i < 3; ++i)
                spot[i] = r[i];
        }
    }
}

} // namespace lkrn_visualiser
