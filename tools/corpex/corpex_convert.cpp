// Each molecule with a frame is oriented by its three points and expressed in the four
// coordinate kinds; one without a frame is only converted and listed.
#include <string_view>

#include "library/geometry/geometry.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/corpex/corpex.h"

namespace lkrn_corpex {

namespace {

namespace rt = lkrn_runtime;
namespace mo = lkrn_molecules;
using lkrn_vec3::Mat3;

constexpr int Console = 6;
constexpr const char *No_Cell_Message = "XYZ_Frame given but no cell given in the file";

void out(std::string_view s) {
    rt::write_record(Output_Unit, s);
}

void put(std::string_view s) {
    rt::write_record(Console, s);
}

void write_error_lines(int n, const std::string &message) {
    const std::string head = rt::write_fmt("(a,i2)", {" => ERROR for Molecule #", n});
    const std::string text = lkrn_text::trimmed_right(message);
    for (int unit : {Output_Unit, Console}) {
        rt::write_record(unit, "");
        rt::write_record(unit, head);
        rt::write_record(unit, (unit == Output_Unit ? "   " : "    ") + text);
        rt::write_record(unit, "");
    }
}

void write_frame_listing(int n, const Mat3 &frame, const Mat3 &orth) {
    const auto i = static_cast<std::size_t>(n - 1);
    out("");
    out(rt::write_fmt("(a,i2)", {" => INPUT MOLECULE #", n}));
    out("  Conversion of Fractional coordinates to internal coordinates given P1,P2,P3");
    out("  z//P1-P3, x within the plane (P1-P3,P2-P3), y completes the direct frame ");
    out("");
    out(" => Euler Matrix (get_euler_from_fract)                      "
        "Input Points                      Fractional to Cartesian");
    const std::array<const Vec3 *, 3> points{&Xyz_Frame_P1[i], &Xyz_Frame_P2[i], &Xyz_Frame_P3[i]};
    for (int k = 0; k < 3; ++k) {
        const Vec3 &p = *points[static_cast<std::size_t>(k)];
        out(rt::write_fmt("(3(10x,3f10.5))", {frame(k, 0), frame(k, 1), frame(k, 2), p[0], p[1],
                                              p[2], orth(k, 0), orth(k, 1), orth(k, 2)}));
    }
}

// The molecule's copy in the work molecule of its own kind, and the three conversions into
// the others, each judged by itself: the last failure names Failed_Kind and its message.
std::string convert_with_frame(Molecule_Type &m) {
    std::string message;
    const auto judge = [&](auto &&conversion, int kind) {
        mo::init_err_molec();
        conversion();
        if (mo::ERR_Molec) {
            Failed_Kind = kind;
            message = mo::ERR_Molec_Mess;
        }
    };
    const auto &cell = Crystal_Cell;
    Failed_Kind = Kind_None;
    switch (m.Coordinates_Type) {
    case 'F':
        Mol_Fractional = m;
        judge([&] { mo::Fractional_to_Spherical(m, cell, &Mol_Spherical); }, Kind_Spherical);
        judge([&] { mo::Spherical_to_Cartesian(Mol_Spherical, &Mol_Cartesian); }, Kind_Cartesian);
        judge([&] { mo::Fractional_to_Zmatrix(m, cell, &Mol_Zmatrix); }, Kind_Zmatrix);
        break;
    case 'C':
        Mol_Cartesian = m;
        judge([&] { mo::Cartesian_to_Spherical(m, &Mol_Spherical); }, Kind_Spherical);
        judge([&] { mo::Cartesian_to_Fractional(m, cell, &Mol_Fractional); }, Kind_Fractional);
        judge([&] { mo::Cartesian_to_Zmatrix(m, &Mol_Zmatrix); }, Kind_Zmatrix);
        break;
    case 'S':
        Mol_Spherical = m;
        judge([&] { mo::Spherical_to_Fractional(m, cell, &Mol_Fractional); }, Kind_Fractional);
        judge([&] { mo::Spherical_to_Cartesian(m, &Mol_Cartesian); }, Kind_Cartesian);
        judge([&] { mo::Spherical_to_ZMatrix(m, &Mol_Zmatrix); }, Kind_Zmatrix);
        break;
    case 'Z':
        Mol_Zmatrix = m;
        judge([&] { mo::Zmatrix_to_Spherical(m, &Mol_Spherical); }, Kind_Spherical);
        judge([&] { mo::Zmatrix_to_Fractional(m, cell, &Mol_Fractional); }, Kind_Fractional);
        judge([&] { mo::Zmatrix_to_Cartesian(m, &Mol_Cartesian); }, Kind_Cartesian);
        break;
    default:
        break;
    }
    return message;
}

bool molecule_with_frame(int n) {
    const auto i = static_cast<std::size_t>(n - 1);
    Molecule_Type &m = Molecule_List[i];
    // Without a cell there is no metric to build the frame or the fractional forms from.
    if (!Cell_Given) {
        write_error_lines(n, No_Cell_Message);
        return false;
    }
    float phi = 0.0f, theta = 0.0f, chi = 0.0f;
    Mat3 frame{};
    lkrn_geometry::init_err_geom();
    lkrn_geometry::Get_Frame_Angles(Xyz_Frame_P1[i], Xyz_Frame_P2[i], Xyz_Frame_P3[i],
                                    Crystal_Cell.Cr_Orth_cel, phi, theta, chi, &frame, "D");
    // Coincident or collinear points give no frame: the molecule is left as read.
    if (lkrn_geometry::ERR_Geom) {
        write_error_lines(n, lkrn_geometry::ERR_Geom_Mess);
        return false;
    }
    write_frame_listing(n, frame, Crystal_Cell.Cr_Orth_cel);
    m.Orientation = Vec3{phi, theta, chi};
    m.Centre = Xyz_Frame_P3[i];
    // The frame's angles are polar angles, and the blocks give them to the refinement
    // program as such: a MOLEX block's Euler letter would turn them into another matrix.
    m.Rotation_Type = 'P';
    mo::Get_Euler_Matrix(m.Rotation_Type, phi, theta, chi, m.Euler_Matrix);
    m.In_Crystal = true;
    m.Euler_Defined = true;
    mo::Write_Molecule(m, Output_Unit);

    const std::string message = convert_with_frame(m);
    if (Failed_Kind != Kind_None)
        write_error_lines(n, message);
    out("");
    out(rt::write_fmt("(a,i2)", {" => OUTPUT MOLECULE #", n}));
    const std::array<std::pair<const Molecule_Type *, int>, 4> forms{
        {{&Mol_Spherical, Kind_Spherical},
         {&Mol_Fractional, Kind_Fractional},
         {&Mol_Cartesian, Kind_Cartesian},
         {&Mol_Zmatrix, Kind_Zmatrix}}};
    for (const auto &[form, kind] : forms)
        if (Failed_Kind != kind)
            mo::Write_Molecule(*form, Output_Unit);
    Write_Rigid_Body_Blocks(Failed_Kind);
    return true;
}

// Without a frame the molecule goes one way by whether a cell was given; a conversion that
// cannot take its kind (a fractional molecule and no cell) leaves an empty form, which is
// named and left out rather than written as the molecule's result.
bool molecule_without_frame(int n) {
    Molecule_Type &m = Molecule_List[static_cast<std::size_t>(n - 1)];
    put(" => No XYZ_Frame instruction has been given for molecule #" + rt::list_directed(n));
    std::string message;
    int failed = 0;
    const auto judge = [&](auto &&conversion) {
        mo::init_err_molec();
        conversion();
        if (!mo::ERR_Molec)
            return true;
        message = mo::ERR_Molec_Mess;
        ++failed;
        return false;
    };
    bool first = false, second = false;
    if (Cell_Given) {
        put(" => Transformation to Z-matrix of molecule #" + rt::list_directed(n));
        first = judge([&] { mo::Fractional_to_Cartesian(m, Crystal_Cell, &Mol_Cartesian); });
        second = judge([&] { mo::Fractional_to_Zmatrix(m, Crystal_Cell, &Mol_Zmatrix); });
        Mol_Fractional = m;
    } else {
        put(" => Transformation from Z-matrix to cartesian of molecule #" + rt::list_directed(n));
        first = judge([&] { mo::Zmatrix_to_Spherical(m, &Mol_Spherical); });
        second = judge([&] { mo::Zmatrix_to_Cartesian(m, &Mol_Cartesian); });
    }
    if (failed > 0)
        write_error_lines(n, message);
    if (Cell_Given) {
        mo::Write_Molecule(Mol_Fractional, Output_Unit);
        if (first)
            mo::Write_Molecule(Mol_Cartesian, Output_Unit);
        if (second)
            mo::Write_Molecule(Mol_Zmatrix, Output_Unit);
    } else {
        mo::Write_Molecule(m, Output_Unit);
        if (first)
            mo::Write_Molecule(Mol_Spherical, Output_Unit);
        if (second)
            mo::Write_Molecule(Mol_Cartesian, Output_Unit);
    }
    return failed < 2;
}

} // namespace

int Convert_Molecules() {
    if (Cell_Given)
        lkrn_crystal_metrics::write_crystal_cell(Crystal_Cell, Output_Unit);
    const int count = N_Molecules;
    int converted = 0;
    for (int n = 1; n <= count; ++n) {
        if (!Xyz_Frame_Given[static_cast<std::size_t>(n - 1)]) {
            if (molecule_without_frame(n))
                ++converted;
        } else if (molecule_with_frame(n)) {
            ++converted;
        }
    }
    return converted;
}

} // namespace lkrn_corpex
