// FIX, VARY and EQUAL on magnetic atoms and domain populations, the copy of the
// vector back into them and their listing.
#include "library/refcodes/refcodes.h"

#include <algorithm>

#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/refcodes/refcodes_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_refcodes {

namespace {

using lkrn_atoms::Matom_Type;
namespace su = lkrn_string_utilities;

// One refinable quantity of the current set: crystal-frame and spherical forms
// share the code and the multiplier.
struct MSlot {
    // The pointers lead into the atom given to slot, so a write through them changes that atom,
    // and they hold only while it stays in place.
    int *code;
    float *mult;
    float *crys;
    float *crys_std;
    float *sph;
    float *sph_std;
};

// The order of the slots is relied on elsewhere: indices below 6 are the components with separate
// crystal and spherical storage, 6 is the phase and 7 to 18 are the coefficients.
constexpr int slot_count = 19; // 3 real, 3 imaginary, phase, 12 coefficients

// Both s and k count from 0 and are not checked, so a caller must first make sure the atom has a
// set. For example k = 4 gives imaginary component 1, and k = 9 gives coefficient 2.
MSlot slot(Matom_Type &a, int s, int k) {
    const auto si = static_cast<std::size_t>(s);
    if (k < 3) {
        const auto i = static_cast<std::size_t>(k);
        return {&a.Sk_Real_Code[si][i], &a.Sk_Real_Multiplier[si][i], &a.Sk_Real[si][i],
                &a.Sk_Real_Std[si][i],  &a.Sk_Real_Sph[si][i],        &a.Sk_Real_Sph_Std[si][i]};
    }
    if (k < 6) {
        const auto i = static_cast<std::size_t>(k - 3);
        return {&a.Sk_Imag_Code[si][i], &a.Sk_Imag_Multiplier[si][i], &a.Sk_Imag[si][i],
                &a.Sk_Imag_Std[si][i],  &a.Sk_Imag_Sph[si][i],        &a.Sk_Imag_Sph_Std[si][i]};
    }
    // The phase has a single storage place, so both frame pairs point to it and callers may pick
    // either. The coefficients below do the same.
    if (k == 6)
        return {&a.Mag_Phase_Code[si], &a.Mag_Phase_Multiplier[si],
                &a.Mag_Phase[si],      &a.Mag_Phase_Std[si],
                &a.Mag_Phase[si],      &a.Mag_Phase_Std[si]};
    const auto j = static_cast<std::size_t>(k - 7);
    return {&a.Basis_Coef_Code[si][j], &a.Basis_Coef_Multiplier[si][j],
            &a.Basis_Coef[si][j],      &a.Basis_Coef_Std[si][j],
            &a.Basis_Coef[si][j],      &a.Basis_Coef_Std[si][j]};
}

// Guards against a declared count larger than the vector; all loops over atoms take their bound
// from here.
int matom_count(const Matom_List_Type &atoms) {
    return std::min(atoms.Natoms, static_cast<int>(atoms.Atom.size()));
}

// Number of sets in use, at most 12. It bounds loops over all sets, and less 1 it is the index of
// the last set, the one that FIX, VARY, EQUAL and the listing act on. A result below 1 must be
// caught before that subtraction.
int current_set(const Matom_Type &a) {
    return std::min(a.N_Kvec, 12);
}

// Keeps the count within the 24 rows of the domain record; a negative count becomes 0 and the
// loops do nothing.
int domain_total(const Magdom_Type &d) {
    return std::clamp(d.domain_count, 0, 24);
}

// The second column of the populations takes part only when chirality is on; otherwise loops leave
// its codes untouched.
int chiralities(const Magdom_Type &d) {
    return d.chirality_on ? 2 : 1;
}

// While Read_Magnetic_Codes runs it holds both records; a removal from one must
// lower the codes of the other too, or they point at the wrong entries.
Matom_List_Type *reader_atoms = nullptr;
Magdom_Type *reader_domains = nullptr;

// Fills both pointers for the lifetime of one reader call and clears them on every way out, early
// returns included. Former values are not saved, so two scopes must not overlap.
struct Reader_Scope {
    Reader_Scope(Matom_List_Type &a, Magdom_Type &d) {
        reader_atoms = &a;
        reader_domains = &d;
    }
    ~Reader_Scope() {
        reader_atoms = nullptr;
        reader_domains = nullptr;
    }
    Reader_Scope(const Reader_Scope &) = delete;
    Reader_Scope &operator=(const Reader_Scope &) = delete;
};

// Releases every slot that carries code n, in all sets and not just the last, since followers of
// one parameter share its code. The result tells whether there was one.
bool zero_atoms(int n, Matom_List_Type &atoms) {
    bool found = false;
    const int na = matom_count(atoms);
    for (int i = 0; i < na; ++i) {
        Matom_Type &a = atoms.Atom[static_cast<std::size_t>(i)];
        for (int s = 0; s < current_set(a); ++s)
            for (int k = 0; k < slot_count; ++k) {
                const MSlot m = slot(a, s, k);
                if (*m.code == n) {
                    *m.code = 0;
                    *m.mult = 0.0f;
                    found = true;
                }
            }
    }
    return found;
}

// Closes the gap left by entry n: codes 2 and 5 become 2 and 4 when n is 3. A code equal to n is
// not touched here, so zeroing must have run before.
void lower_atoms(int n, Matom_List_Type &atoms) {
    const int na = matom_count(atoms);
    for (int i = 0; i < na; ++i) {
        Matom_Type &a = atoms.Atom[static_cast<std::size_t>(i)];
        for (int s = 0; s < current_set(a); ++s)
            for (int k = 0; k < slot_count; ++k) {
                const MSlot m = slot(a, s, k);
                if (*m.code > n)
                    --*m.code;
            }
    }
}

// Same release as for atoms, on the populations. Only domains in the count and chiralities in use
// are visited.
bool zero_domains(int n, Magdom_Type &d) {
    bool found = false;
    for (int i = 0; i < domain_total(d); ++i)
        for (int c = 0; c < chiralities(d); ++c) {
            const auto di = static_cast<std::size_t>(i);
            const auto ci = static_cast<std::size_t>(c);
            if (d.population_code[di][ci] == n) {
                d.population_code[di][ci] = 0;
                d.population_mult[di][ci] = 0.0f;
                found = true;
            }
        }
    return found;
}

// Keeps population codes in step with the vector after entry n goes, as lower_atoms does for the
// atoms.
void lower_domains(int n, Magdom_Type &d) {
    for (int i = 0; i < domain_total(d); ++i)
        for (int c = 0; c < chiralities(d); ++c) {
            int &code = d.population_code[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
            if (code > n)
                --code;
        }
}

// Takes parameter n out of the given records and then out of the vector; a null record is skipped.
// Zeroing has to come before lowering: with n = 3, lowering first would turn a 4 into 3, and the
// zeroing would then wipe that unrelated parameter.
void remove_param(int n, Matom_List_Type *atoms, Magdom_Type *domains) {
    // A code of 0 marks an unrefined quantity, so letting it through would match all of those and
    // lower every real code.
    if (n < 1)
        return;
    bool found = false;
    // The call stands to the left of the || so that it runs whatever found holds already.
    if (atoms)
        found = zero_atoms(n, *atoms) || found;
    if (domains)
        found = zero_domains(n, *domains) || found;
    if (atoms)
        lower_atoms(n, *atoms);
    if (domains)
        lower_domains(n, *domains);
    if (found)
        Remove_Refinable_Param(n);
}

// Code-name number (1..count) of the part of a word up to its first "_"; 0 if none.
int magnetic_code_name(std::string_view word, int count = 25) {
    // The key keeps its underscore because the table entries are compared with it included, and
    // case is ignored on both sides. Lowering count hides the table's tail from the search.
    const auto u = word.find('_');
    if (u == std::string_view::npos)
        return 0;
    const std::string key = su::l_case(word.substr(0, u + 1));
    for (int i = 0; i < count; ++i)
        if (su::l_case(Magnetic_Code_Name_Table[static_cast<std::size_t>(i)]) == key)
            return i + 1;
    return 0;
}

// Number (1-based) of the first magnetic atom whose label matches the first six
// characters of the text; 0 when none.
int find_matom(std::string_view part, const Matom_List_Type &atoms) {
    // Case and trailing blanks do not matter in the comparison. With duplicate labels the first
    // atom in the list wins.
    const std::string key(
        lkrn_text::trim_right(su::u_case(part.substr(0, std::min<std::size_t>(6, part.size())))));
    const int na = matom_count(atoms);
    for (int i = 0; i < na; ++i)
        if (su::u_case(detail::cut_trim(atoms.Atom[static_cast<std::size_t>(i)].Label, 10)) == key)
            return i + 1;
    return 0;
}

// Slot index (0..18) of code-name numbers 1..22, and whether the value is spherical.
int slot_of_code_name(int cn, bool &spherical) {
    // Numbers 7 to 12 fall on the same slots 0 to 5 as 1 to 6, because both frames share one code;
    // only the flag differs. So 8 gives slot 1 with spherical set, 13 gives the phase at 6, and 22
    // gives 22 - 14 + 7 = 15.
    spherical = (cn >= 7 && cn <= 12);
    if (cn <= 6)
        return cn - 1;
    if (cn <= 12)
        return cn - 7;
    if (cn == 13)
        return 6;
    return cn - 14 + 7;
}

// Makes one quantity of the last set refinable. The atom number counts from 1 and becomes the
// owner of the new entry.
void vary_slot(Matom_Type &a, int atom, int k, bool spherical, std::string_view code_name,
               float low, float high, float step, int condition) {
    const MSlot m = slot(a, current_set(a) - 1, k);
    // A quantity that is already refined or tied keeps its code, so repeating a VARY adds no
    // second entry.
    if (*m.code != 0)
        return;
    // The start value comes from the frame named by the directive, so the entry begins at the
    // number that frame holds. The atom is written only after the entry exists; when the vector is
    // full the slot stays unrefined and the error stays set.
    const int n =
        detail::append_entry(spherical ? *m.sph : *m.crys, detail::param_name(code_name, a.Label),
                             low, high, step, condition, atom);
    if (n == 0)
        return;
    *m.code = n;
    *m.mult = 1.0f;
}

void fix_slot(Matom_List_Type &atoms, int atom, int k) {
    Matom_Type &a = atoms.Atom[static_cast<std::size_t>(atom - 1)];
    // The code is copied out before the removal, which sets the slot itself to 0. Removing by code
    // also frees the followers tied to this quantity.
    const int code = *slot(a, current_set(a) - 1, k).code;
    if (code != 0)
        Remove_Matom_Param(code, atoms);
}

} // namespace

void Remove_Matom_Param(int n, Matom_List_Type &atoms) {
    // The domains are passed along only when this is the very list the running reader holds,
    // judged by address. Then a removal renumbers both records; in any other call the atom list
    // alone is updated.
    remove_param(n, &atoms, reader_atoms == &atoms ? reader_domains : nullptr);
}

void Remove_Domain_Param(int n, Magdom_Type &domains) {
    // Mirror of the atom case: the reader's atoms are renumbered too when this is its domain
    // record.
    remove_param(n, reader_domains == &domains ? reader_atoms : nullptr, &domains);
}

// Applies "fix" or "var" to one atom, counted from 1. Kinds 1, 2 and 3 take the real components,
// the imaginary ones or both, and ignore code_name; kind 0 takes the single quantity named by
// code_name. An atom without sets and an unknown action are passed over without an error.
void Set_Matom_Code(int kind, std::string_view action, int atom, int code_name, float low,
                    float high, float step, int condition, Matom_List_Type &atoms) {
    Reset_Codes_Error();
    if (atom < 1) {
        detail::set_error("Number of atom no defined");
        return;
    }
    if (atom > matom_count(atoms)) {
        detail::set_error("Atom number " + lkrn_runtime::int_text(atom) +
                          " outside the magnetic atom list");
        return;
    }
    // This check also protects the index current_set - 1 used by vary_slot and fix_slot.
    if (current_set(atoms.Atom[static_cast<std::size_t>(atom - 1)]) < 1)
        return;
    const std::string_view act = lkrn_text::trim_right(action);
    const bool fix = act == "fix";
    if (!fix && act != "var")
        return;
    // One entry point for both actions, so the choice of slots below is written once. Limits, step
    // and condition matter only to the vary branch.
    auto act_on = [&](int k, bool spherical, std::string_view name) {
        if (fix)
            fix_slot(atoms, atom, k);
        else
            vary_slot(atoms.Atom[static_cast<std::size_t>(atom - 1)], atom, k, spherical, name, low,
                      high, step, condition);
    };
    // vary_slot returns nothing, so a full vector shows only in the global flag; testing it stops
    // the remaining components.
    auto stopped = [] { return Codes_Error_Flag; };
    if (kind >= 1 && kind <= 3) {
        for (int part = 0; part < 2; ++part) {
            // Part 0 is the real triple and part 1 the imaginary one. Kind 2 skips part 0 and
            // reaches slots 3 to 5, kind 1 stops at slots 0 to 2, and kind 3 runs through all six.
            if ((part == 0 && kind == 2) || (part == 1 && kind == 1))
                continue;
            // For these six the slot index is also the index of the crystal-frame name in the
            // table, so 3 * part + i serves both. Part 1 with i = 2 is slot 5 and name entry 5.
            for (int i = 0; i < 3 && !stopped(); ++i)
                act_on(3 * part + i, false,
                       Magnetic_Code_Name_Table[static_cast<std::size_t>(3 * part + i)]);
        }
        return;
    }
    if (kind > 3) {
        detail::set_error(fix ? "Incompatible information for this type of variable "
                              : "Option Not defined by this type of variables");
        return;
    }
    if (kind < 0)
        return;
    // Kind 0 needs a name, so a bare label or a numbers-only directive without a keyword ends
    // here.
    if (code_name == 0) {
        detail::set_error("Option not defined");
        return;
    }
    // Number 23 is refused for both actions, whereas 24 and 25 are refused only for "var"; with
    // "fix" they drop through to the range test below and return without an error.
    if (code_name == 23 || (!fix && code_name >= 24 && code_name <= 25)) {
        detail::set_error(fix && code_name == 23 ? "Option not defined for this type of variable "
                                                 : "Option Not defined by this type of variables");
        return;
    }
    if (code_name < 1 || code_name > 22)
        return;
    bool spherical = false;
    const int k = slot_of_code_name(code_name, spherical);
    act_on(k, spherical, Magnetic_Code_Name_Table[static_cast<std::size_t>(code_name - 1)]);
}

// Cuts a line into one directive per keyword, in the order they stand in the text. Keywords are
// looked for in an upper-case copy of 150 characters, first occurrence only, but the pieces are
// cut from the original so the labels keep their case.
void Split_Magnetic_Directives(std::string_view text, int &count,
                               std::span<std::string> directives) {
    for (std::string &d : directives)
        d.assign(132, ' ');
    count = 0;
    const std::string buf = lkrn_text::fit(su::u_case(text), 150);
    static constexpr std::array<std::string_view, 4> keys = {"RXYZ", "IXYZ", "MXYZ", "MAGD"};
    std::array<int, 4> pos{};
    bool any = false;
    for (std::size_t k = 0; k < 4; ++k) {
        const auto p = buf.find(keys[k]);
        if (p == std::string::npos)
            continue;
        // The word runs to the next blank and at most 10 characters. When no blank follows, the
        // npos difference is huge and the 10 takes over.
        const std::string word = buf.substr(p, std::min<std::size_t>(buf.find(' ', p) - p, 10));
        if (word.find('_') != std::string::npos)
            continue; // part of a code-name word
        // Positions count from 1 so that 0 can mean that the keyword is absent.
        pos[k] = static_cast<int>(p) + 1;
        any = true;
    }
    auto slice = [&](int from, int to) { // 1-based, inclusive; to = 0 runs to the end
        const auto a = static_cast<std::size_t>(from - 1);
        // A piece starting past the end of the text comes out empty, since substr would throw
        // there.
        if (a >= text.size())
            return std::string();
        const std::size_t b = to == 0 ? text.size() : std::min<std::size_t>(to, text.size());
        return b > a ? std::string(text.substr(a, b - a)) : std::string();
    };
    bool over = false;
    auto put = [&](const std::string &s) {
        // Too many pieces only raise the flag here; the whole result is thrown away at the end, so
        // a caller never works on part of a line.
        if (count >= static_cast<int>(directives.size())) {
            over = true;
            return;
        }
        directives[static_cast<std::size_t>(count++)] = lkrn_text::fit(s, 132);
    };
    // Without a keyword the whole text is a single directive, which the caller handles as kind 0.
    if (!any) {
        put(std::string(text));
    } else {
        std::array<int, 4> order{};
        // Sorting brings absent keywords, with position 0, to the front. For "RXYZ 0.1 MAGD dom"
        // the sorted positions are 0, 0, 1, 10, and the pieces are characters 1 to 9 and 10 to the
        // end.
        lkrn_math_general::sort_i(pos, 4, order);
        std::array<int, 4> p{};
        for (int j = 0; j < 4; ++j)
            p[static_cast<std::size_t>(j)] = pos[static_cast<std::size_t>(order[j] - 1)];
        for (int s = 0; s < 3; ++s) {
            // A keyword's piece ends just before the next keyword. The other branch handles the
            // step from absent to first keyword: if that one starts at 2 or later, the text in
            // front becomes a directive of its own.
            if (p[s] != 0)
                put(slice(p[s], p[s + 1] - 1));
            else if (p[s + 1] >= 2)
                put(slice(1, p[s + 1] - 1));
        }
        if (p[3] != 0)
            put(slice(p[3], 0));
    }
    if (over) {
        detail::set_error("More than " + lkrn_runtime::int_text(directives.size()) +
                          " directives in: " + std::string(lkrn_text::trim(text)));
        count = 0;
        for (std::string &d : directives)
            d.assign(132, ' ');
    }
}

// Two callbacks drive the work: numbers alone or an empty text go to every atom, while a word with
// its numbers goes to one atom. The parser decides which is called, and Set_Matom_Code does the
// change.
void Read_Matom_Directive(int kind, std::string_view action, std::string_view directive,
                          Matom_List_Type &atoms) {
    Reset_Codes_Error();
    const int na = matom_count(atoms);
    const std::string dtrim(lkrn_text::trim(directive));
    detail::parse_directive(
        directive, "the directive", "Only numbers in " + dtrim,
        [&](const detail::Directive_Values &v) {
            for (int i = 1; i <= na; ++i)
                Set_Matom_Code(kind, action, i, 0, v.low, v.high, v.step, v.cond, atoms);
        },
        [&](const std::string &word, const detail::Directive_Values &v) {
            // A word without "_" is taken wholly as a label and leaves the code-name number at 0,
            // which suits kinds 1 to 3. With "_" the front part names the quantity and the rest
            // the atom, and an unknown front part is an error.
            int cn = 0;
            std::string_view label = word;
            if (const auto u = word.find('_'); u != std::string::npos) {
                cn = magnetic_code_name(word);
                if (cn == 0) {
                    detail::set_error("Code-name not found for " + word);
                    return false;
                }
                label = std::string_view(word).substr(u + 1);
            }
            const int atom = find_matom(label, atoms);
            if (atom == 0) {
                detail::set_error(" Atom label not found for " + dtrim);
                return false;
            }
            Set_Matom_Code(kind, action, atom, cn, v.low, v.high, v.step, v.cond, atoms);
            // Returning false ends the parsing at the first failure; changes already made for
            // earlier words remain.
            return !Codes_Error_Flag;
        });
}

// Sets or frees the population of one domain and chirality, both counted from 1. Only kind 4
// changes anything: kind 1 returns without an error and other kinds are refused.
void Set_Domain_Code(int kind, std::string_view action, int domain, int chirality, float low,
                     float high, float step, int condition, Magdom_Type &domains) {
    Reset_Codes_Error();
    if (domain < 1) {
        detail::set_error("Number of domains no defined");
        return;
    }
    // The limits are the dimensions of the record, not the domains in use, and must be checked
    // before the indices are formed.
    if (domain > 24 || chirality < 1 || chirality > 2) {
        detail::set_error("Domain " + lkrn_runtime::int_text(domain) + ", chirality " +
                          lkrn_runtime::int_text(chirality) + " outside the domain record");
        return;
    }
    if (kind == 1)
        return;
    if (kind != 4) {
        detail::set_error("Option not defined");
        return;
    }
    const auto di = static_cast<std::size_t>(domain - 1);
    const auto ci = static_cast<std::size_t>(chirality - 1);
    int &code = domains.population_code[di][ci];
    const std::string_view act = lkrn_text::trim_right(action);
    if (act == "fix") {
        // The reference is passed by value, so the number stays the same while the removal sets
        // this very code to 0.
        if (code != 0)
            Remove_Domain_Param(code, domains);
    } else if (act == "var" && code == 0) {
        // The owner is 0 because a population belongs to no atom. The code is stored only once the
        // entry exists, so a full vector leaves the population unrefined.
        const int n = detail::append_entry(domains.population[di][ci],
                                           detail::cut_trim(domains.population_label[di][ci], 10),
                                           low, high, step, condition, 0);
        if (n == 0)
            return;
        code = n;
        domains.population_mult[di][ci] = 1.0f;
    }
}

// Walks the populations in use and looks for each label among the words. Words that match nothing,
// such as the leading keyword or numbers, are passed over without an error, and a label shared by
// several populations acts on all of them.
void Read_Domain_Directive(int kind, std::string_view action, std::string_view directive,
                           Magdom_Type &domains) {
    Reset_Codes_Error();
    std::array<std::string, 30> w;
    int nw = 0;
    if (!detail::split_words(directive, w, nw, "the directive"))
        return;
    for (int d = 1; d <= domain_total(domains); ++d)
        for (int c = 1; c <= chiralities(domains); ++c) {
            const std::string label = su::l_case(
                detail::cut_trim(domains.population_label[static_cast<std::size_t>(d - 1)]
                                                         [static_cast<std::size_t>(c - 1)],
                                 10));
            for (int i = 0; i < nw; ++i) {
                if (su::l_case(w[static_cast<std::size_t>(i)]) != label)
                    continue;
                // Limits 0 to 1, step 0.01 and condition 1 are fixed here; numbers on the line do
                // not change them.
                Set_Domain_Code(4, action, d, c, 0.0f, 1.0f, 0.01f, 1, domains);
                if (Codes_Error_Flag)
                    return;
            }
        }
    (void)kind;
}

// Ties followers to the parameter of the first word, so they share its code and differ only by
// multiplier. Each follower may be followed by its factor: in "ref a 0.5 b", a gets 0.5 and b gets
// the reference's own multiplier.
void Equal_Matom_Params(std::string_view text, Matom_List_Type &atoms) {
    Reset_Codes_Error();
    std::array<std::string, 30> w;
    int nw = 0;
    if (!detail::split_words(text, w, nw, "the EQUAL line"))
        return;
    const std::string line(lkrn_text::trim(text));
    if (nw < 2) {
        detail::set_error("EQUAL keyword needs two labels: " + line);
        return;
    }
    const std::string &ref = w[0];
    const auto ru = ref.find('_');
    if (ru == std::string::npos) {
        detail::set_error("The name " + ref + " does not fit any known code-name of Latkern ");
        return;
    }
    const int ra = find_matom(std::string_view(ref).substr(ru + 1), atoms);
    if (ra == 0) {
        detail::set_error(" Atom label not found for " + line);
        return;
    }
    const int rc = magnetic_code_name(ref);
    if (rc == 0) {
        detail::set_error("Code-name not found for parameter name: " + ref);
        return;
    }
    // Numbers from 23 up have no slot in an atom, so they cannot serve as a reference.
    if (rc >= 23) {
        detail::set_error("Incompatible Code-name for parameter name: " + ref);
        return;
    }
    Matom_Type &ra_atom = atoms.Atom[static_cast<std::size_t>(ra - 1)];
    if (current_set(ra_atom) < 1) {
        detail::set_error("No refinable parameter was selected for " + ref);
        return;
    }
    bool sph = false;
    // The slot points into the atom rather than copying it, so later reads of the code see any
    // renumbering. Removals change codes but do not resize the list, which keeps the pointer
    // valid.
    const MSlot rs = slot(ra_atom, current_set(ra_atom) - 1, slot_of_code_name(rc, sph));
    // The reference must already be refined, so its VARY has to come before the EQUAL line.
    if (*rs.code == 0) {
        detail::set_error("No refinable parameter was selected for " + ref);
        return;
    }
    // Taken once before the loop, so every follower without a factor gets the same default.
    const float m = *rs.mult;
    int p = 1;
    while (p < nw) {
        const std::string &tw = w[static_cast<std::size_t>(p)];
        const auto tu = tw.find('_');
        if (tu == std::string::npos) {
            detail::set_error("No Latkern code-name was found for " + tw);
            return;
        }
        const int ta = find_matom(std::string_view(tw).substr(tu + 1), atoms);
        if (ta == 0) {
            detail::set_error(" Atom label not found for " + tw);
            return;
        }
        const int tc = magnetic_code_name(tw, 21);
        if (tc == 0) {
            detail::set_error("Code-name not found for " + tw);
            return;
        }
        float f = m;
        // A number after the name is used up together with it, moving on by two words. The p + 1
        // test covers a name at the end of the line.
        if (p + 1 < nw && detail::is_number_word(w[static_cast<std::size_t>(p + 1)], &f))
            p += 2;
        else
            p += 1;
        Matom_Type &t = atoms.Atom[static_cast<std::size_t>(ta - 1)];
        if (current_set(t) < 1)
            continue; // an atom without coefficient sets has nothing to tie
        const MSlot ts = slot(t, current_set(t) - 1, slot_of_code_name(tc, sph));
        // The reference is read again after a removal, which may renumber it; a
        // follower that already shares its parameter keeps it.
        if (*ts.code != 0 && *ts.code != *rs.code)
            Remove_Matom_Param(*ts.code, atoms);
        *ts.mult = f;
        *ts.code = *rs.code;
        ++Refinable_Vector.constraint_count;
    }
}

// Same tying as for atoms, on populations found by label. An error at one follower ends the line,
// but ties made before it stay.
void Equal_Domain_Params(std::string_view text, Magdom_Type &domains) {
    Reset_Codes_Error();
    std::array<std::string, 30> w;
    int nw = 0;
    if (!detail::split_words(text, w, nw, "the EQUAL line"))
        return;
    if (nw < 2) {
        detail::set_error("EQUAL keyword needs two labels: " + std::string(lkrn_text::trim(text)));
        return;
    }
    // Name compared: the word up to eight characters after its first "d".
    auto name_of = [](const std::string &word) {
        // Only a lower-case "d" is searched for, and callers test for it first. In "magdom1" it is
        // at index 3, so up to 12 characters are compared; the total never exceeds 20.
        const auto d = word.find('d');
        return su::l_case(detail::cut_trim(word, std::min<std::size_t>(d + 9, 20)));
    };
    // Last population in walking order whose label equals the name; null when none.
    auto find = [&](const std::string &name, int *&code, float *&mult) {
        code = nullptr;
        mult = nullptr;
        for (int d = 0; d < domain_total(domains); ++d)
            for (int c = 0; c < chiralities(domains); ++c) {
                const auto di = static_cast<std::size_t>(d);
                const auto ci = static_cast<std::size_t>(c);
                if (su::l_case(detail::cut_trim(domains.population_label[di][ci], 10)) == name) {
                    code = &domains.population_code[di][ci];
                    mult = &domains.population_mult[di][ci];
                }
            }
    };
    const std::string &ref = w[0];
    if (ref.find('d') == std::string::npos) {
        detail::set_error("The name " + ref + " does not fit any known code-name of Latkern ");
        return;
    }
    int *rcode = nullptr;
    float *rmult = nullptr;
    find(name_of(ref), rcode, rmult);
    // Read anew at each use, because removing a follower's old parameter can lower the reference's
    // number: a reference at 5 becomes 4 when entry 2 goes.
    auto father_code = [&] { return rcode ? *rcode : 0; };
    const float m = rmult ? *rmult : 0.0f;
    int p = 1;
    while (p < nw) {
        const std::string &tw = w[static_cast<std::size_t>(p)];
        if (tw.find('d') == std::string::npos) {
            detail::set_error("No Latkern code-name was found for " + tw);
            return;
        }
        int *tcode = nullptr;
        float *tmult = nullptr;
        find(name_of(tw), tcode, tmult);
        if (!tcode) {
            detail::set_error(" Atom label not found for " + tw);
            return;
        }
        float f = m;
        if (p + 1 < nw && detail::is_number_word(w[static_cast<std::size_t>(p + 1)], &f))
            p += 2;
        else
            p += 1;
        // The follower's old parameter has to go before its new code is written, since the removal
        // works by number and would otherwise leave the old entry behind. A follower already tied
        // to the reference is not removed, as that would free the reference too.
        if (*tcode != 0 && *tcode != father_code())
            Remove_Domain_Param(*tcode, domains);
        *tmult = f;
        *tcode = father_code();
        ++Refinable_Vector.constraint_count;
    }
}

// Reads control lines first to last, counted from 1, and applies them in order, so a tie can rely
// on the VARY lines above it. A failing FIX or VARY ends the reading at once, while a failing
// EQUAL is remembered and the next lines are still read.
void Read_Magnetic_Codes(const File_List_Type &lines, int first, int last, Matom_List_Type &atoms,
                         Magdom_Type &domains) {
    Reset_Codes_Error();
    // Must live until the end of the function: it lets a removal in one record renumber the other.
    const Reader_Scope scope(atoms, domains);
    detail::Kept_Failure kept;
    int remembered = -1;
    const int lo = std::max(first, 1);
    // The range is cut to the lines declared and really present, so an oversized last is harmless.
    const int hi = std::min({last, lines.nlines, static_cast<int>(lines.line.size())});
    for (int i = lo; i <= hi; ++i) {
        std::string line = detail::first132(lines.line[static_cast<std::size_t>(i - 1)]);
        // A keyword has to begin in the first column; a line starting with a blank is skipped like
        // a comment.
        if (line.empty() || line[0] == ' ' || line[0] == '!')
            continue;
        if (const auto bang = line.find('!'); bang != std::string::npos)
            line = std::string(lkrn_text::trim_right(line.substr(0, bang)));
        // Padding to four characters makes a lone "fix" compare as "fix ", while "fixe" admits
        // longer spellings.
        const std::string key = su::l_case(lkrn_text::fit(line, 4));
        std::string rest = line;
        if (key == "fix " || key == "fixe" || key == "vary") {
            const std::string action = key == "vary" ? "var" : "fix";
            su::cutst(rest);
            // Five places cover the four keywords and one piece of text in front of them.
            std::array<std::string, 5> dirs;
            int nd = 0;
            Reset_Codes_Error();
            Split_Magnetic_Directives(rest, nd, dirs);
            if (Codes_Error_Flag)
                return;
            for (int d = 0; d < nd; ++d) {
                std::string dir = dirs[static_cast<std::size_t>(d)];
                const std::string k4 = su::l_case(dir.substr(0, 4));
                int kind = 0;
                if (k4 == "rxyz")
                    kind = 1;
                else if (k4 == "ixyz")
                    kind = 2;
                else if (k4 == "mxyz")
                    kind = 3;
                else if (k4 == "magd")
                    kind = 4;
                // The last directive read decides how later EQUAL lines are taken: populations
                // after kind 4, atoms otherwise, including when no directive came before.
                remembered = kind;
                if (kind == 4) {
                    Read_Domain_Directive(kind, action, dir, domains);
                } else {
                    if (kind != 0)
                        su::cutst(dir);
                    Read_Matom_Directive(kind, action, dir, atoms);
                }
                // Returning here leaves the error of this directive set for the caller.
                if (Codes_Error_Flag)
                    return;
            }
        } else if (key == "equa") {
            su::cutst(rest);
            rest = lkrn_text::fit(rest, 132);
            if (remembered == 4)
                Equal_Domain_Params(rest, domains);
            else
                Equal_Matom_Params(rest, atoms);
            // Must follow every EQUAL line, because the next reader call resets the error state.
            kept.note();
        }
    }
    kept.finish();
}

// ------------------------------------------------------ copy-back and listing

void Matom_Params_From_Vector(Matom_List_Type &atoms, std::optional<std::string_view> mode,
                              const Magnetic_Symmetry_K_Type &symmetry, Magdom_Type &domains) {
    // Brings the vector back into the last set of each atom and into the populations. Mode 'v'
    // overwrites values, 's' or no mode adds shifts, and other letters leave the values alone.
    Reset_Codes_Error();
    const char mc = detail::mode_letter(mode);
    const bool value_mode = mc == 'v' || mc == 'V';
    const bool shift_mode = mc == 's' || mc == 'S';
    // The comparison uses 15 characters, the length of the name itself, so trailing text does not
    // matter.
    const bool spherical = detail::cut_trim(symmetry.Coeff_Frame, 15) == "Spherical_Frame";
    const Refinable_Vector_Type &v = Refinable_Vector;
    // The smallest of the count and the three array sizes, so that an accepted code can index
    // value, sigma and shift alike.
    const int top = std::min({v.param_count, static_cast<int>(v.value.size()),
                              static_cast<int>(v.sigma.size()), static_cast<int>(v.shift.size())});
    // Moves one entry into one quantity. Code 0 is a success with nothing to do; a bad code
    // returns false, which ends the whole copy and leaves earlier quantities already updated.
    auto copy = [&](int code, float mult, float &value, float &sigma, bool moment) {
        if (code == 0)
            return true;
        if (code < 0 || code > top) {
            detail::set_error("Number of Refinable parameters is wrong");
            return false;
        }
        const auto k = static_cast<std::size_t>(code - 1);
        // The multiplier scales value, shift and sigma alike. With multiplier 0.5, a shift of 0.02
        // moves the quantity by 0.01 and a sigma of 0.04 is stored as 0.02.
        if (value_mode)
            value = mult * v.value[k];
        else if (shift_mode)
            value += mult * v.shift[k];
        // With a mode letter other than v or s, moment components keep their sigma, while phase,
        // coefficients and populations still receive theirs.
        if (!moment || value_mode || shift_mode)
            sigma = mult * v.sigma[k];
        return true;
    };
    const int na = matom_count(atoms);
    for (int i = 0; i < na; ++i) {
        Matom_Type &a = atoms.Atom[static_cast<std::size_t>(i)];
        const int s = current_set(a);
        if (s < 1)
            continue;
        for (int k = 0; k < slot_count; ++k) {
            const MSlot m = slot(a, s - 1, k);
            // Only the first six slots have separate storage per frame, so the frame decides just
            // for them where the result goes; the other frame's numbers are not updated here.
            const bool moment = k < 6;
            float &value = moment && spherical ? *m.sph : *m.crys;
            float &sigma = moment && spherical ? *m.sph_std : *m.crys_std;
            if (!copy(*m.code, *m.mult, value, sigma, moment))
                return;
        }
    }
    for (int d = 0; d < domain_total(domains); ++d)
        for (int c = 0; c < chiralities(domains); ++c) {
            const auto di = static_cast<std::size_t>(d);
            const auto ci = static_cast<std::size_t>(c);
            if (!copy(domains.population_code[di][ci], domains.population_mult[di][ci],
                      domains.population[di][ci], domains.population_sigma[di][ci], false))
                return;
        }
}

// Prints one row per refined quantity of the last set of each atom and then of the populations.
// With no parameters it prints nothing, not even the heading.
void Write_Matom_Refinable_Params(const Matom_List_Type &atoms, const Magdom_Type &domains,
                                  const Magnetic_Symmetry_K_Type &symmetry,
                                  std::optional<int> unit) {
    const Refinable_Vector_Type &v = Refinable_Vector;
    if (v.param_count < 1)
        return;
    const int lun = unit.value_or(6);
    const bool spherical = detail::cut_trim(symmetry.Coeff_Frame, 15) == "Spherical_Frame";
    using lkrn_runtime::write_unit;
    write_unit(lun, "(a)", {" "});
    write_unit(lun, "(a,i5)", {" => Refinable Parameters: ", v.param_count});
    write_unit(lun, "(a)", {" "});
    write_unit(lun, "(a,a)",
               {"    Name      N.Param   Code-Name       Value        L.Bound       ",
                "U.Bound         Step    Condition   Multiplier    N.Atom"});
    write_unit(lun, "(a,a)", {" " + std::string(66, '='), std::string(57, '=')});
    const int np = std::min(v.param_count, static_cast<int>(v.value.size()));
    // Codes outside 1 to np produce no row, so the indexing below stays within the values. The
    // label and multiplier belong to the quantity, the rest to the shared entry.
    auto row = [&](const std::string &object, int code, float mult) {
        if (code < 1 || code > np)
            return;
        const auto k = static_cast<std::size_t>(code - 1);
        write_unit(lun, "(t5,a,t16,i3,t27,a,t33,4(tr6,f8.4),tr8,i2,tr6,f8.3,i9)",
                   {object, code, v.name[k], v.value[k], v.limits[k][0], v.limits[k][1],
                    v.limits[k][2], v.condition[k], mult, v.owner[k]});
    };
    const int na = matom_count(atoms);
    // Lists the slots from up to but excluding to, for all atoms, so the two calls below give the
    // components and phases of every atom before any coefficient.
    auto walk = [&](int from, int to) {
        for (int i = 0; i < na; ++i) {
            // The listing only reads the record; the slot view needs a mutable one.
            Matom_Type a = atoms.Atom[static_cast<std::size_t>(i)];
            const int s = current_set(a);
            if (s < 1)
                continue;
            for (int k = from; k < to; ++k) {
                const MSlot m = slot(a, s - 1, k);
                if (*m.code == 0)
                    continue;
                // Reverses slot_of_code_name: slot 6 gives 13 and slot 9 gives 16. In the
                // spherical frame the components move up by 6, so slot 1 gives 8 instead of 2.
                int cn = k < 6 ? k + 1 : (k == 6 ? 13 : k - 7 + 14);
                if (k < 6 && spherical)
                    cn += 6;
                row(detail::param_name(Magnetic_Code_Name_Table[static_cast<std::size_t>(cn - 1)],
                                       a.Label),
                    *m.code, *m.mult);
            }
        }
    };
    walk(0, 7);
    walk(7, slot_count);
    for (int d = 0; d < domain_total(domains); ++d)
        for (int c = 0; c < chiralities(domains); ++c) {
            const auto di = static_cast<std::size_t>(d);
            const auto ci = static_cast<std::size_t>(c);
            // Populations are named by their own label, with no code-name in front. Unrefined ones
            // have code 0 and are dropped inside row.
            row(detail::cut_trim(domains.population_label[di][ci], 20),
                domains.population_code[di][ci], domains.population_mult[di][ci]);
        }
}

} // namespace lkrn_refcodes
