#include "editor/model/sections/restraints.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "library/runtime/format.h"

namespace lkrn_vosil {

const std::vector<std::string> &Rotation_Options() {
    static const std::vector<std::string> o = {" ",
                                               "Non-Hexagonal Frames",
                                               "( x, y, z)",
                                               "(-x,-y, z)",
                                               "(-x, y,-z)",
                                               "( x,-y,-z)",
                                               "( z, x, y)",
                                               "( z,-x,-y)",
                                               "(-z,-x, y)",
                                               "(-z, x,-y)",
                                               "( y, z, x)",
                                               "(-y, z,-x)",
                                               "( y,-z,-x)",
                                               "(-y,-z, x)",
                                               "( y, x,-z)",
                                               "(-y,-x,-z)",
                                               "( y,-x, z)",
                                               "(-y, x, z)",
                                               "( x, z,-y)",
                                               "(-x, z, y)",
                                               "(-x,-z,-y)",
                                               "( x,-z, y)",
                                               "( z, y,-x)",
                                               "( z,-y, x)",
                                               "(-z, y, x)",
                                               "(-z,-y,-x)",
                                               "Hexagonal Frames",
                                               "( x,    y, z)",
                                               "(  -y, x-y, z)",
                                               "(-x+y,-x  , z)",
                                               "(-x   ,   -y, z)",
                                               "(   y,-x+y, z)",
                                               "( x-y, x  , z)",
                                               "(    y, x  ,-z)",
                                               "( x-y,   -y,-z)",
                                               "(-x   ,-x+y,-z)",
                                               "(   -y,-x   ,-z)",
                                               "(-x+y,   y,-z)",
                                               "( x   , x-y,-z)"};
    return o;
}

int Rotation_Option(int code) {
    const int a = std::abs(code);
    if (a >= 1 && a <= 24)
        return a + 2;
    if (a >= 25 && a <= 36)
        return a + 3;
    return 1;
}

bool Rotation_Code(int option, int &code) {
    if (option >= 3 && option <= 26) {
        code = option - 2;
        return true;
    }
    if (option >= 28 && option <= 39) {
        code = option - 3;
        return true;
    }
    return false;
}

const std::string &Rotation_Option_Text(int option) {
    const auto &o = Rotation_Options();
    return o[static_cast<std::size_t>(std::clamp(option, 1, static_cast<int>(o.size())) - 1)];
}

std::string Translation_Text(const std::array<float, 3> &v, int width, int decimals) {
    const std::string f =
        "(3f" + lkrn_runtime::int_text(width) + "." + lkrn_runtime::int_text(decimals) + ")";
    return lkrn_runtime::write_fmt(f, {v[0], v[1], v[2]});
}

std::string Relation_Row_Label(int row) {
    std::string n = lkrn_runtime::int_text(row);
    if (n.size() < 2)
        n.resize(2, ' ');
    return "Relation #" + n;
}

} // namespace lkrn_vosil
