// The stocktaking's goods choice over the local goods: the text typed into
// its search field is searched while the screen stays live, and only the
// newest text's goods are ever shown.
#include "GoodsFixture.h"

#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"
#include "stock/StockPtypeSelect.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

template <class Pred>
bool waitFor(Pred pred)
{
    QDeadlineTimer deadline(30000);
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

std::vector<QString> idsOf(const std::vector<stock::StockCheckInfoEntity>& lines)
{
    std::vector<QString> out;
    for (const auto& l : lines)
        out.push_back(l.ptypeId);
    return out;
}

// Counts the rows a list is given (each a child widget of it).
class RowsAdded : public QObject {
public:
    explicit RowsAdded(QObject* list) { list->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(e)->child()->isWidgetType())
            ++count;
        return false;
    }
};

} // namespace

class StockPtypeLocalSearchTest : public LocalCatalogueTest {
protected:
    void SetUp() override
    {
        LocalCatalogueTest::SetUp();
        store_.otypeId = QStringLiteral("s1");
        store_.ktypeId = QStringLiteral("w1");
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveStoreInfo(store_)));
    }
    settings::StoreInfo store_;
};

TEST_F(StockPtypeLocalSearchTest, TypedTextIsSearchedWhileTheScreenStaysLiveAndOnlyTheNewestIsShown)
{
    kit::MainWindow window;
    window.navigator()->push(new QLabel("home"));
    window.resize(1600, 1000);
    window.show();
    auto* dialog = new stock::StockPtypeSelect(store_, {});
    auto closed = dialog->show(&window);
    ASSERT_TRUE(waitFor([&] { return dialog->lineWidget(0) != nullptr; }));
    const std::vector<QString> all{"p1", "p1", "p2", "p2", "p4", "p5"};
    ASSERT_EQ(idsOf(dialog->choice().lines()), all);

    RowsAdded rows(dialog->lineWidget(0)->parentWidget());
    // "T" finds the shirt's two SKUs and the combo (its code TC01), "TX"
    // the shirt alone. Each key starts a search.
    QTest::keyClicks(dialog->searchField(), QStringLiteral("TX"));
    // The keys were taken at once: no answer is in yet.
    EXPECT_EQ(idsOf(dialog->choice().lines()), all);
    EXPECT_EQ(rows.count, 0);

    ASSERT_TRUE(waitFor([&] { return idsOf(dialog->choice().lines()) == std::vector<QString>{"p2", "p2"}; }));
    // Only the newest text's rows were ever built: the answer for "T" (if
    // it was made at all) came late and was dropped.
    EXPECT_EQ(rows.count, 2);
    ASSERT_NE(dialog->lineWidget(1), nullptr);
    EXPECT_EQ(dialog->lineWidget(2), nullptr);
}
