// Powdraw's input file: p.lkf, or p.cif when the first byte is odd, read into the program's
// state through the structure-file reader and Powdraw's keywords. A file that fails leaves the
// state's structure as it was; one that reads leaves atoms and their count agreeing.
#include <string>

#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/powdraw/powdraw.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::string name = (data[0] & 1) != 0 ? "p.cif" : "p.lkf";
    return lkrn_fuzz::fuzz_tool(data + 1, size - 1, 65536, name, [&] {
        lkrn_powdraw::Messages.error = [](std::string_view) {};
        lkrn_powdraw::Messages.info = [](std::string_view) {};
        lkrn_powdraw::State = lkrn_powdraw::Powdraw_State{};
        lkrn_powdraw::Set_Powder_Defaults(lkrn_powdraw::State);
        lkrn_powdraw::State.input_file = name;
        lkrn_powdraw::Read_Powder_LKF();
        const lkrn_powdraw::Powdraw_State &s = lkrn_powdraw::State;
        if (s.state == 0)
            lkrn_fuzz::check(s.atoms.Natoms >= 0 &&
                                 static_cast<std::size_t>(s.atoms.Natoms) <= s.atoms.Atom.size(),
                             "the atoms inside their list");
        else
            lkrn_fuzz::check(s.atoms.Natoms == 0, "a file that fails leaves no atoms");
    });
}
