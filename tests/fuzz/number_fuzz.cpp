// The number and fraction readers of the string utilities: getnum, getnum_std,
// read_fract, get_num_string, get_mat_from_symb, get_transf, getword and cutst.
#include <array>

#include "library/foundation/string_util.h"
#include "tests/fuzz/fuzz_support.h"

namespace su = lkrn_string_utilities;

// Runs every reader on the same text, so one input exercises them all. Only the counts and lengths
// they report are checked; the values read are not. Empty input goes through too, as no byte is
// taken to choose a reader.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 4096)
        return 0;
    std::string_view text = lkrn_fuzz::as_text(data, size);

    std::array<float, 8> vet{};
    std::array<int, 8> ivet{};
    // Starting at -1, outside the accepted 0 to 8, makes the check fail if getnum returns without
    // setting its count.
    int iv = -1;
    su::getnum(text, vet, ivet, iv);
    lkrn_fuzz::check(iv >= 0 && iv <= static_cast<int>(vet.size()), "getnum count in the array");

    std::array<float, 8> value{}, sigma{};
    int ic = -1;
    su::getnum_std(text, value, sigma, ic);
    lkrn_fuzz::check(ic >= 0 && ic <= static_cast<int>(value.size()),
                     "getnum_std count in the array");

    float v = 0;
    su::read_fract(text, v);

    std::array<float, 3> coef{};
    su::get_num_string(text, coef, "xyz");
    std::array<std::array<float, 3>, 3> mat{};
    su::get_mat_from_symb(text, mat, "xyz");
    std::array<float, 3> shift{};
    su::get_transf(text, mat, shift);

    std::array<std::string, 6> words;
    int iwrd = -1;
    su::getword(text, words, iwrd);
    lkrn_fuzz::check(iwrd >= 0 && iwrd <= static_cast<int>(words.size()),
                     "getword count in the array");

    // cutst works on a string of its own here, since text only views the input bytes. The lengths
    // are compared with the sizes after the call, so they must describe both strings as cutst
    // leaves them.
    std::string line1(text), line2;
    int n1 = 0, n2 = 0;
    su::cutst(line1, &n1, &line2, &n2);
    lkrn_fuzz::check(n1 == static_cast<int>(line1.size()) && n2 == static_cast<int>(line2.size()),
                     "cutst lengths are those of its texts");
    return 0;
}
