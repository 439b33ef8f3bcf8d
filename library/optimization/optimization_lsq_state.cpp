// The module state's helpers: matrix storage, the error text, names and the inversion.
#include "library/optimization/optimization_lsq.h"

#include <algorithm>

#include "library/foundation/math_gen.h"
#include "library/optimization/optimization_lsq_detail.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_optimization_lsq {

namespace {

Lsq_Inversion inversion = &lkrn_math_general::invert_matrix;

void grow(Dense_Matrix<float> &a, std::size_t n) {
    if (a.rows() >= n && a.cols() >= n)
        return;
    Dense_Matrix<float> b(n, n, 0.0f);
    for (std::size_t j = 0; j < std::min(a.cols(), n); ++j)
        for (std::size_t i = 0; i < std::min(a.rows(), n); ++i)
            b(i, j) = a(i, j);
    a = std::move(b);
}

} // namespace

void set_lsq_inversion(Lsq_Inversion f) {
    inversion = f ? f : &lkrn_math_general::invert_matrix;
}

namespace detail {

void invert_in_place(Dense_Matrix<float> &a, bool &singular) {
    singular = false;
    inversion(a, a, singular, nullptr);
}

void grow_matrices(int n) {
    const auto un = static_cast<std::size_t>(std::clamp(n, 0, Max_Free_Par));
    grow(lsq_curvature, un);
    grow(lsq_correlation, un);
}

void size_matrices(int n) {
    const auto un = static_cast<std::size_t>(std::clamp(n, 0, Max_Free_Par));
    lsq_curvature.assign(un, un, 0.0f);
    // The scaled matrix keeps the last inverse until a new one replaces it.
    if (lsq_correlation.rows() != un || lsq_correlation.cols() != un)
        lsq_correlation.assign(un, un, 0.0f);
}

void set_error_text(std::string_view text) {
    lsq_error_text = std::string(lkrn_text::trim_right(text.substr(0, 150)));
}

std::string stored_name(std::string_view name) {
    return std::string(lkrn_text::trim_right(name.substr(0, name_length)));
}

int par_capacity(const Lsq_Parameter_Vector &vs) {
    const std::size_t cap =
        std::min({vs.mult.size(), vs.value.size(), vs.sigma.size(), vs.deriv.size(), vs.code.size(),
                  vs.name.size(), std::size_t(Max_Free_Par)});
    return static_cast<int>(cap);
}

} // namespace detail

} // namespace lkrn_optimization_lsq
