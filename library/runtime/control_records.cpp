// The format text is walked as the runtime walks it (groups, repeat counts, reversion), each
// data item edited alone to see whether it fits. Only when some field must change is the
// record written from a format of its own, the fields that fit kept as they were, so that a
// record whose values fit is byte for byte the runtime's, but for the figures of a value typed
// within single precision (see as_read).
#include "library/runtime/control_records.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_records {

namespace {

namespace rt = lkrn_runtime;

// The last comment written: its words name the fields of the records under it.
std::string heading;

enum class Kind { Open, Close, Data, Text, Skip, Slash, Colon, Mode, End };

struct Token {
    explicit Token(Kind k) : kind(k) {}
    Kind kind = Kind::End;
    int repeat = 1;
    char letter = 0;    // data: A, I, F, E, G, L, D; 'S' for ES and EN
    std::string text;   // data and mode: the descriptor as written; text: the literal
    int w = -1, d = -1; // data widths
    int match = -1;     // Open <-> Close
};

struct Parsed {
    std::vector<Token> tokens; // the last one is End
    int revert = 0;
    bool ok = true;
};

int read_count(std::string_view f, std::size_t &i) {
    int n = 0;
    bool any = false;
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) {
        n = std::min(n * 10 + (f[i] - '0'), 1000000);
        ++i;
        any = true;
    }
    return any ? n : -1;
}

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The subset of format texts the control-file writer uses; anything else leaves the record to
// the runtime as it is.
Parsed parse(std::string_view f) {
    Parsed p;
    std::size_t i = f.find('(');
    if (i == std::string_view::npos) {
        p.ok = false;
        return p;
    }
    ++i;
    std::vector<int> open;
    int last_top_open = -1;
    auto add = [&](Token t) { p.tokens.push_back(std::move(t)); };
    while (i < f.size()) {
        const char c = f[i];
        if (c == ' ' || c == ',') {
            ++i;
            continue;
        }
        if (c == '\'' || c == '"') {
            Token t(Kind::Text);
            for (++i; i < f.size(); ++i) {
                if (f[i] == c) {
                    if (i + 1 < f.size() && f[i + 1] == c) {
                        t.text += c;
                        ++i;
                        continue;
                    }
                    break;
                }
                t.text += f[i];
            }
            ++i;
            add(std::move(t));
            continue;
        }
        if (c == ')') {
            if (open.empty()) {
                add(Token(Kind::End));
                p.revert = last_top_open >= 0 ? last_top_open : 0;
                return p;
            }
            Token t(Kind::Close);
            t.match = open.back();
            p.tokens[static_cast<std::size_t>(open.back())].match =
                static_cast<int>(p.tokens.size());
            open.pop_back();
            add(std::move(t));
            ++i;
            continue;
        }
        const std::size_t start = i;
        const int count = read_count(f, i);
        if (i >= f.size()) {
            p.ok = false;
            return p;
        }
        const char l = lower(f[i]);
        if (f[i] == '(') {
            Token t(Kind::Open);
            t.repeat = count < 0 ? 1 : count;
            if (open.empty())
                last_top_open = static_cast<int>(p.tokens.size());
            open.push_back(static_cast<int>(p.tokens.size()));
            add(std::move(t));
            ++i;
            continue;
        }
        if (f[i] == '/') {
            Token t(Kind::Slash);
            t.repeat = count < 0 ? 1 : count;
            add(std::move(t));
            ++i;
            continue;
        }
        if (f[i] == ':') {
            add(Token(Kind::Colon));
            ++i;
            continue;
        }
        if (l == 'x' || l == 'p') {
            Token t(l == 'x' ? Kind::Skip : Kind::Mode);
            t.text = std::string(f.substr(start, i + 1 - start));
            t.w = count < 0 ? 1 : count;
            add(std::move(t));
            ++i;
            continue;
        }
        // A descriptor: letters, then w[.d[Ee]].
        std::size_t j = i;
        while (j < f.size() && std::isalpha(static_cast<unsigned char>(f[j])))
            ++j;
        std::string name;
        for (std::size_t k = i; k < j; ++k)
            name += lower(f[k]);
        i = j;
        if (name == "t" || name == "tl" || name == "tr" || name == "bn" || name == "bz" ||
            name == "s" || name == "sp" || name == "ss") {
            // Tabs would move fields that a widening shifts: such records stay the runtime's.
            if (name[0] == 't') {
                p.ok = false;
                return p;
            }
            Token t(Kind::Mode);
            t.text = name;
            add(std::move(t));
            continue;
        }
        Token t(Kind::Data);
        t.repeat = count < 0 ? 1 : count;
        if (name == "a" || name == "i" || name == "f" || name == "e" || name == "g" ||
            name == "l" || name == "d")
            t.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        else if (name == "es" || name == "en")
            t.letter = 'S';
        else {
            p.ok = false;
            return p;
        }
        t.w = read_count(f, i);
        if (i < f.size() && f[i] == '.') {
            ++i;
            t.d = read_count(f, i);
        }
        std::size_t e = i;
        if (i < f.size() && lower(f[i]) == 'e' && t.letter != 'A') {
            ++i;
            read_count(f, i);
        }
        t.text = name + std::string(f.substr(j, e - j)) + std::string(f.substr(e, i - e));
        add(std::move(t));
    }
    p.ok = false;
    return p;
}

bool is_real(const rt::Out &o) {
    return std::holds_alternative<float>(o.value()) || std::holds_alternative<double>(o.value());
}

double real_of(const rt::Out &o) {
    if (const auto *f = std::get_if<float>(&o.value()))
        return *f;
    if (const auto *d = std::get_if<double>(&o.value()))
        return *d;
    return 0.0;
}

// A number as the reader's fields take it: blanks, a sign, digits with at most one point, an
// exponent with its letter.
bool plain_number(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i])))
            digits = true;
        else if (s[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return false;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            ++i;
        const std::size_t from = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i;
        if (i == from)
            return false;
    }
    return i == s.size();
}

// The field read back as the reader would read it, in the item's own kind.
bool reads_back(std::string_view field, const rt::Out &item) {
    if (const auto *f = std::get_if<float>(&item.value())) {
        float r = 0.0f;
        return rt::read_list(field, {r}) == 0 && r == *f;
    }
    double r = 0.0;
    return rt::read_list(field, {r}) == 0 && r == real_of(item);
}

std::string descriptor(const std::string &name, int w, int d) {
    std::string s = name + rt::int_text(w);
    if (d >= 0)
        s += "." + rt::int_text(d);
    return s;
}

// The edited field, or nothing when the runtime refuses the pair (it then fails the record).
std::optional<std::string> edit(const std::string &modes, const std::string &desc,
                                const rt::Out &item) {
    rt::OutList one;
    one.add(item);
    try {
        return rt::write_fmt("(" + modes + desc + ")", one);
    } catch (const rt::Format_Error &) {
        return std::nullopt;
    }
}

bool whole_number(std::string_view s) {
    return s.find('*') == std::string_view::npos && plain_number(lkrn_text::trim_right(s));
}

// A field the reader takes back: a whole number, and for a real a finite one of its kind (the
// largest float rounded to four digits would read as an infinity).
bool fits(std::string_view s, const rt::Out &item) {
    if (!whole_number(s))
        return false;
    if (!is_real(item))
        return true;
    if (std::holds_alternative<float>(item.value())) {
        float r = 0.0f;
        return rt::read_list(s, {r}) == 0 && std::isfinite(r);
    }
    double r = 0.0;
    return rt::read_list(s, {r}) == 0 && std::isfinite(r);
}

// The significant figures a field shows: its digits from the first that is not 0.
int figures(std::string_view s) {
    int n = 0;
    for (char c : s) {
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd')
            break;
        if (std::isdigit(static_cast<unsigned char>(c)) && (n > 0 || c != '0'))
            ++n;
    }
    return n;
}

// The descriptor a numeric field is written with: the layout's when the value fits (and, with
// Editor_Save, reads back as itself); the narrowest wider one otherwise. Nothing when no
// width holds the value.
std::optional<std::string> field_descriptor(const Token &t, const std::string &modes,
                                            const rt::Out &item, bool codeword) {
    if (t.letter == 'A' || t.letter == 'L')
        return t.text;
    const bool real = is_real(item);
    if (real && !std::isfinite(real_of(item)))
        return std::nullopt;
    const auto first = edit(modes, t.text, item);
    if (!first || t.w <= 0)
        return t.text;
    const std::string name =
        t.letter == 'S' ? t.text.substr(0, 2) : std::string(1, lower(t.letter));
    std::string text = *first;
    int w = t.w, d = t.d;
    while (!fits(text, item)) {
        if (w > t.w + 40)
            return std::nullopt;
        // A number that reads as too large wants another digit, not only a column.
        if (whole_number(text) && d >= 0)
            ++d;
        const auto e = edit(modes, descriptor(name, ++w, d), item);
        if (!e)
            return t.text;
        text = *e;
    }
    // A small width or zero shift of a refinement (U, V, W of a synchrotron fit) that the
    // layout's decimals would cut to one or two figures is written back with three: cut, the
    // next run started well above the Chi2 this one ended on. So is one they would cut to
    // none (a quartic peak-shift term of a few 1e-6 came back as 0), when the added
    // decimals reach it. A value read as written stays.
    if (real && !Editor_Save && t.letter == 'F' && d >= 5 && !reads_back(text, item)) {
        const std::string layout_text = text;
        const int layout_w = w, layout_d = d;
        for (int extra = 1; extra <= 6 && figures(text) < 3; ++extra) {
            const auto e = edit(modes, descriptor(name, w + 1, d + 1), item);
            if (!e || !fits(*e, item))
                break;
            ++w;
            ++d;
            text = *e;
        }
        if (figures(text) == 0) {
            text = layout_text;
            w = layout_w;
            d = layout_d;
        }
    }
    // A codeword's multiplier is no measured value: cut (0.125 written 0.12, a guard's 0.0625
    // written 0.06) the next run refines under another constraint. A field of two decimals or
    // fewer holds codewords only; it and one the writer names get the decimals that read the
    // codeword back, as the editor writes it.
    const bool codeword_field = codeword || (t.letter == 'F' && d <= 2);
    if (real && (Editor_Save || codeword_field) && t.letter != 'I' && d >= 0 &&
        !reads_back(text, item)) {
        const int digits = std::holds_alternative<float>(item.value()) ? 9 : 17;
        for (int extra = 1; extra <= digits; ++extra) {
            const auto e = edit(modes, descriptor(name, w + extra, d + extra), item);
            if (!e || !fits(*e, item))
                break;
            if (reads_back(*e, item)) {
                w += extra;
                d += extra;
                break;
            }
        }
    }
    return w == t.w && d == t.d ? t.text : descriptor(name, w, d);
}

std::string quoted(std::string_view s) {
    std::string q = "'";
    for (char c : s) {
        q += c;
        if (c == '\'')
            q += '\'';
    }
    return q + "'";
}

bool comment(std::string_view record) {
    const std::string_view t = lkrn_text::trim_left(record);
    return !t.empty() && t[0] == '!';
}

std::string value_text(const rt::Out &item) {
    const double v = real_of(item);
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v < 0.0 ? "-Infinity" : "Infinity";
    const auto *f = std::get_if<float>(&item.value());
    return std::string(lkrn_text::trim(f ? rt::list_directed(*f) : rt::list_directed(v)));
}

// The word of the heading that stands over field n (1-based), or "field n".
std::string field_name(int n) {
    const std::string_view h = lkrn_text::trim_left(heading);
    int word = 0;
    std::size_t i = h.empty() || h[0] != '!' ? h.size() : 1;
    while (i < h.size()) {
        while (i < h.size() && h[i] == ' ')
            ++i;
        const std::size_t from = i;
        while (i < h.size() && h[i] != ' ')
            ++i;
        if (i > from && ++word == n)
            return std::string(h.substr(from, i - from));
    }
    return "field " + rt::int_text(n);
}

// A single-precision value as the decimal it was read from: its shortest decimal that reads
// back as the same value, when that has the seven figures or fewer of a value typed within
// single precision; nullopt for another item (most refined values, one typed past that
// precision).
std::optional<double> as_read(const rt::Out &item) {
    const auto *f = std::get_if<float>(&item.value());
    if (!f || !std::isfinite(*f))
        return std::nullopt;
    char buf[64];
    double d = 0.0;
    const auto r = std::to_chars(buf, buf + sizeof buf, *f, std::chars_format::scientific);
    if (r.ec != std::errc() || std::from_chars(buf, r.ptr, d).ec != std::errc())
        return std::nullopt;
    // d.ddddddE+xx: the figures before the exponent.
    const char *first = buf;
    const char *figures_end = std::find(first, static_cast<const char *>(r.ptr), 'e');
    const auto figures =
        std::count_if(first, figures_end, [](char c) { return c >= '0' && c <= '9'; });
    if (figures > 7)
        return std::nullopt;
    return d;
}

// The text of a field that shows every digit of that decimal, where the binary's own digits
// past single precision differ (an unrefined 104.3 or 22591.86 came back as 104.300003 or
// 22591.859); nullopt where the field shows fewer, which round the value as stored.
std::optional<std::string> text_as_read(const std::string &modes, const std::string &desc,
                                        const rt::Out &item, const std::string &text) {
    const std::optional<double> d = as_read(item);
    if (!d)
        return std::nullopt;
    const auto e = edit(modes, desc, rt::Out(*d));
    double r = 0.0;
    if (!e || *e == text || e->size() != text.size() || rt::read_list(*e, {r}) != 0 || r != *d)
        return std::nullopt;
    return e;
}

// Walks the format over the items as the runtime does, planning each field. Returns false
// when every field keeps its layout (the caller writes the runtime's records) or the walk is
// not one this module follows; true when it wrote the record itself or refused it.
bool write_planned(int unit, const Parsed &p, const rt::OutList &items,
                   const std::vector<int> &codewords) {
    const auto list = items.items();
    // Items written as the decimal they were read from (see text_as_read).
    std::vector<std::optional<double>> read_as(list.size());
    std::string flat = "(";
    std::string record; // what the walk has put in the current record so far
    std::string modes;  // scale and sign settings in force
    bool changed = false;
    int field = 0;
    std::size_t k = 0, pc = 0;
    struct Level {
        std::size_t open;
        int left;
    };
    std::vector<Level> stack;
    bool reverted_without_data = false;
    auto new_record = [&] {
        flat += "/,";
        record.clear();
        field = 0;
    };
    for (bool done = false; !done;) {
        const Token &t = p.tokens[pc];
        switch (t.kind) {
        case Kind::Open:
            stack.push_back({pc, t.repeat - 1});
            ++pc;
            break;
        case Kind::Close:
            if (stack.empty())
                return false;
            if (stack.back().left > 0) {
                --stack.back().left;
                pc = stack.back().open + 1;
            } else {
                stack.pop_back();
                ++pc;
            }
            break;
        case Kind::End:
            // Reversion: a new record from the last group of the outer level.
            if (k >= list.size() || reverted_without_data)
                done = true;
            else {
                reverted_without_data = true;
                new_record();
                stack.clear();
                pc = static_cast<std::size_t>(p.revert);
            }
            break;
        case Kind::Colon:
            done = k >= list.size();
            ++pc;
            break;
        case Kind::Text:
            flat += quoted(t.text) + ",";
            record += t.text;
            ++pc;
            break;
        case Kind::Skip:
            flat += t.text + ",";
            record.append(static_cast<std::size_t>(t.w), ' ');
            ++pc;
            break;
        case Kind::Mode:
            flat += t.text + ",";
            modes += t.text + ",";
            ++pc;
            break;
        case Kind::Slash:
            for (int r = 0; r < t.repeat; ++r)
                new_record();
            ++pc;
            break;
        case Kind::Data:
            for (int rep = 0; rep < t.repeat && !done; ++rep) {
                if (k >= list.size()) {
                    done = true;
                    break;
                }
                reverted_without_data = false;
                const bool codeword = std::find(codewords.begin(), codewords.end(),
                                                static_cast<int>(k)) != codewords.end();
                const rt::Out &item = list[k++];
                ++field;
                // A comment keeps whatever its values are.
                const auto desc = comment(record) ? std::optional<std::string>(t.text)
                                                  : field_descriptor(t, modes, item, codeword);
                if (!desc) {
                    if (!First_Refusal.refused)
                        First_Refusal = {true, value_text(item), field_name(field),
                                         std::string(lkrn_text::trim_right(record))};
                    return true;
                }
                std::string text = edit(modes, *desc, item).value_or(std::string());
                if (!comment(record))
                    if (auto e = text_as_read(modes, *desc, item, text)) {
                        text = *e;
                        read_as[k - 1] = as_read(item);
                        changed = true;
                    }
                if (t.letter != 'A' && t.letter != 'L' && !record.empty() && record.back() != ' ' &&
                    !text.empty() && text[0] != ' ' && !comment(record)) {
                    flat += "1x,";
                    record += ' ';
                    changed = true;
                }
                changed = changed || *desc != t.text;
                flat += *desc + ",";
                record += text;
            }
            ++pc;
            break;
        }
    }
    if (!changed)
        return false;
    flat.back() = ')';
    // The reader takes the first 512 columns of a line.
    for (const std::string &r : rt::write_records(flat, items))
        if (r.size() > Record_Length && !comment(r)) {
            if (!First_Refusal.refused)
                First_Refusal = {true, rt::int_text(static_cast<long long>(r.size())) + " columns",
                                 "Length", r.substr(0, 40)};
            return true;
        }
    rt::OutList written;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (read_as[i])
            written.add(*read_as[i]);
        else
            written.add(list[i]);
    rt::write_unit(unit, flat, written);
    return true;
}

} // namespace

void Clear_Refusal() {
    First_Refusal = {};
}

std::string Refusal_Text(const Refusal &r) {
    std::string at = r.record.substr(0, 40);
    return " => " + r.field + " = " + r.value + " in the record \"" + at +
           "\" cannot be written back";
}

void Write_Record(int unit, std::string_view fmt, const rt::OutList &items) {
    Write_Record(unit, fmt, items, {});
}

void Write_Record(int unit, std::string_view fmt, const rt::OutList &items,
                  const std::vector<int> &codewords) {
    std::vector<std::string> records;
    try {
        records = rt::write_records(fmt, items);
    } catch (const rt::Format_Error &) {
        // The runtime reports the fault on the unit.
        rt::write_unit(unit, fmt, items);
        return;
    }
    const bool all_comments = std::all_of(records.begin(), records.end(),
                                          [](const std::string &r) { return comment(r); });
    for (const std::string &r : records)
        if (comment(r))
            heading = r;
    if (!all_comments) {
        const Parsed p = parse(fmt);
        if (p.ok && write_planned(unit, p, items, codewords))
            return;
    }
    rt::write_unit(unit, fmt, items);
}

void Write_Text(int unit, std::string_view text) {
    if (comment(text))
        heading = std::string(text);
    rt::write_record(unit, text);
}

} // namespace lkrn_pcr_records
