// Writes pictures of wkstr's window for review by eye (scripts/screenshots): the window
// after the run of the command line, then the plot zoomed on its first sixth. A control file
// other than pbso4n gives pictures named after its code (wkstr-CODE-run...).
// Usage: wkstr_pictures FOLDER ARGUMENTS-OF-WKSTR...
#include <string>
#include <vector>

#include "gui-engine/gui_main.h"
#include "gui-engine/live_plot.h"
#include "gui-kit/kit_app.h"

int main(int argc, char **argv) {
    if (argc < 3)
        return 2;
    return lkrn_gui_kit::kit_main(argc, argv, [argc, argv] {
        const std::string folder = argv[1];
        const std::vector<std::string> args(argv + 2, argv + argc);
        int written = 0;
        std::string name = "wkstr";
        if (const std::string code = args[0].substr(0, args[0].rfind(".pcr")); code != "pbso4n")
            name += "-" + code;
        lkrn_gui_main::detail::Start_Hook = [&] {
            written += lkrn_gui_kit::save_window_pictures(folder, name + "-run");
            auto &p = lkrn_live_plot::Plot_State;
            p.xmax = p.xmin + (p.xmax - p.xmin) / 6;
            lkrn_live_plot::Set_Plot_Area();
            lkrn_live_plot::Draw_Pattern_Plot(1);
            written += lkrn_gui_kit::save_window_pictures(folder, name + "-zoom");
            return true;
        };
        const int status = lkrn_gui_main::Gui_Main(args);
        return status != 0 ? status : (written > 0 ? 0 : 1);
    });
}
