// Writes a picture of supercell's window for review by eye (scripts/screenshots): the run on
// the input file named, at its first wait for Enter, which it then answers, as at every wait.
// Usage: supercell_pictures FOLDER INPUT-FILE
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <string>
#include <vector>

#include "gui-kit/kit_app.h"
#include "tools/supercell/window/supercell_window.h"

int main(int argc, char **argv) {
    return lkrn_gui_kit::pictures_main(argc, argv, 2, [](const std::vector<std::string> &a) {
        int written = 0;
        QTimer enter;
        QObject::connect(&enter, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                for (QLineEdit *line : top->findChildren<QLineEdit *>())
                    if (line->isVisible()) {
                        if (written == 0)
                            written = lkrn_gui_kit::save_window_pictures(a[0], "supercell-run");
                        emit line->returnPressed();
                    }
        });
        enter.start(300);
        const int status = supercell_window::supercell_window_main({a[1]});
        return status == 0 && written > 0 ? 0 : 1;
    });
}
