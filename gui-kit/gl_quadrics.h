// The triangles that GLU's quadrics draw (smooth normals, filled), vertex for vertex and in
// the same float arithmetic, so that a vertex buffer built from them shows what the quadric
// calls show. No OpenGL here: the meshes are plain arrays.
#pragma once

#include <array>
#include <vector>

namespace lkrn_gui_kit {

struct Gl_Mesh {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals; // one a position
    std::vector<unsigned> triangles;           // three indices a triangle
    // The normal that GLU leaves current after drawing the last quadric added.
    std::array<float, 3> last_normal{0, 0, 1};
};

// Appended to the mesh; arguments GLU refuses (too few slices, negative radii) add nothing.
// Inside turns the normals inwards and the faces round, as GLU_INSIDE does.
void quadric_sphere(Gl_Mesh &mesh, double radius, int slices, int stacks);
void quadric_cylinder(Gl_Mesh &mesh, double base, double top, double height, int slices, int stacks,
                      bool inside);
void quadric_disk(Gl_Mesh &mesh, double inner, double outer, int slices, int loops, bool inside);

} // namespace lkrn_gui_kit
