// What a print wrote, read back by Ghostscript: the print dialog answered with a PDF file, the
// file's first page as a picture and its text.
#pragma once

#include <QImage>
#include <QString>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui-kit/kit_seam.h"
#include "library/runtime/process.h"

namespace lkrn_test_support {

// The print dialog's answer that sends the pages to a PDF file.
inline lkrn_gui_kit::Kit_Answer print_to(const std::string &pdf) {
    lkrn_gui_kit::Kit_Answer a;
    a.path = pdf;
    return a;
}

inline bool ghostscript(const std::string &file, const std::string &device,
                        const std::string &output, int dpi) {
    const std::vector<std::string> args = {"gs",
                                           "-q",
                                           "-dSAFER",
                                           "-dBATCH",
                                           "-dNOPAUSE",
                                           "-dFirstPage=1",
                                           "-dLastPage=1",
                                           "-sDEVICE=" + device,
                                           "-r" + std::to_string(dpi),
                                           "-sOutputFile=" + output,
                                           file};
    const bool ok = lkrn_runtime::run_process(args).ok();
    EXPECT_TRUE(ok) << "gs failed on " << file;
    return ok;
}

// The first page of a PostScript or PDF file; at 72 dots per inch a point is a pixel.
inline QImage printed_page(const std::string &file, int dpi = 72) {
    const std::string png = file + ".png";
    if (!ghostscript(file, "png16m", png, dpi))
        return {};
    return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
}

// The text of the first page, the gaps Ghostscript writes as tabs turned into blanks.
inline std::string printed_text(const std::string &file) {
    const std::string txt = file + ".txt";
    if (!ghostscript(file, "txtwrite", txt, 72))
        return {};
    std::ifstream in(txt, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

// Pixels of a colour (r + 256 g + 65536 b) on a page.
inline int pixels_of(const QImage &page, int rgb) {
    const QRgb want = qRgb(rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255);
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            n += page.pixel(x, y) == want ? 1 : 0;
    return n;
}

} // namespace lkrn_test_support
