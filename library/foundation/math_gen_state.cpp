#include "library/foundation/math_gen.h"

#include "library/foundation/math_gen_detail.h"

namespace lkrn_math_general {

namespace detail {
void set_error(std::string_view message) {
    ERR_MathGen = true;
    message = message.substr(0, 150);
    while (!message.empty() && message.back() == ' ')
        message.remove_suffix(1);
    ERR_MathGen_Mess.assign(message);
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
