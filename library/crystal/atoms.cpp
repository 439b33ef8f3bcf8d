// Atom and magnetic-atom records and lists: initialisation, allocation, copies and the binary atom
// list.
#include "library/crystal/atoms.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>

#include "library/runtime/fixed_text.h"
#include "library/runtime/stream_io.h"
#include "library/runtime/units.h"

namespace lkrn_atoms {

// Clears the flag and its message together, so that an old text cannot be taken for a later error.
// The list routines below do not touch this state; they report through ier, ok or an emptied list.
void Init_Err_Atoms() {
    ERR_Atoms = false;
    ERR_Atoms_Mess.clear();
}

// Assigning a fresh record also resets the texts to their defaults, such as "." for Wyckoff and
// "isotr" for Thermal_Kind.
void Init_Atom(Atom_Type &A) {
    A = Atom_Type{};
}
// The defaults differ from those of Atom_Type: Mult starts at 1 instead of 0, and Info is empty
// instead of "None".
void Init_Matom(Matom_Type &A) {
    A = Matom_Type{};
}

void Allocate_Atom_List(int n, Atom_List_Type &A, int *ier) {
    A.Natoms = n;
    if (ier)
        *ier = 0;
    // The old records are dropped before the new ones are requested, so both need not fit in
    // memory at once. Nothing of the former list survives, even when n is unchanged.
    A.Atom.clear();
    A.Atom.shrink_to_fit();
    try {
        A.Atom.assign(static_cast<std::size_t>(std::max(n, 0)), Atom_Type{});
    } catch (const std::bad_alloc &) {
        A.Natoms = 0;
        if (ier)
            *ier = -1;
    }
}

// A failed allocation leaves an empty list with no atoms.
void Allocate_Matom_List(int n, Matom_List_Type &A, std::optional<float> field,
                         std::optional<Vec3> direction) {
    A.Natoms = n;
    A.Field_Induced = false;
    A.Field_Strength = 0.0f;
    A.Field_Direction = Vec3{0.0f, 0.0f, 1.0f};
    A.Atom.clear();
    A.Atom.shrink_to_fit();
    // Passing a field marks the list as field-induced whatever its strength, 0.0 included. A
    // direction is stored as given, without normalising, and on its own does not set the flag.
    if (field) {
        A.Field_Induced = true;
        A.Field_Strength = *field;
    }
    if (direction)
        A.Field_Direction = *direction;
    try {
        A.Atom.assign(static_cast<std::size_t>(std::max(n, 0)), Matom_Type{});
    } catch (const std::bad_alloc &) {
        A.Natoms = 0;
    }
}

void Deallocate_Atom_List(Atom_List_Type &A) {
    A.Atom.clear();
    A.Atom.shrink_to_fit();
}

void Deallocate_Matom_List(Matom_List_Type &A) {
    A.Atom.clear();
    A.Atom.shrink_to_fit();
}

void Copy_Atom_List(const Atom_List_Type &A, Atom_List_Type &Ac) {
    // Without this test a copy onto itself would clear the source before reading it.
    if (&A == &Ac)
        return;
    Ac.Atom.clear();
    Ac.Atom.shrink_to_fit();
    // The count stays 0 until all records are copied, so a failure on the way cannot leave a count
    // without its atoms.
    Ac.Natoms = 0;
    try {
        const std::size_t n = static_cast<std::size_t>(std::max(A.Natoms, 0));
        Ac.Atom.assign(n, Atom_Type{});
        // The shorter of count and vector limits the copy: with Natoms 5 and 3 stored records, 3
        // are copied and the last 2 keep the defaults.
        std::copy_n(A.Atom.begin(), std::min(n, A.Atom.size()), Ac.Atom.begin());
        Ac.Natoms = A.Natoms;
    } catch (const std::bad_alloc &) {
        // Copying the texts of a record can also run out of memory, after the vector has been
        // sized, so the partly filled records are removed here.
        Ac.Atom.clear();
    }
}

namespace {

// The sum of the widths pack_atom writes, from the 20 bytes of Label to the 40 of Info. A field
// added, dropped or resized must change this number, pack_atom and unpack_atom together.
constexpr std::size_t atom_record_size = 599;

// Writes fields one after another through a moving pointer. It does not know where the buffer
// ends, so the caller must supply room for everything it packs.
class Packer {
public:
    explicit Packer(unsigned char *p) : p_(p) {}
    void text(const std::string &s, std::size_t w) {
        for (std::size_t i = 0; i < w; ++i)
            *p_++ = i < s.size() ? static_cast<unsigned char>(s[i]) : ' ';
    }
    // Shifting the bytes out, lowest first, makes the file independent of the byte order of the
    // machine: 258 is written as 2, 1, 0, 0.
    void i32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int b = 0; b < 4; ++b)
            *p_++ = static_cast<unsigned char>((u >> (8 * b)) & 0xFFu);
    }
    // Copies the bit pattern, so a value comes back exactly as it was.
    void f32(float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        i32(static_cast<std::int32_t>(u));
    }
    template <class T, std::size_t N> void f32s(const std::array<T, N> &a) {
        for (T v : a)
            f32(v);
    }
    void f32s(const Vec3 &a) {
        for (float v : a)
            f32(v);
    }
    template <std::size_t N> void i32s(const std::array<int, N> &a) {
        for (int v : a)
            i32(v);
    }

private:
    unsigned char *p_;
};

// The mirror of Packer: the calls must follow the same order and widths, as the record carries no
// field names or separators.
class Unpacker {
public:
    explicit Unpacker(const unsigned char *p) : p_(p) {}
    std::string text(std::size_t w) {
        std::string s(reinterpret_cast<const char *>(p_), w);
        p_ += w;
        // Removes the padding that Packer::text added; blanks that ended the original text are
        // lost with it.
        s.resize(lkrn_text::len_trim(s));
        return s;
    }
    std::int32_t i32() {
        std::uint32_t u = 0;
        // Each byte is widened to unsigned before the shift, as a high byte of 128 or more would
        // not fit a signed int.
        for (int b = 0; b < 4; ++b)
            u |= static_cast<std::uint32_t>(*p_++) << (8 * b);
        return static_cast<std::int32_t>(u);
    }
    float f32() {
        const std::uint32_t u = static_cast<std::uint32_t>(i32());
        float v;
        std::memcpy(&v, &u, 4);
        return v;
    }
    template <std::size_t N> void f32s(std::array<float, N> &a) {
        for (float &v : a)
            v = f32();
    }
    void f32s(Vec3 &a) {
        for (float &v : a)
            v = f32();
    }
    template <std::size_t N> void i32s(std::array<int, N> &a) {
        for (int &v : a)
            v = i32();
    }

private:
    const unsigned char *p_;
};

// The order of these calls is the file format. Wyckoff is not part of the record.
void pack_atom(const Atom_Type &a, unsigned char *b) {
    Packer p(b);
    p.text(a.Label, 20);
    p.text(a.Chem_Symbol, 2);
    p.text(a.Scatt_Symbol, 4);
    p.i32(a.Active ? -1 : 0);
    p.i32(a.Atomic_Number);
    p.i32(a.Mult);
    p.f32s(a.X);
    p.f32s(a.X_Std);
    p.f32s(a.X_Multiplier);
    p.i32s(a.X_Code);
    p.f32(a.Occ);
    p.f32(a.Occ_Std);
    p.f32(a.Occ_Multiplier);
    p.i32(a.Occ_Code);
    p.f32(a.Biso);
    p.f32(a.Biso_Std);
    p.f32(a.Biso_Multiplier);
    p.i32(a.Biso_Code);
    p.text(a.U_Kind, 4);
    p.text(a.Thermal_Kind, 5);
    p.f32s(a.U);
    p.f32s(a.U_Std);
    p.f32(a.Ueq);
    p.f32s(a.U_Multiplier);
    p.i32s(a.U_Code);
    p.f32(a.Charge);
    p.f32(a.Moment);
    p.i32s(a.Ind);
    p.i32(a.N_Free);
    p.f32s(a.Free);
    p.f32s(a.Free_Multiplier);
    p.i32s(a.Free_Code);
    p.text(a.Info, 40);
}

void unpack_atom(const unsigned char *b, Atom_Type &a) {
    Unpacker p(b);
    a.Label = p.text(20);
    a.Chem_Symbol = p.text(2);
    a.Scatt_Symbol = p.text(4);
    // Any nonzero value counts as active, not just the -1 that pack_atom writes.
    a.Active = p.i32() != 0;
    a.Atomic_Number = p.i32();
    a.Mult = p.i32();
    p.f32s(a.X);
    p.f32s(a.X_Std);
    p.f32s(a.X_Multiplier);
    p.i32s(a.X_Code);
    a.Occ = p.f32();
    a.Occ_Std = p.f32();
    a.Occ_Multiplier = p.f32();
    a.Occ_Code = p.i32();
    a.Biso = p.f32();
    a.Biso_Std = p.f32();
    a.Biso_Multiplier = p.f32();
    a.Biso_Code = p.i32();
    a.U_Kind = p.text(4);
    a.Thermal_Kind = p.text(5);
    p.f32s(a.U);
    p.f32s(a.U_Std);
    a.Ueq = p.f32();
    p.f32s(a.U_Multiplier);
    p.i32s(a.U_Code);
    a.Charge = p.f32();
    a.Moment = p.f32();
    p.i32s(a.Ind);
    a.N_Free = p.i32();
    p.f32s(a.Free);
    p.f32s(a.Free_Multiplier);
    p.i32s(a.Free_Code);
    a.Info = p.text(40);
}

} // namespace

void Write_Bin_Atom_List(const Atom_List_Type &A, int lun) {
    lkrn_runtime::stream_write(lun, static_cast<std::int32_t>(A.Natoms));
    if (A.Natoms <= 0)
        return;
    // One buffer serves all atoms, because pack_atom overwrites every byte of it.
    std::string rec(atom_record_size, '\0');
    const std::size_t n = std::min(static_cast<std::size_t>(A.Natoms), A.Atom.size());
    for (std::size_t i = 0; i < n; ++i) {
        pack_atom(A.Atom[i], reinterpret_cast<unsigned char *>(rec.data()));
        lkrn_runtime::stream_write(lun, std::string_view(rec));
    }
}

namespace {

// Whether the file behind lun is long enough for n atom records after the count.
// A unit without a file of known size is not refused here: the reads then fail.
bool file_can_hold(int lun, std::int32_t n) {
    const std::optional<std::string> name = lkrn_runtime::unit_file(lun);
    if (!name)
        return true;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(*name, ec);
    if (ec)
        return true;
    // The 4 bytes are the count. Division rounds down, so a partial record does not count: 1202
    // bytes leave 1198, room for 2 atoms, while 1201 bytes leave room for 1. The caller passes
    // only positive n, since a negative one would turn into a huge unsigned number.
    const std::uintmax_t room = size > 4 ? size - 4 : 0;
    return static_cast<std::uintmax_t>(n) <= room / atom_record_size;
}

} // namespace

void Read_Bin_Atom_List(Atom_List_Type &A, int lun, bool &ok) {
    ok = true;
    std::int32_t n = 0;
    if (lkrn_runtime::stream_read(lun, n) != 0) {
        ok = false;
        return;
    }
    A.Natoms = n;
    if (n == 0)
        return;
    // The count is the file's to announce but not to make us allocate for: a list
    // longer than the rest of the file can hold is refused before any allocation.
    if (n > 0 && !file_can_hold(lun, n)) {
        A.Natoms = 0;
        A.Atom.clear();
        A.Atom.shrink_to_fit();
        ok = false;
        return;
    }
    A.Atom.clear();
    A.Atom.shrink_to_fit();
    try {
        A.Atom.assign(static_cast<std::size_t>(std::max(n, 0)), Atom_Type{});
    } catch (const std::bad_alloc &) {
        A.Natoms = 0;
        ok = false;
        return;
    }
    std::string rec(atom_record_size, '\0');
    // The string's length sets how much is expected per atom. If a read fails, ok turns false, the
    // atoms before it stay filled and the rest keep their defaults, so check ok before using the
    // list. Wyckoff keeps its default "." in each atom.
    for (Atom_Type &a : A.Atom) {
        if (lkrn_runtime::stream_read(lun, rec) != 0) {
            ok = false;
            return;
        }
        unpack_atom(reinterpret_cast<const unsigned char *>(rec.data()), a);
    }
}

} // namespace lkrn_atoms
