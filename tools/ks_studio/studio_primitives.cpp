/*
 * Records the shared sphere, bond cylinder and arrow shapes into display lists whose names live in
 * Studio, using the sizes and subdivision counts in Primitives. The setters change those settings
 * and then record the affected lists again under the same names. A list without a name yet is
 * skipped, but the changed setting stays and applies when it is built later.
 */
#include "tools/ks_studio/studio_render.h"

namespace lkrn_studio_render {

using lkrn_studio_draw::Draw;
using lkrn_studio_scene::Studio;

namespace {

// A unit arrow along +x: a shaft of the given radius and length, and a cone to the tip.
void arrow(double offset, double shaft_radius, double cap_radius, double head_radius,
           double shaft_length, int slices, int stacks) {
    // The shapes are built along z and the quarter turn about y lays them along x. The total
    // length is 1: with offset -0.5 and shaft length 0.7 the shaft runs from -0.5 to 0.2 and the
    // cone from there to 0.5.
    auto &d = Draw();
    d.push();
    d.translate(static_cast<float>(offset), 0, 0);
    d.push();
    d.rotate(90, 0, 1, 0);
    d.disk(0, cap_radius, slices, 1, true);
    d.cylinder(shaft_radius, shaft_radius, shaft_length, slices, stacks, false);
    d.translate(0, 0, static_cast<float>(shaft_length));
    d.disk(0, head_radius, slices, 1, true);
    d.cylinder(head_radius, 0.005, 1 - shaft_length, slices, stacks, false);
    d.pop();
    d.pop();
}

// The axis arrow is left out because its dimensions and slices are constants that no quality
// setting touches.
void rebuild_three() {
    Build_Sphere_List();
    Build_Arrow_List();
    Build_Cylinder_List();
}

} // namespace

void Build_Sphere_List() {
    if (!Studio.Sphere_List)
        return;
    auto &d = Draw();
    d.new_list(*Studio.Sphere_List);
    d.sphere(Primitives.sphere_radius, Primitives.sphere_slices, Primitives.sphere_slices);
    d.end_list();
}

void Build_Cylinder_List() {
    if (!Studio.Cylinder_List)
        return;
    const Primitive_Settings &p = Primitives;
    auto &d = Draw();
    d.new_list(*Studio.Cylinder_List);
    d.push();
    d.rotate(90, 0, 1, 0);
    d.disk(0, p.bond_radius, p.cylinder_slices, 1, true);
    d.cylinder(p.bond_radius, p.bond_radius, 1, p.cylinder_slices, p.cylinder_stacks, false);
    d.translate(0, 0, 1);
    d.disk(0, p.bond_radius, p.cylinder_slices, 1, true);
    d.pop();
    d.end_list();
}

void Build_Arrow_List() {
    if (!Studio.Arrow_List)
        return;
    const Primitive_Settings &p = Primitives;
    Draw().new_list(*Studio.Arrow_List);
    arrow(Studio.Arrow_Offset, p.shaft_radius, p.shaft_radius, p.head_radius, p.shaft_length,
          p.arrow_slices, p.arrow_stacks);
    Draw().end_list();
}

void Build_Axis_Arrow_List() {
    if (!Studio.Axis_Arrow_List)
        return;
    Draw().new_list(*Studio.Axis_Arrow_List);
    arrow(-0.5, 0.07, 0.05, 0.27, 0.7, 15, 1);
    Draw().end_list();
}

// Brings back the saved counts, which Use_Fast_Primitives leaves untouched.
void Use_Full_Primitives() {
    Primitive_Settings &p = Primitives;
    p.sphere_slices = p.saved_sphere;
    p.cylinder_slices = p.saved_cylinder_slices;
    p.cylinder_stacks = p.saved_cylinder_stacks;
    p.arrow_slices = p.saved_arrow_slices;
    p.arrow_stacks = p.saved_arrow_stacks;
    p.quality = true;
    rebuild_three();
}

void Use_Fast_Primitives() {
    Primitive_Settings &p = Primitives;
    p.quality = false;
    p.sphere_slices = 6;
    p.arrow_slices = 6;
    p.arrow_stacks = 1;
    // Two slices reduce the round bond to a flat strip.
    p.cylinder_slices = 2;
    p.cylinder_stacks = 1;
    rebuild_three();
}

void Set_Graphic_Quality(int n) {
    // Values outside 6 to 60 are ignored, leaving settings and lists as they were.
    if (n < 6 || n > 60)
        return;
    Primitive_Settings &p = Primitives;
    // Current and saved counts are set together, so a later switch to fast and back returns to n.
    p.sphere_slices = p.saved_sphere = n;
    p.cylinder_slices = p.saved_cylinder_slices = n;
    p.arrow_slices = p.saved_arrow_slices = n;
    p.cylinder_stacks = p.saved_cylinder_stacks;
    p.arrow_stacks = p.saved_arrow_stacks;
    p.quality = true;
    rebuild_three();
}

void Set_Moment_Radius(int n) {
    if (n < 5)
        return;
    // n is in hundredths of the arrow's length: 7 gives 0.07.
    Primitives.shaft_radius = n / 100.0;
    Build_Arrow_List();
}

void Set_Arrow_Width(int n) {
    // Refuses a head narrower than the shaft: with a shaft radius of 0.07, 6 is rejected and 7
    // accepted.
    if (n < 5 || n / 100.0 < Primitives.shaft_radius)
        return;
    Primitives.head_radius = n / 100.0;
    Build_Arrow_List();
}

void Set_Arrow_Length(int n) {
    if (n < 5 || n > 95)
        return;
    // n is the head's share in percent, so 30 leaves a shaft of 0.7; the limits 5 and 95 keep both
    // parts at least 0.05 long.
    Primitives.shaft_length = (100 - n) / 100.0;
    Build_Arrow_List();
}

} // namespace lkrn_studio_render
