// Seeding of the uniform source from the user, through the numbered units.
#include "library/foundation/random_deviates.h"

#include <string>

#include "library/foundation/random_deviates_detail.h"
#include "library/runtime/units.h"

namespace lkrn_random_deviates {

void Set_Random_Seeds(int lun_in, int lun_out) {
    static_assert(Random_Seed_Size == 2, "the prompt, the read and the echo take two integers");
    init_err_random(); // a failed read reports through the pair
    lkrn_runtime::write_unit(6, "(a,i2,a)",
                             {" Enter ", Random_Seed_Size, " integers for random no. seeds: "});
    int seed[Random_Seed_Size] = {0, 0};
    if (lkrn_runtime::read_list_unit(lun_in, {seed[0], seed[1]}) != 0) {
        // keep the current sequence rather than restart it from a half-read seed
        detail::set_error("Error reading the random no. seeds");
        return;
    }
    lkrn_runtime::write_unit(lun_out, "(a,2i12)", {" Random no. seeds: ", seed[0], seed[1]});
    random_seed(seed);
}

} // namespace lkrn_random_deviates
