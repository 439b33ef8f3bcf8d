#include <string>

#include "plotter-older/app/curvista_app.h"

int main(int argc, char **argv) {
    // "--screenshots FOLDER": pictures of the views for review, then the program ends.
    if (argc == 3 && std::string(argv[1]) == "--screenshots")
        return curvista_app::screenshots(1, argv, argv[2]);
    return curvista_app::curvista_main(argc, argv);
}
