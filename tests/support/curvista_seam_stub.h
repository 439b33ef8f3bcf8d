// The older plotter's seam answered and recorded by a test: message boxes, file dialogs and
// text windows, redraws and menu updates, so that the Qt-free folders run without a display.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "plotter-older/core/seam.h"

namespace lkrn_test_support {

struct Curvista_Seam_Stub {
    struct Box {
        std::string text, title;
        int style = 0;
    };
    struct File_Ask {
        std::string title, folder, proposed;
        std::vector<curvista_seam::File_Filter> filters;
        bool save = false;
    };
    std::vector<Box> boxes;
    // Answers of the next boxes, in order; then IDYES for a Yes/No box, IDOK otherwise.
    std::deque<int> box_answers;
    std::vector<File_Ask> file_asks;
    // Chosen names of the next file dialogs, in order; an empty text cancels, none left too.
    std::deque<std::string> file_answers;
    struct Dialog {
        std::string title;
        std::vector<std::string> texts;  // the texts of the items, in order
        std::vector<std::string> shown;  // what the edit fields showed
        std::vector<int> checked = {};   // what the check boxes showed
        std::vector<int> states = {};    // the check boxes and radio buttons shown on (1) or off
        std::vector<int> positions = {}; // where the scroll bars stood
        std::vector<std::pair<int, int>> places = {}; // each item's (x, y), -1 the kit's
        int width = 0;                                // in dialog units, 0 the kit's
        int window = 0;                               // a modeless box's handle
    };
    // One dialog's answer: OK with the edit fields typed in order (fewer leave the rest) and
    // the radio id chosen (0 keeps the one proposed), or Cancel.
    struct Dialog_Answer {
        bool ok = true;
        std::vector<std::string> fields;
        int radio = 0;
        std::vector<int> checks = {}; // the check boxes set in order (fewer leave the rest)
        int button = 0;               // a button other than OK pressed: its id
        // What the user does while the dialog is open (moves a bar, presses a button with a
        // callback), before the closing button.
        std::function<void(std::span<curvista_seam::Dialog_Item>)> while_open = nullptr;
    };
    // The check boxes of the next dialogs that end with OK, set in order (fewer leave the rest);
    // none left leaves them all.
    std::deque<std::vector<int>> check_answers;
    std::vector<Dialog> dialogs;
    // Answers of the next dialogs, in order; none left cancels.
    std::deque<Dialog_Answer> dialog_answers;
    // The colour dialogs asked (title, colour shown) and the answers, in order; none left
    // cancels (-1).
    std::vector<std::pair<std::string, int>> colour_asks;
    std::deque<int> colour_answers;
    std::map<int, std::string> window_titles;
    std::map<int, std::vector<std::string>> window_lines;
    std::vector<curvista_seam::Font_Description> fonts;
    int next_window = 100;
    int redraws = 0, menu_updates = 0, file_info_refreshes = 0, resets = 0;

    // In an open dialog: a scroll bar moved to a position, or a button with a callback
    // pressed.
    static void move_bar(std::span<curvista_seam::Dialog_Item> items, int index, int position) {
        items[static_cast<std::size_t>(index)].position = position;
        press(items, index);
    }
    static void press(std::span<curvista_seam::Dialog_Item> items, int index) {
        if (const auto &proc = items[static_cast<std::size_t>(index)].proc)
            proc(items, index);
    }

    void install() {
        curvista_seam::Seam s;
        s.message_box = [this](std::string_view text, std::string_view title, int style) {
            boxes.push_back({std::string(text), std::string(title), style});
            if (!box_answers.empty()) {
                const int a = box_answers.front();
                box_answers.pop_front();
                return a;
            }
            return (style & curvista_seam::MB_YESNO) ? curvista_seam::IDYES : curvista_seam::IDOK;
        };
        auto file = [this](bool save) {
            return [this, save](std::string &name, std::string_view title, std::string_view folder,
                                std::span<const curvista_seam::File_Filter> filters, int) {
                file_asks.push_back({std::string(title),
                                     std::string(folder),
                                     name,
                                     {filters.begin(), filters.end()},
                                     save});
                if (file_answers.empty())
                    return 0;
                std::string a = file_answers.front();
                file_answers.pop_front();
                if (a.empty())
                    return 0;
                name = a;
                return 1;
            };
        };
        s.dialog_box = [this](std::span<curvista_seam::Dialog_Item> items, std::string_view title) {
            Dialog d{std::string(title), {}, {}, {}};
            for (const auto &it : items) {
                d.texts.push_back(it.text);
                if (it.kind == curvista_seam::Item_Kind::Edit && it.buffer)
                    d.shown.push_back(*it.buffer);
                if (it.kind == curvista_seam::Item_Kind::Check_Box && it.value)
                    d.checked.push_back(*it.value);
                if (it.kind == curvista_seam::Item_Kind::Check_Box && it.value)
                    d.states.push_back(*it.value != 0 ? 1 : 0);
                if (it.kind == curvista_seam::Item_Kind::Radio && it.value)
                    d.states.push_back(*it.value == it.id ? 1 : 0);
                if (it.kind == curvista_seam::Item_Kind::Scroll_Bar)
                    d.positions.push_back(it.value ? *it.value : it.position);
                d.places.emplace_back(it.x, it.y);
            }
            d.width = curvista_seam::dialog_width();
            dialogs.push_back(d);
            if (dialog_answers.empty())
                return curvista_seam::Dialog_Cancel;
            const Dialog_Answer a = dialog_answers.front();
            dialog_answers.pop_front();
            for (auto &it : items)
                if (it.kind == curvista_seam::Item_Kind::Scroll_Bar && it.value)
                    it.position = *it.value;
            if (a.while_open)
                a.while_open(items);
            if (!a.ok)
                return curvista_seam::Dialog_Cancel;
            if (a.button != 0)
                return a.button;
            // The answer's own check boxes, else the next of the queued ones.
            std::vector<int> checks = a.checks;
            if (checks.empty() && !check_answers.empty()) {
                checks = check_answers.front();
                check_answers.pop_front();
            }
            std::size_t f = 0, c = 0;
            for (auto &it : items) {
                if (it.kind == curvista_seam::Item_Kind::Check_Box && it.value && c < checks.size())
                    *it.value = checks[c++];
                if (it.kind == curvista_seam::Item_Kind::Edit && it.buffer && f < a.fields.size())
                    *it.buffer = a.fields[f++];
                if (it.kind == curvista_seam::Item_Kind::Radio && it.value && a.radio != 0)
                    *it.value = a.radio;
                if (it.kind == curvista_seam::Item_Kind::Scroll_Bar && it.value)
                    *it.value = it.position;
            }
            return curvista_seam::Dialog_Ok;
        };
        s.modeless_box = [this](std::span<curvista_seam::Dialog_Item> items,
                                std::string_view title) {
            Dialog d{std::string(title), {}, {}, {}};
            for (const auto &it : items)
                d.texts.push_back(it.text);
            d.window = next_window++;
            window_titles[d.window] = d.title;
            dialogs.push_back(d);
            return d.window;
        };
        s.choose_color = [this](int initial, std::string_view title) {
            colour_asks.emplace_back(std::string(title), initial);
            if (colour_answers.empty())
                return -1;
            const int c = colour_answers.front();
            colour_answers.pop_front();
            return c;
        };
        s.open_file_name = file(false);
        s.save_file_name = file(true);
        s.create_text_window = [this](std::string_view title, float, float, float, float,
                                      std::string_view, int) {
            const int w = next_window++;
            window_titles[w] = std::string(title);
            window_lines[w];
            return w;
        };
        s.text_window_line = [this](int w, std::string_view line) {
            window_lines[w].emplace_back(line);
        };
        s.window_exists = [this](int w) { return window_titles.count(w) > 0; };
        s.destroy_window = [this](int w) {
            window_titles.erase(w);
            window_lines.erase(w);
        };
        s.create_font = [this](const curvista_seam::Font_Description &f) {
            fonts.push_back(f);
            return static_cast<int>(fonts.size());
        };
        s.font_data = [this](int font) {
            return font >= 1 && font <= static_cast<int>(fonts.size())
                       ? fonts[static_cast<std::size_t>(font - 1)]
                       : curvista_seam::Font_Description{};
        };
        s.redraw = [this] { ++redraws; };
        s.update_menus = [this] { ++menu_updates; };
        s.refresh_file_infos = [this] { ++file_info_refreshes; };
        s.reinitialisation = [this] { ++resets; };
        curvista_seam::install(std::move(s));
    }
    ~Curvista_Seam_Stub() { curvista_seam::install({}); }
};

} // namespace lkrn_test_support
