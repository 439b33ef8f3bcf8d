/*
 * Opens the manual, help page or web page that belongs to a menu command. Document_Command first
 * handles three fixed commands, then looks the number up in a table whose rows say which folder
 * and which program to use. The folders come from Toolbar_State and the programs from
 * Toolbar_Settings, so Init_Toolbar has to run before it.
 */
#include "tools/tks/window/tks.h"

#include <string_view>

#include "gui-kit/kit_seam.h"
#include "gui-kit/winteracter.h"

namespace lkrn_tks {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;

namespace {

enum class Opens { Help_File, Pdf, Text, Html };

// For Help_File the name has no extension and ".html" is added when it is opened; the other kinds
// store the full file name.
struct Document {
    int command;
    Opens how;
    const char *file; // in the help folder (Help_File) or the documentation folder
};

// The search stops at the first row with the command, so a number must appear once. The numbers
// 40050, 40016 and 40013 are handled before the search and would have no effect here.
constexpr Document Documents[] = {
    {40074, Opens::Help_File, "orbisect"},      {40046, Opens::Help_File, "quevalt"},
    {40047, Opens::Help_File, "siftora"},       {40083, Opens::Help_File, "absensor"},
    {40086, Opens::Help_File, "trinac06"},      {40092, Opens::Help_File, "vosil"},
    {40062, Opens::Help_File, "fourier"},       {40090, Opens::Help_File, "ksstudio"},
    {40077, Opens::Pdf, "orbisect.pdf"},        {40080, Opens::Pdf, "quevalt.pdf"},
    {40075, Opens::Pdf, "siftora.pdf"},         {40084, Opens::Pdf, "absensor.pdf"},
    {40087, Opens::Pdf, "trinac06.pdf"},        {40093, Opens::Pdf, "vosil.pdf"},
    {40064, Opens::Pdf, "Stackfel_Manual.pdf"}, {40089, Opens::Pdf, "fourier.pdf"},
    {40098, Opens::Pdf, "kstr_manual.pdf"},     {40049, Opens::Pdf, "kstr_flipping_ratios.pdf"},
    {40099, Opens::Pdf, "kstr_tof.pdf"},        {40121, Opens::Pdf, "Quellmark.pdf"},
    {40091, Opens::Pdf, "ksstudio.pdf"},        {40095, Opens::Pdf, "curvista.pdf"},
    {40079, Opens::Text, "orbisect.inf"},       {40081, Opens::Text, "quevalt.inf"},
    {40082, Opens::Text, "siftora.inf"},        {40085, Opens::Text, "absensor.inf"},
    {40088, Opens::Text, "trinac06.inf"},       {40054, Opens::Text, "ito15.inf"},
    {40094, Opens::Text, "vexpro.inf"},         {40058, Opens::Text, "Kalvue.inf"},
    {40015, Opens::Text, "SuperCell.inf"},      {40073, Opens::Text, "treor90.inf"},
    {40096, Opens::Text, "curvista.inf"},       {40061, Opens::Text, "kstr.inf"},
    {40097, Opens::Text, "curvista.new"},       {40060, Opens::Html, "kstr_news.htm"},
    {40068, Opens::Html, "curvista_news.htm"},
};

// The suite's web pages.
constexpr const char *News_Page = "https://kestrand.org/news.html";
constexpr const char *Downloads_Page = "https://kestrand.org/downloads.html";

void help_call(const std::string &page) {
    // The browser is handed over before each page, so a changed setting counts from the next page
    // on.
    kit::set_help_browser(Toolbar_Settings.browser);
    w::WHelpFile(page);
}

void open_pdf(const std::string &file) {
    const std::string &viewer = Toolbar_Settings.pdf_viewer;
    // A blank viewer has to be replaced here, because Run_Suite_Program returns without starting
    // anything when the name is empty. The file goes as one list element, so blanks in its path do
    // not split it.
    Run_Suite_Program(viewer.find_first_not_of(' ') == std::string::npos ? "xdg-open" : viewer,
                      Wait_None, {file});
}

} // namespace

// True means that the command belongs to this table or the fixed commands, not that the document
// could be opened.
bool Document_Command(int command) {
    const auto &st = Toolbar_State;
    if (command == 40050) {
        // The parent of the help folder: the suite folder.
        std::string hf = st.help_folder;
        // The final "/" must go first, or the search below would find it and stay inside the help
        // folder. "/opt/suite/Html/" becomes "/opt/suite/Html", then "/opt/suite/", and the page
        // is "/opt/suite/vosil_htman/index.htm". With no "/" left the page is a relative path.
        if (!hf.empty())
            hf.pop_back();
        const auto sep = hf.rfind('/');
        help_call((sep == std::string::npos ? std::string() : hf.substr(0, sep + 1)) +
                  "vosil_htman/index.htm");
        return true;
    }
    if (command == 40016 || command == 40013) {
        Open_Browser(command == 40016 ? News_Page : Downloads_Page);
        return true;
    }
    for (const Document &d : Documents) {
        if (d.command != command)
            continue;
        switch (d.how) {
        case Opens::Help_File:
            help_call(st.help_folder + d.file + ".html");
            break;
        case Opens::Pdf:
            open_pdf(st.docs_folder + d.file);
            break;
        case Opens::Text:
            Edit_File(st.docs_folder + d.file);
            break;
        case Opens::Html:
            help_call(st.docs_folder + d.file);
            break;
        }
        return true;
    }
    return false;
}

} // namespace lkrn_tks
