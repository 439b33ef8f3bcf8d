/*
 * Fills a crystal's molecule list from the lines of one phase. Read_LKF_Molecular_Crystal narrows
 * the text to that phase, counts its MOLE lines to size the list, then walks the same range again
 * with one cursor, c, handing over to Read_Molecule_Lines and passing an XYZ_FRAME line, when one
 * comes before the next MOLE, to read_frame. The crystal's cell must be set beforehand, since the
 * frame angles are computed with its Cr_Orth_cel.
 */
#include "library/structure_files/structure_files.h"

#include <algorithm>
#include <array>

#include "library/geometry/geometry.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/structure_files/structure_files_detail.h"

namespace lkrn_structure_files {

namespace mo = lkrn_molecules;
using lkrn_text::trim_left;

namespace {

constexpr std::size_t Working_Line_Length = 132;
constexpr int Max_Phase_Entries = 21;

// Line i left-adjusted, cut to 132 and upper-cased.
std::string upper_line(Lines lines, int i) {
    std::string_view l = trim_left(detail::line_at(lines, i));
    return lkrn_text::upper(l.substr(0, std::min(Working_Line_Length, l.size())));
}

// Only a line that begins with MOLE is a molecule: a title merely holding the
// word would add a molecule that no reader can read back.
bool is_molecule_line(Lines lines, int i) {
    return upper_line(lines, i).compare(0, 4, "MOLE") == 0;
}

// Places the molecule by the three points of an XYZ_FRAME line; false when the
// nine numbers are not there.
bool read_frame(std::string_view text, const Cell_Type &cell, mo::Molecule_Type &m) {
    std::array<float, 9> p{};
    const int ios =
        lkrn_runtime::read_list_all(text, {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]});
    // m is still untouched here, so a line short of numbers leaves the molecule's placement as it
    // was.
    if (ios != 0)
        return false;
    const lkrn_vec3::Vec3 p1{p[0], p[1], p[2]};
    const lkrn_vec3::Vec3 p2{p[3], p[4], p[5]};
    const lkrn_vec3::Vec3 p3{p[6], p[7], p[8]};
    float phi = 0.0f;
    float theta = 0.0f;
    float chi = 0.0f;
    lkrn_geometry::Get_Frame_Angles(p1, p2, p3, cell.Cr_Orth_cel, phi, theta, chi, nullptr, "D");
    m.Centre = p3;
    m.Orientation = {phi, theta, chi};
    // The frame's angles are polar angles, whatever letter a MOLEX block gave.
    m.Rotation_Type = 'P';
    // The matrix is built from the stored Rotation_Type, so 'P' has to be set first.
    mo::Get_Euler_Matrix(m.Rotation_Type, phi, theta, chi, m.Euler_Matrix);
    m.In_Crystal = true;
    m.Euler_Defined = true;
    return true;
}

} // namespace

void Read_LKF_Molecular_Crystal(Lines lines, int n, Molecular_Crystal_Type &crystal,
                                std::optional<int> phase) {
    n = std::clamp(n, 0, static_cast<int>(lines.size()));
    lines = lines.first(static_cast<std::size_t>(n));

    std::array<int, Max_Phase_Entries> table;
    table.fill(n);
    table[0] = 1;
    const std::vector<int> phase_lines = detail::lkf_prefixed_lines(lines, 1, n, "phase_");
    if (phase_lines.size() > static_cast<std::size_t>(Max_Phase_Entries)) {
        detail::set_error(" => Too many phases in this file ", phase_lines[Max_Phase_Entries],
                          "phase_");
        return;
    }
    std::copy(phase_lines.begin(), phase_lines.end(), table.begin());
    const int p = phase.value_or(1);
    // The upper bound is strict because entry p is read as the phase's end: p = 20 uses table[20],
    // the last of the 21.
    if (p < 1 || p >= Max_Phase_Entries) {
        detail::set_error(" => Phase number out of range (1 to 20): " + lkrn_runtime::int_text(p),
                          0, "phase");
        return;
    }
    const int first = table[static_cast<std::size_t>(p - 1)];
    const int last = table[static_cast<std::size_t>(p)];

    int count = 0;
    for (int i = first; i <= last; ++i)
        if (is_molecule_line(lines, i))
            ++count;
    // Without a molecule in the phase, whatever list the crystal already holds is kept.
    if (count == 0)
        return;

    crystal.mol.assign(static_cast<std::size_t>(count), mo::Molecule_Type{});
    crystal.n_mol = count;
    int c = first;
    for (int k = 1; k <= count; ++k) {
        mo::Molecule_Type &m = crystal.mol[static_cast<std::size_t>(k - 1)];
        bool found = false;
        for (int i = c; i <= last && !found; ++i)
            found = is_molecule_line(lines, i);
        if (found) {
            mo::Read_Molecule_Lines(lines, c, last, m);
            // An earlier failure stays shown: only a failure is copied.
            if (mo::ERR_Molec) {
                detail::set_error(mo::ERR_Molec_Mess, c, "MOLE");
                // Only the molecules before this one count as read; the vector keeps its full
                // size.
                crystal.n_mol = k - 1;
                return;
            }
        }
        for (; c <= last; ++c) {
            const std::string l = upper_line(lines, c);
            if (l.compare(0, 9, "XYZ_FRAME") == 0) {
                std::string_view raw = trim_left(detail::line_at(lines, c));
                raw = raw.substr(0, std::min(Working_Line_Length, raw.size()));
                read_frame(raw.size() > 9 ? raw.substr(9) : std::string_view(), crystal.cell, m);
                ++c;
                break;
            }
            // The next molecule's line is left under c, where the next pass of k finds it.
            if (l.compare(0, 4, "MOLE") == 0)
                break;
        }
    }
}

} // namespace lkrn_structure_files
