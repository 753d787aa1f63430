/*
 * Builds a dialog's column of title and content on first use, opens it as a navigator route and
 * paints its box; a second part assembles a titled list. Building waits for show or the first show
 * event, because size, title and content come from virtual methods that the constructor could not
 * reach in a subclass. The close box ends in onCloseButtonClick, which by default removes the
 * route and so completes the task that show returned.
 */
#include "kit/pages/BaseCommonDialog.h"

#include "kit/icons/IconFont.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/WeightedRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "kit/lists/LazyRowList.h"
#include "kit/widgets/TapArea.h"

namespace kit {

namespace {

QWidget* line(int height, QColor color)
{
    auto* w = new QWidget;
    w->setFixedHeight(std::max(1, height));
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
    return w;
}

} // namespace

BaseCommonDialog::BaseCommonDialog(QWidget* parent) : QWidget(parent)
{
    // The divider has no parent yet: the title that adds it to its layout takes ownership, and
    // ensureBuilt deletes it if none did.
    divider_ = line(int(std::lround(ZeltoScreenUtil::instance(this).setWidth(1))), QColor("#D0D0D0"));
    setFocusPolicy(Qt::StrongFocus);
}

void BaseCommonDialog::showEvent(QShowEvent* event)
{
    ensureBuilt();
    QWidget::showEvent(event);
}

void BaseCommonDialog::ensureBuilt()
{
    if (built_)
        return;
    // Set before the virtual builders run, so a nested call during building cannot add a second
    // layout.
    built_ = true;
    const QSize size(int(std::lround(dialogWidth())), int(std::lround(dialogHeight())));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    titleArea_ = buildTitle();
    if (titleArea_)
        column->addWidget(titleArea_);
    content_ = buildContent();
    if (!content_)
        content_ = new QWidget;
    column->addWidget(content_, 1);
    if (!divider_->parent())
        divider_->deleteLater();
    // The box keeps its own size whatever the window. Given only now: a box
    // not yet in a window that has its size counts as its own window, and
    // its title and contents would scale by the box's width instead of the
    // screen's (a 700-unit box drew 28-unit text 10 pixels high).
    setFixedSize(size);
}

QWidget* BaseCommonDialog::buildTitle()
{
    auto* area = new QWidget;
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QWidget(area);
    row->setFixedHeight(ScreenAdapter::hi(72, this));
    auto* rl = new QHBoxLayout(row);
    rl->setContentsMargins(ScreenAdapter::wi(30, this), 0, 0, 0);
    auto* text = new QLabel(title(), row);
    text->setObjectName(QStringLiteral("dialogTitle"));
    QFont f = text->font();
    f.setPixelSize(std::max(1, int(std::lround(ScreenAdapter::sp(28, this)))));
    f.setWeight(QFont::Bold);
    text->setFont(f);
    rl->addWidget(text);
    rl->addStretch(1);
    if (showCloseButton()) {
        QWidget* box = buildCloseBox(60, ZeltoScreenUtil::instance(this).setWidth(25));
        rl->addWidget(box);
        closeButton_ = box;
    }
    column->addWidget(row);
    column->addWidget(divider_);
    return area;
}

// The width is applied unscaled and the icon size as given, so the caller scales what should
// follow the screen: buildTitle passes a plain 60 and a scaled 25.
QWidget* BaseCommonDialog::buildCloseBox(int width, double iconSize)
{
    auto* box = new TapArea([this] { onCloseButtonClick(); });
    box->setObjectName(QStringLiteral("dialogClose"));
    box->setFixedWidth(width);
    auto* bl = new QHBoxLayout(box);
    bl->setContentsMargins(0, 0, 0, 0);
    auto* icon = new IconFont(IconNames::close, iconSize);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    bl->addWidget(icon, 0, Qt::AlignCenter);
    return box;
}

QCoro::Task<QVariant> BaseCommonDialog::show(const QWidget* context)
{
    ensureBuilt();
    Navigator* nav = Navigator::of(context);
    // Without a navigator the box cannot be shown, so it is scheduled for deletion and the caller
    // gets a task that ends with an empty QVariant, just as after a close without a result.
    if (!nav) {
        deleteLater();
        return []() -> QCoro::Task<QVariant> { co_return QVariant(); }();
    }
    return nav->showDialog(this, DialogOptions{false});
}

void BaseCommonDialog::closeDialog(const QVariant& result)
{
    // A dialog that is on no route, or whose route has ended, is left alone, so a second close
    // does nothing. removeRoute finds the route by its content, so this dialog closes even with
    // another above it. The awaiting caller resumes before removeRoute returns.
    if (Navigator* nav = Navigator::of(this); nav && nav->contains(this))
        nav->removeRoute(this, result);
}

void BaseCommonDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = ZeltoScreenUtil::instance(this).setWidth(10);
    QPainterPath path;
    // Only the rounded shape is filled, so the corners outside it stay unpainted.
    path.addRoundedRect(QRectF(rect()), r, r);
    p.fillPath(path, Qt::white);
}

ListAndListTitleMixin::ListAndListTitleMixin()
{
    titleTextStyle.color = QColor("#999999");
    titleTextStyle.fontSize = ScreenAdapter::sp(22);
}

QWidget* ListAndListTitleMixin::makeDivider() { return line(ScreenAdapter::hi(2), QColor("#EEEEEE")); }

QWidget* ListAndListTitleMixin::buildListTitleColumn(int, const QString& title)
{
    auto* label = new QLabel(title);
    label->setFont(titleTextStyle.font(label->font()));
    if (titleTextStyle.color) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, *titleTextStyle.color);
        label->setPalette(pal);
    }
    label->setWordWrap(false);
    label->setMinimumWidth(0);
    // Ignored keeps the text's own width out of the layout, so a long title is cut off instead of
    // asking for a wider column.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QWidget* ListAndListTitleMixin::buildListTitleRow()
{
    const QStringList titles = listTitles();
    if (titles.isEmpty())
        return nullptr;
    const std::vector<int> flex = listColumnFlex();
    std::vector<QWidget*> cells;
    std::vector<ColumnWidth> widths;
    for (int i = 0; i < titles.size(); ++i) {
        cells.push_back(buildListTitleColumn(i, titles[i]));
        // Columns without a weight get 1: three titles with weights {2, 3} become 2, 3 and 1, and
        // surplus weights are not used.
        widths.push_back(ColumnWidth::flex(std::size_t(i) < flex.size() ? flex[std::size_t(i)] : 1));
    }
    auto* row = new WeightedRow(cells, widths);
    row->setObjectName(QStringLiteral("listTitleRow"));
    row->setPadding(listPadding());
    row->setFixedHeight(ScreenAdapter::hi(60));
    row->setAutoFillBackground(true);
    QPalette pal = row->palette();
    pal.setColor(QPalette::Window, QColor("#F5F5F5"));
    row->setPalette(pal);
    return row;
}

// The row builder holds a plain pointer to this host, so the list must not outlive it.
QWidget* ListAndListTitleMixin::buildList()
{
    // Only the rows in sight are built: a long list opens as fast as a short one.
    return new LazyRowList(itemCount(), [this](int index) { return buildListItem(index); });
}

QWidget* ListAndListTitleMixin::buildListContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (QWidget* title = buildListTitleRow())
        column->addWidget(title);
    column->addWidget(buildList(), 1);
    return content;
}

} // namespace kit
