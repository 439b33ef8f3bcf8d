// Error pair and shared tolerance of the general mathematics.
#include "library/foundation/math_gen.h"

#include "library/foundation/math_gen_detail.h"
#include "library/runtime/error_pair.h"

namespace lkrn_math_general {

namespace detail {
void set_error(std::string_view message) {
    lkrn_error::set_error_pair(ERR_MathGen, ERR_MathGen_Mess, message);
}
} // namespace detail

void init_err_mathgen() {
    ERR_MathGen = false;
    ERR_MathGen_Mess.clear();
}

void set_epsg(float a) {
    epsg = a;
}

void set_epsg_default() {
    epsg = 1.0E-5f;
}

} // namespace lkrn_math_general
