/*
 * Cuts the text of refinement directives into groups, words and numbers, and keeps the table of
 * refinable parameters that Refinable_Vector holds as parallel arrays. Split_Directive_Groups
 * divides a line at its keywords, parse_directive hands the values of one directive to callbacks,
 * and append_entry and Remove_Refinable_Param change the table. Parameter numbers run from 1 while
 * the arrays run from 0, and entries are accepted only up to the capacity that
 * Allocate_Refinable_Vector sets. Failures are reported through Codes_Error_Flag and
 * Codes_Error_Text, so a caller has to look at the flag after a call.
 */
#include "library/refcodes/refcodes.h"

#include <algorithm>

#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/refcodes/refcodes_detail.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_refcodes {

namespace detail {

void set_error(std::string_view text) {
    lkrn_error::set_error_pair(Codes_Error_Flag, Codes_Error_Text, text);
}

// The cut comes before the trim, so blanks that end up last after cutting go too: "AB  CD" cut to
// 4 gives "AB".
std::string cut_trim(std::string_view text, std::size_t n) {
    return std::string(lkrn_text::trim_right(text.substr(0, std::min(n, text.size()))));
}

std::string param_name(std::string_view code_name, std::string_view label) {
    std::string s(lkrn_text::trim_right(code_name));
    s += lkrn_text::trim_right(label);
    return cut_trim(s, 20);
}

// A word counts as a number when getnum finds exactly one value in it. Both outputs may be null,
// and neither is written when the answer is false.
bool is_number_word(std::string_view word, float *value, int *ivalue) {
    std::array<float, 5> v{};
    std::array<int, 5> iv{};
    int n = 0;
    // Testing a label with getnum may raise the string utilities' error, which is no failure here,
    // so their flag and message are put back afterwards.
    const bool saved = lkrn_string_utilities::ERR_String;
    const std::string saved_mess = lkrn_string_utilities::ERR_String_Mess;
    lkrn_string_utilities::getnum(word, v, iv, n);
    lkrn_string_utilities::ERR_String = saved;
    lkrn_string_utilities::ERR_String_Mess = saved_mess;
    if (n != 1)
        return false;
    if (value)
        *value = v[0];
    if (ivalue)
        *ivalue = iv[0];
    return true;
}

// Takes one of three paths: blank text calls all with default values, numbers alone call all once,
// and text with at least one label calls one for each label. After a failed split or a bad count
// of numbers no callback runs and the error pair is set.
void parse_directive(
    std::string_view text, std::string_view what, const std::string &numbers_error,
    const std::function<void(const Directive_Values &)> &all,
    const std::function<bool(const std::string &, const Directive_Values &)> &one) {
    const std::string trimmed(lkrn_text::trim(text));
    if (trimmed.empty()) {
        all(Directive_Values{});
        return;
    }
    std::array<std::string, 30> w;
    int nw = 0;
    if (!split_words(text, w, nw, what))
        return;
    std::array<bool, 30> number{};
    bool any_label = false;
    for (std::size_t i = 0; i < static_cast<std::size_t>(nw); ++i) {
        number[i] = is_number_word(w[i]);
        any_label = any_label || !number[i];
    }
    if (!any_label) {
        std::array<float, 5> v{};
        std::array<int, 5> iv{};
        const int cnt = read_numbers(trimmed, v, iv);
        if (cnt < 1 || cnt > 4) {
            set_error(numbers_error);
            return;
        }
        // A single number is both limits: "0.5" gives low 0.5, high 0.5, step 0 and condition 0.
        // With "0 1 0.1 2" the limits are 0 and 1, the step 0.1 and the condition 2, taken from
        // the integer array.
        all({v[0], cnt == 1 ? v[0] : v[1], cnt >= 3 ? v[2] : 0.0f, cnt == 4 ? iv[3] : 0});
        return;
    }
    // Numbers belong to the label in front of them: "A 1 2 B 3" calls one for A with low 1 and
    // high 2, then for B with low and high both 3. The inner loop stops at the next label, and a
    // false return from one ends the whole directive.
    for (int p = 0; p < nw; ++p) {
        if (number[static_cast<std::size_t>(p)])
            continue;
        Directive_Values dv;
        for (int q = p + 1, k = 0; q < nw && number[static_cast<std::size_t>(q)]; ++q, ++k) {
            float v = 0.0f;
            int iv = 0;
            is_number_word(w[static_cast<std::size_t>(q)], &v, &iv);
            if (k == 0)
                dv.low = dv.high = v;
            else if (k == 1)
                dv.high = v;
            else if (k == 2)
                dv.step = v;
            else if (k == 3)
                dv.cond = iv;
        }
        if (!one(w[static_cast<std::size_t>(p)], dv))
            return;
    }
}

std::string first132(std::string_view s) {
    return std::string(s.substr(0, std::min<std::size_t>(132, s.size())));
}

// Fills w with words of at most 20 characters and sets nw. Returns false, with the error pair set,
// only when the words overflow w; another complaint from getword is dropped with the restored
// state.
bool split_words(std::string_view text, std::span<std::string> w, int &nw, std::string_view what) {
    const bool se = lkrn_string_utilities::ERR_String;
    const std::string sm = lkrn_string_utilities::ERR_String_Mess;
    // Clearing first matters: a flag left from an earlier failure would make a list that exactly
    // fills w look like an overflow.
    lkrn_string_utilities::init_err_string();
    nw = 0;
    lkrn_string_utilities::getword(text, w, nw);
    const bool over = lkrn_string_utilities::ERR_String && nw >= static_cast<int>(w.size());
    lkrn_string_utilities::ERR_String = se;
    lkrn_string_utilities::ERR_String_Mess = sm;
    for (std::string &s : w)
        s = cut_trim(s, 20);
    if (over) {
        set_error("More than " + lkrn_runtime::int_text(static_cast<long long>(w.size())) +
                  " words in " + std::string(what) + ": " + std::string(lkrn_text::trim(text)));
        return false;
    }
    return true;
}

// Returns the count as getnum sets it, not capped at the five values copied out, so the caller
// must check it before using the arrays.
int read_numbers(std::string_view text, std::array<float, 5> &v, std::array<int, 5> &iv) {
    const bool se = lkrn_string_utilities::ERR_String;
    const std::string sm = lkrn_string_utilities::ERR_String_Mess;
    // One slot more than the caller's arrays.
    std::array<float, 6> v6{};
    std::array<int, 6> iv6{};
    int n = 0;
    lkrn_string_utilities::getnum(text, v6, iv6, n);
    lkrn_string_utilities::ERR_String = se;
    lkrn_string_utilities::ERR_String_Mess = sm;
    for (int i = 0; i < 5; ++i) {
        v[i] = v6[i];
        iv[i] = iv6[i];
    }
    return n;
}

// The key is what follows the first underscore, or the whole word without one, cut to six
// characters and upper-cased: "x_fe1" gives "FE1".
std::string label_key(std::string_view word) {
    const auto u = word.find('_');
    std::string_view part = u == std::string_view::npos ? word : word.substr(u + 1);
    part = part.substr(0, std::min<std::size_t>(6, part.size()));
    return std::string(lkrn_text::trim_right(lkrn_string_utilities::u_case(part)));
}

// Only the label is upper-cased and trimmed here; key must already be in the form label_key
// returns.
bool label_is(std::string_view label, const std::string &key) {
    return lkrn_string_utilities::u_case(cut_trim(label, 20)) == key;
}

// Returns the new parameter's number, counted from 1, or 0 when the table is full; a refusal sets
// the error pair and leaves the table unchanged.
int append_entry(float value, const std::string &name, float low, float high, float step,
                 int condition, int owner) {
    Refinable_Vector_Type &v = Refinable_Vector;
    if (v.param_count >= v.capacity) {
        set_error("No room in the refinable vector (capacity " +
                  lkrn_runtime::int_text(v.capacity) + ") for " + name);
        return 0;
    }
    const int n = ++v.param_count;
    v.value[n - 1] = value;
    v.name[n - 1] = cut_trim(name, 20);
    v.limits[n - 1] = {low, high, step};
    v.condition[n - 1] = condition;
    v.owner[n - 1] = owner;
    return n;
}

// An absent mode means 's', whereas one that is present but blank gives ' '. The case of the
// letter is kept.
char mode_letter(std::optional<std::string_view> mode) {
    if (!mode)
        return 's';
    const std::string_view m = lkrn_text::trim_left(*mode);
    return m.empty() ? ' ' : m[0];
}

// Only the first failure is kept; later calls leave its text alone.
void Kept_Failure::note() {
    if (Codes_Error_Flag && !kept) {
        kept = true;
        text = Codes_Error_Text;
    }
}

// Raises the kept failure again if the flag has been cleared since, but never overwrites an error
// that is now set.
void Kept_Failure::finish() const {
    if (kept && !Codes_Error_Flag)
        set_error(text);
}

} // namespace detail

void Reset_Codes_Error() {
    lkrn_error::clear_error_pair(Codes_Error_Flag, Codes_Error_Text);
}

// Discards all earlier contents; a negative capacity counts as 0.
void Allocate_Refinable_Vector(int capacity) {
    Refinable_Vector_Type &v = Refinable_Vector;
    const int n = std::max(capacity, 0);
    v.value.assign(n, 0.0f);
    v.sigma.assign(n, 0.0f);
    v.name.assign(n, std::string());
    v.limits.assign(n, {0.0f, 0.0f, 0.0f});
    v.condition.assign(n, 0);
    v.shift.assign(n, 0.0f);
    v.owner.assign(n, 0);
    v.capacity = n;
}

// Closes the gap by moving later entries down, so numbers above k drop by one and a number stored
// elsewhere may then mean another parameter. Removing 2 of 4 moves 3 and 4 to 2 and 3, clears slot
// 4 and leaves a count of 3.
void Remove_Refinable_Param(int k) {
    Refinable_Vector_Type &v = Refinable_Vector;
    const int n = v.param_count;
    // A count above the arrays (appends refused past the capacity) cannot happen,
    // but a k outside the parameters in use must not move anything.
    if (k < 1 || k > n || n > v.capacity) {
        detail::set_error("Parameter number " + lkrn_runtime::int_text(k) +
                          " outside the refinable parameters 1.." + lkrn_runtime::int_text(n));
        return;
    }
    // Here i is the number of the slot being filled and, counted from 0, also the index of the
    // entry after it.
    for (int i = k; i <= n - 1; ++i) {
        v.value[i - 1] = v.value[i];
        v.name[i - 1] = v.name[i];
        v.limits[i - 1] = v.limits[i];
        v.condition[i - 1] = v.condition[i];
        v.owner[i - 1] = v.owner[i];
    }
    v.value[n - 1] = 0.0f;
    v.name[n - 1].clear();
    v.limits[n - 1] = {0.0f, 0.0f, 0.0f};
    v.condition[n - 1] = 0;
    v.owner[n - 1] = 0;
    v.param_count = n - 1;
}

void Write_Refinable_Count(std::optional<int> unit) {
    const Refinable_Vector_Type &v = Refinable_Vector;
    if (v.param_count < 1)
        return;
    // Unit 6 is the default.
    const int lun = unit.value_or(6);
    using lkrn_runtime::write_unit;
    write_unit(lun, "(a)", {" "});
    write_unit(lun, "(a,i5)", {" => Number of Refinable Parameters: ", v.param_count});
    write_unit(lun, "(a)", {" "});
    for (int k = 1; k <= v.param_count; ++k) {
        const auto &l = v.limits[k - 1];
        write_unit(lun, "(i6,tr5,a,4f14.5,i4,i6)",
                   {k, lkrn_text::fit(v.name[k - 1], 20), v.value[k - 1], l[0], l[1], l[2],
                    v.condition[k - 1], v.owner[k - 1]});
    }
}

// ------------------------------------------------------ code names and groups

int Code_Name_Number(std::string_view word) {
    const auto u = word.find('_');
    if (u == std::string_view::npos)
        return 0;
    // The underscore stays in the key, so a table name has to end with it to match.
    const std::string key = lkrn_string_utilities::u_case(word.substr(0, u + 1));
    for (std::size_t i = 0; i < Code_Name_Table.size(); ++i)
        if (lkrn_string_utilities::u_case(Code_Name_Table[i]) == key)
            return static_cast<int>(i) + 1;
    return 0;
}

// Returns the number of the first matching atom, counted from 1, or 0 for none. The word is
// reduced as in label_key.
int Find_Atom_Label(std::string_view word, const Atom_List_Type &atoms) {
    const auto u = word.find('_');
    std::string_view part = u == std::string_view::npos ? word : word.substr(u + 1);
    part = part.substr(0, std::min<std::size_t>(6, part.size()));
    const std::string want(lkrn_text::trim_right(lkrn_string_utilities::u_case(part)));
    // Both bounds are needed, as Natoms and the size of the array are separate values.
    for (int i = 1; i <= atoms.Natoms && i <= static_cast<int>(atoms.Atom.size()); ++i) {
        const std::string lab =
            lkrn_string_utilities::u_case(detail::cut_trim(atoms.Atom[i - 1].Label, 20));
        if (lab == want)
            return i;
    }
    return 0;
}

void Split_Directive_Groups(std::string_view text, int &count, std::span<std::string> groups) {
    for (std::string &g : groups)
        g.assign(132, ' ');
    count = 0;
    // Keywords are sought in an upper-cased copy of 150 columns, while the groups are cut from the
    // original text and keep its case.
    const std::string buf = lkrn_text::fit(lkrn_string_utilities::u_case(text), 150);
    std::array<int, 8> pos{};
    bool any = false;
    for (std::size_t k = 0; k < 8; ++k) {
        const std::string_view key = Directive_Key_Table[k];
        const auto p = buf.find(key);
        // Column of the key's first occurrence, counted from 1; 0 marks an absent key.
        pos[k] = p == std::string::npos ? 0 : static_cast<int>(p) + 1;
        any = any || pos[k] > 0;
    }
    auto slice = [&](int from, int to) { // 1-based, inclusive; to = 0 runs to the end
        const std::size_t a = static_cast<std::size_t>(from - 1);
        if (a >= text.size())
            return std::string();
        const std::size_t b = to == 0 ? text.size() : std::min<std::size_t>(to, text.size());
        return b > a ? std::string(text.substr(a, b - a)) : std::string();
    };
    auto put = [&](std::string s) {
        if (count >= static_cast<int>(groups.size())) {
            detail::set_error("More than " + lkrn_runtime::int_text(groups.size()) +
                              " directive groups in: " + std::string(lkrn_text::trim(text)));
            // The -1 marks overflow and stops the loop below, after which count becomes 0 and the
            // groups are blanked, so no partial result is left.
            count = -1;
            return;
        }
        groups[static_cast<std::size_t>(count)] = lkrn_text::fit(s, 132);
        ++count;
    };
    if (!any) {
        put(std::string(text));
        return;
    }
    std::array<int, 8> order{};
    lkrn_math_general::sort_i(pos, 8, order);
    std::array<int, 8> p{};
    // The loop below needs the columns rising, with the zeros of absent keys in front.
    for (int j = 0; j < 8; ++j)
        p[j] = pos[order[j] - 1];
    // Each group runs up to the column before the next keyword. With keywords at columns 5 and 20,
    // p ends in 0, 5, 20 and the groups are columns 1 to 4, 5 to 19 and 20 to the end.
    for (int j = 0; j < 8 && count >= 0; ++j) {
        if (p[j] > 0 && j < 7)
            put(slice(p[j], p[j + 1] - 1));
        else if (p[j] > 0)
            put(slice(p[j], 0));
        else if (j < 7 && p[j + 1] >= 2)
            put(slice(1, p[j + 1] - 1));
    }
    if (count < 0) {
        count = 0;
        for (std::string &g : groups)
            g.assign(132, ' ');
    }
}

} // namespace lkrn_refcodes
