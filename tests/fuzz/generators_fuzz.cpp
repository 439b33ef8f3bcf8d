// Groups from generator lists (GEN) and from full operator lists (FIX), the generator check
// and the generator symbol. Input: the first byte chooses GEN or FIX, the rest holds one
// operator a line.
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/fuzz/fuzz_support.h"

namespace cs = lkrn_crystallographic_symmetry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || size > 2048)
        return 0;
    const bool fix = data[0] & 1u;
    std::vector<std::string> gens;
    for (auto l : lkrn_fuzz::lines(lkrn_fuzz::as_text(data + 1, size - 1)))
        if (gens.size() < (fix ? 192u : 24u))
            gens.emplace_back(l);
    const int n = static_cast<int>(gens.size());
    for (const auto &g : gens) {
        bool valid = false;
        cs::check_generator(g, valid);
    }
    if (!fix) {
        std::string symbol;
        cs::get_gensymb_from_gener(gens, n, symbol);
    }
    cs::Space_Group_Type sg;
    cs::Set_SpaceGroup("", sg, &gens, n, fix ? "FIX" : "GEN");
    if (!cs::ERR_Symm) {
        // A group in a cell of many old ones keeps up to 192 centring vectors, each with the
        // operators of its point group: 48 x 192 at the most.
        lkrn_fuzz::check(sg.Multiplicity >= 1 && sg.Multiplicity <= 48 * 192 &&
                             sg.Multiplicity <= static_cast<int>(sg.SymOp.size()) &&
                             sg.Multiplicity <= static_cast<int>(sg.SymopSymb.size()),
                         "the operators of a group stay within its arrays");
        lkrn_fuzz::check(sg.Num_Centring >= 1 &&
                             sg.Num_Centring <= static_cast<int>(sg.Latt_trans.size()),
                         "the centring vectors stay within their array");
    }
    return 0;
}
