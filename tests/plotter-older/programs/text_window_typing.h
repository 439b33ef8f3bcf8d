// Typing into a question-and-answer window of the older plotter, as a user would: each line
// goes in once the window waits for it; an empty optional closes the window instead. What the
// window showed before each line is kept.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace curvista_programs_test {

class Typist {
public:
    explicit Typist(std::string title) : title_(std::move(title)) {}
    std::vector<std::string> shown;
    // Called with the waiting window before each line.
    std::function<void(QWidget *)> before;

    void type(std::vector<std::optional<std::string>> lines) {
        rest_ = std::make_shared<std::vector<std::optional<std::string>>>(std::move(lines));
        next();
    }

private:
    std::string title_;
    std::shared_ptr<std::vector<std::optional<std::string>>> rest_;

    void next() {
        if (rest_->empty())
            return;
        QTimer::singleShot(20, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle().toStdString() == title_)
                    if (auto *in = w->findChild<QLineEdit *>(); in && in->isVisible()) {
                        const auto line = rest_->front();
                        rest_->erase(rest_->begin());
                        shown.push_back(
                            w->findChild<QPlainTextEdit *>()->toPlainText().toStdString());
                        if (before)
                            before(w);
                        next();
                        if (!line) {
                            w->close();
                            return;
                        }
                        in->setText(QString::fromLatin1(line->c_str()));
                        QTest::keyClick(in, Qt::Key_Return);
                        return;
                    }
            next();
        });
    }
};

} // namespace curvista_programs_test
