// The look-ups of one element constant by symbol or atom label.
#include "library/scattering_tables/scattering_tables.h"

#include <cctype>

#include "library/runtime/fixed_text.h"
#include "library/scattering_tables/scattering_tables_data.h"

namespace lkrn_scattering_tables {

namespace {

// The first two characters as passed, a-z in upper case; a second character outside A-Z is
// blanked where the look-up asks for it.
std::array<char, 2> lookup_key(std::string_view Symbol, bool blank_non_letter) {
    // A text of one character comes back with a blank second one, so k[1] exists even for a short
    // or empty Symbol.
    auto k = detail::key<2>(Symbol);
    for (char &ch : k)
        ch = lkrn_text::upper(ch);
    // Labels with a number then still find their element: "O1" becomes "O1" in the key and "O "
    // after this step.
    if (blank_non_letter && (k[1] < 'A' || k[1] > 'Z'))
        k[1] = ' ';
    return k;
}

// The pointer refers to a row inside Chem_Info, so it must not be kept across Remove_Chem_Info,
// which frees the rows.
const Chemical_Element_Type *element(std::string_view Symbol, bool blank_non_letter) {
    const auto k = lookup_key(Symbol, blank_non_letter);
    // The search comes before Chem_Info is indexed because it fills the table when that is empty.
    // Its row is 1-based, hence the - 1 below.
    const int row = find_element_row(std::string_view(k.data(), k.size()));
    return row > 0 ? &Chem_Info[row - 1] : nullptr;
}

// The constant is chosen by a pointer to member, so the getters below differ only in field,
// blanking rule and fallback.
template <typename Field>
float value_of(std::string_view Symbol, bool blank_non_letter, Field field, float fallback) {
    const Chemical_Element_Type *e = element(Symbol, blank_non_letter);
    return e ? e->*field : fallback;
}

} // namespace

std::string Isotope_Element(std::string_view Type, int &Mass_Number) {
    Mass_Number = 0;
    const std::string_view t = lkrn_text::trim(Type);
    std::size_t i = 0;
    int a = 0;
    // At most three digits are taken. With "1234Fe" a is 123 and the rest begins with "4", which
    // is no letter, so the result is empty.
    while (i < t.size() && i < 3 && std::isdigit(static_cast<unsigned char>(t[i])))
        a = 10 * a + (t[i++] - '0');
    if (i == 0 || a == 0)
        return {};
    // Two letters first: "62Ni" is nickel, not nitrogen.
    for (const std::size_t n : {std::size_t(2), std::size_t(1)}) {
        // "2H" has no room for two letters after its digit; the pass with n = 1 then takes "H".
        if (i + n > t.size())
            continue;
        std::string e(t.substr(i, n));
        bool letters = true;
        for (char &c : e) {
            c = lkrn_text::upper(c);
            letters = letters && c >= 'A' && c <= 'Z';
        }
        if (!letters)
            continue;
        // Table symbols are two characters wide, so a single letter needs its blank before the
        // search.
        e = lkrn_text::fit(e, 2);
        if (find_element_row(e) != 0) {
            // The mass number is set only here, together with a found element, so each empty
            // result leaves it 0.
            Mass_Number = a;
            return e;
        }
    }
    return {};
}

void Get_Chem_Symbol(std::string_view Label, std::string &Symbol, int *Z) {
    auto k = detail::key<2>(lkrn_text::trim_left(Label));
    if (std::string_view("1234567890+-.").find(k[1]) != std::string_view::npos)
        k[1] = ' ';
    k[0] = lkrn_text::upper(k[0]);
    k[1] = lkrn_text::lower(lkrn_text::upper(k[1]));
    // The length Symbol has on entry is read before the assignment below replaces the text.
    const std::size_t width = Symbol.empty() ? 2 : Symbol.size();
    Symbol = lkrn_text::fit(std::string_view(k.data(), k.size()), width);
    if (Z == nullptr)
        return;
    // The table is in upper case while Symbol is mixed, so a separate key is made. It is taken
    // from Symbol as already cut: a one-character Symbol given "Fe" holds "F" and looks up "F ".
    const std::string key = lkrn_text::upper(lkrn_text::fit(Symbol, 2));
    const int row = find_element_row(key);
    if (row > 0)
        *Z = Chem_Info[row - 1].Z;
}

// The second character is kept as passed: "O1" matches no row here and gives 0, whereas the radius
// look-up reads it as "O ".
float Get_Atomic_Mass(std::string_view Symbol) {
    return value_of(Symbol, false, &Chemical_Element_Type::Atomic_Weight, 0.0f);
}
float Get_Atomic_Volume(std::string_view Symbol) {
    return value_of(Symbol, false, &Chemical_Element_Type::Atomic_Volume, 0.0f);
}
float Get_Covalent_Radius(std::string_view Symbol) {
    return value_of(Symbol, true, &Chemical_Element_Type::Covalent_Radius, 1.4f);
}
float Get_Fermi_Length(std::string_view Symbol) {
    return value_of(Symbol, true, &Chemical_Element_Type::Scattering_Length, 0.0f);
}
float Get_Inc_Xs(std::string_view Symbol) {
    return value_of(Symbol, true, &Chemical_Element_Type::Incoherent_Xs, 0.0f);
}
float Get_Abs_Xs(std::string_view Symbol) {
    return value_of(Symbol, true, &Chemical_Element_Type::Absorption_Xs, 0.0f);
}

float Get_Ionic_Radius(std::string_view Symbol, int State) {
    const Chemical_Element_Type *e = element(Symbol, true);
    if (e == nullptr)
        return 0.0f;
    // Oxidation and Ionic_Radius are parallel arrays, so the slot of the first equal state also
    // picks the radius.
    for (std::size_t j = 0; j < e->Oxidation.size(); ++j)
        if (e->Oxidation[j] == State)
            return e->Ionic_Radius[j];
    return 0.0f;
}

} // namespace lkrn_scattering_tables
