#include <cmath>
#include <string>
#include <vector>

#include "library/maps/maps.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/structure_files/structure_files.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_map.h"
#include "tools/denscope/denscope_messages.h"

namespace lkrn_denscope {

namespace tx = lkrn_text;

namespace {

const std::string Grid_Message = "Opening the Ascii File in MAP format (Grid Dimensions)";

// The numbers of a line separated by blanks or commas, appended to v until it holds
// `want`; false when a field is not a number.
bool read_values(const std::string &line, std::vector<float> &v, std::size_t want) {
    std::size_t p = 0;
    while (v.size() < want) {
        p = line.find_first_not_of(" ,\t\r", p);
        if (p == std::string::npos)
            return true;
        const std::size_t e = std::min(line.find_first_of(" ,\t\r", p), line.size());
        float x = 0.0f;
        if (lkrn_runtime::read_list(std::string_view(line).substr(p, e - p), {x}) != 0)
            return false;
        v.push_back(x);
        p = e;
    }
    return true;
}

bool fail(std::string_view message) {
    Error_Message(message);
    state().Error = true;
    return false;
}

bool convert() {
    Denscope_State &st = state();
    const Fourier_Input &in = input();
    const std::string file = tx::trimmed(st.Ascii_File);
    Density_Map_Type m;
    namespace sf = lkrn_structure_files;
    sf::init_err_form();
    sf::Read_Structure_File(file, m.cell, m.spg, m.atoms, "LKF");
    if (sf::ERR_Form)
        return fail(sf::ERR_Form_Mess);

    const auto lines = Read_Text_Lines(file);
    if (!lines)
        return fail("Opening the Ascii File");
    std::size_t next = 0;
    std::string line;
    const auto getline = [&] {
        if (next >= lines->size())
            return false;
        line = (*lines)[next++];
        return true;
    };
    getline();
    if (!getline())
        return fail(Grid_Message);
    m.title = tx::trimmed_right(line.substr(0, std::min<std::size_t>(line.size(), 80)));
    bool grid = false;
    while (getline())
        if (line.compare(0, 4, "GRID") == 0) {
            grid = true;
            break;
        }
    std::vector<float> g;
    if (!grid || !read_values(line.substr(4, std::min<std::size_t>(line.size(), 80) - 4), g, 9) ||
        g.size() < 9)
        return fail(Grid_Message);
    for (int k = 0; k < 3; ++k) {
        const float n = g[static_cast<std::size_t>(k)];
        // The range first: a count past int (or infinite) had no conversion to test.
        if (!(n > 0.0f && n < 2147483648.0f) || n != std::trunc(n))
            return fail(Grid_Message);
        m.ngrid[static_cast<std::size_t>(k)] = static_cast<int>(n);
    }
    m.kind = 1;
    m.f000 = 0.0f;
    m.scale = 1.0f;
    if (!getline() || line.compare(0, 11, "DENSITY_MAP") != 0)
        return fail("Keyword DENSITY_MAP not provided!");
    // Each value takes a character of the lines left at least: a grid they cannot hold is
    // refused before anything is sized from it.
    std::size_t room = 0;
    for (std::size_t k = next; k < lines->size(); ++k)
        room += (*lines)[k].size() + 1;
    std::size_t count = 1;
    for (int n : m.ngrid) {
        if (static_cast<std::size_t>(n) > room / count)
            return fail("Error reading the Ascii File in MAP format (data)");
        count *= static_cast<std::size_t>(n);
    }
    // Values lines are read whole: the library's writer puts ten 14-character numbers on each.
    m.rho.reserve(count);
    while (m.rho.size() < count && getline())
        if (!read_values(line, m.rho, count))
            break;
    if (m.rho.size() < count)
        return fail("Error reading the Ascii File in MAP format (data)");
    lkrn_maps::Map_Statistics(m.rho, m.ngrid, m.rho_max, m.rho_min, m.rho_mean, m.rho_sigma);
    m.xlim = m.ylim = m.zlim = {0.0f, 1.0f};
    for (int k = 0; k < 3; ++k)
        m.step[static_cast<std::size_t>(k)] =
            1.0f / static_cast<float>(m.ngrid[static_cast<std::size_t>(k)]);

    m.binary_file = tx::trimmed(st.Binary_File);
    m.atom_file = in.Atom_File;
    m.columns = in.Columns;
    m.list_mode = in.List_Mode;
    m.distances = in.Distances;
    m.s_limits = {in.Smin, in.Smax, in.Sigma_Cut};
    m.npeaks = 0;
    if (!Write_Binary_Map_File(m, m.binary_file))
        return fail("Opening the Binary File");
    return true;
}

} // namespace

void Read_Ascii_Map() {
    convert();
}

} // namespace lkrn_denscope
