// Set_SpaceGroup by number, HM symbol or Hall symbol, with each explicit mode.
// Input: the first byte chooses the mode, the rest is the symbol.
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/fuzz/fuzz_support.h"

namespace cs = lkrn_crystallographic_symmetry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || size > 256)
        return 0;
    static const char *modes[] = {nullptr, "HMS", "HAL", "ITC"};
    const char *mode = modes[data[0] % 4];
    std::string_view text = lkrn_fuzz::as_text(data + 1, size - 1);
    cs::Space_Group_Type sg;
    if (mode)
        cs::Set_SpaceGroup(text, sg, nullptr, std::nullopt, mode);
    else
        cs::Set_SpaceGroup(text, sg);
    if (!cs::ERR_Symm) {
        lkrn_fuzz::check(sg.Multiplicity >= 1 && sg.Multiplicity <= 192 &&
                             sg.Multiplicity <= static_cast<int>(sg.SymOp.size()) &&
                             sg.Multiplicity <= static_cast<int>(sg.SymopSymb.size()),
                         "the operators of a group stay within its arrays", sg.HM_Symbol);
        lkrn_fuzz::check(sg.Num_Centring >= 1 &&
                             sg.Num_Centring <= static_cast<int>(sg.Latt_trans.size()),
                         "the centring vectors stay within their array", sg.HM_Symbol);
    }
    return 0;
}
