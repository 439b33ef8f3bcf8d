// The console layer of the calculator.
#include "tools/tabulon/tabulon_console.h"

#include <cstdio>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <unistd.h>

#include "library/foundation/messages.h"
#include "library/runtime/finite_check.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format_io.h"
#include "library/runtime/process.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"

namespace lkrn_tabulon {

namespace rt = lkrn_runtime;

// Carries the calculator's dialogue, with unit 5 for input and unit 6 for output. Lines go out
// through put, and prompt leaves its line open for the answer. Menus and yes/no questions build on
// read_answer, while read_numbers reads straight into the caller's variables and uses
// Saved_Numbers to put the old values back when the read does not succeed.
void clear_screen() {
    // Clearing only makes sense on a terminal; a transcript stays free of escape sequences.
    rt::flush_unit(6);
    if (!rt::unit_text(6) && isatty(fileno(stdout)) == 1) {
        const std::vector<std::string> args{"clear"};
        rt::run_process(args);
    }
}

void put(std::string_view line) {
    rt::write_record(6, line);
}

void put_lines(std::initializer_list<std::string_view> lines) {
    for (std::string_view l : lines)
        put(l);
}

void free_line(std::string_view text) {
    std::string line(" ");
    line.append(text);
    put(line);
}

void prompt(std::string_view text) {
    rt::write_no_advance(6, text);
}

std::string read_answer(std::size_t width) {
    std::string record;
    if (rt::read_record(5, record) != 0)
        return {};
    // The rest of a longer line is dropped, not kept for the next question.
    if (record.size() > width)
        record.resize(width);
    return record;
}

std::optional<int> read_menu_choice(int last_option) {
    prompt(" OPTION: ");
    const std::string two = lkrn_text::fit(read_answer(2), 2);
    if (lkrn_text::trim(two).empty())
        return 0;
    const std::string answer = lkrn_text::adjust_left(two);
    // Only the plain spelling of a number counts: " 3" and "3" choose option 3, while "03" and
    // "1x" match nothing. Of "123" only "12" is left to compare.
    for (int n = 0; n <= last_option; ++n)
        if (answer == lkrn_text::fit(rt::int_text(n), 2))
            return n;
    return std::nullopt;
}

namespace {

// The numbers of the targets before a read, to put back when the answer is refused.
struct Saved_Numbers {
    // One entry per target, in list order. A target that holds no numbers has an empty entry,
    // which keeps the index in restore in step.
    std::vector<std::vector<double>> values;

    explicit Saved_Numbers(rt::InList targets) {
        for (const rt::In &in : targets)
            values.push_back(copy(in));
    }
    // Entries are matched by position alone, so the list must be the one given to the constructor.
    void restore(rt::InList targets) const {
        std::size_t k = 0;
        for (const rt::In &in : targets) {
            const std::vector<double> &v = values[k++];
            std::visit(
                [&](auto *p) {
                    using T = std::remove_pointer_t<decltype(p)>;
                    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
                        for (std::size_t i = 0; i < v.size(); ++i)
                            p[i] = static_cast<T>(v[i]);
                },
                in.target());
        }
    }

private:
    static std::vector<double> copy(const rt::In &in) {
        std::vector<double> v;
        std::visit(
            [&](auto *p) {
                using T = std::remove_pointer_t<decltype(p)>;
                if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
                    v.assign(p, p + in.count());
            },
            in.target());
        return v;
    }
};

} // namespace

Numbers read_numbers(rt::InList targets, std::string_view what) {
    // The copy comes first because the read writes into the targets themselves, and the finite
    // test can refuse values that are already stored there.
    const Saved_Numbers before(targets);
    if (const int st = rt::read_list_unit(5, targets); st != 0) {
        before.restore(targets);
        // The end of input gives no error line, even when what is set.
        if (st == rt::IOSTAT_END)
            return Numbers::Ended;
        if (!what.empty())
            put(" -> Error in " + std::string(what) + " ... retry!");
        return Numbers::Refused;
    }
    // A NaN, an infinity or a number past the range of a real answers nothing.
    if (!rt::all_finite(targets)) {
        put(" -> Not a finite number in the answer");
        before.restore(targets);
        return Numbers::Refused;
    }
    return Numbers::Read;
}

bool read_free(rt::InList targets) {
    return read_numbers(targets) == Numbers::Read;
}

void wait_continue() {
    lkrn_console_messages::Wait_Message(" => Press <enter> to continue ...");
}

bool ask_yes(std::string_view question) {
    prompt(question);
    // Only the first character counts, so " y" is a no, and so is an empty line.
    const std::string a = read_answer(1);
    return !a.empty() && lkrn_text::upper(a[0]) == 'Y';
}

void put_message(std::string_view message) {
    put(lkrn_text::trim_right(message));
}

std::string int_field(int value, int w) {
    // The format is built from w: 3 gives "(i3)", which edits 8 as two blanks and the 8.
    return rt::write_fmt("(i" + rt::int_text(w) + ")", {value});
}

} // namespace lkrn_tabulon
