// The texts of the screens a cashier met small or cut, at the till's
// 1920 x 1080, over the home frame after a real login: the manual sync's
// words, the stored-value password dialog's title, the return picker's bill
// number and the checkout's "业务员". Each screen also leaves a picture for
// the reader (testsupport::artefactDir()).
#include "StartedTill.h"

#include "checkout/PaymentPanel.h"
#include "checkout/StoredValueCheck.h"
#include "kit/pages/BaseCommonDialog.h"
#include "sale/SaleBillToSaleBackBillDialog.h"
#include "shell/sync/SyncInfoDialog.h"

#include <QLabel>

namespace shownscreenstest {

class ShownTextsScreens : public testsupport::StartedTillTest {
protected:
    static int px(QWidget* w)
    {
        w->ensurePolished();
        return QFontInfo(w->font()).pixelSize();
    }
    // The label of `dialog` whose text is `text`.
    static QLabel* labelOf(QWidget* dialog, const QString& text)
    {
        for (auto* label : dialog->findChildren<QLabel*>())
            if (label->text() == text)
                return label;
        return nullptr;
    }
    // Shows a common dialog over the home frame, runs `check` on it, leaves
    // its picture and closes it.
    template <class Check>
    void showDialog(kit::BaseCommonDialog* dialog, const QString& picture, Check check)
    {
        auto shown = dialog->show(home());
        QPointer<kit::BaseCommonDialog> alive(dialog);
        ASSERT_TRUE(logintest::waitUntil([&] { return alive && alive->isVisible(); }));
        QApplication::processEvents();
        auto* title = dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(px(title), 28) << title->text().toStdString();
        check(dialog);
        screenshot(picture);
        dialog->closeDialog();
        ASSERT_TRUE(logintest::waitUntil([&] { return !alive || !alive->isVisible(); }));
    }
};

TEST_F(ShownTextsScreens, EachTextHasItsSizeAndItsRoom)
{
    startAndLogIn();
    ASSERT_FALSE(HasFatalFailure());

    // "手动同步信息": its rows and the note below them.
    showDialog(new shell::SyncInfoDialog, QStringLiteral("texts-manual-sync.png"), [](QWidget* dialog) {
        auto* note = dialog->findChild<QLabel*>(QStringLiteral("syncNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(px(note), 22);
        EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    });
    ASSERT_FALSE(HasFatalFailure());

    // The stored-value password check: its title at the size of every title.
    showDialog(new checkout::StorePayDialog(checkout::StorePayType::validPwd, QStringLiteral("1"),
                                            QStringLiteral("13800000000")),
               QStringLiteral("texts-stored-value-password.png"), [](QWidget*) {});
    ASSERT_FALSE(HasFatalFailure());

    // "选择单据": the bill number typed at the size of the words around it.
    showDialog(new sale::SaleBillToSaleBackBillDialog(model::BillType::SaleBackBill, [](model::OrderBillItem) {}),
               QStringLiteral("texts-return-picker.png"), [](QWidget* dialog) {
                   auto* picker = static_cast<sale::SaleBillToSaleBackBillDialog*>(dialog);
                   QLabel* caption = labelOf(dialog, QStringLiteral("单据编号:"));
                   ASSERT_NE(caption, nullptr);
                   EXPECT_EQ(px(picker->billNumberField()), px(caption));
                   EXPECT_EQ(px(caption), 24);
               });
    ASSERT_FALSE(HasFatalFailure());

    // The checkout: "业务员" whole, inside the panel.
    scan(QStringLiteral("6900000000028"));
    ASSERT_FALSE(HasFatalFailure());
    click(saleScreen()->totalButton());
    checkout::PaymentPanel* panel = nullptr;
    ASSERT_TRUE(logintest::waitUntil([&] { return (panel = window->findChild<checkout::PaymentPanel*>()) != nullptr; }));
    ASSERT_TRUE(logintest::waitUntil([&] { return panel->isVisible(); }));
    QApplication::processEvents();
    QLabel* salesman = labelOf(panel, QStringLiteral("业务员"));
    ASSERT_NE(salesman, nullptr);
    EXPECT_GE(salesman->width(), salesman->sizeHint().width());
    const QRect inPanel(salesman->mapTo(panel, QPoint(0, 0)), salesman->size());
    EXPECT_TRUE(panel->rect().contains(inPanel)) << inPanel.x() << "," << inPanel.y();
    // Set in from the panel's edge like the card's own title below it.
    QLabel* ways = labelOf(panel, QStringLiteral("支付方式"));
    ASSERT_NE(ways, nullptr);
    EXPECT_EQ(inPanel.x(), ways->mapTo(panel, QPoint(0, 0)).x());
    screenshot(QStringLiteral("texts-checkout.png"));
}

} // namespace shownscreenstest
