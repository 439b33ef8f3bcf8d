// The structure files: Read_Structure_File as LKF, CIF, control-file phase and SHELX,
// the molecular crystals of LKF files, the magnetic CIF reader and the LKF magnetic block.
// Input: the first byte chooses the reader, the rest is the file. A structure that reads
// keeps its atoms inside its list.
#include <array>
#include <fstream>
#include <string>

#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/molecules/molecules.h"
#include "library/structure_files/structure_files.h"
#include "tests/fuzz/fuzz_support.h"

namespace sf = lkrn_structure_files;
namespace ms = lkrn_magnetic_symmetry;

namespace {

struct Reader {
    const char *mode; // "mol", "mcif" and "mag" are the special readers
    const char *extension;
};

constexpr std::array<Reader, 7> Readers{{{"lkf", ".lkf"},
                                         {"cif", ".cif"},
                                         {"pcr", ".pcr"},
                                         {"shx", ".ins"},
                                         {"mol", ".lkf"},
                                         {"mcif", ".mcif"},
                                         {"mag", ".lkf"}}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || size > 32768)
        return 0;
    const Reader &r = Readers[data[0] % Readers.size()];
    const std::string file = lkrn_fuzz::scratch_file(std::string("s") + r.extension);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char *>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    const std::string_view mode = r.mode;
    const std::optional<int> phase =
        (data[0] & 0x80) != 0 ? std::optional<int>(1 + (data[0] >> 4 & 3)) : std::nullopt;
    if (mode == "mol") {
        lkrn_molecules::Molecular_Crystal_Type crystal;
        sf::Read_Structure_File_Mol(file, crystal, std::nullopt, phase);
        return 0;
    }
    if (mode == "mcif") {
        lkrn_crystal_metrics::Cell_Type cell;
        ms::Magnetic_Space_Group_Type group;
        lkrn_atoms::Matom_List_Type atoms;
        ms::Read_Magnetic_Cif(file, cell, group, atoms);
        return 0;
    }
    if (mode == "mag") {
        sf::File_List_Type lines;
        sf::File_To_FileList(file, lines);
        int first = 0, last = 0;
        ms::Magnetic_Symmetry_K_Type mag;
        lkrn_atoms::Matom_List_Type atoms;
        ms::Shubnikov_Group_Type shub;
        ms::Magdom_Type domains;
        ms::Read_Magnetic_Structure_Lkf(lines, first, last, mag, atoms, &shub, &domains);
        return 0;
    }
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystallographic_symmetry::Space_Group_Type spg;
    lkrn_atoms::Atom_List_Type atoms;
    sf::Job_Info_Type info;
    sf::Read_Structure_File(file, cell, spg, atoms, mode, phase, &info);
    if (!sf::ERR_Form)
        lkrn_fuzz::check(atoms.Natoms >= 0 && atoms.Natoms <= static_cast<int>(atoms.Atom.size()),
                         "the atoms read lie inside the list");
    return 0;
}
