/*
 * Shows a full-window panel from which one of the saved store's entries is picked, with a search
 * field that narrows the list. The constructor builds the fixed rows and ends with load, which
 * each change of the search text calls again. load filters the store's entries with matches into
 * shown_, has buildList make a new scroll list from them and swaps it for the old one. A tap on a
 * row hands the panel and the chosen entry to the callback; the close icon pops the panel instead.
 */
#include "kit/pages/EtypeSelector.h"

#include "core/StringUtil.h"
#include "kit/fields/ZeltoSearch.h"
#include "kit/icons/IconFont.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/AppColorHelper.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "settings/SpTool.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "kit/widgets/ScrollColumn.h"
#include "kit/widgets/TapArea.h"

namespace kit {

namespace {

QWidget* etypeLine()
{
    auto* w = new QWidget;
    w->setFixedHeight(1);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFE9E9E9u));
    w->setPalette(pal);
    return w;
}

QLabel* etypeText(const QString& text, double fontUnits, int weight, QColor color, Qt::Alignment align)
{
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setPixelSize(std::max(1, qRound(ScreenAdapter::sp(fontUnits))));
    f.setWeight(QFont::Weight(weight));
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    label->setAlignment(align | Qt::AlignVCenter);
    // The text's own width is ignored, so the layout's stretch alone sets the cell widths and the
    // columns line up from row to row however long a name is.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Two cells: two thirds at the left, the last third right-aligned.
QWidget* twoThirdsRow(QLabel* left, QLabel* right, QMargins padding)
{
    auto* row = new QWidget;
    auto* rl = new QHBoxLayout(row);
    rl->setContentsMargins(padding);
    rl->setSpacing(0);
    rl->addWidget(left, 2);
    rl->addWidget(right, 1);
    return row;
}

ZeltoContainerOptions panelOptions()
{
    ZeltoContainerOptions o;
    o.direction = Axis::vertical;
    o.crossAxisAlignment = CrossAxisAlignment::stretch;
    o.mainAxisSize = MainAxisSize::max;
    o.color = Qt::white;
    const int side = ScreenAdapter::wi(450), topBottom = ScreenAdapter::wi(80);
    o.margin = QMargins(side, topBottom, side, topBottom);
    return o;
}

} // namespace

// Finds the filter as a substring of the name or the code, with case: "01" finds the code "A01",
// "a01" does not. An entry lacking both fields shows only while the filter is empty.
bool EtypeSelector::matches(const settings::StoreEtype& etype, const QString& filter)
{
    if (core::StringUtil::isEmpty(filter))
        return true;
    if (etype.etypeName && etype.etypeName->contains(filter, Qt::CaseSensitive))
        return true;
    return etype.usercode && etype.usercode->contains(filter, Qt::CaseSensitive);
}

EtypeSelector::EtypeSelector(OnSelect onSelect, QWidget* parent)
    : ZeltoContainer({}, panelOptions(), parent), onSelect_(std::move(onSelect))
{
    const AppColorHelper colors(this);
    const QColor bold = colors.getTitleBoldTextColor();

    // Title row with the close icon.
    auto* title = new QWidget;
    title->setFixedHeight(ScreenAdapter::wi(72));
    auto* tl = new QHBoxLayout(title);
    tl->setContentsMargins(ScreenAdapter::wi(16), 0, ScreenAdapter::wi(16), 0);
    QLabel* caption = etypeText(QStringLiteral("业务员选择"), 24, 600, bold, Qt::AlignLeft);
    // etypeText lets labels shrink to nothing; beside the stretch the caption would lose its
    // width, so it gets its natural size back.
    caption->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    tl->addWidget(caption);
    tl->addStretch(1);
    auto* close = new TapArea([this] { NavigateUtil::pop(this); });
    close->setObjectName(QStringLiteral("etypeClose"));
    auto* cl = new QHBoxLayout(close);
    const int pad = ScreenAdapter::wi(8);
    cl->setContentsMargins(pad, pad, pad, pad);
    auto* icon = new IconFont(IconNames::close, ScreenAdapter::w(32), QStringLiteral("#444365"));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    cl->addWidget(icon);
    tl->addWidget(close);

    ZeltoSearchOptions so;
    so.hintText = QStringLiteral("名称/编号");
    so.backgroundColor = Qt::white;
    so.hintColor = QColor::fromRgba(0xFF979CA2u);
    so.textFontSize = ScreenAdapter::w(26);
    so.textFontColor = bold;
    so.value = filter_;
    // Each change rebuilds the list from the stored entries, so deleting characters brings rows
    // back.
    so.onChanged = [this](const QString& text) {
        filter_ = text;
        load();
    };
    search_ = new ZeltoSearch(so);

    QWidget* header = twoThirdsRow(etypeText(QStringLiteral("名称"), 20, 500, colors.getNormalTitleTextColor(), Qt::AlignLeft),
                                   etypeText(QStringLiteral("编号"), 20, 500, colors.getNormalTitleTextColor(), Qt::AlignRight),
                                   QMargins(ScreenAdapter::wi(20), 0, ScreenAdapter::wi(20), 0));
    header->setFixedHeight(ScreenAdapter::wi(60));
    header->setAutoFillBackground(true);
    QPalette hp = header->palette();
    hp.setColor(QPalette::Window, QColor("#FAFAFA"));
    header->setPalette(hp);

    auto* listArea = new QWidget;
    listHolder_ = new QVBoxLayout(listArea);
    listHolder_->setContentsMargins(0, 0, 0, 0);
    // An empty placeholder, so that the first load has a widget to replace like every later one.
    list_ = new QWidget;
    listHolder_->addWidget(list_);

    addChild(title);
    addChild(etypeLine());
    addChild(search_);
    addChild(etypeLine());
    addChild(header);
    addChild(etypeLine());
    addChild(listArea);
    // The list takes the height the rows above leave.
    for (int i = boxLayout()->count() - 1; i >= 0; --i)
        if (boxLayout()->itemAt(i)->spacerItem())
            delete boxLayout()->takeAt(i);
    boxLayout()->setStretchFactor(listArea, 1);
    // The panel covers the window; its margins leave the white column in the
    // middle. A dialog sizes its body before it reaches the window, so the
    // panel asks for the screen's size outright.
    setMinimumSize(sizeHint());
    load();
}

// Asks for the whole screen whatever the rows need; the constructor uses it as the minimum size as
// well.
QSize EtypeSelector::sizeHint() const
{
    return ScreenAdapter::screenSize().toSize();
}

void EtypeSelector::load()
{
    // Emptied first, so without a saved store the list is shown with no rows.
    shown_.clear();
    // Only used after login, when the store is always saved; without it there is nobody to list.
    if (const auto store = settings::SpTool::getStoreInfo()) {
        for (const auto& etype : store->etypeList)
            if (matches(etype, filter_))
                shown_.push_back(etype);
    }
    QWidget* next = buildList();
    // The new list takes the old one's slot. replaceWidget leaves the old widget a child of its
    // parent, so it is hidden and detached too; deleteLater frees it once control is back in the
    // event loop.
    listHolder_->replaceWidget(list_, next);
    list_->hide();
    list_->setParent(nullptr);
    list_->deleteLater();
    list_ = next;
}

QWidget* EtypeSelector::buildList()
{
    const QColor bold = AppColorHelper(this).getTitleBoldTextColor();
    ScrollColumn list;
    QScrollArea* scroll = list.scroll;
    QVBoxLayout* column = list.column;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        // A copy, because the tap handler outlives this loop and shown_ is cleared by the next
        // load.
        const settings::StoreEtype etype = shown_[i];
        auto* item = new TapArea([this, etype] {
            // Calling an empty std::function would throw. The tap itself does not close the panel.
            if (onSelect_)
                onSelect_(this, etype);
        });
        // Numbered by position in the filtered list: the third store entry is etypeRow0 when the
        // first two do not match.
        item->setObjectName(QStringLiteral("etypeRow%1").arg(i));
        item->setAutoFillBackground(true);
        QPalette pal = item->palette();
        pal.setColor(QPalette::Window, Qt::white);
        item->setPalette(pal);
        auto* il = new QVBoxLayout(item);
        il->setContentsMargins(0, 0, 0, 0);
        il->setSpacing(0);
        QLabel* name = etypeText(etype.etypeName.value_or(QString()), 24, 500, bold, Qt::AlignLeft);
        name->setObjectName(QStringLiteral("etypeName"));
        QLabel* code = etypeText(etype.usercode.value_or(QString()), 24, 500, bold, Qt::AlignRight);
        code->setObjectName(QStringLiteral("etypeCode"));
        QWidget* row = twoThirdsRow(name, code, QMargins(ScreenAdapter::wi(20), ScreenAdapter::wi(18), ScreenAdapter::wi(20),
                                                         ScreenAdapter::wi(18)));
        // The attribute also covers the two labels inside, so a press anywhere on the row goes to
        // item.
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        il->addWidget(row);
        il->addWidget(etypeLine());
        column->addWidget(item);
    }
    // Takes up the spare height, so a few rows stay at the top instead of spreading out.
    column->addStretch(1);
    return scroll;
}

} // namespace kit
