// FIX, VARY and EQUAL on free atoms, the instruction reader and the copy-back.
#include "library/refcodes/refcodes.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/string_util.h"
#include "library/refcodes/refcodes_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_refcodes {

namespace {

using lkrn_atoms::Atom_Type;
namespace su = lkrn_string_utilities;

// A view of one refinable quantity of an atom. The pointers lead into the atom itself, so a copied
// Field still writes to that atom, and it must not be used after the atom list is resized or the
// atom is moved.
struct Field {
    int *code;
    float *mult;
    float *value;
    float *std;
};

// Fields in the removal and relation order: x, y, z, Biso, Occ, u(1..6).
std::array<Field, 11> fields_of(Atom_Type &a) {
    // Slot numbers are one less than the code-names 1 to 11: Biso is slot 3 for code-name 4, Occ
    // is slot 4 for code-name 5, and the u terms fill slots 5 to 10. named_field depends on this
    // order.
    std::array<Field, 11> f{};
    for (int i = 0; i < 3; ++i)
        f[i] = {&a.X_Code[i], &a.X_Multiplier[i], &a.X[i], &a.X_Std[i]};
    f[3] = {&a.Biso_Code, &a.Biso_Multiplier, &a.Biso, &a.Biso_Std};
    f[4] = {&a.Occ_Code, &a.Occ_Multiplier, &a.Occ, &a.Occ_Std};
    for (int j = 0; j < 6; ++j)
        f[5 + j] = {&a.U_Code[j], &a.U_Multiplier[j], &a.U[j], &a.U_Std[j]};
    return f;
}

// Takes the smaller of the declared count and the real container size, so a Natoms larger than the
// list cannot lead a loop past its end.
int natoms(const Atom_List_Type &atoms) {
    return std::min(atoms.Natoms, static_cast<int>(atoms.Atom.size()));
}

// Limits, step and boundary condition travel together. The member order matters because the
// callers fill it by position as lower, upper, step, condition.
struct Bounds {
    float lower, upper, step;
    int condition;
};

// Parameter numbers are 1-based and the vector's arrays 0-based, so parameter 1 lands in slot 0.
// The number n must be at least 1, and the callers check the capacity before they come here.
void fill_entry(int n, float value, const std::string &name, const Bounds &b, int owner) {
    Refinable_Vector_Type &v = Refinable_Vector;
    v.value[n - 1] = value;
    v.name[n - 1] = name;
    v.limits[n - 1] = {b.lower, b.upper, b.step};
    v.condition[n - 1] = b.condition;
    v.owner[n - 1] = owner;
}

// Besides answering, this sets the error text when the vector is full. Callers therefore only need
// to return, and some call it just for that message.
bool vector_full(const std::string &name) {
    if (Refinable_Vector.param_count < Refinable_Vector.capacity)
        return false;
    detail::set_error("No room in the refinable vector (capacity " +
                      lkrn_runtime::int_text(Refinable_Vector.capacity) + ") for " + name);
    return true;
}

// Frees a field that no site symmetry restricts, used for Occ and Biso. A field that already has a
// code is left as it is, including its stored limits. The room check precedes any change, so a
// full vector leaves both the atom and the count untouched.
void free_plain(Atom_Type &a, int atom, int &code, float &mult, float value,
                std::string_view code_name, const Bounds &b) {
    if (code != 0)
        return;
    const std::string name = detail::param_name(code_name, a.Label);
    if (vector_full(name))
        return;
    const int n = ++Refinable_Vector.param_count;
    mult = 1.0f;
    code = n;
    fill_entry(n, value, name, b, atom);
}

// Takes back a number the site-symmetry routine handed out beyond the capacity.
template <std::size_t N> void drop_code(std::array<int, N> &codes, int n) {
    // All fields holding the number are cleared, not just the requested one, since the symmetry
    // routine can give several tied terms the same number.
    for (int &c : codes)
        if (c == n)
            c = 0;
}

// Frees coordinate i and lets the site symmetry decide which other coordinates share its
// parameter. A coordinate that already has a code returns at once, so when freeing x also gives y
// a code, a following call for y does nothing.
void free_coordinate(Atom_Type &a, int atom, int i, const Space_Group_Type &SpG, const Bounds &b) {
    if (a.X_Code[i] != 0)
        return;
    a.X_Multiplier[i] = 1.0f;
    Refinable_Vector_Type &v = Refinable_Vector;
    std::array<int, 3> codes = a.X_Code;
    lkrn_vec3::Vec3 mult = a.X_Multiplier;
    Site_Position_Constraints(a.X, SpG, v.param_count, codes, mult);
    a.X_Code = codes;
    a.X_Multiplier = mult;
    const std::string name = detail::param_name(Code_Name_Table[i], a.Label);
    // Holding the newest number means that coordinate i became a parameter of its own and needs a
    // vector entry. Otherwise the number is given back below, which keeps param_count equal to the
    // entries really filled.
    if (a.X_Code[i] == v.param_count) {
        // The number was handed out before any room check, so it is undone here. With capacity 100
        // and a count of 101, the count returns to 100, vector_full reports the lack of room, and
        // drop_code clears each coordinate holding 101.
        if (v.param_count > v.capacity) {
            --v.param_count;
            vector_full(name);
            drop_code(a.X_Code, v.param_count + 1);
            return;
        }
        fill_entry(v.param_count, a.X[i], name, b, atom);
    } else {
        --v.param_count;
    }
}

// Frees the single anisotropic term j, with j from 0 to 5. As with coordinates, the symmetry
// routine hands out the number first, and it is kept only if term j received it and the vector has
// room.
void free_term(Atom_Type &a, int atom, int j, const Space_Group_Type &SpG, const Bounds &b) {
    if (a.U_Code[j] != 0)
        return;
    // The site-symmetry routine numbers every uncoded term whose multiplier is not
    // zero and leaves all multipliers set: after one term's step the next would
    // number every remaining term, past the vector. Only term j is being freed.
    for (std::size_t k = 0; k < 6; ++k)
        if (a.U_Code[k] == 0)
            a.U_Multiplier[k] = 0.0f;
    // Must follow the loop above, which has just zeroed this multiplier along with those of the
    // other uncoded terms.
    a.U_Multiplier[j] = 1.0f;
    Refinable_Vector_Type &v = Refinable_Vector;
    Site_Beta_Constraints(a.X, a.U, SpG, v.param_count, a.U_Code, a.U_Multiplier);
    const std::string name = detail::param_name(Code_Name_Table[5 + j], a.Label);
    if (a.U_Code[j] == v.param_count) {
        if (v.param_count > v.capacity) {
            --v.param_count;
            vector_full(name);
            drop_code(a.U_Code, v.param_count + 1);
            return;
        }
        fill_entry(v.param_count, a.U[j], name, b, atom);
    } else {
        --v.param_count;
    }
}

// Frees all six anisotropic terms in one call of the symmetry routine, then assigns the final
// numbers itself so that they follow the existing parameters without gaps and each one passes the
// capacity check.
void free_block(Atom_Type &a, int atom, const Space_Group_Type &SpG, const Bounds &b) {
    a.U_Multiplier.fill(1.0f);
    Refinable_Vector_Type &v = Refinable_Vector;
    const int saved = v.param_count;
    Site_Beta_Constraints(a.X, a.U, SpG, v.param_count, a.U_Code, a.U_Multiplier);
    // The count goes back to its old value so that the loop can raise it one entry at a time.
    // Codes above it are then recognised as newly handed out. With a saved count of 10 and terms
    // coded 12, 12, 14, the loop turns them into 11, 11, 12 and writes two entries.
    v.param_count = saved;
    for (int j = 0; j < 6; ++j) {
        // Skips terms that are fixed, that had a code before the call, or that an earlier pass of
        // this loop has already renumbered.
        if (a.U_Code[j] <= v.param_count)
            continue;
        const std::string name = detail::param_name(Code_Name_Table[5 + j], a.Label);
        const int handed = a.U_Code[j];
        if (vector_full(name)) {
            // Terms already numbered keep their entries. The remaining codes exceed the count and
            // would point at entries that do not exist, so they are cleared.
            for (int k = j; k < 6; ++k)
                if (a.U_Code[k] > v.param_count)
                    a.U_Code[k] = 0;
            return;
        }
        ++v.param_count;
        // Later terms tied to this one by the site symmetry follow its new number.
        for (int k = j; k < 6; ++k)
            if (a.U_Code[k] == handed)
                a.U_Code[k] = v.param_count;
        fill_entry(v.param_count, a.U[j], name, b, atom);
    }
}

// Fixing a field removes its parameter everywhere, so other fields tied to the same number become
// fixed too. A code of 0 means already fixed and needs no work.
void fix_field(int *code, Atom_List_Type &atoms) {
    if (*code != 0)
        Remove_Atom_Code(*code, atoms);
}

} // namespace

namespace detail {

// These three wrappers make the local routines callable from other sources. Unlike Set_Atom_Code
// they neither clear the error state nor check ranges, so the caller must pass a valid index;
// owner is the number stored with the vector entry.
void free_atom_coordinate(Atom_Type &a, int owner, int i, const Space_Group_Type &SpG, float low,
                          float high, float step, int condition) {
    free_coordinate(a, owner, i, SpG, {low, high, step, condition});
}

void free_atom_term(Atom_Type &a, int owner, int j, const Space_Group_Type &SpG, float low,
                    float high, float step, int condition) {
    free_term(a, owner, j, SpG, {low, high, step, condition});
}

void free_atom_block(Atom_Type &a, int owner, const Space_Group_Type &SpG, float low, float high,
                     float step, int condition) {
    free_block(a, owner, SpG, {low, high, step, condition});
}

} // namespace detail

// Removes parameter k from the atoms and closes the gap in the numbering. Codes 1, 2, 2, 3 with k
// = 2 become 1, 0, 0, 2. k is taken by value on purpose: callers pass an atom's own code, which is
// set to zero during the first pass.
void Remove_Atom_Code(int k, Atom_List_Type &atoms) {
    bool found = false;
    const int n = natoms(atoms);
    for (int i = 0; i < n; ++i)
        for (const Field &f : fields_of(atoms.Atom[static_cast<std::size_t>(i)]))
            if (*f.code == k) {
                *f.code = 0;
                *f.mult = 0.0f;
                found = true;
            }
    // Codes above k move down by one so that the atoms' numbering stays consecutive once parameter
    // k is gone.
    for (int i = 0; i < n; ++i)
        for (const Field &f : fields_of(atoms.Atom[static_cast<std::size_t>(i)]))
            if (*f.code > k)
                --*f.code;
    // The vector's own entry is dropped once, however many fields shared the parameter.
    if (found)
        Remove_Refinable_Param(k);
}

// Applies one FIX or VARY step to one atom. atom is 1-based. A directive from 1 to 5 selects a set
// of fields and ignores code_name; directive 0 selects by code_name. The keyword must be
// lower-case "fix" or "var", and other words change nothing beyond clearing the error state.
void Set_Atom_Code(int directive, std::string_view keyword, int atom, int code_name, float lower,
                   float upper, float step, int condition, Atom_List_Type &atoms,
                   const Space_Group_Type &SpG) {
    Reset_Codes_Error();
    if (atom < 1) {
        detail::set_error("Number of atom no defined");
        return;
    }
    if (atom > natoms(atoms)) {
        detail::set_error("Atom number " + lkrn_runtime::int_text(atom) + " outside the atom list");
        return;
    }
    const std::string_view key = lkrn_text::trim_right(keyword);
    Atom_Type &a = atoms.Atom[static_cast<std::size_t>(atom - 1)];
    // Negative selectors are ignored without an error. This also ensures that the subtractions
    // from code_name further down start from at least 1 once 0 has been refused.
    if (directive < 0 || (directive == 0 && code_name < 0))
        return;
    if (key == "fix") {
        auto fix_x = [&](int i) { fix_field(&a.X_Code[i], atoms); };
        auto fix_u = [&](int j) { fix_field(&a.U_Code[j], atoms); };
        switch (directive) {
        case 1:
            // Each step reads the code afresh, which matters because every removal renumbers the
            // rest. With x, y, z coded 4, 5, 6, fixing x leaves y at 4 and z at 5, then fixing y
            // leaves z at 4, which the last step removes.
            for (int i = 0; i < 3; ++i)
                fix_x(i);
            return;
        case 2:
            fix_field(&a.Occ_Code, atoms);
            return;
        case 3:
            fix_field(&a.Biso_Code, atoms);
            return;
        case 4:
            for (int j = 0; j < 6; ++j)
                fix_u(j);
            return;
        case 5:
            for (int i = 0; i < 3; ++i)
                fix_x(i);
            fix_field(&a.Occ_Code, atoms);
            fix_field(&a.Biso_Code, atoms);
            for (int j = 0; j < 6; ++j)
                fix_u(j);
            return;
        case 0:
            break;
        default:
            detail::set_error("Incompatible information for this type of variable ");
            return;
        }
        // Code-names 1 to 3 are the coordinates, 4 is Biso, 5 is Occ, 6 to 11 are the single u
        // terms, and 12 is the whole anisotropic block. The VARY branch below uses the same
        // scheme.
        if (code_name == 0)
            detail::set_error("Option not defined");
        else if (code_name <= 3)
            fix_x(code_name - 1);
        else if (code_name == 4)
            fix_field(&a.Biso_Code, atoms);
        else if (code_name == 5)
            fix_field(&a.Occ_Code, atoms);
        else if (code_name <= 11)
            fix_u(code_name - 6);
        else if (code_name == 12)
            for (int j = 0; j < 6; ++j)
                fix_u(j);
        else
            detail::set_error("Option not defined for this type of variable ");
        return;
    }
    if (key != "var")
        return;
    const Bounds b{lower, upper, step, condition};
    auto occ = [&]() { free_plain(a, atom, a.Occ_Code, a.Occ_Multiplier, a.Occ, "Occ_", b); };
    auto biso = [&]() { free_plain(a, atom, a.Biso_Code, a.Biso_Multiplier, a.Biso, "B_", b); };
    switch (directive) {
    case 1:
        for (int i = 0; i < 3; ++i)
            free_coordinate(a, atom, i, SpG, b);
        return;
    case 2:
        occ();
        return;
    case 3:
        biso();
        return;
    case 4:
        free_block(a, atom, SpG, b);
        return;
    case 5:
        // The order of the steps sets the order of the new parameter numbers: coordinates first,
        // then occupancy, Biso and the anisotropic terms.
        for (int i = 0; i < 3; ++i)
            free_coordinate(a, atom, i, SpG, b);
        occ();
        biso();
        free_block(a, atom, SpG, b);
        return;
    case 0:
        break;
    default:
        detail::set_error("Option Not defined by this type of variables");
        return;
    }
    if (code_name == 0)
        detail::set_error("Option not defined");
    else if (code_name <= 3)
        free_coordinate(a, atom, code_name - 1, SpG, b);
    else if (code_name == 4)
        biso();
    else if (code_name == 5)
        occ();
    else if (code_name <= 11)
        free_term(a, atom, code_name - 6, SpG, b);
    else if (code_name == 12)
        free_block(a, atom, SpG, b);
    else
        detail::set_error("Option Not defined by this type of variables");
}

namespace {

// Code and multiplier of an atom field named by code-name 1..11; nullptr otherwise.
Field named_field(Atom_Type &a, int cn) {
    auto f = fields_of(a);
    if (cn >= 1 && cn <= 3)
        return f[static_cast<std::size_t>(cn - 1)];
    if (cn == 4)
        return f[3];
    if (cn == 5)
        return f[4];
    if (cn >= 6 && cn <= 11)
        return f[static_cast<std::size_t>(cn - 1)];
    // The null pointers must not be followed. Equal_Atom_Codes keeps to this by turning away or
    // handling separately code-names 0, 12 and above before it uses the result.
    return {nullptr, nullptr, nullptr, nullptr};
}

} // namespace

// Ties one or more targets to the parameter of the first name. A number after a target is its
// multiplier; without one, the reference's multiplier is used. In "B_Fe1 B_Fe2 0.5 B_Fe3", B_Fe2
// gets 0.5 and B_Fe3 that of B_Fe1. An error stops the line, but targets tied before it stay tied.
void Equal_Atom_Codes(std::string_view text, Atom_List_Type &atoms) {
    Reset_Codes_Error();
    std::array<std::string, 30> w;
    int nw = 0;
    {
        // The string library's error state is global, so it is saved and put back around the call,
        // and splitting this line leaves no trace for other users of it.
        const bool se = su::ERR_String;
        const std::string sm = su::ERR_String_Mess;
        su::getword(text, w, nw);
        su::ERR_String = se;
        su::ERR_String_Mess = sm;
    }
    for (std::string &s : w)
        s = detail::cut_trim(s, 20);
    const std::string line(lkrn_text::trim(text));
    if (nw < 2) {
        detail::set_error("EQUAL keyword needs two labels: " + line);
        return;
    }
    const std::string &ref = w[0];
    if (ref.find('_') == std::string::npos) {
        detail::set_error("The name " + ref + " does not fit any known code-name of Latkern ");
        return;
    }
    const int ra = Find_Atom_Label(ref, atoms);
    if (ra == 0) {
        detail::set_error(" Atom label not found for " + line);
        return;
    }
    const int rc = Code_Name_Number(ref);
    if (rc == 0) {
        detail::set_error("Code-name not found for parameter name: " + ref);
        return;
    }
    if (rc >= 13) {
        detail::set_error("Incompatible Code-name for parameter name: " + ref);
        return;
    }
    // Read afresh after every removal, which may renumber or remove the reference.
    auto ref_code = [&]() {
        // A whole anisotropic block has no single code, so as a reference it yields 0 and is
        // refused by the check that follows.
        return rc == 12 ? 0 : *named_field(atoms.Atom[static_cast<std::size_t>(ra - 1)], rc).code;
    };
    if (ref_code() == 0) {
        detail::set_error("No refinable parameter was selected for " + ref);
        return;
    }
    // Reaching this point means rc lies between 1 and 11, so the pointer is valid. The multiplier
    // is read once, before any tie is made, and serves as the default for every target.
    const float m = *named_field(atoms.Atom[static_cast<std::size_t>(ra - 1)], rc).mult;
    int p = 2;
    while (p <= nw) {
        const std::string &tw = w[static_cast<std::size_t>(p - 1)];
        if (tw.find('_') == std::string::npos) {
            detail::set_error("No Latkern code-name was found for " + tw);
            return;
        }
        const int ta = Find_Atom_Label(tw, atoms);
        if (ta == 0) {
            detail::set_error(" Atom label not found for " + tw);
            return;
        }
        const int tc = Code_Name_Number(tw);
        if (tc == 0) {
            detail::set_error("Code-name not found for " + tw);
            return;
        }
        float f = m;
        // p counts words from 1, so w[p] is the word after the target. The bound is tested first
        // to keep the look-ahead inside the words read. A multiplier is consumed together with its
        // target, and p then stands on the next name.
        if (p + 1 <= nw && detail::is_number_word(w[static_cast<std::size_t>(p)], &f))
            p += 2;
        else
            p += 1;
        Atom_Type &t = atoms.Atom[static_cast<std::size_t>(ta - 1)];
        if (tc >= 13) {
            detail::set_error("Incompatible Code-name for parameter name: " + ref);
            return;
        }
        // A block target copies the six u codes of the reference's atom term by term, whichever
        // field of that atom the reference named.
        if (tc == 12) {
            for (int j = 0; j < 6; ++j) {
                const int rj = atoms.Atom[static_cast<std::size_t>(ra - 1)].U_Code[j];
                if (t.U_Code[j] != 0 && t.U_Code[j] != rj)
                    Remove_Atom_Code(t.U_Code[j], atoms);
                t.U_Multiplier[j] = f;
                // The reference's code is read again instead of using rj, because the removal
                // above may have lowered it.
                t.U_Code[j] = atoms.Atom[static_cast<std::size_t>(ra - 1)].U_Code[j];
            }
            Refinable_Vector.constraint_count += 6;
            continue;
        }
        Field tf = named_field(t, tc);
        // A target that already shares the reference's parameter keeps it.
        if (*tf.code != 0 && *tf.code != ref_code())
            Remove_Atom_Code(*tf.code, atoms);
        // This must come after the removal. If the target had code 3 and the reference 5, removing
        // 3 turns the reference into 4, and 4 is the code the target has to receive.
        const int c = ref_code();
        if (c == 0) {
            // The target held the reference's own parameter: the tie removed it.
            detail::set_error("No refinable parameter was selected for " + ref);
            return;
        }
        *tf.mult = f;
        *tf.code = c;
        ++Refinable_Vector.constraint_count;
    }
}

// ------------------------------------------------------ instruction reader

namespace {

std::string first132(std::string_view s) {
    return std::string(s.substr(0, std::min<std::size_t>(132, s.size())));
}

bool getword_checked(std::string_view text, std::span<std::string> w, int &nw,
                     std::string_view what) {
    const bool se = su::ERR_String;
    const std::string sm = su::ERR_String_Mess;
    // Clearing the flag first ensures that an overflow seen afterwards comes from this call and
    // not from an earlier one.
    su::init_err_string();
    su::getword(text, w, nw);
    // Only an error with the word array filled counts as too many words. Other errors from the
    // splitter are not reported here.
    const bool over = su::ERR_String && nw >= static_cast<int>(w.size());
    su::ERR_String = se;
    su::ERR_String_Mess = sm;
    if (over) {
        detail::set_error("More than " + lkrn_runtime::int_text(static_cast<long long>(w.size())) +
                          " words in " + std::string(what) + ": " +
                          std::string(lkrn_text::trim(text)));
        return false;
    }
    return true;
}

} // namespace

// Reads one group of a FIX or VARY line in one of three forms. An empty group applies the
// directive to every atom, a group with names treats each name with the numbers after it, and a
// group of numbers alone applies those limits to every atom.
void Read_Atom_Code_Group(int directive, std::string_view keyword, std::string_view group,
                          Atom_List_Type &atoms, const Space_Group_Type &SpG) {
    Reset_Codes_Error();
    const int n = natoms(atoms);
    const std::string gtrim(lkrn_text::trim(group));
    if (gtrim.empty()) {
        for (int i = 1; i <= n; ++i)
            Set_Atom_Code(directive, keyword, i, 0, 0.0f, 0.0f, 0.0f, 0, atoms, SpG);
        return;
    }
    std::array<std::string, 30> w;
    int nw = 0;
    if (!getword_checked(group, w, nw, "the group"))
        return;
    for (std::string &s : w)
        s = detail::cut_trim(s, 20);
    // Marks per word: 0 is a name still to be handled, 1 a number, 2 a name already handled.
    std::array<int, 31> flag{};
    bool any_label = false;
    for (int i = 0; i < nw; ++i) {
        flag[static_cast<std::size_t>(i)] =
            detail::is_number_word(w[static_cast<std::size_t>(i)]) ? 1 : 0;
        any_label = any_label || flag[static_cast<std::size_t>(i)] == 0;
    }
    if (any_label) {
        int pos = 0;
        while (true) {
            // Moves on to the next unhandled name. Numbers standing before the first name are
            // passed over.
            while (pos < nw && flag[static_cast<std::size_t>(pos)] != 0)
                ++pos;
            if (pos >= nw)
                return;
            flag[static_cast<std::size_t>(pos)] = 2;
            const std::string &word = w[static_cast<std::size_t>(pos)];
            // A word without an underscore is a plain atom label. Its code-name stays 0, and the
            // directive alone decides which fields are meant.
            int cn = 0;
            if (word.find('_') != std::string::npos) {
                cn = Code_Name_Number(word);
                if (cn == 0) {
                    detail::set_error("Code-name not found for " + word);
                    return;
                }
            }
            const int atom = Find_Atom_Label(word, atoms);
            if (atom == 0) {
                detail::set_error(" Atom label not found for " + gtrim);
                return;
            }
            float lo = 0, up = 0, st = 0;
            int cond = 0, k = 0;
            int q = pos + 1;
            // The numbers are lower limit, upper limit, step and condition, in that order; further
            // ones are ignored. "0 2 0.1 1" gives limits 0 and 2, step 0.1 and condition 1, while
            // a single 1.5 sets both limits to 1.5.
            for (; q < nw && flag[static_cast<std::size_t>(q)] == 1; ++q, ++k) {
                float v = 0;
                int iv = 0;
                detail::is_number_word(w[static_cast<std::size_t>(q)], &v, &iv);
                if (k == 0)
                    lo = up = v;
                else if (k == 1)
                    up = v;
                else if (k == 2)
                    st = v;
                else if (k == 3)
                    cond = iv;
            }
            Set_Atom_Code(directive, keyword, atom, cn, lo, up, st, cond, atoms, SpG);
            // Set_Atom_Code clears the error state on entry, so it must be checked after each
            // name, before the next call can wipe the failure.
            if (Codes_Error_Flag)
                return;
            pos = q;
        }
    }
    std::array<float, 5> v{};
    std::array<int, 5> iv{};
    int cnt = 0;
    {
        const bool se = su::ERR_String;
        const std::string sm = su::ERR_String_Mess;
        // Six or more numbers do not fit: they are refused like five.
        std::array<float, 6> v6{};
        std::array<int, 6> iv6{};
        su::getnum(gtrim, v6, iv6, cnt);
        for (int i = 0; i < 5; ++i) {
            v[i] = v6[i];
            iv[i] = iv6[i];
        }
        su::ERR_String = se;
        su::ERR_String_Mess = sm;
    }
    float lo = 0, up = 0, st = 0;
    int cond = 0;
    // The cases fall through from the longest form to the shortest. Three numbers such as "0 2
    // 0.1" set the step to 0.1 and then the limits to 0 and 2, with the condition left at 0.
    switch (cnt) {
    case 4:
        cond = iv[3];
        [[fallthrough]];
    case 3:
        st = v[2];
        [[fallthrough]];
    case 2:
        lo = v[0];
        up = v[1];
        break;
    case 1:
        lo = up = v[0];
        break;
    default:
        detail::set_error("Only numbers in " + gtrim);
        return;
    }
    for (int i = 1; i <= n; ++i)
        Set_Atom_Code(directive, keyword, i, 0, lo, up, st, cond, atoms, SpG);
}

namespace {

// A distance restraint has one symmetry code and the other kinds hold several, so both are
// presented as a span for the same scan. The span points into the restraint and must not outlive
// it.
std::span<const std::string> codes_of(const Distance_Restraint &r) {
    return {&r.sym_code, 1};
}
template <class R> std::span<const std::string> codes_of(const R &r) {
    return r.sym_code;
}

// A code that names no operator of the group would put the restrained atom at its own
// position: the restraints the line appended are dropped and the line fails.
void check_restraint_codes(const std::string &key, const int (&before)[3], const std::string &line,
                           const Space_Group_Type &SpG) {
    Restraint_Lists_Type &R = Restraint_Lists;
    const int nops = static_cast<int>(SpG.SymOp.size());
    std::string bad;
    // Looks only at restraints added since the counts were taken. One bad code drops them all:
    // with 4 before and 7 now, a bad code in the second new one sets the count back to 4. Only the
    // count goes back; the list itself is not shortened.
    auto scan = [&](auto &list, int from, int &count) {
        for (int i = from; i < count && bad.empty(); ++i) {
            for (const std::string &code : codes_of(list[static_cast<std::size_t>(i)])) {
                int op = 1;
                lkrn_vec3::Vec3 t{};
                if (!Read_Restraint_Code(code, op, t) || op < 1 || op > nops) {
                    bad = code;
                    break;
                }
            }
        }
        if (!bad.empty())
            count = from;
    };
    if (key == "dfix")
        scan(R.distances, before[0], R.distance_count);
    else if (key == "afix")
        scan(R.angles, before[1], R.angle_count);
    else
        scan(R.torsions, before[2], R.torsion_count);
    if (!bad.empty())
        detail::set_error("The symmetry code " + bad + " names no operator 1 to " +
                          lkrn_runtime::int_text(nops) +
                          " of the space group (n, n.abc or n_abc) in " + su::u_case(key) +
                          " line: " + std::string(lkrn_text::trim(line)));
}

} // namespace

// Reads the instruction lines first to last, counted from 1, and passes each to the reader for its
// keyword. A failing FIX or VARY line ends the reading at once, whereas a failing EQUAL or
// restraint line is remembered and the reading goes on.
void Read_Refinement_Codes(const File_List_Type &lines, int first, int last, Atom_List_Type &atoms,
                           const Space_Group_Type &SpG) {
    Reset_Codes_Error();
    Codes_Error_Line = 0;
    // The first failure of an EQUAL or restraint line must reach the caller even
    // when later lines succeed and clear the state.
    bool kept = false;
    std::string kept_text;
    int kept_line = 0;
    int at = 0, flag_line = 0;
    auto finish = [&]() {
        if (kept && !Codes_Error_Flag) {
            detail::set_error(kept_text);
            Codes_Error_Line = kept_line;
        } else if (Codes_Error_Flag) {
            Codes_Error_Line = at;
        }
    };
    // Only the first failure is kept; later ones do not replace it.
    auto note = [&]() {
        if (Codes_Error_Flag && !kept) {
            kept = true;
            kept_text = Codes_Error_Text;
            kept_line = at;
        }
    };
    const int lo = std::max(first, 1);
    const int hi = std::min({last, lines.nlines, static_cast<int>(lines.line.size())});
    for (int i = lo; i <= hi; ++i) {
        at = i;
        std::string line = first132(lines.line[static_cast<std::size_t>(i - 1)]);
        // Instructions must start in the first column. A line that begins with a blank is skipped
        // just like a comment.
        if (line.empty() || line[0] == ' ' || line[0] == '!')
            continue;
        const auto bang = line.find('!');
        if (bang != std::string::npos)
            line = std::string(lkrn_text::trim_right(line.substr(0, bang)));
        // Only the first four characters select the instruction, in either case, so FIXED is read
        // as "fixe" and EQUAL as "equa".
        const std::string key = su::l_case(lkrn_text::fit(line, 4));
        std::string rest = line;
        if (key == "fix " || key == "fixe" || key == "vary") {
            // Set_Atom_Code knows the keywords only as "var" and "fix", so the longer spellings
            // are reduced here.
            const std::string kw = key == "vary" ? "var" : "fix";
            su::cutst(rest);
            std::array<std::string, 5> groups;
            int ng = 0;
            // The group reader clears the state anyway; an earlier line's failure is kept above.
            Reset_Codes_Error();
            Split_Directive_Groups(rest, ng, groups);
            if (Codes_Error_Flag) {
                finish();
                return;
            }
            for (int g = 0; g < ng; ++g) {
                std::string grp = groups[static_cast<std::size_t>(g)];
                const std::string d = su::l_case(grp.substr(0, 4));
                // These directives end the reading altogether, not just this line. Groups handled
                // before them keep their effect.
                if (d == "cent" || d == "orie" || d == "ther") {
                    finish();
                    return;
                }
                int dir = 0;
                // The blank in the three-letter words is part of the comparison. It keeps a
                // code-name such as Occ_Fe1, which gives "occ_", from being taken for the
                // directive; the group then goes on with directive 0 and is read by its names.
                if (d == "xyz ")
                    dir = 1;
                else if (d == "occ ")
                    dir = 2;
                else if (d == "biso")
                    dir = 3;
                else if (d == "bani")
                    dir = 4;
                else if (d == "all ")
                    dir = 5;
                // The directive word is cut off so that the group reader does not take it for an
                // atom label. With directive 0 the first word is already a name and must stay.
                if (dir != 0)
                    su::cutst(grp);
                Read_Atom_Code_Group(dir, kw, grp, atoms, SpG);
                if (Codes_Error_Flag) {
                    finish();
                    return;
                }
            }
        } else if (key == "equa" || key == "afix" || key == "dfix" || key == "tfix") {
            su::cutst(rest);
            rest = lkrn_text::fit(rest, 132);
            const bool flag_before = Codes_Error_Flag;
            const std::string text_before = Codes_Error_Text;
            const Restraint_Lists_Type &R = Restraint_Lists;
            // Taken before the line is read, in the order distance, angle, torsion that
            // check_restraint_codes expects, so that it can tell this line's restraints from older
            // ones.
            const int counts[3] = {R.distance_count, R.angle_count, R.torsion_count};
            if (key == "equa")
                Equal_Atom_Codes(rest, atoms);
            else if (key == "afix")
                Read_AFIX_Line(rest, atoms);
            else if (key == "dfix")
                Read_DFIX_Line(rest, atoms);
            else
                Read_TFIX_Line(rest, atoms);
            if (key != "equa")
                check_restraint_codes(key, counts, rest, SpG);
            // A line that leaves the state as it found it did not fail.
            if (Codes_Error_Flag && (!flag_before || Codes_Error_Text != text_before))
                flag_line = at;
            note();
        }
    }
    // The loop leaves at on the last line visited, so it is set to the last EQUAL or restraint
    // line that failed before the result is settled.
    at = flag_line;
    finish();
}

// ------------------------------------------------------ copy-back

void Atoms_Params_From_Vector(Atom_List_Type &atoms, std::optional<std::string_view> mode) {
    Reset_Codes_Error();
    // Without a mode the shifts are applied. Otherwise only the first non-blank letter counts: v
    // takes values, s adds shifts, and anything else, a blank mode included, updates just the
    // standard deviations.
    char mc = 's';
    if (mode) {
        const std::string_view m = lkrn_text::trim_left(*mode);
        mc = m.empty() ? ' ' : m[0];
    }
    const Refinable_Vector_Type &v = Refinable_Vector;
    // The smallest of the count and the three array sizes bounds every code, so one check covers
    // all the reads below.
    const int top = std::min({v.param_count, static_cast<int>(v.value.size()),
                              static_cast<int>(v.sigma.size()), static_cast<int>(v.shift.size())});
    const int n = natoms(atoms);
    for (int i = 0; i < n; ++i) {
        for (const Field &f : fields_of(atoms.Atom[static_cast<std::size_t>(i)])) {
            const int k = *f.code;
            // Fixed fields keep both their value and their standard deviation.
            if (k <= 0)
                continue;
            // The copy stops here, and fields handled earlier keep their new values.
            if (k > top) {
                detail::set_error("Number of Refinable parameters is wrong");
                return;
            }
            const std::size_t ix = static_cast<std::size_t>(k - 1);
            // Value mode replaces the field and can be repeated without harm, while shift mode
            // adds and would count a shift twice if run twice. With multiplier 0.5, a vector value
            // of 0.4 gives 0.2, and a shift of 0.02 moves 0.25 to 0.26.
            if (mc == 'v' || mc == 'V')
                *f.value = *f.mult * v.value[ix];
            else if (mc == 's' || mc == 'S')
                *f.value += *f.mult * v.shift[ix];
            *f.std = *f.mult * v.sigma[ix];
        }
    }
}

} // namespace lkrn_refcodes
