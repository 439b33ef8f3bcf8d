// The parser of format texts into descriptors, and the cache of parsed formats.
#include "library/runtime/format_engine.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_runtime::detail {
namespace {

// Depth counts the parenthesis pairs open around an item, the format's own pair being 1. At most
// 15 nested groups can therefore be open inside it, which fits the 16 levels of Cursor::stack;
// Cursor pushes without a check, so raise both together.
constexpr int max_depth = 15;

// Recursive descent: run() takes the outer "(", list() loops over items, and item() calls list()
// again for a group. Descriptors are appended in text order, so a failure leaves a half-filled
// Parsed_Format that must not be used.
class Parser {
public:
    Parser(std::string_view t, Parsed_Format &pf) : s_(t), pf_(pf) {}

    // The outer parentheses leave no Open or Close in the items; only inner groups do.
    void run() {
        skip();
        if (!eat('('))
            fail("format text must start with '('");
        list(1);
        // What follows the closing parenthesis is no part of the format (gfortran
        // ignores it too): format fields of fixed width carry trailing text.
        Desc end;
        end.op = Op::End;
        pf_.items.push_back(end);
        // Reversion resumes at the last group opened directly inside the outer parentheses, at its
        // Open, so its repeat count applies again. "(i5,2(f8.2),a)" gives I, Open, F, Close, A,
        // End and revert = 1. With no such group it stays 0, the start of the format.
        if (last_top_open_ >= 0) {
            pf_.revert = last_top_open_;
            pf_.revert_group = true;
        }
        // Reversion with nothing to take an item would loop for ever.
        for (std::size_t k = static_cast<std::size_t>(pf_.revert); k < pf_.items.size(); ++k)
            if (is_data(pf_.items[k].op))
                pf_.revert_has_data = true;
    }

private:
    std::string_view s_;
    Parsed_Format &pf_;
    std::size_t i_ = 0;
    // Index in pf_.items of the latest group opened at depth 1; -1 while there is none.
    int last_top_open_ = -1;

    // The column is one-based and tells where the parser stands, which can be just after the piece
    // that is wrong.
    [[noreturn]] void fail(const std::string &why) {
        throw Format_Error("Bad format text \"" + std::string(s_) + "\": " + why + " at column " +
                           std::to_string(i_ + 1));
    }
    void skip() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t'))
            ++i_;
    }
    // Skips blanks first, so after a call i_ stands on the very character returned, and callers
    // may read s_[i_] directly. '\0' marks the end of the text.
    char peek() {
        skip();
        return i_ < s_.size() ? lkrn_text::upper(s_[i_]) : '\0';
    }
    bool eat(char c) {
        if (peek() == c) {
            ++i_;
            return true;
        }
        return false;
    }
    bool digit_next() { return std::isdigit(static_cast<unsigned char>(peek())) != 0; }
    // Blanks between digits are skipped too: "f1 0.4" reads as F10.4. The limit is tested after
    // each digit, so v never passes 1000000009 and fits even a 32-bit long. It also keeps a scale
    // factor from ever equalling Desc::no_setting.
    int number() {
        if (!digit_next())
            fail("number expected");
        long v = 0;
        while (digit_next()) {
            v = v * 10 + (s_[i_++] - '0');
            if (v > 100000000)
                fail("number too large");
        }
        return static_cast<int>(v);
    }
    int opt_number(int dflt) { return digit_next() ? number() : dflt; }

    void push(const Desc &d) { pf_.items.push_back(d); }

    // Reads s_ directly, without peek(), so that blanks and letter case inside the quotes are
    // kept. The descriptor holds an offset into lits, not a pointer, because lits may reallocate
    // as it grows.
    void literal(char q) {
        ++i_; // opening quote
        Desc d;
        d.op = Op::Lit;
        d.n = static_cast<int>(pf_.lits.size());
        for (;;) {
            if (i_ >= s_.size())
                fail("unterminated literal");
            char c = s_[i_++];
            if (c == q) {
                // A doubled quote stands for one: 'it''s' stores four characters. The two must be
                // adjacent, since no blanks are skipped here.
                if (i_ < s_.size() && s_[i_] == q) {
                    pf_.lits.push_back(q);
                    ++i_;
                    continue;
                }
                break;
            }
            pf_.lits.push_back(c);
        }
        d.len = static_cast<int>(pf_.lits.size()) - d.n;
        push(d);
    }

    // Commas are optional between items: need_sep only refuses a comma with no item before it, so
    // "(1x i5)" and "(i5,)" pass while "(,i5)" and "(i5,,a)" fail. The caller has already taken
    // the "(", and the matching ")" is taken here.
    void list(int depth) {
        bool need_sep = false;
        for (;;) {
            char c = peek();
            if (c == '\0')
                fail("missing ')'");
            if (c == ')') {
                ++i_;
                return;
            }
            if (c == ',') {
                // A comma follows an item; one before the closing ')' is allowed.
                if (!need_sep)
                    fail("comma without an item before it");
                ++i_;
                need_sep = false;
                continue;
            }
            item(depth);
            need_sep = true;
        }
    }

    // Reads an optional sign and number, then lets the next character decide what the number
    // means: a scale for P, a count for X, a length for H, otherwise a repeat. The number defaults
    // to 1.
    void item(int depth) {
        char c = peek();
        bool have_num = false, neg = false;
        int num = 1;
        if (c == '-' || c == '+') {
            neg = c == '-';
            ++i_;
            if (!digit_next())
                fail("number expected after sign");
        }
        if (digit_next()) {
            num = number();
            have_num = true;
        }
        c = peek();
        if (neg && c != 'P')
            fail("a signed number must precede P");
        if (have_num && (c == ',' || c == ')' || c == '\0'))
            fail("descriptor expected after the number");
        Desc d;
        // Tested before the zero check below because 0P is valid. It returns without looking
        // further, so "1p2e12.4" becomes a P item and then, on the next turn of list(), a 2E12.4
        // item.
        if (c == 'P' && have_num) {
            ++i_;
            d.op = Op::P;
            d.n = neg ? -num : num;
            push(d);
            return;
        }
        // X is let through only to get its own message further down; 0X fails as well.
        if (have_num && num == 0 && c != 'X')
            fail("repeat count of zero");
        if (c == '(') {
            if (depth > max_depth)
                fail("groups nested too deeply");
            ++i_;
            d.op = Op::Open;
            d.repeat = num;
            // An index, not a reference: list() pushes more descriptors and may reallocate the
            // vector.
            int at = static_cast<int>(pf_.items.size());
            if (depth == 1)
                last_top_open_ = at;
            push(d);
            list(depth + 1);
            Desc cl;
            cl.op = Op::Close;
            cl.match = at;
            // The size before the push is the index the Close will get. Both match fields must be
            // set before summarize_moves(), which uses this one as the end of the body; inner
            // groups are already summarized, since list() has returned.
            pf_.items[at].match = static_cast<int>(pf_.items.size());
            push(cl);
            summarize_moves(at);
            return;
        }
        if (c == '\'' || c == '"') {
            if (have_num)
                fail("repeat count before a literal");
            literal(s_[i_]);
            return;
        }
        if (c == '/') {
            ++i_;
            d.op = Op::Slash;
            d.repeat = num;
            push(d);
            return;
        }
        if (c == ':') {
            ++i_;
            d.op = Op::Colon;
            push(d);
            return;
        }
        // Takes exactly num raw characters after the H, blanks, quotes and parentheses included:
        // "5Hab,cd" stores "ab,cd". An H without a number falls through and is refused as unknown.
        if (c == 'H' && have_num) {
            ++i_;
            if (i_ + num > s_.size())
                fail("Hollerith text runs past the end");
            d.op = Op::Lit;
            d.n = static_cast<int>(pf_.lits.size());
            d.len = num;
            pf_.lits.append(s_.substr(i_, num));
            i_ += num;
            push(d);
            return;
        }
        if (c == 'X') {
            ++i_;
            if (num < 1)
                fail("X needs a positive count");
            d.op = Op::X;
            d.n = num;
            push(d);
            return;
        }
        if (c == '\0')
            fail("descriptor expected");
        descriptor(c, have_num, num);
    }

    // A descriptor named by a letter: T, TL, TR, S, SP, SS, BN, BZ or a data edit.
    void descriptor(char c, bool have_num, int num) {
        Desc d;
        // Steps over the letter itself; the default case steps back so that the message and its
        // column name that letter.
        ++i_;
        switch (c) {
        case 'T': {
            char n2 = peek();
            if (n2 == 'L' || n2 == 'R') {
                ++i_;
                d.op = n2 == 'L' ? Op::TL : Op::TR;
            } else {
                d.op = Op::T;
            }
            d.n = number();
            if (d.op == Op::T && d.n < 1)
                fail("T position must be at least 1");
            if (d.op != Op::T && d.n < 1)
                fail("TL and TR need a positive count");
            no_repeat(have_num);
            push(d);
            return;
        }
        // A following P or S is taken as part of the descriptor, even after blanks; a comma keeps
        // a plain S apart from what comes next.
        case 'S': {
            char n2 = peek();
            d.op = Op::S;
            if (n2 == 'P' || n2 == 'S') {
                ++i_;
                d.op = n2 == 'P' ? Op::SP : Op::SS;
            }
            no_repeat(have_num);
            push(d);
            return;
        }
        case 'B': {
            char n2 = peek();
            if (n2 != 'N' && n2 != 'Z')
                fail("BN or BZ expected");
            ++i_;
            d.op = n2 == 'N' ? Op::BN : Op::BZ;
            no_repeat(have_num);
            push(d);
            return;
        }
        case 'I':
            d.op = Op::I;
            d.w = number();
            if (eat('.')) {
                d.d = number();
                // I0.m is fine: the field grows to hold the m digits.
                if (d.w > 0 && d.d > d.w)
                    fail("minimum digits exceed the field width");
            }
            break;
        case 'F':
            d.op = Op::F;
            d.w = number();
            if (!eat('.'))
                fail("F needs w.d");
            d.d = number();
            break;
        case 'E':
        case 'D':
        case 'G': {
            d.op = c == 'D' ? Op::D : c == 'G' ? Op::G : Op::E;
            if (c == 'E') {
                char n2 = peek();
                if (n2 == 'N' || n2 == 'S') {
                    ++i_;
                    d.op = n2 == 'N' ? Op::EN : Op::ES;
                }
            }
            d.w = number();
            if (eat('.')) {
                d.d = number();
                // An E here is an exponent width only if a digit follows, as in "e12.4e3".
                // Otherwise it begins the next descriptor, as in "e12.4en12.3", and the position
                // is put back. Hence "e10.3e12.4" needs a comma: without one, 12 is taken as the
                // exponent width and ".4" fails.
                if (d.op != Op::D && peek() == 'E') {
                    std::size_t save = i_;
                    ++i_;
                    if (digit_next()) {
                        d.e = number();
                    } else {
                        i_ = save;
                    }
                }
            } else if (!(d.op == Op::G && d.w == 0)) {
                fail("descriptor needs w.d");
            }
            break;
        }
        case 'L':
            d.op = Op::L;
            d.w = number();
            break;
        case 'A':
            d.op = Op::A;
            d.w = opt_number(-1);
            if (d.w == 0)
                fail("zero width");
            break;
        default:
            --i_;
            fail(std::string("unknown descriptor '") + s_[i_] + "'");
        }
        d.repeat = num;
        pf_.has_data = true;
        // L0 reads as L1 (as gfortran does); the other zero widths only write.
        pf_.zero_width = pf_.zero_width || (d.w == 0 && d.op != Op::L);
        push(d);
    }

    // Marks the group opened at `at` as moves only when it is, with its whole effect.
    void summarize_moves(int at) {
        static constexpr std::int64_t big = far_position;
        // Both terms lie within +-big, so their sum fits before it is clamped.
        auto add = [](std::int64_t x, std::int64_t y) { return std::clamp(x + y, -big, big); };
        std::int64_t a = 0, b = 0; // the body so far: p -> max(p + a, b)
        Desc &g = pf_.items[at];
        int scale = Desc::no_setting, bz = Desc::no_setting, sp = Desc::no_setting;
        for (int k = at + 1; k < g.match; ++k) {
            const Desc &d = pf_.items[k];
            switch (d.op) {
            case Op::X:
            case Op::TR:
                a = add(a, d.n);
                b = add(b, d.n);
                break;
            case Op::TL:
                a = add(a, -d.n);
                b = std::max<std::int64_t>(b - d.n, 0);
                break;
            case Op::T:
                // With a = -big no starting position can exceed b, so the result is the absolute
                // column, counted from 0 here and from 1 in the text.
                a = -big;
                b = d.n - 1;
                break;
            case Op::P:
                scale = d.n;
                break;
            case Op::BN:
            case Op::BZ:
                bz = d.op == Op::BZ;
                break;
            case Op::SP:
            case Op::SS:
            case Op::S:
                sp = d.op == Op::SP;
                break;
            case Op::Open:
                if (!d.moves_only)
                    return;
                // Chains the inner group, repeats included, after the moves so far: max(max(p + a,
                // b) + move_a, move_b). Then k jumps to its Close, so its body is not applied
                // twice.
                a = add(a, d.move_a);
                b = std::max(add(b, d.move_a), d.move_b);
                if (d.set_scale != Desc::no_setting)
                    scale = d.set_scale;
                if (d.set_bz != Desc::no_setting)
                    bz = d.set_bz;
                if (d.set_sp != Desc::no_setting)
                    sp = d.set_sp;
                k = d.match;
                break;
            default:
                return; // data, literals, slashes, colons
            }
        }
        // The body done r times: p -> max(p + r a, b + (r - 1) a) for a >= 0, max(p + r a, b)
        // for a < 0.
        const std::int64_t r = g.repeat;
        // Multiplies but stops at +-big instead of overflowing. The test of n avoids a division by
        // zero when r - 1 is 0.
        auto times = [&](std::int64_t v, std::int64_t n) {
            return n != 0 && (v > big / n || v < -big / n) ? (v > 0 ? big : -big) : v * n;
        };
        g.moves_only = true;
        g.move_a = times(a, r);
        // For "4(tl2,3x)" one pass gives a = 1, b = 3, so move_a = 4 and move_b = 3 + 3 = 6. Step
        // by step from position 0 the passes end at 3, 4, 5 and 6, the same result.
        g.move_b = a >= 0 ? add(b, times(a, r - 1)) : b;
        g.set_scale = scale;
        g.set_bz = bz;
        g.set_sp = sp;
    }

    void no_repeat(bool have_num) {
        if (have_num)
            fail("repeat count before a control descriptor");
    }
};

// The key is an owned copy, as the caller's view may not outlive the call.
struct Cache_Entry {
    std::string key;
    std::unique_ptr<Parsed_Format> pf;
    bool valid = false;
};

} // namespace

// The reference points into a cache slot that a later parse can overwrite. Slots are replaced in
// turn, whether or not they were used lately, so a hit may be the next to go: do not keep the
// reference across lookups of other formats.
const Parsed_Format &parsed_format(std::string_view fmt) {
    // Call sites use a handful of format texts over and over: a small
    // round-robin cache keeps the parse off the hot path. Texts built line by
    // line (FindFMT) re-parse into an evicted entry's storage, without allocating.
    static std::array<Cache_Entry, 64> cache;
    // A hash of each valid entry's text (0: none), side by side so that the
    // search reads a few lines of memory, not every entry.
    static std::array<std::uint64_t, 64> hashes{};
    static std::size_t last = 0, next_slot = 0;
    if (cache[last].valid && cache[last].key == fmt)
        return *cache[last].pf;
    // Eight characters a step: a character at a time, the chain of products
    // cost more than the search.
    std::uint64_t h = 14695981039346656037ULL ^ fmt.size();
    std::size_t i = 0;
    auto mix = [&h](std::uint64_t word) {
        h = (h ^ word) * 0x9E3779B97F4A7C15ULL;
        h ^= h >> 29;
    };
    for (; i + 8 <= fmt.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, fmt.data() + i, 8);
        mix(word);
    }
    // The last one to seven characters are padded with zero bytes; the length mixed into the seed
    // tells such a text from one that really ends in zeros.
    if (i < fmt.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, fmt.data() + i, fmt.size() - i);
        mix(word);
    }
    // Makes the hash odd, so it never equals the 0 that marks an empty slot.
    h |= 1;
    for (std::size_t k = 0; k < cache.size(); ++k) {
        // The hash only filters; the comparison of the full text decides, so two texts with equal
        // hashes cannot be confused.
        if (hashes[k] == h && cache[k].valid && cache[k].key == fmt) {
            last = k;
            return *cache[k].pf;
        }
    }
    Cache_Entry &slot = cache[next_slot];
    if (!slot.pf)
        slot.pf = std::make_unique<Parsed_Format>();
    Parsed_Format &pf = *slot.pf;
    slot.valid = false; // until the parse succeeds
    hashes[next_slot] = 0;
    // The parser only appends to the containers and sets flags, so everything the last format left
    // must be reset here, including any field added to Parsed_Format later. clear() keeps the
    // capacity for reuse.
    pf.items.clear();
    pf.lits.clear();
    pf.revert = 0;
    pf.revert_group = pf.has_data = pf.revert_has_data = pf.zero_width = false;
    // If this throws, the slot stays invalid with hash 0 and next_slot does not move, so the next
    // miss parses into the same slot. A malformed text is thus never cached and fails afresh each
    // time.
    Parser(fmt, pf).run();
    slot.key.assign(fmt);
    slot.valid = true;
    hashes[next_slot] = h;
    last = next_slot;
    next_slot = (next_slot + 1) % cache.size();
    return pf;
}

} // namespace lkrn_runtime::detail
