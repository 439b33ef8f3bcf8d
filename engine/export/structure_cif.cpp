#include "engine/export/structure_cif.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data_files/agreement_factors.h"
#include "engine/data_files/scattering_species.h"
#include "engine/export/cif_detail.h"
#include "engine/export/cif_template.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/format_kept.h"
#include "library/structure_files/structure_files.h"
#include "library/symmetry/cif_space_group_symbol.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_structure_cif {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Atom_Slot;
using lkrn_model_slots::Pattern_Slot;
namespace d = lkrn_cif_detail;
namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;
using std::size_t;
using std::string;
using std::string_view;

size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}

// No symbol: blank, or "unknown" as the group builder names a group of given operators.
bool unknown_symbol(std::string_view s) {
    return lkrn_text::trim(s).empty() || lkrn_text::lower(lkrn_text::trim(s)) == "unknown";
}

// The literature source of the neutron scattering lengths, one CIF word.
constexpr string_view Neutron_Length_Source = "Neutron_News_Vol.3_No.3_(1992)_pp.29-37";
constexpr string_view Xray_Source =
    " International_Tables_for_Crystallography_Vol.C(1991)_Tables_6.1.1.4_and_6.1.1.5";

class Cif_Writer {
public:
    Cif_Writer(string_view file, int pattern) : f_(string(file)), k_(pattern) {}

    bool run(int phases) {
        powder_ = t::Cry == 0 && !lkrn_run_globals::Integrated_Intensity_Pattern[ix(k_)];
        block(1);
        title();
        block(2);
        if (phases == 0)
            phase_block(0);
        for (int p = 1; p <= phases && p <= t::Max_Phases; ++p)
            phase_block(p);
        block(36);
        return f_.close();
    }

private:
    d::Export_File f_;
    int k_;
    bool powder_ = false;
    std::array<bool, t::Max_Species> listed_{}; // once per file, not per phase
    std::vector<string> blocks_{"global"};

    void line(string_view s) { f_.line(s); }
    void block(int n) { f_.lines(lkrn_cif_template::Cif_Template_Block(n)); }
    // A loop without rows is no CIF (every reader refuses the file): a block that ends with
    // the header of a loop that gets no rows is written without that header.
    void block_without_loop(int n) {
        const auto b = lkrn_cif_template::Cif_Template_Block(n);
        size_t k = b.size();
        while (k > 0 && b[k - 1] != "loop_")
            --k;
        f_.lines(b.first(k > 0 ? k - 1 : b.size()));
    }
    // A label followed by a number of the given descriptor, left-adjusted and trimmed.
    void labelled(string_view label, size_t width, string_view fmt, const rt::OutList &v) {
        line(lkrn_text::fit(label, width) + string(lkrn_text::trim(rt::write_fmt(fmt, v))));
    }
    // A label followed directly by the field, its leading blanks kept.
    void field(string_view label, size_t width, string_view fmt, const rt::OutList &v) {
        line(lkrn_text::fit(label, width) + rt::write_fmt(fmt, v));
    }

    void title() {
        const string &run_title = t::Title;
        const bool whole =
            lkrn_run_dimensions::Run_Dimensions.NPATT == 1 && run_title.compare(0, 4, "COMM") != 0;
        const string_view text = whole                  ? string_view(run_title)
                                 : run_title.size() > 4 ? string_view(run_title).substr(4)
                                                        : string_view();
        line("; '" + string(lkrn_text::trim_right(text)) + "'");
    }

    int jtyp(int p) const { return p == 0 ? t::Job[ix(k_)] : t::Phase_Pattern[ix(p)][ix(k_)].Jtyp; }

    void phase_block(int p);
    void atom_types(int p);
    void symmetry(int p);
    void cell(int p);
    void radiation(int p);
    void measured();
    void refinement(int p);
    void atom_rows(int p);
    void aniso_rows(int p);
};

void Cif_Writer::phase_block(int p) {
    line(" ");
    const string name = p == 0 ? string() : t::Phase_Header[ix(p)].Name.substr(0, 30);
    line("data_" +
         d::unique_block_name(d::block_name(name, "phase_" + rt::int_text(p)), p, blocks_));
    atom_types(p);
    block(6);
    line(powder_ ? "# 6. POWDER SPECIMEN AND CRYSTAL DATA" : "# 6. CRYSTAL DATA");
    line(" ");
    symmetry(p);
    cell(p);
    line("_cell_special_details");
    line("; ?");
    line(";");
    block(powder_ ? 8 : 7);
    block(9);
    if (powder_)
        block(10);
    block(11);
    radiation(p);
    block(19);
    if (powder_) {
        block(21);
        measured();
    } else {
        block(20);
    }
    block(23);
    if (powder_)
        refinement(p);
    else
        block(24);
    block(31);
    if (!powder_)
        block(32);
    if (p == 0 || t::Phase_Header[ix(p)].Nat < 1) {
        block_without_loop(33);
        block(35);
        return;
    }
    block(33);
    atom_rows(p);
    if (d::Aniso_Indicator(p) != 0) {
        block(34);
        aniso_rows(p);
    }
    block(35);
}

// Block T3, which ends with the head of the atom-type loop, then the loop.
void Cif_Writer::atom_types(int p) {
    const int j = jtyp(p);
    // Electrons, refined (4) or calculated (-4), scatter by the X-ray coefficients.
    const bool xray = j == 0 || j == 2 || std::abs(j) == 4;
    std::vector<string> rows;
    auto &S = lkrn_scattering_species::Scattering_Species_Tables;
    const int n0 = p == 0 ? 0 : d::atom_offset(p);
    const int nat = p == 0 ? 0 : t::Phase_Header[ix(p)].Nat;
    auto &at = t::Atom_Param_Table;
    for (int i = 1; i <= nat; ++i) {
        const int a = n0 + i;
        // An object's species is minus its chemical species, whose type its site names.
        const int s = std::abs(S.atom_species(a, k_));
        if (s < 1 || s > t::Max_Species || listed_[ix(s)] ||
            lkrn_text::trim(S.symbol(k_, s)).empty())
            continue;
        listed_[ix(s)] = true;
        // An ANOM atom scatters with its own (refined) f' and f'', not the table's.
        const bool own = lkrn_text::trim(t::Typ[ix(a)]) == "ANOM" && S.atom_species(a, k_) < 0;
        const float fp = own ? at.value(a, Atom_Slot::FF1) : S.fermi_dfp(k_, s);
        const float fpp = own ? at.value(a, Atom_Slot::FF2) : S.dfpp(k_, s);
        // In the case of the atom sites' type symbols (Pb, not the table's pb or PB), so that a
        // reader finds each site's type: gemmi found none, and lost f', f'' and the lengths.
        string sym = lkrn_text::fit(S.symbol(k_, s), 4);
        sym[0] = lkrn_text::upper(sym[0]);
        sym[1] = lkrn_text::lower(sym[1]);
        sym = lkrn_structure_files::cif_ion_symbol(sym);
        // The tables' coefficients have six figures (hydrogen's a1 0.493002, c 0.003038):
        // each keeps the digits that give it back, in its ten columns where they fit.
        if (xray) {
            const auto c = lkrn_scattering_species::Species_Coeff(k_, s);
            const std::array<float, 6> first{c[0], c[1], c[2], c[3], c[4], c[5]};
            const std::array<float, 5> second{c[6], c[7], c[8], fp, fpp};
            rows.push_back(sym + rt::write_values_kept(first, "f10.5"));
            rows.push_back("    " + rt::write_values_kept(second, "f10.5"));
            rows.push_back(string(Xray_Source));
        } else {
            const float b = S.fermi_dfp(k_, s);
            rows.push_back(sym + rt::write_values_kept({&b, 1}, "f10.5") + " " +
                           string(Neutron_Length_Source));
        }
    }
    // Species an earlier phase listed, or none at all: no loop.
    if (rows.empty()) {
        block_without_loop(3);
        return;
    }
    block(3);
    block(xray ? 4 : 5);
    for (const string &r : rows)
        line(r);
}

namespace {

// The symmetry lines of a phase: its crystal system, symbols and operators, each "?" where
// unknown.
struct Nuclear_Symmetry {
    string system = "?", hm = "?", hall = "?";
    std::vector<string> ops;
};

// The system and symbols of the space group that the operators ops make, where a table names
// it; "?" where none does.
void name_by_operators(Nuclear_Symmetry &s) {
    if (s.ops.empty())
        return;
    // The module's record of the last group built stays the run's.
    const lkrn_error::State_Guard keep(cs::Lat_Symbol, cs::Lat_Number, cs::Lat_Count,
                                       cs::Lat_Vectors, cs::Hexa_Mode, cs::ERR_Symm,
                                       cs::ERR_Symm_Mess);
    std::vector<string> gen = s.ops;
    cs::Space_Group_Type g;
    cs::Set_SpaceGroup("  ", g, &gen, static_cast<int>(gen.size()), "GEN");
    if (cs::ERR_Symm || g.Number <= 0 || g.Multiplicity != static_cast<int>(s.ops.size()))
        return;
    if (const string system(lkrn_text::trim(g.Crystal_System)); !system.empty())
        s.system = system;
    const string hm(lkrn_text::trim(g.HM_Symbol)), hall(lkrn_text::trim(g.Hall_Symbol));
    // A symbol names the operators only in their own setting and origin: a reader that goes by
    // the symbol would put the atoms elsewhere.
    cs::Space_Group_Type by_symbol;
    cs::Set_SpaceGroup(hall, by_symbol, nullptr, std::nullopt, "HAL");
    if (cs::ERR_Symm || !cs::same_group_operators(by_symbol, g))
        return;
    if (!hm.empty() && hm.find('\'') == string::npos && !unknown_symbol(hm))
        s.hm = "'" + hm + "'";
    if (!hall.empty() && hall.find('\'') == string::npos && !unknown_symbol(hall))
        s.hall = "'" + hall + "'";
}

// The nuclear structure of a phase given a Shubnikov block: the phase's group holds the block's
// BNS symbol (with its primes, no space-group symbol), no crystal system and the moment parts
// of the operators (u,v,w) as their texts. Its symmetry is that of the block's operators,
// x,y,z, and its system and symbols those of the space group they make.
Nuclear_Symmetry shubnikov_nuclear_symmetry(int p) {
    const auto &m = t::Phase_Symmetry[ix(p)].Magnetic_Group;
    Nuclear_Symmetry s;
    const int n = std::min(m.Multip, static_cast<int>(m.SymopSymb.size()));
    for (int i = 1; i <= n; ++i)
        s.ops.emplace_back(lkrn_text::trim(m.SymopSymb[ix(i)]));
    name_by_operators(s);
    return s;
}

} // namespace

void Cif_Writer::symmetry(int p) {
    const auto *g = p == 0 ? nullptr : &t::Phase_Symmetry[ix(p)].Space_Group;
    auto text = [&](const string &s) { return string(lkrn_text::trim(s)); };
    const bool block =
        p != 0 && t::Phase_Header[ix(p)].Isy == 2 && std::abs(t::Phase_Header[ix(p)].Jbt) == 10;
    Nuclear_Symmetry s;
    if (block) {
        s = shubnikov_nuclear_symmetry(p);
    } else {
        s.system = g ? text(g->Crystal_System) : "?";
        s.hm = "'" + (g ? lkrn_crystallographic_symmetry::detail::cif_hm_symbol(*g) : "?") + "'";
        s.hall = "'" + (g ? text(g->Hall_Symbol) : "?") + "'";
        if (g) {
            const int n = std::min(g->Multiplicity, static_cast<int>(g->SymopSymb.size()));
            for (int i = 1; i <= n; ++i)
                s.ops.push_back(text(g->SymopSymb[ix(i)]));
        }
        // A group given by its operators has the symbols "unknown", which readers take for a
        // symbol (gemmi then read the block as P 1): the symbols of the group the operators
        // make, or CIF's "?". A blank system would leave its item without a value.
        if (g && (unknown_symbol(text(g->HM_Symbol)) || unknown_symbol(text(g->Hall_Symbol)))) {
            Nuclear_Symmetry named;
            named.ops = s.ops;
            name_by_operators(named);
            s.hm = named.hm;
            s.hall = named.hall;
            if (s.system.empty())
                s.system = named.system;
        }
        if (s.system.empty())
            s.system = "?";
    }
    line(lkrn_text::fit("_symmetry_cell_setting", 38) + s.system);
    line(lkrn_text::fit("_symmetry_space_group_name_H-M", 37) + s.hm);
    line(lkrn_text::fit("_symmetry_space_group_name_Hall", 37) + s.hall);
    line(" ");
    line("loop_");
    line("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
    if (!g)
        line(" ?");
    for (const string &op : s.ops)
        line("'" + op + "'");
    line(" ");
}

void Cif_Writer::cell(int p) {
    static constexpr std::array<string_view, 6> labels = {"_cell_length_a",   "_cell_length_b",
                                                          "_cell_length_c",   "_cell_angle_alpha",
                                                          "_cell_angle_beta", "_cell_angle_gamma"};
    std::array<string, 6> texts;
    texts.fill("?");
    string volume = "?";
    if (p != 0) {
        texts = d::cell_texts(p, k_);
        const auto &v = lkrn_results_state::Phase_Volume_Table[ix(p)][ix(k_)];
        volume = d::value_text(v.V, std::sqrt(std::max(v.Var_V, 0.0f)));
    }
    for (size_t j = 0; j < 6; ++j)
        line(lkrn_text::fit(labels[j], 37) + string(lkrn_text::trim(texts[j])));
    line(lkrn_text::fit("_cell_volume", 37) + string(lkrn_text::trim(volume)));
    line("_cell_formula_units_Z                ?");
    line("_cell_measurement_temperature        ?");
}

void Cif_Writer::radiation(int p) {
    const int j = jtyp(p);
    const size_t q = ix(k_);
    // Integrated intensities carry their own wavelength; the pattern's is then a default.
    const float integrated = p == 0 || powder_ ? 0.0f : t::Lambda_Int[q][ix(p)];
    auto wavelength = [&] {
        field("_diffrn_radiation_wavelength", 34, "(f12.5)",
              {integrated > 0.0f ? integrated : t::Lambda[q][0]});
    };
    if (j == 0 || j == 2) {
        if (t::Ilo[q] == 3) {
            block(18);
            wavelength();
        } else {
            block(12);
        }
    } else if (std::abs(j) == 4) {
        block(16);
        wavelength();
        block(17);
    } else if (t::Uni[q] == 1) {
        block(15);
    } else {
        block(13);
        wavelength();
        block(14);
    }
}

void Cif_Writer::measured() {
    const size_t q = ix(k_);
    labelled("_pd_meas_number_of_points", 34, "(i6)",
             {lkrn_run_dimensions::Run_Dimensions.NPTS[q]});
    labelled("_pd_meas_2theta_range_min", 34, "(f12.5)", {t::Thmin[q]});
    labelled("_pd_meas_2theta_range_max", 34, "(f12.5)", {t::Thmax[q]});
    labelled("_pd_meas_2theta_range_inc", 34, "(f12.6)", {t::Step[q]});
    if (t::Uni[q] == 1) {
        block(22);
        line(lkrn_text::fit("_pd_instr_dist_src/spec", 34) + "?");
        line(lkrn_text::fit("_pd_instr_dist_spec/detc", 34) + "?");
        labelled("_pd_meas_2theta_fixed", 34, "(f10.4)", {t::Bank_Two_Theta[q]});
    }
}

void Cif_Writer::refinement(int p) {
    const size_t q = ix(k_);
    const auto &a = lkrn_agreement_factors::agreement_of(k_);
    block(25);
    field("_pd_proc_ls_prof_R_factor", 35, "(f12.4)", {a.All.Rp});
    field("_pd_proc_ls_prof_wR_factor", 35, "(f12.4)", {a.All.Rwp});
    field("_pd_proc_ls_prof_wR_expected", 35, "(f12.4)", {a.All.Rexp});
    block(26);
    field("_pd_proc_ls_prof_cR_factor", 36, "(f12.4)", {a.All.Rp_Conv});
    field("_pd_proc_ls_prof_cwR_factor", 36, "(f12.4)", {a.All.Rwp_Conv});
    field("_pd_proc_ls_prof_cwR_expected", 36, "(f12.4)", {a.All.Rexp_Conv});
    block(27);
    field("_pd_proc_ls_prof_chi2", 32, "(f12.4)", {a.All.Chi2});
    field("_pd_proc_ls_prof_echi2", 32, "(f12.4)", {a.Bragg.Chi2});
    block(28);
    if (p == 0) {
        line(lkrn_text::fit("_refine_ls_R_I_factor", 32) + "?");
        line(lkrn_text::fit("_refine_ls_number_reflns", 34) + "?");
    } else {
        field("_refine_ls_R_I_factor", 32, "(f12.4)",
              {lkrn_results_state::Phase_Agreement_Tables.R_Bragg[ix(p)][q]});
        field("_refine_ls_number_reflns", 34, "(i12)",
              {lkrn_reflection_tables::phase_in_pattern(p, k_).NREF_PH});
    }
    field("_refine_ls_number_parameters", 34, "(i12)", {lkrn_run_globals::Refined_Parameter_Count});
    if (p == 0) {
        line(lkrn_text::fit("_refine_ls_number_restraints", 34) + "?");
    } else {
        const auto &h = t::Phase_Header[ix(p)];
        field("_refine_ls_number_restraints", 34, "(i12)",
              {std::max(h.Dis, 0) + std::max(h.Ang, 0)});
    }
    if (t::Uni[q] == 0) {
        const float zero = t::Pattern_Globals.value(k_, Pattern_Slot::Zero);
        block(29);
        field("_pd_proc_2theta_range_min", 35, "(f12.4)", {t::Thmin[q] - zero});
        field("_pd_proc_2theta_range_max", 35, "(f12.4)", {t::Thmax[q] - zero});
        field("_pd_proc_2theta_range_inc", 35, "(f12.6)", {t::Step[q]});
        field("_pd_proc_wavelength", 35, "(f12.6)", {t::Lambda[q][0]});
    }
    block(30);
}

// The su of a coordinate of an atom of a phase refined by symmetry modes: the
// amplitudes' su through the mode coefficients of that coordinate.
float mode_sigma(int p, int a, int c) {
    const auto &table = t::Mode_Vector_Table;
    const int rows = std::min(t::N_vector_modes[ix(p)], table.rows);
    if (p > table.phases)
        return 0.0f;
    const string label = lkrn_text::fit(t::Atom[ix(a)], 6);
    float sum = 0.0f;
    for (int i = 1; i <= rows; ++i) {
        const auto &r = table.records[ix(i) + static_cast<size_t>(table.rows) * ix(p)];
        if (lkrn_text::fit(r.Atm, 6) != label || r.Nm < 1 ||
            t::Fixed_Phase_Slots + r.Nm > t::Phase_Slots)
            continue;
        const int n = t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(
            p, t::Fixed_Phase_Slots + r.Nm, 1)];
        if (n == 0)
            continue;
        const float v = c == 1 ? r.Vx : c == 2 ? r.Vy : r.Vz;
        const float term =
            v * r.Coeff *
            d::value_sigma(n, t::Phase_Param_Table.code(p, t::Fixed_Phase_Slots + r.Nm, 1));
        sum += term * term;
    }
    return std::sqrt(sum);
}

void Cif_Writer::atom_rows(int p) {
    const auto &h = t::Phase_Header[ix(p)];
    const auto &cellp = t::Phase_Cell_Type[ix(p)];
    const int mult = t::Phase_Symmetry[ix(p)].Space_Group.Multiplicity;
    auto &at = t::Atom_Param_Table;
    const int n0 = d::atom_offset(p);
    for (int i = 1; i <= h.Nat; ++i) {
        const int a = n0 + i;
        string buf = " " + lkrn_text::fit(t::Atom[ix(a)], 6);
        auto append = [&](const string &v) {
            buf = string(lkrn_text::trim_right(buf)) + " " + v;
            if (buf.size() > 132)
                buf.resize(132);
        };
        for (int c = Atom_Slot::X; c <= Atom_Slot::Z; ++c) {
            const int n = at.param_number(a, c);
            const float s =
                std::abs(h.Jbt) == 6 ? mode_sigma(p, a, c) : d::value_sigma(n, at.code(a, c));
            append(d::value_text(at.value(a, c), s));
        }
        const auto disp = d::displacement(a, cellp);
        // No displacement of its own still takes its column: a row short of a value shifts every
        // column after it, and readers refuse the loop.
        append(disp.kind != "." ? d::value_text(disp.u, disp.su) : string("."));
        const auto occ = d::occupancy(a, p, mult);
        append(occ ? d::value_text((*occ)[0], (*occ)[1]) : string("?"));
        line(string(lkrn_text::trim_right(buf)) + " " + disp.kind + " " +
             d::type_symbol(a, h.Jbt, true));
    }
}

void Cif_Writer::aniso_rows(int p) {
    const auto &h = t::Phase_Header[ix(p)];
    const auto &cellp = t::Phase_Cell_Type[ix(p)];
    const int n0 = d::atom_offset(p);
    for (int i = 1; i <= h.Nat; ++i) {
        const int a = n0 + i;
        // Every "Uani" atom, N_t 5 (form factors and betas) included.
        if (!d::Anisotropic_Atom(a))
            continue;
        line(d::aniso_row(a, cellp, 132) + "  " + d::type_symbol(a, h.Jbt, true));
    }
}

} // namespace

bool Write_Cif(std::string_view file, int phases, int pattern) {
    Cif_Writer w(file, pattern);
    return w.run(phases);
}

} // namespace lkrn_structure_cif
