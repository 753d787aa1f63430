/*
 * Lets the user choose a receipt type, switch its printed fields and see the result on a paper
 * preview. The state lives in rules_: a tap changes the rules and then calls refresh, which
 * recolours the type entries, rebuilds the field cards and lays out the preview from them. The
 * widgets are built once, apart from the cards, which are replaced on each refresh. Changing the
 * type and saving are coroutines, because the one may wait for a confirmation and the other waits
 * for the store.
 */
#include "shell/receipt/ReceiptStylePage.h"

#include "core/Alive.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/icons/IconFont.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/AppColorHelper.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"
#include "kit/widgets/ZeltoButton.h"
#include "shell/receipt/ReceiptPreview.h"
#include "shell/settings/SystemConfigPage.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace shell {

namespace {

using kit::ScreenAdapter;
using Rules = devices::ReceiptStyleRules;

// A string_view need not end in a null character, so the length is passed along.
QString keyName(std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())); }

QLabel* heading(const QString& text)
{
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setPixelSize(std::max(1, qRound(ScreenAdapter::sp(26))));
    f.setBold(true);
    label->setFont(f);
    label->setContentsMargins(ScreenAdapter::wi(20), ScreenAdapter::hi(20), 0, ScreenAdapter::hi(20));
    return label;
}

// The size is given in unscaled units. The result is kept at 1 or more because Qt does not accept
// a pixel size of 0.
QFont bodyFont(QWidget* w, double size = 24)
{
    QFont f = w->font();
    f.setPixelSize(std::max(1, qRound(ScreenAdapter::sp(size))));
    return f;
}

// The content follows the width of the viewport, and the scroll area becomes its owner.
QScrollArea* scrolling(QWidget* content)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    return area;
}

} // namespace

ReceiptStylePage::ReceiptStylePage(Rules::Store store, QWidget* parent)
    : kit::BaseStatefulPage(kit::PageOptions{.rightFlexRatio = 0, .showAppBar = true, .showEndDrawer = false}, parent)
    , rules_(std::move(store))
    , sources_(devices::ReceiptStylePreviewRules::Sources::fromTill())
{
    setObjectName(QStringLiteral("ReceiptStylePage"));
}

// Gives null for an index out of range and for any index before the column has been built.
QWidget* ReceiptStylePage::kindEntry(int index) const
{
    return index >= 0 && index < int(kindEntries_.size()) ? kindEntries_[std::size_t(index)] : nullptr;
}

// Searches the current cards only. Cards that refresh has replaced can still exist for a moment
// with rows of the same names, and a search through the whole page could find one of those. The
// next refresh replaces the row returned here as well.
QWidget* ReceiptStylePage::fieldRow(std::string_view key) const
{
    return cards_ ? cards_->findChild<QWidget*>(QStringLiteral("fieldRow_") + keyName(key)) : nullptr;
}

QWidget* ReceiptStylePage::buildLeftBody()
{
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The type column, the field column and the preview share the width as 2 : 2 : 5; the heading
    // in between has no stretch and keeps its own width.
    row->addWidget(buildKindColumn(), 2);
    row->addWidget(buildFieldColumn(), 2);
    auto* previewHeading = heading(QStringLiteral("预览"));
    row->addWidget(previewHeading, 0, Qt::AlignTop);
    row->addWidget(buildPreviewArea(), 5);
    // Comes last because it fills in what the three builders have created: the entries' colours,
    // the cards and the paper.
    refresh();
    return body;
}

QWidget* ReceiptStylePage::buildKindColumn()
{
    auto* column = new QFrame;
    column->setObjectName(QStringLiteral("kindColumn"));
    // The selector with the object name keeps the border on the column itself; without it the
    // labels inside would get one too.
    column->setStyleSheet(QStringLiteral("#kindColumn { background: white; border-right: 1px solid #CFCFCF; }"));
    auto* list = new QVBoxLayout(column);
    list->setContentsMargins(ScreenAdapter::wi(10), 0, ScreenAdapter::wi(10), 0);
    list->setSpacing(0);
    list->addWidget(heading(QStringLiteral("选择单据")));
    const auto kinds = devices::receiptStyleKinds();
    for (int i = 0; i < int(kinds.size()); ++i) {
        auto* entry = new kit::TapArea([this, i] { chooseKind(i).then([] {}); });
        // refresh addresses the entry by this name in its style sheet, so the two patterns have to
        // stay the same.
        entry->setObjectName(QStringLiteral("kindEntry%1").arg(i));
        // Without this attribute a QWidget subclass does not draw the background and border from
        // its style sheet, and the selected entry would not stand out.
        entry->setAttribute(Qt::WA_StyledBackground);
        entry->setFixedHeight(ScreenAdapter::hi(80));
        entry->setCursor(Qt::PointingHandCursor);
        auto* layout = new QHBoxLayout(entry);
        auto* title = new QLabel(QString::fromUtf8(kinds[std::size_t(i)].title));
        title->setFont(bodyFont(title));
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
        list->addWidget(entry);
        kindEntries_.push_back(entry);
    }
    list->addStretch(1);
    return column;
}

QWidget* ReceiptStylePage::buildFieldColumn()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(ScreenAdapter::wi(20), 0, ScreenAdapter::wi(20), 0);
    layout->addWidget(heading(QStringLiteral("设置打印字段")));
    auto* holder = new QWidget;
    // Stays empty until refresh puts the cards in. refresh tests this pointer and builds no cards
    // before it is set.
    cardColumn_ = new QVBoxLayout(holder);
    cardColumn_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrolling(holder), 1);
    return column;
}

QWidget* ReceiptStylePage::buildPreviewArea()
{
    auto* area = new QWidget;
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(ScreenAdapter::wi(20), ScreenAdapter::hi(20), ScreenAdapter::wi(20), ScreenAdapter::hi(20));

    paperBox_ = new QWidget;
    auto* column = new QVBoxLayout(paperBox_);
    column->setContentsMargins(0, 0, 0, 0);
    auto* switchBox = new QFrame;
    switchBox->setObjectName(QStringLiteral("paperSwitch"));
    auto* buttons = new QHBoxLayout(switchBox);
    buttons->setContentsMargins(1, 1, 1, 1);
    buttons->setSpacing(0);
    // Both buttons only store the width in the rules and refresh; which of them looks pressed is
    // decided there from the rules, not from the button that was clicked.
    auto makeButton = [this, buttons](const QString& text, bool paper80mm) {
        auto* b = new QPushButton(text);
        b->setObjectName(paper80mm ? QStringLiteral("paper80") : QStringLiteral("paper58"));
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, [this, paper80mm] {
            rules_.setPaper80mm(paper80mm);
            refresh();
        });
        buttons->addWidget(b);
        return b;
    };
    paper58_ = makeButton(QStringLiteral("58mm"), false);
    paper80_ = makeButton(QStringLiteral("80mm"), true);
    column->addWidget(switchBox, 0, Qt::AlignLeft);
    preview_ = new ReceiptPreview;
    auto* paperHolder = new QWidget;
    auto* paperRow = new QHBoxLayout(paperHolder);
    paperRow->setContentsMargins(0, 0, 0, 0);
    // The alignment keeps the paper at its fixed width and at the height its lines need. Without
    // it the layout would stretch a short receipt to fill the scroll area.
    paperRow->addWidget(preview_, 0, Qt::AlignTop | Qt::AlignLeft);
    column->addWidget(scrolling(paperHolder), 1);
    row->addWidget(paperBox_, 0);

    auto* side = new QVBoxLayout;
    // The stretch above the row pushes the paper width note to the lower edge.
    side->addStretch(1);
    auto* widthRow = new QHBoxLayout;
    auto* widthLabel = new QLabel(QStringLiteral("小票纸张宽度"));
    widthLabel->setFont(bodyFont(widthLabel));
    widthRow->addWidget(widthLabel);
    auto* link = new kit::TapArea([this] {
        kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(this), new SystemConfigPage).then([](const QVariant&) {});
    });
    link->setObjectName(QStringLiteral("configLink"));
    link->setCursor(Qt::PointingHandCursor);
    auto* linkRow = new QHBoxLayout(link);
    linkRow->setContentsMargins(0, 0, 0, 0);
    configLink_ = new QLabel(QStringLiteral("点击此前往配置"));
    configLink_->setFont(bodyFont(configLink_));
    QPalette pal = configLink_->palette();
    pal.setColor(QPalette::WindowText, kit::AppColorHelper(this).getAccentColor());
    configLink_->setPalette(pal);
    linkRow->addWidget(configLink_);
    widthRow->addWidget(link);
    side->addLayout(widthRow);
    row->addLayout(side, 1);
    return area;
}

QWidget* ReceiptStylePage::buildBottomBody()
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("receiptStyleBar"));
    bar->setStyleSheet(QStringLiteral("#receiptStyleBar { background: white; border-top: 1px solid #EEEEEE; }"));
    bar->setFixedHeight(ScreenAdapter::hi(110));
    auto* row = new QHBoxLayout(bar);
    row->addStretch(1);
    kit::ZeltoButtonOptions s;
    s.text = QStringLiteral("保存");
    s.width = 158;
    s.height = 66;
    s.borderRadius = 5;
    s.onPressed = [this] { saveFields().then([] {}); };
    save_ = new kit::ZeltoButton(kit::ZeltoButtonType::elevatedButton, s);
    save_->setObjectName(QStringLiteral("receiptStyleSave"));
    kit::ZeltoButtonOptions c;
    c.text = QStringLiteral("取消");
    c.width = 158;
    c.height = 66;
    c.borderRadius = 5;
    c.outLineWidth = 1;
    c.borderColor = QColor(0xE9, 0xE9, 0xE9);
    // Leaves the page without writing to the store; the edits are in this page's rules_ and go
    // with it.
    c.onPressed = [this] { kit::NavigateUtil::pop(static_cast<const QWidget*>(this)); };
    cancel_ = new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, c);
    cancel_->setObjectName(QStringLiteral("receiptStyleCancel"));
    row->addWidget(save_);
    row->addSpacing(ScreenAdapter::wi(40));
    row->addWidget(cancel_);
    row->addStretch(1);
    return bar;
}

// Builds a row that shows the rules as they are at this moment. Its controls do not update
// themselves: a tap changes the rules, and refresh then builds a new row with the new state.
QWidget* ReceiptStylePage::buildRow(const Rules::Row& row)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("fieldRow_") + keyName(row.key));
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(ScreenAdapter::wi(16), ScreenAdapter::hi(8), ScreenAdapter::wi(16), ScreenAdapter::hi(8));
    auto* label = new QLabel(row.label);
    label->setObjectName(QStringLiteral("fieldLabel"));
    label->setFont(bodyFont(label));
    layout->addWidget(label, 1);
    // The callbacks below keep this view and not a copy of the text, so the characters behind a
    // key must live longer than the row widget.
    const std::string_view key = row.key;
    switch (row.kind) {
    case Rules::RowKind::Fixed:
        // A fixed field gets an icon without a tap area, so it cannot be changed here.
        layout->addWidget(new kit::IconFont(kit::IconNames::bunengbianji, ScreenAdapter::w(26)));
        break;
    case Rules::RowKind::Switch: {
        auto* tap = new kit::TapArea([this, key] { tapSwitch(key); });
        tap->setObjectName(QStringLiteral("fieldSwitch"));
        tap->setCursor(Qt::PointingHandCursor);
        auto* icon = new QHBoxLayout(tap);
        icon->setContentsMargins(0, 0, 0, 0);
        icon->addWidget(new kit::IconFont(row.checked ? kit::IconNames::xuanzhong : kit::IconNames::weixuanzhong,
                                          ScreenAdapter::w(26)));
        layout->addWidget(tap);
        break;
    }
    case Rules::RowKind::Radio: {
        kit::RadioLook look;
        look.iconSize = ScreenAdapter::w(26);
        // Each radio receives the code chosen in the rules and compares its own key with it, so
        // the radios need no shared group object.
        const QString chosen = keyName(rules_.chosenCode());
        auto* radio = new kit::ZeltoRadio<QString>(
            keyName(key), chosen, [this](const QString& value) { chooseCode(value.toStdString()); }, look);
        radio->setObjectName(QStringLiteral("fieldRadio"));
        layout->addWidget(radio);
        break;
    }
    }
    return w;
}

QWidget* ReceiptStylePage::buildCard(const Rules::Card& card)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("fieldCard"));
    box->setStyleSheet(QStringLiteral("#fieldCard { border: 1px solid #E9E9E9; border-radius: %1px; }")
                           .arg(ScreenAdapter::wi(6)));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const Rules::Row& row : card.rows)
        rows->addWidget(buildRow(row));
    return box;
}

// Redraws whatever depends on the rules and can run at any stage of building, since entries, cards
// and preview are each handled only if they exist. Call it after each change to rules_; nothing
// else updates the widgets.
void ReceiptStylePage::refresh()
{
    for (int i = 0; i < int(kindEntries_.size()); ++i)
        kindEntries_[std::size_t(i)]->setStyleSheet(
            QStringLiteral("#kindEntry%1 { border: 1px solid #E9E9E9; background: %2; }")
                .arg(i)
                .arg(i == rules_.selectIndex() ? QStringLiteral("#E9E9E9") : QStringLiteral("white")));

    // The old cards leave the column now and are deleted after the tap that
    // changed them has been handled.
    if (cards_) {
        // Deletion waits for the event loop and removing a widget from a layout does not hide it,
        // so without this the old cards could show through the new ones for a moment.
        cards_->hide();
        if (cardColumn_)
            cardColumn_->removeWidget(cards_);
        cards_->deleteLater();
    }
    if (cardColumn_) {
        cards_ = new QWidget;
        auto* list = new QVBoxLayout(cards_);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(ScreenAdapter::hi(14));
        for (const Rules::Card& card : rules_.cards())
            list->addWidget(buildCard(card));
        // Keeps a few cards together at the top instead of spreading them over the height.
        list->addStretch(1);
        cardColumn_->addWidget(cards_);
    }

    // buildPreviewArea sets paperBox_ and both paper buttons before preview_, so this one test
    // covers all four.
    if (preview_) {
        const bool wide = rules_.paper80mm();
        // The box is 60 units wider than the paper in both cases, 500 to 440 and 480 to 420, which
        // leaves room beside the paper for a scroll bar.
        paperBox_->setFixedWidth(ScreenAdapter::wi(wide ? 500 : 480));
        preview_->setFixedWidth(ScreenAdapter::wi(wide ? 440 : 420));
        // The preview is laid out from the fields in the rules and not from the store, so a change
        // shows before it is saved.
        preview_->setItems(devices::ReceiptStylePreviewRules::previewItems(rules_.billType(), rules_.fields(), sources_),
                           wide);
        const QColor accent = kit::AppColorHelper(this).getAccentColor();
        // The current width gets white text on the accent colour, the other one the reverse.
        auto paint = [&accent](QAbstractButton* b, bool current) {
            b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; background: %2; color: %3; padding: 6px 18px; }")
                                 .arg(accent.name(), current ? accent.name() : QStringLiteral("white"),
                                      current ? QStringLiteral("white") : accent.name()));
        };
        paint(paper58_, !wide);
        paint(paper80_, wide);
    }
}

// Asks first when the rules report unsaved changes, because changing the type discards them.
// Without such changes it runs straight through and the new type shows at once.
QCoro::Task<void> ReceiptStylePage::chooseKind(int index)
{
    const core::Alive alive(this);
    if (rules_.checkUnSaveTips()) {
        kit::ConfirmDialogOptions o;
        o.content = QStringLiteral("改动内容还未保存，切换会清除改动内容，请确认?");
        const QStringList labels{QStringLiteral("取消"), QStringLiteral("确定")};
        const QVariant answer = co_await kit::DialogUtil::showConfirmDialog(this, labels, o);
        // The page may be gone after the wait, so alive is tested first. The labels put "确定"
        // second, so 1 confirms; closing the question without an answer keeps the current type and
        // its edits.
        if (!alive || !answer.isValid() || answer.toInt() != 1)
            co_return;
    }
    rules_.changeBill(index);
    refresh();
}

// The whole card column is rebuilt, including the row that was tapped, so pointers to its widgets
// must not be kept across this call.
void ReceiptStylePage::tapSwitch(std::string_view key)
{
    rules_.toggle(key);
    refresh();
}

void ReceiptStylePage::chooseCode(std::string_view subKey)
{
    rules_.chooseCode(subKey);
    refresh();
}

// Waits for the store and then reports the outcome; the page stays open either way, so a failed
// save can be tried again with the edits still in place.
QCoro::Task<void> ReceiptStylePage::saveFields()
{
    const core::Alive alive(this);
    // Success is told only once the template is written.
    const bool saved = co_await rules_.save();
    // The toast needs the page as its parent, so a page closed during the save ends here without a
    // message.
    if (!alive)
        co_return;
    if (saved)
        kit::ZeltoToast::show(this, QStringLiteral("保存成功"));
    else
        kit::ZeltoToast::showError(this, QStringLiteral("保存失败，请重试"));
}

// Opens the page and returns at once; the caller is not told when it closes, and its result is
// dropped.
void openReceiptStyleEditor(QWidget* from)
{
    kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(from), new ReceiptStylePage).then([](const QVariant&) {});
}

} // namespace shell
