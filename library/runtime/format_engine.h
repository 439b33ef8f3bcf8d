// Private to library/runtime/: the parsed form of a format text (format_parse.cpp) and the
// cursor that walks it (groups, repeat counts, reversion). Reads and writes
// share it so both follow the same termination and reversion rules.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lkrn_runtime::detail {

enum class Op : std::uint8_t {
    I,
    F,
    E,
    EN,
    ES,
    D,
    G,
    L,
    A, // data edit descriptors
    X,
    T,
    TL,
    TR,
    Slash,
    Colon,
    P,
    SP,
    SS,
    S,
    BN,
    BZ,
    Lit, // control and literal
    Open,
    Close,
    End
};

inline bool is_data(Op op) {
    return op <= Op::A;
}

struct Desc {
    Op op = Op::End;
    int repeat = 1; // data, Open and Slash
    int w = -1;     // -1: absent
    int d = -1;     // also m of Iw.m
    int e = -1;
    int n = 0;      // X/T/TL/TR count, P scale, literal offset
    int len = 0;    // literal length
    int match = -1; // Open <-> Close
    // An Open whose group only moves (X, TR, TL, T, P, BN, BZ, S, SP, SS and groups of
    // those): its whole effect, repeat count included, is taken at once so that huge
    // counts cost nothing. A position p becomes max(p + move_a, move_b); the last
    // settings of the group (none: no_setting) hold after it.
    bool moves_only = false;
    std::int64_t move_a = 0;
    std::int64_t move_b = 0;
    int set_scale = no_setting;
    int set_bz = no_setting;
    int set_sp = no_setting;
    static constexpr int no_setting = -1000000000;
};

// Positions beyond this are all alike (past the end of any record); two of them add up
// without overflow.
inline constexpr std::int64_t far_position = std::int64_t(1) << 61;

// The position after a group of moves, from position p.
inline std::size_t moved(const Desc &g, std::size_t p) {
    const std::int64_t q = std::max<std::int64_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(p), far_position) + g.move_a, g.move_b);
    return static_cast<std::size_t>(std::clamp<std::int64_t>(q, 0, far_position));
}

struct Parsed_Format {
    std::vector<Desc> items; // items.back() is End
    std::string lits;        // literal texts
    int revert = 0;          // where reversion resumes
    bool revert_group = false;
    bool has_data = false;
    bool revert_has_data = false; // a data descriptor follows the reversion point
    bool zero_width = false;      // a data descriptor of width 0 (I0, F0.d, G0): writes only
};

// Parses or returns the cached parse. Throws Format_Error on a malformed text.
const Parsed_Format &parsed_format(std::string_view fmt);

struct Cursor {
    enum Kind { Data, Control, NewRecord, Done, NoData };
    const Parsed_Format *pf;
    int pc = 0;
    int rep_left = 0;
    struct Level {
        int open;
        int left;
    };
    Level stack[16];
    int depth = 0;

    explicit Cursor(const Parsed_Format &p) : pf(&p) {}

    // Advances to the next descriptor that the caller must act on.
    Kind next(bool more_items, const Desc *&out) {
        const std::vector<Desc> &it = pf->items;
        for (;;) {
            const Desc &d = it[pc];
            switch (d.op) {
            case Op::Open:
                if (d.moves_only) {
                    pc = d.match + 1;
                    out = &d;
                    return Control;
                }
                stack[depth++] = {pc, d.repeat - 1};
                ++pc;
                continue;
            case Op::Close: {
                Level &top = stack[depth - 1];
                if (top.left > 0) {
                    --top.left;
                    pc = top.open + 1;
                } else {
                    --depth;
                    ++pc;
                }
                continue;
            }
            case Op::End:
                if (!more_items)
                    return Done;
                if (!pf->revert_has_data)
                    return NoData;
                pc = pf->revert;
                depth = 0;
                return NewRecord;
            case Op::Colon:
                if (!more_items)
                    return Done;
                ++pc;
                continue;
            default:
                break;
            }
            if (is_data(d.op)) {
                if (!more_items)
                    return Done;
                if (rep_left == 0)
                    rep_left = d.repeat;
                if (--rep_left == 0)
                    ++pc;
                out = &d;
                return Data;
            }
            if (d.op == Op::Slash) {
                if (rep_left == 0)
                    rep_left = d.repeat;
                if (--rep_left == 0)
                    ++pc;
                out = &d;
                return Control;
            }
            ++pc;
            out = &d;
            return Control;
        }
    }
};

} // namespace lkrn_runtime::detail
