/*
 * Builds the window's four pages once and redraws their contents from DisplayScreenState. The
 * constructor creates the pages first, then the state, and connects its signals: a change of
 * goods, media or views leads to the matching rebuild, which reads the state afresh. Goods,
 * exchange tiles and plans are thrown away and built again instead of being updated in place.
 * Until setReady is called changes are not drawn; the state still collects them, and setReady
 * draws the result. Pictures are painted by a small widget, while videos go through a Qt
 * Multimedia player into one shared video widget.
 */
#include "shell/display/DisplayWindow.h"

#include "devices/display/MediaFolder.h"
#include "kit/icons/IconFont.h"
#include "kit/images/ZeltoImage.h"
#include "kit/settings/SettingRows.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/DottedLine.h"
#include "member/PromotionCredits.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace shell::display {
namespace {

using kit::ScreenAdapter;

// The combo mark's border in rebuildGoods repeats this colour as #CA12BC in its style sheet.
constexpr QRgb kComboColor = 0xFFCA12BC;
constexpr QRgb kScoreRed = 0xFFFF4141;

// Scales a design length to the screen; a length that comes out as 0 becomes 1, so thin margins
// and boxes do not vanish.
int u(double v) { return std::max(1, ScreenAdapter::wi(v)); }

QLabel* displayText(const QString& value, double size, bool bold = false, QRgb color = 0xFF333333, QWidget* parent = nullptr)
{
    auto* label = new QLabel(value, parent);
    QFont f = label->font();
    // Qt accepts only pixel sizes above 0, and the floor of 8 also keeps text from shrinking away
    // on a small panel.
    f.setPixelSize(std::max(8, qRound(ScreenAdapter::sp(size))));
    f.setBold(bold);
    label->setFont(f);
    // Names and messages come from the till; as plain text, a "<b>" in one is shown as typed and
    // not read as markup.
    label->setTextFormat(Qt::PlainText);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgba(color));
    label->setPalette(p);
    return label;
}

// One line cut with an ellipsis at the label's width.
class ElidedLabel : public QLabel {
public:
    // Copies the font and palette of `style` and then deletes it, so the caller passes a fresh
    // label and must not use it afterwards. The text stays whole until the first resize gives a
    // width to cut to.
    ElidedLabel(const QString& full, QLabel* style) : full_(full)
    {
        setFont(style->font());
        setPalette(style->palette());
        setTextFormat(Qt::PlainText);
        setMinimumWidth(1);
        // The text's own width no longer counts in the layout: a long name cannot widen its
        // column, and changing the text during a resize does not ask for another width.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(full);
        delete style;
    }
    const QString& fullText() const { return full_; }
    void setFullText(const QString& full)
    {
        full_ = full;
        // At a width of 1 or less there is no room to cut to, so the whole text is set and the
        // next resize shortens it.
        setText(width() > 1 ? fontMetrics().elidedText(full_, Qt::ElideRight, width()) : full_);
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QLabel::resizeEvent(e);
        // Cut from full_ and not from text(), so a label that grows gets its hidden characters
        // back.
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

// Empties a layout for rebuilding. takeAt hands over the item but not its widget, so both are
// disposed of here. Widgets inside a nested layout are not reached: the lists therefore add one
// parent widget per row or tile, and its children go with it. Deletion waits for the event loop.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the window at once: only the deletion waits.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
}

QWidget* whiteBox(QWidget* parent = nullptr)
{
    auto* w = new QWidget(parent);
    // Without this a plain child widget does not paint the palette's window colour.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
    return w;
}

// Puts `value` into the new row, which becomes its parent; the caller keeps the pointer to update
// the text. Hiding the row hides caption and amount together.
QWidget* totalsLine(const QString& label, QLabel* value)
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(u(20), u(6), u(20), u(6));
    h->addWidget(displayText(label, 26));
    h->addStretch(1);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(value);
    return row;
}

// The picture of an exchange item: the till's own for the fixed kinds; for
// goods and combos only a web address (what arrives here never names a file).
QString exchangePicture(const devices::display::ScoreExchangeForWindows& item)
{
    const QString source = member::creditsPicture(item.picUrl, item.ptypeGroup, item.valueType);
    // True for the two kinds whose items may bring a picture of their own; for the others the
    // result of creditsPicture is used as it is.
    const bool ownPicture = item.ptypeGroup == static_cast<long long>(member::CreditsKind::Goods)
                         || item.ptypeGroup == static_cast<long long>(member::CreditsKind::Combo);
    if (!ownPicture)
        return source;
    // The comparison is case-sensitive, and whatever does not start with one of the two prefixes
    // ends as an empty string.
    const bool web = source.startsWith(QLatin1String("http://")) || source.startsWith(QLatin1String("https://"));
    return web ? source : QString();
}

// The current picture on a black ground, fitted to the panel at every size.
class PictureView : public QWidget {
public:
    void setImage(QImage image)
    {
        image_ = std::move(image);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (image_.isNull())
            return;
        // Scales up as well as down and centres the result. A 1920x1080 picture in an 800x800
        // panel becomes 800x450, drawn 175 pixels from the top with black above and below.
        const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, image_);
    }

private:
    QImage image_;
};

// The video of the advertising through Qt Multimedia, shown in the window's
// video widget. Its reports are queued so none arrives inside a call.
class MediaVideoPlayer : public VideoPlayer {
public:
    // Connects the signals before setting the source, so no status of the loading is missed.
    // Loading does not start playback: the state calls play() once `initialised` has reached it.
    MediaVideoPlayer(const QString& path, std::function<void(VideoEvent)> listener, QVideoWidget* output)
        : listener_(std::move(listener))
    {
        player_.setVideoOutput(output);
        QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &player_, [this](QMediaPlayer::MediaStatus s) {
            // The loaded status can come more than once for a source; the flag lets just the first
            // one count as the start.
            if (s == QMediaPlayer::LoadedMedia && !initialised_) {
                initialised_ = true;
                report(VideoEvent::initialised);
            } else if (s == QMediaPlayer::EndOfMedia) {
                report(VideoEvent::completed);
            } else if (s == QMediaPlayer::InvalidMedia) {
                fail();
            }
        });
        QObject::connect(&player_, &QMediaPlayer::errorOccurred, &player_,
                         [this](QMediaPlayer::Error, const QString&) { fail(); });
        player_.setSource(QUrl::fromLocalFile(path));
    }
    void play() override { player_.play(); }

private:
    // One bad file can raise both InvalidMedia and errorOccurred, so the first wins and the second
    // is dropped. Whether loading had finished decides the event: before it the state may try the
    // video again later, after it the state gives the path up.
    void fail()
    {
        if (failed_)
            return;
        failed_ = true;
        report(initialised_ ? VideoEvent::error : VideoEvent::failedToInitialise);
    }
    void report(VideoEvent e)
    {
        // The lambda holds a copy of the listener and does not touch this object. With player_ as
        // the context, a report still queued when the player is destroyed is discarded.
        QMetaObject::invokeMethod(&player_, [listener = listener_, e] { listener(e); }, Qt::QueuedConnection);
    }

    QMediaPlayer player_;
    std::function<void(VideoEvent)> listener_;
    bool initialised_ = false;
    bool failed_ = false;
};

} // namespace

DisplayWindow::DisplayWindow(bool realMedia, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Pondix"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    root->addWidget(pages_);

    emptyPage_ = whiteBox();
    pages_->addWidget(emptyPage_);
    salePage_ = buildSaleView();
    pages_->addWidget(salePage_);
    exchangePage_ = buildExchangeView();
    pages_->addWidget(exchangePage_);
    rechargePage_ = buildRechargeView();
    pages_->addWidget(rechargePage_);

    // Without real media the factory stays empty, so startPlayVideo returns false and no video is
    // played, while a path that is not blank is accepted.
    VideoPlayerFactory players;
    std::function<bool(const QString&)> accepts = [](const QString& path) { return !path.trimmed().isEmpty(); };
    if (realMedia) {
        players = [this](const QString& path, std::function<void(VideoEvent)> listener) -> std::unique_ptr<VideoPlayer> {
            return std::make_unique<MediaVideoPlayer>(path, std::move(listener), video_);
        };
        accepts = [](const QString& path) { return devices::display::MediaFolder::contains(path); };
    }
    state_ = new DisplayScreenState(makeTimerTicker(), std::move(players), std::move(accepts), this);
    connect(state_, &DisplayScreenState::changed, this, [this](DisplayScreenState::Part part) {
        // Nothing is lost by leaving here: the state already holds the change, and setReady draws
        // all of it.
        if (!ready_)
            return;
        switch (part) {
        case DisplayScreenState::Part::goods:
            rebuildGoods();
            return;
        case DisplayScreenState::Part::media:
            rebuildMedia();
            return;
        case DisplayScreenState::Part::views:
            showTopView();
            return;
        }
    });
    connect(state_, &DisplayScreenState::scrollGoodsToEnd, this, [this] {
        QPointer<QScrollArea> scroll(goodsScroll_);
        // The new rows get their height when the layout runs, so the scroll bar's maximum is right
        // only on a later turn of the event loop.
        QTimer::singleShot(0, this, [scroll] {
            if (scroll)
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        });
    });
    connect(state_, &DisplayScreenState::jumpRechargeTo, this, [this](int row) {
        QPointer<QScrollArea> scroll(planScroll_);
        QPointer<QWidget> list(planList_);
        QTimer::singleShot(0, this, [scroll, list, row] {
            // The list may have been rebuilt shorter since the signal, so the row is checked
            // again. Layout index and plan index agree because rebuildRecharge adds one widget per
            // plan.
            if (!scroll || !list || row >= list->layout()->count())
                return;
            if (QWidget* w = list->layout()->itemAt(row)->widget())
                scroll->ensureWidgetVisible(w);
        });
    });
    rebuild();
}

void DisplayWindow::setReady()
{
    ready_ = true;
    rebuild();
}

QWidget* DisplayWindow::buildSaleView()
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* goods = whiteBox();
    auto* column = new QVBoxLayout(goods);
    column->setContentsMargins(0, 0, 0, u(10));
    goodsScroll_ = new QScrollArea;
    goodsScroll_->setFrameShape(QFrame::NoFrame);
    goodsScroll_->setWidgetResizable(true);
    goodsScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    goodsList_ = whiteBox();
    goodsLayout_ = new QVBoxLayout(goodsList_);
    goodsLayout_->setContentsMargins(0, 0, 0, 0);
    goodsLayout_->setSpacing(0);
    // Keeps a few rows together at the top instead of spreading them over the height.
    goodsLayout_->setAlignment(Qt::AlignTop);
    goodsScroll_->setWidget(goodsList_);
    column->addWidget(goodsScroll_, 1);
    column->addWidget(new kit::DottedLine);
    quantity_ = displayText(QString(), 26);
    column->addWidget(totalsLine(QStringLiteral("合计数量："), quantity_));
    discount_ = displayText(QString(), 26);
    discountRow_ = totalsLine(QStringLiteral("优惠金额："), discount_);
    column->addWidget(discountRow_);
    total_ = displayText(QString(), 26, true);
    column->addWidget(totalsLine(QStringLiteral("合计金额："), total_));
    // With stretch 1 here and 2 for the media panel, the goods get about a third of the width.
    row->addWidget(goods, 1);

    mediaPanel_ = new QWidget;
    auto* stack = new QStackedLayout(mediaPanel_);
    // The default mode would show one widget and manage its visibility itself. Here rebuildMedia
    // decides that for the picture and the video separately, so neither needs to be the current
    // one.
    stack->setStackingMode(QStackedLayout::StackAll);
    picture_ = new PictureView;
    picture_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    video_ = new QVideoWidget;
    stack->addWidget(picture_);
    stack->addWidget(video_);
    row->addWidget(mediaPanel_, 2);
    return page;
}

QWidget* DisplayWindow::buildExchangeView()
{
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette p = page->palette();
    p.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    page->setPalette(p);
    auto* v = new QVBoxLayout(page);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    exchangeGrid_ = new QWidget;
    exchangeLayout_ = new QGridLayout(exchangeGrid_);
    exchangeLayout_->setSpacing(u(20));
    exchangeLayout_->setAlignment(Qt::AlignTop);
    // Five equal columns, however few items there are.
    for (int c = 0; c < 5; ++c)
        exchangeLayout_->setColumnStretch(c, 1);
    scroll->setWidget(exchangeGrid_);
    v->addWidget(scroll);
    return page;
}

QWidget* DisplayWindow::buildRechargeView()
{
    auto* page = whiteBox();
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(u(40), u(30), u(40), u(30));
    v->addWidget(displayText(QStringLiteral("赠送方案"), 32, true));
    planScroll_ = new QScrollArea;
    planScroll_->setFrameShape(QFrame::NoFrame);
    planScroll_->setWidgetResizable(true);
    planList_ = whiteBox();
    planLayout_ = new QVBoxLayout(planList_);
    planLayout_->setAlignment(Qt::AlignTop);
    planScroll_->setWidget(planList_);
    v->addWidget(planScroll_, 1);

    // Builds a captioned, framed amount and returns the box; the label inside is handed back
    // through `value`, for rebuildRecharge to fill. The frame is a QLabel without text, which
    // shownTexts leaves out.
    auto valueBox = [](const QString& title, QLabel*& value) {
        auto* box = new QWidget;
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(displayText(title, 30));
        auto* frame = new QLabel;
        frame->setFixedHeight(u(80));
        frame->setStyleSheet(QStringLiteral("border: 1px solid #2288FC;"));
        auto* inner = new QHBoxLayout(frame);
        value = displayText(QStringLiteral("0"), 32);
        inner->addWidget(value);
        col->addWidget(frame);
        return box;
    };
    auto* amounts = new QHBoxLayout;
    amounts->addWidget(valueBox(QStringLiteral("充值金额"), rechargeAmount_));
    amounts->addWidget(valueBox(QStringLiteral("赠送金额"), giftAmount_));
    v->addLayout(amounts);
    v->addWidget(displayText(QStringLiteral("赠送商品"), 32, true));
    auto* giftFrame = new QLabel;
    giftFrame->setFixedHeight(u(60));
    giftFrame->setStyleSheet(QStringLiteral("border: 1px solid #2288FC;"));
    auto* giftRow = new QHBoxLayout(giftFrame);
    gift_ = new ElidedLabel(QString(), displayText(QString(), 30));
    giftRow->addWidget(gift_);
    v->addWidget(giftFrame);
    return page;
}

void DisplayWindow::rebuild()
{
    // The constructor also comes through here, before anything may be shown.
    if (!ready_) {
        pages_->setCurrentWidget(emptyPage_);
        return;
    }
    rebuildGoods();
    rebuildMedia();
    showTopView();
}

// Picks the page and rebuilds it if it is a covering view. Recharge is asked first: when an
// exchange is opened while recharge is up, both flags are set and recharge stays in front until it
// is hidden. The sale page needs no rebuild, since goods and media are redrawn even while covered.
void DisplayWindow::showTopView()
{
    if (state_->rechargeShown()) {
        rebuildRecharge();
        pages_->setCurrentWidget(rechargePage_);
    } else if (state_->exchangeShown()) {
        rebuildExchange();
        pages_->setCurrentWidget(exchangePage_);
    } else {
        pages_->setCurrentWidget(salePage_);
    }
}

void DisplayWindow::rebuildGoods()
{
    clearLayout(goodsLayout_);
    for (const auto& item : state_->goods()) {
        auto* rowWidget = new QWidget;
        auto* v = new QVBoxLayout(rowWidget);
        v->setContentsMargins(u(20), u(12), u(20), 0);
        auto* first = new QHBoxLayout;
        // Index 1 and the name Tea give "1.Tea". The label takes the spare width, so a long name
        // is cut before it pushes the combo mark out.
        first->addWidget(new ElidedLabel(QString::number(item.index) + QLatin1Char('.') + item.name, displayText(QString(), 26, true)), 1);
        if (item.isCombo) {
            QLabel* mark = displayText(QStringLiteral("套"), 20, false, kComboColor);
            mark->setFixedSize(u(28), u(28));
            mark->setAlignment(Qt::AlignCenter);
            mark->setStyleSheet(QStringLiteral("border: 1px solid #CA12BC;"));
            first->addWidget(mark);
        }
        v->addLayout(first);
        auto* second = new QHBoxLayout;
        auto* priceCell = new QHBoxLayout;
        priceCell->setSpacing(0);
        priceCell->addWidget(displayText(QStringLiteral("￥") + item.currentPrice, 26));
        // A current price of 8.00 and a price of 10.00 read "￥8.00/10.00"; without a price the
        // slash goes too.
        if (!item.price.isEmpty())
            priceCell->addWidget(displayText(QStringLiteral("/") + item.price, 20, false, 0xFF999999));
        priceCell->addStretch(1);
        second->addLayout(priceCell, 1);
        second->addWidget(displayText(QStringLiteral("x") + item.count + item.unit, 26), 1);
        QLabel* total = displayText(QStringLiteral("￥") + item.total, 26, true);
        total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        second->addWidget(total, 1);
        v->addLayout(second);
        v->addWidget(new kit::DottedLine);
        goodsLayout_->addWidget(rowWidget);
        // Shown now, not on the next turn of the event loop.
        rowWidget->show();
    }
    quantity_->setText(state_->totalQuantity());
    // Hidden when the discount is empty or exactly "0"; the label is filled in either case.
    discountRow_->setVisible(state_->showsDiscount());
    discount_->setText(QStringLiteral("￥") + state_->discount());
    total_->setText(QStringLiteral("￥") + state_->total());
}

void DisplayWindow::rebuildMedia()
{
    video_->setVisible(state_->hasPlayer());
    const auto& current = state_->currentPicture();
    picture_->setVisible(current.has_value());
    if (!current) {
        // Forgotten so that the next picture is read again, even if it is the same one.
        shownPicture_.clear();
        return;
    }
    // The state reports media changes more often than the picture changes, for example when a
    // video stops; an unchanged path saves reading the file again.
    if (*current == shownPicture_)
        return;
    shownPicture_ = *current;
    // The header declares a plain QWidget because PictureView is private to this file;
    // buildSaleView creates no other type here.
    static_cast<PictureView*>(picture_)->setImage(devices::display::MediaFolder::readPicture(*current));
}

void DisplayWindow::rebuildExchange()
{
    clearLayout(exchangeLayout_);
    int i = 0;
    for (const auto& item : state_->exchangeList()) {
        auto* tile = new QWidget;
        tile->setObjectName(QStringLiteral("exchangeTile"));
        tile->setAttribute(Qt::WA_StyledBackground);
        // The selector names the tile, so the background and round corners do not spread to the
        // labels inside it.
        tile->setStyleSheet(QStringLiteral("#exchangeTile { background: white; border-radius: %1px; }").arg(u(12)));
        tile->setFixedHeight(u(400));
        auto* v = new QVBoxLayout(tile);
        auto* pic = new kit::ZeltoImage(exchangePicture(item), std::nullopt, std::nullopt, kit::BoxFit::cover);
        // The picture takes the height the texts leave in the fixed tile, whatever its own size.
        pic->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        v->addWidget(pic, 1);
        v->addWidget(new ElidedLabel(item.name, displayText(QString(), 26)));
        v->addWidget(displayText(item.score + QStringLiteral("积分"), 30, false, kScoreRed));
        v->addWidget(displayText(QStringLiteral("已兑换") + QString::number(item.count) + QStringLiteral("次"), 24, false, 0xFF999999));
        // Fills row by row: item 7, counted from 0, lands in row 1, column 2. The 5 matches the
        // stretched columns of buildExchangeView.
        exchangeLayout_->addWidget(tile, i / 5, i % 5);
        tile->show();
        ++i;
    }
}

void DisplayWindow::rebuildRecharge()
{
    clearLayout(planLayout_);
    for (const auto& plan : state_->recharge().list) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->addWidget(new kit::ZeltoPosCheckBox(plan.selected, u(40), u(40), {}, kit::IconNames::danxuankuangxuanzhong,
                                               kit::IconNames::danxuankuangweixuanzhong));
        QLabel* total = displayText(plan.chargeTotal, 30);
        // The same width in every row lets the messages start in one line.
        total->setFixedWidth(u(210));
        h->addWidget(total);
        h->addWidget(displayText(plan.chargeMessage, 30), 1);
        planLayout_->addWidget(row);
        row->show();
    }
    rechargeAmount_->setText(state_->recharge().rechargeAmount);
    giftAmount_->setText(state_->recharge().giftAmount);
    static_cast<ElidedLabel*>(gift_)->setFullText(state_->recharge().gift);
}

QStringList DisplayWindow::shownTexts() const
{
    QStringList out;
    QWidget* page = pages_->currentWidget();
    const auto labels = page->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        // Asks whether the label would show if the page did, so this works while the window itself
        // is not on screen. A hidden discount row is left out.
        if (!label->isVisibleTo(page))
            continue;
        QString t = label->text();
        // The label's own text may be cut, so the full one is returned. ElidedLabel has no
        // Q_OBJECT, hence dynamic_cast and not qobject_cast.
        if (auto* elided = dynamic_cast<const ElidedLabel*>(label))
            t = elided->fullText();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// Looks just at the current page, so the list is empty while that page holds no ZeltoImage.
QStringList DisplayWindow::shownPictureStates() const
{
    QStringList out;
    QWidget* page = pages_->currentWidget();
    for (const kit::ZeltoImage* picture : page->findChildren<kit::ZeltoImage*>()) {
        if (!picture->isVisibleTo(page))
            continue;
        switch (picture->state()) {
        case kit::ZeltoImage::State::loading: out << QStringLiteral("loading"); break;
        case kit::ZeltoImage::State::loaded: out << QStringLiteral("loaded"); break;
        case kit::ZeltoImage::State::failed: out << QStringLiteral("failed"); break;
        }
    }
    return out;
}

} // namespace shell::display
