// What the 3D layer's sources and tests share: the model as stored (world coordinates),
// the view, and the picture of the target. Private to gui-kit/ and its tests.
#pragma once

#include <array>
#include <string>
#include <vector>

class QImage;

namespace lkrn_winteracter::detail {

using W3d_Vec = std::array<float, 3>;

struct W3d_Facet {
    std::vector<int> vertices; // 0-based
    int material = 1;
};

struct W3d_Text {
    std::string text;
    std::array<float, 9> frame{}; // columns: the text's x, y and z directions
    W3d_Vec origin{};
    int material = 1;
    int option = 0;
    float height = 0;
};

struct W3d_Model {
    // Numbers the models started, so that a drawing can tell its caches are stale.
    int serial = 0;
    int max_vertices = 0, max_facets = 0, max_materials = 0;
    std::vector<W3d_Vec> vertices;
    std::vector<W3d_Facet> facets;
    std::vector<int> materials; // colour by number - 1; -1 undefined
    std::vector<W3d_Text> texts;
    // The current transformation (column-major 3 x 3 and origin), material and text set.
    std::array<float, 9> frame{1, 0, 0, 0, 1, 0, 0, 0, 1};
    W3d_Vec origin{};
    int material = 1;
    int text_option = 0;
};

struct W3d_View {
    W3d_Vec light{0, 10, 10};
    W3d_Vec eye{0, 0, 20};
    W3d_Vec target{};
    W3d_Vec up{0, 1, 0};
    int edge_colour = 0;
    int method = 4;
};

W3d_Model &w3d_model();
W3d_View &w3d_view();
// The colour of a material (black when undefined).
int w3d_material_colour(int material);
// Height of the 3D text in model units.
inline constexpr float W3d_Text_Height = 0.15f;

// The target's picture as it is drawn now (a null image when there is no target).
QImage w3d_picture();
// The target's window handle (0: none).
int w3d_target();

} // namespace lkrn_winteracter::detail
