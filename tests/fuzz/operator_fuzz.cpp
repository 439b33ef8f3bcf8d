// Operator texts: Jones-faithful operators ("x,-y,z+1/2"), magnetic operators, symmetry
// translation codes, the b-factor relations of an operator and the orbit of a position text.
// Input: the first byte chooses the group of the orbit, the rest is the text.
#include <array>

#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/fuzz/fuzz_support.h"

namespace cs = lkrn_crystallographic_symmetry;

namespace {

const cs::Space_Group_Type &group(unsigned k) {
    static const std::array<cs::Space_Group_Type, 4> groups = [] {
        std::array<cs::Space_Group_Type, 4> g;
        const char *names[] = {"P 1", "P 21/c", "F m -3 m", "R -3 c"};
        for (int i = 0; i < 4; ++i)
            cs::Set_SpaceGroup(names[i], g[i]);
        return g;
    }();
    return groups[k % groups.size()];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || size > 1024)
        return 0;
    const cs::Space_Group_Type &sg = group(data[0]);
    std::string_view text = lkrn_fuzz::as_text(data + 1, size - 1);

    cs::Rot3 rot{};
    cs::Vec3f tr{};
    cs::read_xsym(text, 1, rot, &tr);
    int time_rev = 0;
    cs::read_msymm(text, rot, time_rev);
    int num_op = 0;
    cs::read_symtrans_code(text, num_op, tr);
    (void)cs::symmetry_symbol_xyz(text);
    std::array<int, 6> codes{};
    std::array<float, 6> mult{};
    cs::sym_b_relations_st(text, codes, mult);

    std::vector<std::string> orbit(192);
    int count = -1;
    cs::wyckoff_orbit(sg, text, count, orbit);
    lkrn_fuzz::check(count >= 0 && count <= sg.Multiplicity && count <= 192,
                     "an orbit has at most the multiplicity of its group");
    return 0;
}
