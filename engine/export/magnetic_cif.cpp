#include "engine/export/magnetic_cif.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

#include "engine/export/cif_detail.h"
#include "engine/export/studio_detail.h"
#include "engine/export/vesta_file.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_magnetic_cif {

namespace {

namespace t = lkrn_engine_tables;
namespace d = lkrn_cif_detail;
namespace rt = lkrn_runtime;
using lkrn_model_slots::Atom_Slot;
using std::size_t;
using std::string;
using std::string_view;

size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}

// A blank value is "?". The symbol goes in double quotes whatever it holds: it
// may have blanks, its primes rule out apostrophes, and mCIF readers (ours
// among them) take the text between the quotes.
string cif_number(string_view s) {
    const string v(lkrn_text::trim(s));
    return v.empty() ? "?" : v;
}
string cif_symbol(string_view s) {
    const string v(lkrn_text::trim(s));
    return v.empty() ? "?" : "\"" + v + "\"";
}

class Mcif_Writer {
public:
    Mcif_Writer(string_view file, int phase, int pattern)
        : f_(string(file)), p_(phase), k_(pattern),
          g_(t::Phase_Symmetry[ix(phase)].Magnetic_Group) {}

    bool run() {
        header();
        for (string_view s : lkrn_magnetic_symmetry::Mcif_Placeholder_Lines)
            line(s);
        line("_magnetic_space_group_standard_setting  'no'");
        group();
        cell();
        operators();
        atoms();
        aniso();
        line(" ");
        line("");
        moments();
        line("");
        return f_.close();
    }

private:
    d::Export_File f_;
    int p_, k_;
    const lkrn_magnetic_symmetry::Magnetic_Space_Group_Type &g_;
    int n_ops_ = 0;

    void line(string_view s) { f_.line(s); }
    string op_text(int j) const {
        const string xyz =
            ix(j) < g_.SymopSymb.size() ? string(lkrn_text::trim(g_.SymopSymb[ix(j)])) : string();
        const float tr = ix(j) < g_.MSymOp.size() ? g_.MSymOp[ix(j)].Phase : 1.0f;
        return xyz + (tr > 0.0f ? ",+1" : ",-1");
    }

    void header();
    void group();
    void cell();
    void operators();
    void atoms();
    void aniso();
    void moments();
    std::pair<lkrn_vec3::Vec3, lkrn_vec3::Vec3> crystal_axis_moment(int a) const;
};

void Mcif_Writer::header() {
    const string ruler(78, '#'), equals = "#" + string(77, '=');
    line(ruler);
    line("###      Kestrand-generated mCIF output file  (version: Dec 2026)          ###");
    line(ruler);
    line(" ");
    line("# Please notify any error or suggestion to: ");
    line("#           the project's issue tracker");
    line("# Improvements will be progressively added as needed.");
    line(" ");
    line(equals);
    line(" data_global");
    line(equals);
    line(" ");
    // A bare "data_" is no block name: the run code and the phase name it.
    line("data_" + d::block_name(string(lkrn_text::trim(lkrn_run_globals::Run_File_Names[0])) +
                                     rt::int_text(p_),
                                 "phase_" + rt::int_text(p_)));
}

void Mcif_Writer::group() {
    auto tr = [](const string &s) { return string(lkrn_text::trim(s)); };
    // The phase's symbol line is the magnetic group's own (its BNS symbol and number, cut to
    // 20 columns), which names no parent: the parent is the one the group names, or unknown.
    const string parent = tr(g_.Parent_spg);
    line("_parent_space_group_name_H-M  " + (parent.empty() ? string("?") : "\"" + parent + "\""));
    line("_magnetic_space_group.transform_from_parent_Pp_abc  '" + tr(g_.trn_from_parent) + "'");
    line("_magnetic_space_group.transform_to_standard_Pp_abc  '" + tr(g_.trn_to_standard) + "'");
    line("");
    // The symbol line of a control file gives the BNS number or the OG one: each is written
    // under its own name, an unknown one as "?" (so is a text of the OG field that is no
    // number).
    line("_space_group.magn_number_BNS " + cif_number(g_.BNS_number));
    line("_space_group.magn_name_BNS   " + cif_symbol(g_.BNS_symbol));
    const string og = cif_number(g_.OG_number);
    const bool og_number = og.find_first_not_of("0123456789.") == string::npos;
    line("_space_group.magn_number_OG  " + (og_number ? og : string("?")));
    line("_space_group.magn_name_OG    ?");
    line("");
    line("loop_");
    for (string_view s :
         {"    _irrep_id", "    _irrep_dimension", "    _small_irrep_dimension",
          "    _irrep_direction_type", "    _irrep_action", "    _irrep_modes_number"})
        line(s);
    line(" ?  ?  ?  ?  ?  ?");
    line("");
}

void Mcif_Writer::cell() {
    static constexpr std::array<string_view, 6> labels = {
        "_cell_length_a    ", "_cell_length_b    ", "_cell_length_c    ",
        "_cell_angle_alpha ", "_cell_angle_beta  ", "_cell_angle_gamma "};
    const auto texts = d::cell_texts(p_, k_);
    for (size_t j = 0; j < 6; ++j)
        line(string(labels[j]) + string(lkrn_text::trim(texts[j])));
    line("");
    line("");
}

void Mcif_Writer::operators() {
    n_ops_ = g_.Centred == 2 ? 2 * g_.NumOps : g_.NumOps;
    n_ops_ = std::min(n_ops_, static_cast<int>(g_.SymopSymb.size()));
    line("loop_");
    line("    _space_group_symop.magn_id");
    line("    _space_group_symop.magn_operation_xyz");
    for (int j = 1; j <= n_ops_; ++j)
        line(rt::write_fmt("(i4)", {j}) + "  " + op_text(j));
    if (g_.Num_Lat <= 1 && g_.Num_aLat < 1)
        return;
    line("");
    line("loop_");
    line("    _space_group_symop.magn_centering_id");
    line("    _space_group_symop.magn_centering_xyz");
    // The rows are the group's translations, not operators: the identity first, then each
    // centring vector (+1) and each anti-centring vector (-1), whatever operator is listed first.
    line(rt::write_fmt("(i4)", {1}) + "  x,y,z,+1");
    int id = 1;
    lkrn_crystallographic_symmetry::Rot3 unit{};
    unit(0, 0) = unit(1, 1) = unit(2, 2) = 1;
    auto row = [&](const lkrn_crystallographic_symmetry::Vec3f &v, const char *sign) {
        line(rt::write_fmt("(i4)", {++id}) + "  " +
             string(lkrn_text::trim(lkrn_crystallographic_symmetry::get_symsymbi(unit, v))) + sign);
    };
    for (size_t c = 1; c < g_.Latt_trans.size() && static_cast<int>(c) < g_.Num_Lat; ++c)
        row(g_.Latt_trans[c], ",+1");
    for (size_t c = 0; c < g_.aLatt_trans.size() && static_cast<int>(c) < g_.Num_aLat; ++c)
        row(g_.aLatt_trans[c], ",-1");
}

void Mcif_Writer::atoms() {
    line("");
    line("loop_");
    for (string_view s :
         {"    _atom_site_label", "    _atom_site_type_symbol", "    _atom_site_fract_x",
          "    _atom_site_fract_y", "    _atom_site_fract_z", "    _atom_site_U_iso_or_equiv",
          "    _atom_site_occupancy",
          "    _atom_site_adp_type              # Not in version 2.0.1"})
        line(s);
    const auto &h = t::Phase_Header[ix(p_)];
    const auto &cellp = t::Phase_Cell_Type[ix(p_)];
    auto &at = t::Atom_Param_Table;
    const int n0 = d::atom_offset(p_);
    for (int i = 1; i <= h.Nat; ++i) {
        const int a = n0 + i;
        string buf = " " + lkrn_text::fit(t::Atom[ix(a)], 6);
        auto append = [&](string_view v) {
            buf = string(lkrn_text::trim_right(buf)) + " " + string(v);
            if (buf.size() > 132)
                buf.resize(132);
        };
        append(lkrn_text::trim(d::type_symbol(a, h.Jbt, false)));
        for (int c = Atom_Slot::X; c <= Atom_Slot::Z; ++c) {
            append(d::value_text(at.value(a, c),
                                 d::value_sigma(at.param_number(a, c), at.code(a, c))));
        }
        const auto disp = d::displacement(a, cellp);
        // No displacement of its own still takes its column: a row short of a value shifts every
        // column after it, and readers refuse the loop.
        append(disp.kind != "." ? d::value_text(disp.u, disp.su) : string("."));
        auto occ = d::occupancy(a, p_, g_.Multip);
        if (occ && std::fabs((*occ)[0] - 1.0f) <= 0.001f)
            (*occ)[0] = 1.0f;
        append(occ ? d::value_text((*occ)[0], (*occ)[1]) : string("?"));
        line(string(lkrn_text::trim_right(buf)) + " " + disp.kind);
    }
}

void Mcif_Writer::aniso() {
    if (d::Aniso_Indicator(p_) == 0)
        return;
    line(" ");
    line("loop_");
    for (string_view s : {"    _atom_site_aniso_label ", "    _atom_site_aniso_U_11  ",
                          "    _atom_site_aniso_U_22  ", "    _atom_site_aniso_U_33  ",
                          "    _atom_site_aniso_U_12  ", "    _atom_site_aniso_U_13  ",
                          "    _atom_site_aniso_U_23  ", "    _atom_site_aniso_type_symbol"})
        line(s);
    const auto &h = t::Phase_Header[ix(p_)];
    const auto &cellp = t::Phase_Cell_Type[ix(p_)];
    const int n0 = d::atom_offset(p_);
    for (int i = 1; i <= h.Nat; ++i) {
        const int a = n0 + i;
        // Every "Uani" atom, N_t 5 (form factors and betas) included.
        if (!d::Anisotropic_Atom(a))
            continue;
        line(d::aniso_row(a, cellp) + "  " + d::type_symbol(a, h.Jbt, false));
    }
}

// The moment of atom a along the crystal axes, with its uncertainties. A phase of spherical
// moments (Jbt -10) refines the modulus and the angles phi and theta (degrees) in slots 6 to
// 8: they are turned into components as the structure factor turns them, each uncertainty
// that the three give it (their correlations left out).
std::pair<lkrn_vec3::Vec3, lkrn_vec3::Vec3> Mcif_Writer::crystal_axis_moment(int a) const {
    auto &at = t::Atom_Param_Table;
    const auto sigma = [&](int s) { return d::value_sigma(at.param_number(a, s), at.code(a, s)); };
    lkrn_vec3::Vec3 m{}, sm{};
    if (t::Phase_Header[ix(p_)].Jbt != -10) {
        for (std::size_t c = 0; c < 3; ++c) {
            m[c] = at.value(a, static_cast<int>(6 + c));
            sm[c] = sigma(static_cast<int>(6 + c));
        }
        return {m, sm};
    }
    constexpr float Deg = 0.017453292f;
    const float r = at.value(a, 6), phi = Deg * at.value(a, 7), th = Deg * at.value(a, 8);
    const float sp = std::sin(phi), cp = std::cos(phi), st = std::sin(th), ct = std::cos(th);
    const lkrn_vec3::Mat3 S = lkrn_studio_file::detail::cryst_matrix(p_);
    const auto axes = [&](float x, float y, float z) {
        lkrn_vec3::Vec3 v;
        for (std::size_t i = 0; i < 3; ++i)
            v[i] = S(i, 0) * x + S(i, 1) * y + S(i, 2) * z;
        return v;
    };
    const lkrn_vec3::Vec3 unit = axes(st * cp, st * sp, ct);
    const lkrn_vec3::Vec3 d_phi = axes(-Deg * r * st * sp, Deg * r * st * cp, 0.0f);
    const lkrn_vec3::Vec3 d_theta = axes(Deg * r * ct * cp, Deg * r * ct * sp, -Deg * r * st);
    const float s_r = sigma(6), s_phi = sigma(7), s_theta = sigma(8);
    for (std::size_t c = 0; c < 3; ++c) {
        // cos 90 degrees in single precision leaves -4e-8, which prints as -0.00000.
        m[c] = std::fabs(r * unit[c]) < 5.0e-6f ? 0.0f : r * unit[c];
        sm[c] = std::sqrt(unit[c] * unit[c] * s_r * s_r + d_phi[c] * d_phi[c] * s_phi * s_phi +
                          d_theta[c] * d_theta[c] * s_theta * s_theta);
    }
    return {m, sm};
}

void Mcif_Writer::moments() {
    line("loop_");
    for (string_view s :
         {"    _atom_site_moment_label", "    _atom_site_moment_crystalaxis_x",
          "    _atom_site_moment_crystalaxis_y", "    _atom_site_moment_crystalaxis_z"})
        line(s);
    const auto &h = t::Phase_Header[ix(p_)];
    const int n0 = d::atom_offset(p_);
    for (int i = 1; i <= h.Nat; ++i) {
        const int a = n0 + i;
        const int nt = t::N_t[ix(a)];
        if (nt != 1 && nt != 3)
            continue;
        string buf = " " + lkrn_text::fit(t::Atom[ix(a)], 6);
        const auto [m, sm] = crystal_axis_moment(a);
        for (std::size_t c = 0; c < 3; ++c)
            buf = string(lkrn_text::trim_right(buf)) + " " + d::value_text(m[c], sm[c]);
        line(lkrn_text::trim_right(buf));
    }
}

} // namespace

bool Write_Mcif(std::string_view file, int phase, int pattern) {
    if (phase < 1 || phase > t::Max_Phases)
        return false;
    Mcif_Writer w(file, phase, pattern);
    return w.run();
}

void Write_Magnetic_Phase_Files(int phase) {
    lkrn_vesta_file::Write_Vesta_File("p", phase);
    const string code(lkrn_text::trim(lkrn_run_globals::Run_File_Names[0]));
    Write_Mcif(code + rt::int_text(phase) + ".mcif", phase, 1);
}

} // namespace lkrn_magnetic_cif
