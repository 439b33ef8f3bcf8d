// The 3D view's picture as plain primitives in drawing units: the points by ascending colour
// value (strongest last), the axes of the first cell and the nets of the cells shown; and the
// rotated bases that the cell dialogs read.
#pragma once

#include <vector>

namespace lkrn_visualiser {

struct Scene_Circle {
    float x = 0, y = 0, radius = 0;
    int colour = 0;
};
struct Scene_Line {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int colour = 0;
};
// Filled circles first, then the lines in order. Reused between redraws: a drag redraws on
// every move.
struct Scene_3D {
    std::vector<Scene_Circle> circles;
    std::vector<Scene_Line> lines;
    std::vector<int> order;
    std::vector<float> values;
};

// The whole picture; also stores view_cell_basis (as drawing the axes of cell 1 does).
void Build_3D_Scene(Scene_3D &scene, float min_radius = 0.0f);
void Add_Cell_Axes(Scene_3D &scene, int cell);
void Add_Cell_Net(Scene_3D &scene, int cell);
// view_cell_basis = axes of cell 1 (columns) times orientation.
void Rotate_Cell_Basis();
// view_reference = reference_axes of cell 1 (columns) times orientation.
void Rotate_Reference_Basis();

} // namespace lkrn_visualiser
