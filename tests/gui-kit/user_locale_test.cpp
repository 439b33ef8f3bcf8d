// The application under the user's locale (the executables run once more under de_DE.UTF-8):
// numbers keep their point in the C library and in Qt's fields, the system's reasons read as
// the command-line programs write them, and the characters are UTF-8, whose bytes no case
// change touches.
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QTest>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <langinfo.h>

#include "tests/support/gui_kit_test.h"

namespace {

class User_Locale : public lkrn_test_support::Kit_Test {};

TEST_F(User_Locale, NumbersKeepTheirPointAndReasonsTheirWords) {
    ASSERT_NE(QApplication::instance(), nullptr);
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    EXPECT_EQ(std::strtod("5.64", nullptr), 5.64);
    EXPECT_EQ(std::to_string(0.25), "0.250000");
    EXPECT_STREQ(std::strerror(ENOSPC), "No space left on device");
    EXPECT_EQ(std::error_code(EISDIR, std::generic_category()).message(), "Is a directory");
    EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
    for (const int byte : {0xc3, 0xc4, 0xe4, 0xa4})
        EXPECT_EQ(std::tolower(byte), byte) << byte;

    EXPECT_EQ(QLocale().decimalPoint(), ".");
    EXPECT_EQ(QLocale().toString(12345.5, 'f', 2), "12345.50");
    QDoubleSpinBox real;
    real.setDecimals(2);
    real.setRange(-1000, 100000);
    const struct {
        double value;
        const char *shown;
    } shown[] = {{-0.3, "-0.30"}, {1234.5, "1234.50"}, {0.0, "0.00"}};
    for (const auto &c : shown) {
        real.setValue(c.value);
        EXPECT_EQ(real.text().toStdString(), c.shown);
    }
    const struct {
        const char *typed;
        double value;
    } typed[] = {{"1.5", 1.5}, {"0.25", 0.25}, {"12345.75", 12345.75}, {"-2.5", -2.5}};
    for (const auto &c : typed) {
        real.findChild<QLineEdit *>()->selectAll();
        QTest::keyClicks(&real, c.typed);
        EXPECT_DOUBLE_EQ(real.value(), c.value) << c.typed;
    }
    QSpinBox whole;
    whole.setRange(0, 100000);
    whole.setValue(12345);
    EXPECT_EQ(whole.text().toStdString(), "12345");
}

} // namespace
