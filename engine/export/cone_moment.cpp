// The moment of an atom of a cone phase, shared by the viewer file and the
// animation frames of an annealing run.
#include <cstddef>

#include "engine/export/studio_detail.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "library/foundation/math_gen.h"

namespace lkrn_studio_file::detail {

namespace t = lkrn_engine_tables;
namespace mg = lkrn_math_general;
using lkrn_model_slots::Atom_Slot;
using lkrn_vec3::Vec3;

// Splits the moment of atom a along three perpendicular unit vectors. Their angles come from row
// offset + 1, so atoms passed with the same offset share one cone axis, e3. With both angles 0 the
// vectors are plain x, y and z.
Cone_Moment cone_moment(int ph, int offset, int a) {
    const auto &at = t::Atom_Param_Table;
    auto &kv = t::Kvec_Param_Table;
    const Vec3 k{kv.value(ph, 1, 1), kv.value(ph, 1, 2), kv.value(ph, 1, 3)};
    const float phi = at.value(offset + 1, Atom_Slot::PhCon);
    const float theta = at.value(offset + 1, Atom_Slot::ThCon);
    const float cp = mg::cosd_sp(phi), sp = mg::sind_sp(phi);
    const float ct = mg::cosd_sp(theta), st = mg::sind_sp(theta);
    const Vec3 e1{cp * ct, sp * ct, -st}, e2{-sp, cp, 0.0f}, e3{cp * st, sp * st, ct};
    auto scaled = [](const Vec3 &e, float f) { return Vec3{e[0] * f, e[1] * f, e[2] * f}; };
    const float mom = at.value(a, Atom_Slot::Rmom);
    const float sphic = mg::sind_sp(at.value(a, Atom_Slot::RPhi));
    const float cphic = mg::cosd_sp(at.value(a, Atom_Slot::RPhi));
    Cone_Moment c;
    // RPhi is the opening angle from the axis: at 0 the whole moment goes into fixed, at 90
    // degrees it all goes into re and im.
    c.re = cryst_components(ph, scaled(e1, mom * sphic));
    c.im = cryst_components(ph, scaled(e2, mom * sphic));
    c.fixed = cryst_components(ph, scaled(e3, mom * cphic));
    const Vec3 r{at.value(a, Atom_Slot::X), at.value(a, Atom_Slot::Y), at.value(a, Atom_Slot::Z)};
    // The sum is neither wrapped nor multiplied by 2 pi: k = (0, 0, 0.5) and z = 1 add 0.5.
    c.phase = k[0] * r[0] + k[1] * r[1] + k[2] * r[2] + at.value(a, Atom_Slot::Cone_Mphas) +
              at.value(a, Atom_Slot::Mphas);
    return c;
}

} // namespace lkrn_studio_file::detail
