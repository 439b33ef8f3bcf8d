#include "gui-kit/tool_pictures.h"

#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QSvgRenderer>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>

// The pictures' resource lives in this static library: something must pull it in.
static void init_tool_pictures() {
    Q_INIT_RESOURCE(tool_pictures);
}

namespace lkrn_gui_kit {

namespace {

// The picture of each tool-bar command, set by set; the comment is the button's tool-tip.
// The pictures are drawn by scripts/tables/make_tool_pictures.py.
struct Row {
    std::string_view set;
    int command;
    std::string_view picture;
};

constexpr Row Rows[] = {
    // The system's standard small colour images, by their 1-based numbers.
    {"standard", 6, "exit"},           // STD_DELETE
    {"standard", 8, "open"},           // STD_FILEOPEN
    {"standard", 9, "save"},           // STD_FILESAVE
    {"standard", 10, "print-preview"}, // STD_PRINTPRE
    {"standard", 13, "find"},          // STD_FIND
    {"standard", 15, "print"},         // STD_PRINT
    // The older pattern plotter's loaded pictures.
    {"curvista", 214, "frame-wider"},             // Increase the frame width
    {"curvista", 215, "frame-narrower"},          // Decrease the frame width
    {"curvista", 2001, "go-first"},               // Move the patterns to the left stop
    {"curvista", 2002, "go-left"},                // Move the patterns to the left
    {"curvista", 2003, "go-right"},               // Move the patterns to the right
    {"curvista", 2004, "go-last"},                // Move the patterns to the right stop
    {"curvista", 2005, "contract-x"},             // Shrink X range
    {"curvista", 2006, "expand-x"},               // Expand X range
    {"curvista", 2007, "all-x"},                  // Display all the X data
    {"curvista", 2008, "contract-y"},             // Shrink Y range
    {"curvista", 2009, "expand-y"},               // Expand Y range
    {"curvista", 2010, "all-y"},                  // Display all the Y data
    {"curvista", 2011, "go-up"},                  // Move the pattern to the top
    {"curvista", 2012, "go-down"},                // Move the patterns to the low
    {"curvista", 612, "profile-fit"},             // Profile peaks fitting
    {"curvista", 904, "edit-pcr"},                // Edit .PCR file
    {"curvista", 927, "vosil"},                   // Run Vosil
    {"curvista", 928, "quevalt"},                 // Run GQueVALT
    {"curvista", 929, "denscope"},                // Run Denscope
    {"curvista", 917, "kestrand"},                // Run ... Rietveld program
    {"curvista", 2017, "open-profile"},           // Open a Kestrand .PRF file
    {"curvista", 2020, "ks-studio"},              // Launch KS_Studio for structure ...
    {"curvista", 2021, "launcher"},               // Launch Kestrand toolbar
    {"curvista", 2022, "absensor"},               // Launch Absensor program
    {"curvista", 948, "view-cif"},                // Display crystal structure from a CIF file
    {"curvista", 918, "kestrand-sequential"},     // Run Kestrand in sequential mode
    {"curvista", 919, "sequence-plot"},           // Plot .SEQ file
    {"curvista", 920, "sequence-hkl"},            // Plot HKL features from sequential ...
    {"curvista", 921, "sequence-distances"},      // Plot interatomic distances from ...
    {"curvista", 922, "sequence-microstructure"}, // Plot microstructural parameters ...
    {"curvista", 923, "trinac"},                  // Run Trinac program
    {"curvista", 2013, "hkl-previous"},           // Display previous (hkl) reflexion
    {"curvista", 2014, "hkl-next"},               // Display next (hkl) reflexion
    {"curvista", 2015, "prf-previous"},           // Display previous ... .PRF file
    {"curvista", 2016, "prf-next"},               // Display next ... .PRF file
    {"curvista", 2018, "distance-previous"},      // Display previous interatomic distance
    {"curvista", 2019, "distance-next"},          // Display next interatomic distance
    {"curvista", 2023, "redo"},                   // REDO button
    {"curvista", 2024, "link-1"},                 // the links of the settings file
    {"curvista", 2025, "link-2"},                 //
    {"curvista", 2026, "link-3"},                 //
    {"curvista", 2027, "link-4"},                 //
    {"curvista", 2028, "link-5"},                 //
    {"curvista", 901, "console"},                 // Access to the DOS shell
    {"curvista", 902, "file-manager"},            // Run the Windows explorer
    {"curvista", 127, "reset"},                   // Reset all the arrays
    // The pattern plotter: main, second, generic-graphics and quick-view tool bars.
    {"curvista-2006", 40014, "open"},                // Open Data File
    {"curvista-2006", 40044, "save"},                // Save Plot to File
    {"curvista-2006", 40122, "print"},               // Print Plot
    {"curvista-2006", 40104, "edit-pcr"},            // Edit a PCR file
    {"curvista-2006", 40117, "vosil"},               // Launch PCR editor
    {"curvista-2006", 40129, "quevalt"},             // Run Quevalt
    {"curvista-2006", 40134, "denscope"},            // Run Denscope
    {"curvista-2006", 40142, "orbisect"},            // Run  Orbisect
    {"curvista-2006", 40135, "kestrand"},            // Run Kestrand
    {"curvista-2006", 40016, "open-profile"},        // Select a PRF file
    {"curvista-2006", 40108, "ks-studio"},           // Run Kestrand Studio
    {"curvista-2006", 40112, "unassigned"},          // (none; the button does nothing)
    {"curvista-2006", 40161, "kestrand-sequential"}, // Run Kestrand sequential refinement
    {"curvista-2006", 40155, "sequence-plot"},       // View result of sequential refinements
    {"curvista-2006", 40188, "trinac"},              // Run Trinac
    {"curvista-2006", 40140, "calculator"},          // (none; "Crystalographic Calc")
    {"curvista-2006", 40128, "console"},             // Open a console window
    {"curvista-2006", 40132, "file-manager"},        // Windows explorer
    {"curvista-2006", 40107, "edit"},                // Text editor
    {"curvista-2006", 40130, "web"},                 // Go Curvista-2006 home page
    {"curvista-2006", 40019, "reset"},               // Reset program
    {"curvista-2006", 40005, "exit"},                // Exit Program
    {"curvista-2006", 40095, "profile-fit-on"},      // Profile fitting enabled
    {"curvista-2006", 40099, "profile-fit-off"},     // Profile fitting disabled
    {"curvista-2006", 40096, "peaks-on"},            // Peak detection enabled
    {"curvista-2006", 40097, "peaks-off"},           // Peak detection disabled
    {"curvista-2006", 40138, "background-on"},       // Background detection enabled
    {"curvista-2006", 40139, "background-off"},      // Background detection disabled
    {"curvista-2006", 40110, "excluded-region"},     // Set a excluded region
    {"curvista-2006", 40027, "graph-2d"},            // Graphic 2D
    {"curvista-2006", 40031, "graph-2d-contour"},    // Graphic 2D contour
    {"curvista-2006", 40028, "graph-3d"},            // Graphic 3D
    {"curvista-2006", 40125, "surface-3d"},          // Graphic 3D Surface
    {"curvista-2006", 40022, "model-3d"},            // OpenGL 3D model
    {"curvista-2006", 40153, "view-cif"},            // View CIF file
    {"curvista-2006", 40143, "calculator"},          // Run Crystallographic Calculator
    {"curvista-2006", 40133, "go-first"},            // All left
    {"curvista-2006", 40106, "go-left"},             // Left
    {"curvista-2006", 40109, "go-right"},            // Right
    {"curvista-2006", 40116, "go-last"},             // Right (all right)
    {"curvista-2006", 40118, "go-up"},               // Go Up
    {"curvista-2006", 40119, "go-down"},             // Go Down
    {"curvista-2006", 40136, "contract-x"},          // Contract graph
    {"curvista-2006", 40137, "expand-x"},            // Expand graph
    {"curvista-2006", 40113, "shift-profiles-end"},  // (none; ends the dragging)
    {"curvista-2006", 40105, "shift-profiles"},      // Shift all profiles graphically
    {"curvista-2006", 40021, "focus"},               // Focus option
    {"curvista-2006", 40200, "open-graph"},          // Open a generic graphics file
    {"curvista-2006", 40203, "close-graph"},         // Close a generic graphics file
    {"curvista-2006", 40198, "reload"},              // Reload Information for plots
    {"curvista-2006", 40201, "print"},               // Print the plot
    {"curvista-2006", 40205, "leave-mode"},          // Exit from generic graphics mode
    {"curvista-2006", 40127, "search-folder"},       // Select the directory to view
    {"curvista-2006", 40103, "previous-file"},       // Previous file
    {"curvista-2006", 40131, "next-file"},           // Next file
    {"curvista-2006", 40126, "profile-to-main"},     // Set PRF file to Main Window
    {"curvista-2006", 40114, "close-window"},        // Close QuickView PRF window
    // The control-file editor.
    {"vosil", 40006, "new"},          // New Data
    {"vosil", 40036, "reload"},       // Reload Data
    {"vosil", 40007, "open"},         // Open Data File
    {"vosil", 40008, "save"},         // Save Data
    {"vosil", 40009, "save-as"},      // Save Data as...
    {"vosil", 40023, "view-pcr"},     // View PCR file
    {"vosil", 40025, "view-output"},  // View Output file
    {"vosil", 40022, "print"},        // Print file
    {"vosil", 40013, "kestrand"},     // Run Kestrand program
    {"vosil", 40039, "orbisect"},     // Run Orbisect profram
    {"vosil", 40040, "pelvaro"},      // Run Pelvaro program
    {"vosil", 40102, "denscope"},     // Denscope Program
    {"vosil", 40038, "calculator"},   // Run Tolvane program
    {"vosil", 40015, "import-cif"},   // Load CIF file
    {"vosil", 40017, "import-shelx"}, // Load SHELX file
    {"vosil", 40020, "help"},         // Help
    {"vosil", 40005, "exit"},         // Exit of the Vosil program
    // The reciprocal-space visualiser: main, plane and 3D tool bars.
    {"kalvue", 40007, "open"},                 // Open Data File
    {"kalvue", 40010, "close"},                // Close Data File
    {"kalvue", 40115, "edit"},                 // Edit input file
    {"kalvue", 40107, "print"},                // Print Plot
    {"kalvue", 40117, "plane-2d"},             // 2D Visualization
    {"kalvue", 40112, "space-3d"},             // 3D Visualization
    {"kalvue", 40108, "help"},                 // Help
    {"kalvue", 40113, "exit"},                 // Exit of the Kalvue Program
    {"kalvue", 40114, "view-a"},               // View in a*
    {"kalvue", 40101, "view-b"},               // View in b*
    {"kalvue", 40102, "view-c"},               // View in c*
    {"kalvue", 40103, "view-user"},            // View on User choice
    {"kalvue", 40104, "layer-up"},             // Up direction
    {"kalvue", 40110, "layer-down"},           // Down direction
    {"kalvue", 40111, "resolution-circles"},   // Active the resolution circles
    {"kalvue", 40105, "observed-reflections"}, // Observed reflections
    {"kalvue", 40106, "systematic-absences"},  // Show the Systematic abscenses
    {"kalvue", 40109, "reciprocal-cell"},      // Plot reciprocal cell
    {"kalvue", 40118, "rotate-xy"},            // Rotation on X or Y axis
    {"kalvue", 40116, "rotate-z"},             // Rotation on Z axis
    {"kalvue", 40120, "translate"},            // Traslation
    {"kalvue", 40122, "new-centre"},           // Locate new center
    {"kalvue", 40119, "zoom"},                 // Zoom
    // The bond-valence front end.
    {"gquevalt", 40005, "new"},          // New Data
    {"gquevalt", 40006, "open"},         // Open File
    {"gquevalt", 40013, "import-cif"},   // Import a CIF file
    {"gquevalt", 40008, "save"},         // Save data on File
    {"gquevalt", 40009, "save-as"},      // Save Data File as...
    {"gquevalt", 40002, "quevalt"},      // Run Quevalt program
    {"gquevalt", 40012, "view-results"}, // View results of Quevalt calculations
    {"gquevalt", 40003, "help"},         // Help
    {"gquevalt", 40102, "edit"},         // Edit current input file
    {"gquevalt", 40004, "exit"},         // Quit of program
    // The irreps front end.
    {"gorbisect", 40005, "new"},          // New Data
    {"gorbisect", 40006, "open"},         // Open File
    {"gorbisect", 40008, "save"},         // Save data on File
    {"gorbisect", 40009, "save-as"},      // Save Data File as...
    {"gorbisect", 40002, "orbisect"},     // Run Orbisect program
    {"gorbisect", 40012, "view-results"}, // View results of Orbisect calculations
    {"gorbisect", 40003, "help"},         // Help
    {"gorbisect", 40102, "edit"},         // Edit current input file
    {"gorbisect", 40004, "exit"},         // Quit of program
    // The powder pattern calculator.
    {"powdraw", 40004, "new"},                 // New File
    {"powdraw", 40002, "open"},                // Open file
    {"powdraw", 40005, "close"},               // Close file
    {"powdraw", 40003, "save"},                // Save file
    {"powdraw", 40007, "print"},               // Print file
    {"powdraw", 40009, "pattern-calculation"}, // Pattern calculation
    {"powdraw", 40011, "help"},                // Help
    {"powdraw", 40008, "exit"},                // Exit of the program
    // The data-reduction front end.
    {"gsiftora", 40002, "new"},         // New Data
    {"gsiftora", 40003, "open"},        // (none; opens a Siftora file)
    {"gsiftora", 40005, "save"},        // Save a Siftora File
    {"gsiftora", 40006, "print"},       // Print a Siftora File
    {"gsiftora", 40008, "siftora"},     // Run a calculation task
    {"gsiftora", 40009, "view-output"}, // View the final Output Information
    {"gsiftora", 40007, "exit"},        // Quit of the Program
    // The density-map front end: main window, then the two tool bars of the map view.
    {"denscope", 40025, "new"},               // Interactive Input Data
    {"denscope", 40026, "open"},              // Open an Input Data File
    {"denscope", 40027, "save"},              // Save the Current Data in a File
    {"denscope", 40005, "fourier"},           // Fourier Calculations
    {"denscope", 40008, "view-output"},       // View the Fourier Calculations Output
    {"denscope", 40022, "contour-map"},       // Plot the Fourier Maps
    {"denscope", 40029, "help"},              // Help File
    {"denscope", 40024, "exit"},              // Exit of the Graphic Part
    {"denscope", 40033, "leave-mode"},        // Exit on Graphics part
    {"denscope", 40072, "contour-lines"},     // Contour 2D
    {"denscope", 40074, "contour-filled"},    // Fill Contour 2D
    {"denscope", 40075, "contour-3d"},        // Contour 3D
    {"denscope", 40076, "isosurface"},        // Isosurface
    {"denscope", 40040, "print"},             // Print the actual view
    {"denscope", 40041, "metafile"},          // Create a Windows Metafile of the actual vision
    {"denscope", 40042, "postscript"},        // Create a Postscript File of the actual vision
    {"denscope", 40043, "ascii-file"},        // Create an ASCII File of the actual vision
    {"denscope", 40002, "background-colour"}, // Background colours
    {"denscope", 40003, "foreground-colour"}, // Foreground Colours
    {"denscope", 40034, "perspective"},       // X, Y, Z Perspective
    {"denscope", 40036, "layer-up"},          // Actual Layer +1
    {"denscope", 40037, "layer-down"},        // Actual Layer -1
    {"denscope", 40048, "add-layers"},        // Adding layers to one
    {"denscope", 40035, "map-limits"},        // Limits of the Fourier Map
    {"denscope", 40038, "plane"},             // Defining a Plane
    {"denscope", 40047, "levels"},            // Defining Levels on Maps
    {"denscope", 40049, "legend"},            // On/OFF Legends
    {"denscope", 40032, "show-atoms"},        // Active the Atoms Representation
    {"denscope", 40030, "pointer"},           // Active the Pointer
    {"denscope", 40004, "simulation"},        // Simulation Show
    {"denscope", 40044, "reset"},             // Initialize all graphics parameters
    // The launcher.
    {"tks", 40005, "search-files"},  // Search Input Files
    {"tks", 40003, "edit"},          // Run Editor
    {"tks", 40006, "siftora"},       // Run Siftora
    {"tks", 40007, "absensor"},      // Run Absensor
    {"tks", 40102, "trinac"},        // Run Trinac
    {"tks", 40109, "treor"},         // Run TREOR-90
    {"tks", 40118, "vexpro"},        // Run  vexpro
    {"tks", 40103, "vosil"},         // Run Vosil
    {"tks", 40119, "vosil-2"},       // Vosil 2.0
    {"tks", 40104, "kestrand"},      // Run Kestrand
    {"tks", 40053, "stackfel"},      // Run STACKFEL
    {"tks", 40120, "quellmark"},     // Run Quellmark
    {"tks", 40108, "curvista"},      // Run  Curvista
    {"tks", 40111, "curvista-2006"}, // Run Curvista-2006
    {"tks", 40107, "ks-studio"},     // Run KsStudio
    {"tks", 40105, "denscope"},      // Run Denscope
    {"tks", 40101, "quevalt"},       // Run QueValt
    {"tks", 40110, "orbisect"},      // Run Orbisect
    {"tks", 40113, "calculator"},    // Run Crystallographic Calculator
    {"tks", 40116, "vesta"},         // Run VESTA
    {"tks", 40117, "user-tool-1"},   // ---- Not Defined ---- (the user's first program)
    {"tks", 40112, "user-tool-2"},   // ---- Not Defined ----
    {"tks", 40114, "user-tool-3"},   // ---- Not Defined ----
    {"tks", 40013, "web"},           // Connect to the Kestrand Web
};

QImage render(std::string_view name, int width, int height) {
    static const bool initialised = (init_tool_pictures(), true);
    (void)initialised;
    // Tool bars are built again at every change of mode: each picture is drawn once a size.
    static std::map<std::tuple<std::string, int, int>, QImage> drawn;
    auto key = std::make_tuple(std::string(name), width, height);
    if (auto it = drawn.find(key); it != drawn.end())
        return it->second;
    QSvgRenderer svg(QStringLiteral(":/pictures/") + QString::fromUtf8(name.data(), name.size()) +
                     QStringLiteral(".svg"));
    if (!svg.isValid())
        return {};
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Square pictures stay square in a box of another shape, centred in it.
    const int side = std::min(width, height);
    svg.render(&p, QRectF((width - side) / 2.0, (height - side) / 2.0, side, side));
    p.end();
    return drawn.emplace(std::move(key), image).first->second;
}

} // namespace

std::string_view tool_picture_name(std::string_view set, int command) {
    for (const Row &r : Rows)
        if (r.command == command && r.set == set)
            return r.picture;
    return {};
}

QImage tool_picture(std::string_view set, int command, int width, int height) {
    const std::string_view name = tool_picture_name(set, command);
    return name.empty() ? QImage() : render(name, width, height);
}

QIcon tool_icon(std::string_view set, int command) {
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        const QImage image = tool_picture(set, command, size, size);
        if (image.isNull())
            return {};
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace lkrn_gui_kit
