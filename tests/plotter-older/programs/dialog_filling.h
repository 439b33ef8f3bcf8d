// Answering the older plotter's item dialogs as a user would: each dialog, once on screen,
// gets its fields typed (by their order in the dialog), its radios and check boxes clicked by
// their label, a combo entry chosen, then OK or Cancel. Titles and the fields shown are kept.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace curvista_programs_test {

struct Fill {
    std::vector<std::pair<int, std::string>> edits;
    std::vector<std::string> clicks = {};
    bool ok = true;
    int combo = 0; // the entry chosen (1 the first); 0 leaves it
};

class Dialog_Filler {
public:
    std::vector<std::vector<std::string>> shown_fields;
    std::vector<std::string> dialog_titles;
    std::vector<std::string> combo_shown;

    // The dialogs to come, answered in order once each is on screen.
    void fill(std::vector<Fill> steps) {
        auto rest = std::make_shared<std::vector<Fill>>(std::move(steps));
        answer_next(rest, 0);
    }
    void answer_next(std::shared_ptr<std::vector<Fill>> rest, int tries) {
        if (rest->empty())
            return;
        QTimer::singleShot(tries == 0 ? 0 : 10, [this, rest, tries] {
            QDialog *d = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *q = dynamic_cast<QDialog *>(w); q && q->isVisible())
                    d = q;
            if (!d) {
                if (tries < 200)
                    answer_next(rest, tries + 1);
                else
                    ADD_FAILURE() << "no dialog came";
                return;
            }
            const Fill f = rest->front();
            rest->erase(rest->begin());
            dialog_titles.push_back(d->windowTitle().toStdString());
            if (auto *c = d->findChild<QComboBox *>()) {
                combo_shown.push_back(c->currentText().toLatin1().toStdString());
                if (f.combo > 0)
                    c->setCurrentIndex(f.combo - 1);
            }
            const auto edits = d->findChildren<QLineEdit *>();
            std::vector<std::string> shown;
            for (QLineEdit *e : edits)
                shown.push_back(e->text().toLatin1().toStdString());
            shown_fields.push_back(shown);
            // A mistake is reported and the dialog still closed, so that nothing waits.
            for (const auto &[i, t] : f.edits) {
                if (i >= edits.size())
                    ADD_FAILURE() << "no edit field " << i;
                else
                    edits[i]->setText(QString::fromLatin1(t.c_str()));
            }
            for (const std::string &c : f.clicks) {
                QAbstractButton *hit = nullptr;
                for (QAbstractButton *b : d->findChildren<QAbstractButton *>())
                    if (b->text().toLatin1().toStdString() == c)
                        hit = b;
                if (!hit) {
                    ADD_FAILURE() << "no button " << c;
                    continue;
                }
                // On the indicator: a radio takes clicks on its box and label only.
                QTest::mouseClick(hit, Qt::LeftButton, {}, QPoint(6, hit->height() / 2));
            }
            answer_next(rest, 0);
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == (f.ok ? "OK" : "Cancel")) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
        });
    }
};

} // namespace curvista_programs_test
