// The store kept whole across a read, for a file that does not read.
#include "plotter-older/data-files/cvl_kept_store.h"

#include <algorithm>
#include <array>
#include <memory>
#include <tuple>
#include <vector>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/data-files/cvl_file.h"

namespace curvista_data_files {

namespace cp = curvista_params;

namespace {

// Holds the copy of a one-index array together with its allocated state, so that an array which
// did not exist at the copy goes back to not existing rather than to an empty one.
template <class T> struct Kept_Array1 {
    bool allocated = false;
    std::vector<T> values;

    explicit Kept_Array1(const cp::Array1<T> &a)
        : allocated(a.allocated()), values(a.all().begin(), a.all().end()) {}
    // A read may have resized or freed the array since the copy, so it is allocated again at the
    // copied size before the values go in.
    void put(cp::Array1<T> &a) const {
        if (!allocated) {
            a.free();
            return;
        }
        a.allocate(static_cast<int>(values.size()));
        std::copy(values.begin(), values.end(), a.all().begin());
    }
};

// Keeps both extents beside a flat list of values, because the size alone would not tell a 3 by 2
// array from a 2 by 3 one.
template <class T> struct Kept_Array2 {
    bool allocated = false;
    int n1 = 0, n2 = 0;
    std::vector<T> values;

    explicit Kept_Array2(const cp::Array2<T> &a)
        : allocated(a.allocated()), n1(a.extent1()), n2(a.extent2()) {
        values.reserve(a.size());
        // Columns are appended one after the other, first index fastest: a 3 by 2 array is kept as
        // (1,1), (2,1), (3,1), (1,2), (2,2), (3,2). The flat copy in put() relies on all() running
        // in this same order.
        for (int j = 1; j <= n2; ++j) {
            const auto c = a.column(j);
            values.insert(values.end(), c.begin(), c.end());
        }
    }
    void put(cp::Array2<T> &a) const {
        if (!allocated) {
            a.free();
            return;
        }
        a.allocate(n1, n2);
        std::copy(values.begin(), values.end(), a.all().begin());
    }
};

// The two overloads choose the holder from the number of indices, which lets one pack expansion
// copy a list that mixes both kinds.
template <class T> Kept_Array1<T> kept(const cp::Array1<T> &a) {
    return Kept_Array1<T>(a);
}
template <class T> Kept_Array2<T> kept(const cp::Array2<T> &a) {
    return Kept_Array2<T>(a);
}

// Each variable is named once: the copy and the restore go through the same list.
auto arrays() {
    // The tuple holds references to the live arrays, not copies. An array left out of this list
    // would stay as the failed read made it.
    return std::tie(cp::data_file, cp::MIC_Format_Fichier, cp::KS_format, cp::nombre_de_points,
                    cp::X, cp::Y, cp::sigY, cp::coef_mult_X, cp::coef_mult_Y, cp::total_coef_mult_X,
                    cp::total_coef_mult_Y, cp::offset_X, cp::offset_Y, cp::total_offset_X,
                    cp::total_offset_Y, cp::fit_point, cp::code, cp::Xmin, cp::Xmax, cp::Ymin,
                    cp::Ymax, cp::diffractometer, cp::Moniteur, cp::step_size, cp::longueur_d_onde,
                    cp::p1, cp::p2, cp::temperature, cp::pattern, cp::set_pattern, cp::PRF_pattern,
                    cp::set_PRF_pattern, cp::ZLT_pattern, cp::set_ZLT_pattern, cp::MIC_pattern,
                    cp::set_MIC_pattern, cp::trace_pattern, cp::H_ref, cp::ALOW, cp::AHIGH,
                    cp::sigma, cp::raw_sigma, cp::tmp_ALOW, cp::tmp_AHIGH, cp::tmp_X, cp::tempo_X,
                    cp::tmp_Y, cp::tempo_Y, cp::tmp_sigY, cp::tmp_int);
}

// What the readers and the dispatcher set beside the arrays, which the plot and the next read
// go by.
auto scalars() {
    // These are references too, so assigning a tuple of values to the result writes straight into
    // the variables.
    return std::tie(
        cp::Max_Patterns, cp::Max_Points, cp::Max_Refl, cp::nb_excluded_regions, cp::NPAT,
        cp::nb_data_files, cp::nb_extra_patterns, cp::selected_pattern, cp::room_for_extra,
        cp::title_text, cp::x_legend_text, cp::y_legend_text, cp::data_2theta, cp::data_tof,
        cp::data_energy, cp::data_cps, cp::x_space, cp::raw_data_read, cp::working_directory,
        cp::current_file_name, cp::sigma_arrays, cp::scan_series_data, cp::scan_axis_data,
        cp::uxd_reading, cp::asc_file, cp::csv_file, cp::dql_file, cp::jcp_file, cp::txt_file,
        cp::udf_file, cp::uxd_file, cp::xrdml_file, cp::plot_step, cp::first_drawn_pattern,
        cp::last_drawn_pattern, is_multi_column_file, is_7m5_file, is_xkd_file, is_4h9_file,
        is_esrf_multi_file, is_instrm14_file, is_socabim_file, is_baxs_file, several_patterns_read,
        legends_fixed, same_wavelength, common_wavelength, tmp_npts, pattern1_2theta, pattern1_tof,
        pattern1_title, pattern1_file_name, gsas_x_unit, file_has_sigma_columns);
}

auto copy_of_arrays() {
    return std::apply([](const auto &...a) { return std::make_tuple(kept(a)...); }, arrays());
}

// make_tuple turns the references into values of their own; a tuple of references here would
// follow the read instead of keeping what preceded it.
auto copy_of_scalars() {
    return std::apply([](const auto &...v) { return std::make_tuple(v...); }, scalars());
}

} // namespace

// The member initialisers take the copy, so constructing a Parts is what fixes the state to go
// back to. It must therefore be made before the read changes anything.
struct Kept_Store::Parts {
    decltype(copy_of_arrays()) arrays = copy_of_arrays();
    decltype(copy_of_scalars()) values = copy_of_scalars();
    // The four wavelengths are kept apart because make_tuple would store only a pointer to them,
    // not their values.
    std::array<float, 4> wave{cp::wave[0], cp::wave[1], cp::wave[2], cp::wave[3]};
};

Kept_Store::Kept_Store() : parts_(std::make_unique<Parts>()) {}

// Defined here, where Parts is a complete type, as the unique_ptr needs for deleting it.
Kept_Store::~Kept_Store() = default;

// The copies are read and not moved out, so the kept state survives a restore and can be put back
// again.
void Kept_Store::restore() const {
    std::apply(
        [this](auto &...a) {
            // Both packs come from the order of arrays() and advance together, which pairs each
            // copy with the array it was taken from.
            std::apply([&a...](const auto &...k) { (k.put(a), ...); }, parts_->arrays);
        },
        arrays());
    scalars() = parts_->values;
    std::copy(parts_->wave.begin(), parts_->wave.end(), cp::wave);
}

} // namespace curvista_data_files
