/*
 * Presses the keys of a price pad by mouse and checks the text, cursor, focus and reports of the
 * field it edits. make() builds a fresh window with field and pad, tap() finds a key by its
 * accessible name, and the pad's reports collect in reported_. Most of the editing rules sit in
 * one table of cases; the tests after it cover a setting that changes while the pad is open and a
 * key with its own callback. The number of decimal places comes from the saved system config, so
 * it has to be saved before the press that depends on it.
 */
#include "StoreFixture.h"
#include "kit/fields/PriceKeyBoard.h"
#include "kit/fields/ZeltoTextField.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <vector>

using namespace kit;

namespace {

// The pad under a field, both in a shown window, the field focused.
class PriceKeyBoardTest : public StoreTest {
protected:
    // Waits for the save to finish, so that the next key press already finds the new number of
    // places.
    void setPlaces(int places)
    {
        testsupport::waitFor(settings::SpTool::saveAllSystemConfig(core::Json{{"sysDigitalTotal", places}}));
    }

    // Each call replaces window_, which destroys the previous field and pad, so a board pointer
    // from an earlier call must not be used again. The caller's numberChangeCallback is
    // overwritten, and reported_ is not emptied here.
    PriceKeyBoard* make(PriceKeyBoardOptions options, const QString& text, int cursor)
    {
        window_ = std::make_unique<QWidget>();
        auto* col = new QVBoxLayout(window_.get());
        field_ = new ZeltoTextField(0, 16, {}, window_.get());
        col->addWidget(field_);
        options.numberChangeCallback = [this](const QString& t) { reported_.push_back(t); };
        auto* board = new PriceKeyBoard(field_, std::move(options), window_.get());
        col->addWidget(board);
        window_->resize(600, 500);
        window_->show();
        QApplication::setActiveWindow(window_.get());
        (void)QTest::qWaitForWindowActive(window_.get());
        field_->setFocus(Qt::OtherFocusReason);
        // The order matters: setText moves the cursor to the end, so the wanted position has to be
        // set after it.
        field_->setText(text);
        field_->setCursorPosition(cursor);
        QApplication::processEvents();
        return board;
    }

    // Clicks the key labelled `label` ("<" for back).
    void tap(PriceKeyBoard* board, const QString& label)
    {
        const QString name = label == u"<" ? QStringLiteral("back") : label;
        // A null widget marks the end: at column 0 it ends the rows, further right it ends the
        // current row. Rows may therefore differ in length.
        for (int r = 0; board->keyWidget(r, 0); ++r)
            for (int c = 0; QWidget* k = board->keyWidget(r, c); ++c)
                if (k->accessibleName() == name) {
                    QTest::mouseClick(k, Qt::LeftButton);
                    return;
                }
        // This marks the test as failed but lets it run on, so the text checks after it may fail
        // as well.
        ADD_FAILURE() << "no key " << label.toStdString();
    }

    std::unique_ptr<QWidget> window_;
    // Owned by window_ through Qt's parent link, and replaced by each make().
    QLineEdit* field_ = nullptr;
    std::vector<QString> reported_;
};

// One row of the table: the field before, the keys pressed in order, and the field after.
struct PadCase {
    const char* name;
    const char* start;
    int cursor; // -1: the whole text selected
    std::vector<QString> keys;
    QString text;
    int cursorAfter;
    // Can be lower than the number of keys, because a dropped key is not reported.
    int reports; // presses reported through numberChangeCallback
    std::function<void(PriceKeyBoardOptions&)> setUp = {};
};

} // namespace

TEST_F(PriceKeyBoardTest, KeysEditTheFieldAtItsCursor)
{
    setPlaces(2);
    // Reports tell a dropped key from an accepted one. After twelve digits the keys . 4 5 6 give
    // three reports, since the 6 would be a third decimal place. Going over the maximum is not a
    // drop: 99 and a 9 would make 999, so the text becomes 100 and is reported once. Back at the
    // start of the text changes nothing, yet it still reports.
    const std::vector<PadCase> cases = {
        {"leading zero dropped", "0", 1, {"5"}, "5", 1, 1},
        {"phone keeps the zero", "0", 1, {"5"}, "05", 2, 1, [](auto& o) { o.isPhone = true; }},
        {"point after 0, once", "0", 1, {".", "."}, "0.", 2, 1},
        {"digit at the cursor", "12", 1, {"5"}, "152", 2, 1},
        {"selection replaced", "123", -1, {"7"}, "7", 1, 1},
        {"13th whole digit dropped", "123456789012", 12, {"3"}, "123456789012", 12, 0},
        {"places after twelve digits", "123456789012", 12, {".", "4", "5", "6"}, "123456789012.45", 15, 3},
        {"places limited", "1.23", 4, {"4"}, "1.23", 4, 0},
        {"maximum 100", "99", 2, {"9"}, "100", 3, 1, [](auto& o) { o.max = 100; }},
        {"a real maximum in its printed form", "99", 2, {"9"}, "100.0", 5, 1, [](auto& o) { o.max = 100.0; }},
        {"maximum 0 caps at 0", "0", 1, {"5"}, "0", 1, 1, [](auto& o) { o.max = 0; }},
        {"back to empty puts 0", "5", 1, {"<"}, "0", 1, 1},
        {"back may leave empty", "5", 1, {"<"}, "", 0, 1, [](auto& o) { o.allowEmpty = true; }},
        {"back removes the selection", "123", -1, {"<"}, "0", 1, 1},
        {"back at the start changes nothing", "12", 0, {"<"}, "12", 0, 1},
        {"clear puts 0", "123", 3, {"清空"}, "0", 1, 1, [](auto& o) { o.keyList = PriceKeyBoardOptions::clearKeyList(); }},
        {"clear may leave empty", "123", 3, {"清空"}, "", 0, 1,
         [](auto& o) {
             o.keyList = PriceKeyBoardOptions::clearKeyList();
             o.allowEmpty = true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PriceKeyBoardOptions o;
        if (c.setUp)
            c.setUp(o);
        reported_.clear();
        // The -1 that stands for a full selection is no valid cursor position, so it becomes 0
        // here and the selection follows below.
        PriceKeyBoard* board = make(std::move(o), QString::fromUtf8(c.start), std::max(0, c.cursor));
        if (c.cursor < 0)
            field_->selectAll();
        for (const auto& key : c.keys)
            tap(board, key);
        EXPECT_EQ(field_->text(), c.text);
        EXPECT_EQ(field_->cursorPosition(), c.cursorAfter);
        // Fatal on purpose of the next check: back() on an empty vector would be undefined. A
        // mismatch here also ends the loop, so later cases do not run.
        ASSERT_EQ(int(reported_.size()), c.reports);
        if (c.reports > 0) {
            EXPECT_EQ(reported_.back(), c.text);
        }
        EXPECT_TRUE(field_->hasFocus()) << "the keys leave the focus with the field";
    }
}

TEST_F(PriceKeyBoardTest, PlacesAreReadAtEachPress)
{
    setPlaces(0);
    PriceKeyBoard* board = make({}, "1", 1);
    tap(board, ".");
    tap(board, "2");
    // With 0 places the point is still accepted, but the 2 after it is dropped.
    EXPECT_EQ(field_->text(), "1.");
    // The same pad stays in use, so only a fresh read of the setting lets the next digits in: 2, 3
    // and 4 fill the three places and the 5 is dropped.
    setPlaces(3);
    tap(board, "2");
    tap(board, "3");
    tap(board, "4");
    tap(board, "5");
    EXPECT_EQ(field_->text(), "1.234");
}

TEST_F(PriceKeyBoardTest, CustomKeyHandsOverTheTextAndChangesNothing)
{
    PriceKeyBoardOptions o;
    o.keyList = PriceKeyBoardOptions::confirmKeyList();
    o.isPhone = true;
    o.allowEmpty = true;
    std::vector<std::pair<QString, QString>> confirmed;
    // Keeps the key's text and the field's text together, so one comparison checks both.
    o.customCallback = [&](const Key& key, const QString& text) { confirmed.emplace_back(key.text, text); };
    PriceKeyBoard* board = make(std::move(o), "", 0);
    for (const char* k : {"1", "3", "0", "0"})
        tap(board, QString::fromUtf8(k));
    tap(board, QStringLiteral("确定"));
    EXPECT_EQ(field_->text(), "1300");
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_EQ(confirmed[0], std::make_pair(QStringLiteral("确定"), QStringLiteral("1300")));
    // Four reports for five presses: the confirm key goes to customCallback alone.
    EXPECT_EQ(reported_, (std::vector<QString>{"1", "13", "130", "1300"}));
}
