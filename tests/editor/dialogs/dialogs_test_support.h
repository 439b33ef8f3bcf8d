// The section dialogs' tests: the editor's window tests with a loaded example, buttons
// pressed through the dialog's message routine, the model saved and opened again.
#pragma once

#include <QTableWidget>

#include "editor/shell/vosil_main.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "tests/editor/shell/vosil_test_support.h"

namespace lkrn_test_support {

class Dialog_Test : public Vosil_Test {
protected:
    // The example's files in the test folder and its control file open in the editor.
    void open_example(const std::string &example, const std::string &code) {
        copy_example(example);
        start({code});
        ASSERT_EQ(lkrn_vosil::Shell_State.Current_Code, code);
    }
    // Save, then open the saved file again.
    void save_and_reopen() {
        ASSERT_TRUE(command(lkrn_vosil::Cmd_Save));
        ASSERT_TRUE(lkrn_vosil::Shell_State.Saved) << ::testing::PrintToString(boxes());
        ASSERT_TRUE(command(lkrn_vosil::Cmd_Reload));
    }
    static int npatt() { return lkrn_run_dimensions::Run_Dimensions.NPATT; }
    static bool enabled(int dialog, int field) {
        QWidget *f = lkrn_winteracter::detail::field_widget(dialog, field);
        return f && f->isEnabled();
    }
    static std::string text_of(int dialog, int field) {
        QWidget *f = lkrn_winteracter::detail::field_widget(dialog, field);
        return f ? f->property("text").toString().toStdString() : "<none>";
    }
    static std::string row_label(int dialog, int grid, int row) {
        auto *g =
            qobject_cast<QTableWidget *>(lkrn_winteracter::detail::field_widget(dialog, grid));
        auto *h = g ? g->verticalHeaderItem(row - 1) : nullptr;
        return h ? h->text().toStdString() : "<none>";
    }
    static std::string title_of(int dialog) {
        QWidget *d = lkrn_winteracter::detail::dialog_widget(dialog);
        return d ? d->windowTitle().toStdString() : "<none>";
    }
    // A push button or a changed field of a dialog, as its loop would hand it on.
    static lkrn_winteracter::Win_Message message(int dialog, int field) {
        lkrn_winteracter::Win_Message m;
        m.win = dialog;
        m.value1 = field;
        m.value2 = field;
        return m;
    }
};

} // namespace lkrn_test_support
