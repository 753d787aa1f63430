/*
 * Builds three modal dialogs from scaled widgets: a list that closes on one tap, a tick list, and
 * a remark editor. Each answer travels through closeDialog as a QVariant to whoever awaits show: a
 * row index, a QList<int> of ticked indexes, or the remark text. Closing without an argument
 * leaves the result invalid, which the awaiting helpers read as no choice. The tick list starts
 * its loader on the first show and holds its state in entries_; ticking changes that state and
 * then rebuilds the visible rows from it. The helpers at the top give the dialogs their common
 * look.
 */
#include "kit/pages/SelectDialogs.h"

#include "kit/icons/IconFont.h"
#include "kit/theme/ZeltoScreenUtil.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

#include "kit/widgets/ScrollColumn.h"
#include "kit/widgets/TapArea.h"

namespace kit {

namespace {

// Both values are read as alpha, red, green, blue from the top byte down, so the leading FF makes
// them opaque.
const QColor kDivider = QColor::fromRgba(0xFFD0D0D0u);
const QColor kText = QColor::fromRgba(0xFF333333u);

// Returns a line without a parent; the layout it is added to takes it over. The height is at least
// 1, because a scale that rounds 2 units down to 0 would make the line vanish. A plain QWidget
// paints its palette's Window colour only with autoFillBackground on.
QWidget* selectDivider()
{
    auto* w = new QWidget;
    w->setFixedHeight(std::max(1, ScreenAdapter::hi(2)));
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, kDivider);
    w->setPalette(pal);
    return w;
}

QLabel* oneLineText(const QString& text, double fontUnits, int weight = 400)
{
    auto* label = new QLabel;
    QFont f = label->font();
    f.setPixelSize(std::max(1, qRound(ScreenAdapter::sp(fontUnits))));
    f.setWeight(QFont::Weight(weight));
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kText);
    label->setPalette(pal);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    label->setProperty("fullText", text);
    label->setText(text);
    label->setToolTip(text);
    return label;
}

// A label that cuts its one line with an ellipsis at the width it is given.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Cuts from the "fullText" property and not from text(), which may already hold a shortened
    // string; so a label that grows wider shows more of its text again. The setText here cannot
    // feed back into the width, because rowText makes the horizontal policy Ignored.
    void resizeEvent(QResizeEvent* e) override
    {
        QLabel::resizeEvent(e);
        const QString full = property("fullText").toString();
        setText(fontMetrics().elidedText(full, Qt::ElideRight, std::max(0, width())));
    }
};

// Builds a temporary label with oneLineText just to copy its font and palette, then deletes it.
// The "fullText" property has to be set here as well, since ElidedLabel reads it at each resize
// and would show nothing without it.
QLabel* rowText(const QString& text, double fontUnits)
{
    auto* label = new ElidedLabel;
    QLabel* styled = oneLineText(text, fontUnits);
    label->setFont(styled->font());
    label->setPalette(styled->palette());
    delete styled;
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    label->setProperty("fullText", text);
    label->setText(text);
    return label;
}

// Must run inside the paintEvent of w, as Qt allows painting on a widget only there. The pixels
// outside the rounded corners are left untouched.
void paintWhiteBox(QWidget* w, double radius)
{
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(w->rect()), radius, radius);
    p.fillPath(path, Qt::white);
}

// The size is fixed so that a row of three fits: in a row 696 units wide, margins of 32 and 30 and
// three buttons of 196 leave 46 units for the two gaps.
QPushButton* bottomButton(const QString& text, bool filled)
{
    auto* b = new QPushButton(text);
    b->setFixedSize(ScreenAdapter::wi(196), ScreenAdapter::hi(66));
    b->setCursor(Qt::PointingHandCursor);
    const int radius = ScreenAdapter::wi(4);
    const int font = std::max(1, qRound(ScreenAdapter::sp(26)));
    // Each arg call fills the lowest marker number still left, whatever its place in the text. In
    // the outlined sheet %3 stands first but gets the last value, the border width, so the calls
    // must stay in number order.
    if (filled)
        b->setStyleSheet(QStringLiteral("QPushButton{background:#4679FC;color:white;border:none;border-radius:%1px;font-size:%2px;}")
                             .arg(radius)
                             .arg(font));
    else
        b->setStyleSheet(QStringLiteral("QPushButton{background:white;color:#333333;border:%3px solid #999999;"
                                        "border-radius:%1px;font-size:%2px;}")
                             .arg(radius)
                             .arg(font)
                             .arg(std::max(1, ScreenAdapter::wi(2))));
    return b;
}

} // namespace

// ---- single select ----

SingleSelectDialog::SingleSelectDialog(QString title, QStringList texts, QWidget* parent)
    : BaseCommonDialog(parent), title_(std::move(title)), texts_(std::move(texts))
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

double SingleSelectDialog::dialogWidth() const { return ScreenAdapter::w(696); }
double SingleSelectDialog::dialogHeight() const { return ScreenAdapter::h(720); }

// The title goes back from the Ignored policy to Preferred: beside the stretch, an Ignored label
// would count as zero wide and the stretch would take all the room. The close area calls
// closeDialog without a value, which selectOne turns into nullopt.
QWidget* SingleSelectDialog::buildTitle()
{
    auto* area = new QWidget;
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QWidget;
    row->setFixedHeight(ScreenAdapter::hi(72));
    auto* rl = new QHBoxLayout(row);
    rl->setContentsMargins(ScreenAdapter::wi(32), 0, ScreenAdapter::wi(30), 0);
    QLabel* text = oneLineText(title_, 26, 700);
    text->setObjectName(QStringLiteral("dialogTitle"));
    text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    rl->addWidget(text);
    rl->addStretch(1);
    auto* close = new TapArea([this] { closeDialog(); });
    close->setObjectName(QStringLiteral("dialogClose"));
    auto* cl = new QHBoxLayout(close);
    cl->setContentsMargins(0, 0, 0, 0);
    // The icon lets mouse events through, so that a press on it reaches the TapArea around it.
    auto* icon = new IconFont(IconNames::close, ScreenAdapter::w(20));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    cl->addWidget(icon);
    rl->addWidget(close);
    column->addWidget(row);
    column->addWidget(selectDivider());
    return area;
}

// Row i closes the dialog with i, its position in texts_, and selectOne uses that number to index
// its items; rows must therefore keep the order of texts_. Dividers stand only between rows, so
// three texts get two lines.
QWidget* SingleSelectDialog::buildContent()
{
    ScrollColumn list;
    QScrollArea* scroll = list.scroll;
    QVBoxLayout* column = list.column;
    for (int i = 0; i < texts_.size(); ++i) {
        if (i > 0)
            column->addWidget(selectDivider());
        auto* row = new TapArea([this, i] { closeDialog(i); });
        row->setObjectName(QStringLiteral("selectRow%1").arg(i));
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(ScreenAdapter::wi(32), ScreenAdapter::hi(20), ScreenAdapter::wi(30),
                               ScreenAdapter::hi(20));
        QLabel* label = rowText(texts_[i], 22);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        rl->addWidget(label);
        column->addWidget(row);
    }
    // The stretch takes the spare height, which keeps a short list at the top instead of spreading
    // its rows.
    column->addStretch(1);
    return scroll;
}

// The base paintEvent is not called, so this white box replaces whatever it would draw.
void SingleSelectDialog::paintEvent(QPaintEvent*) { paintWhiteBox(this, ScreenAdapter::w(6)); }

// ---- multi select ----

MultiSelectDialog::MultiSelectDialog(QString title, Loader loader, QWidget* parent)
    : BaseGoodsDialog(parent), title_(std::move(title)), loader_(std::move(loader))
{
    titleDivider = selectDivider();
}

// Returns a shared empty vector until the load has answered, so the reference is valid at any
// time. Use loaded() to tell an empty answer from none yet.
const std::vector<MultiSelectEntry>& MultiSelectDialog::entries() const
{
    static const std::vector<MultiSelectEntry> none;
    return entries_ ? *entries_ : none;
}

double MultiSelectDialog::dialogWidth() const { return ScreenAdapter::w(696); }
double MultiSelectDialog::dialogHeight() const { return ScreenAdapter::h(720); }

// A widget can get several show events, for instance when its window is hidden and shown again.
// The flag is set before load() so that the loader runs once per dialog, even if a second event
// comes while it is still waiting.
void MultiSelectDialog::showEvent(QShowEvent* event)
{
    BaseGoodsDialog::showEvent(event);
    if (!loadStarted_) {
        loadStarted_ = true;
        load();
    }
}

void MultiSelectDialog::load()
{
    if (!loader_)
        return;
    // A dialog closed before the answer ignores it.
    loader_().then([self = QPointer<MultiSelectDialog>(this)](std::vector<MultiSelectEntry> entries) {
        if (!self)
            return;
        // Stored before redraw, which builds the rows from entries_. If the content does not exist
        // yet, redraw returns at once and buildContent later finds the entries here.
        self->entries_ = std::move(entries);
        self->redraw();
    });
}

QWidget* MultiSelectDialog::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This layout holds the list and nothing else, so redraw can swap the list without touching
    // the divider and buttons below. Its stretch factor of 1 gives the list all the height those
    // leave.
    listHolder_ = new QVBoxLayout;
    listHolder_->setContentsMargins(0, 0, 0, 0);
    // While the load is pending itemCount() is 0, so this first list has no rows.
    list_ = buildList();
    listHolder_->addWidget(list_);
    column->addLayout(listHolder_, 1);
    column->addWidget(selectDivider());

    auto* bottom = new QWidget;
    bottom->setFixedHeight(ScreenAdapter::hi(122));
    auto* bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(ScreenAdapter::wi(32), 0, ScreenAdapter::wi(30), 0);
    QPushButton* all = bottomButton(QStringLiteral("全选"), false);
    all->setObjectName(QStringLiteral("selectAll"));
    QPushButton* cancel = bottomButton(QStringLiteral("取消"), false);
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton* ok = bottomButton(QStringLiteral("确定"), true);
    ok->setObjectName(QStringLiteral("confirm"));
    bl->addWidget(all);
    bl->addStretch(1);
    bl->addWidget(cancel);
    bl->addStretch(1);
    bl->addWidget(ok);
    connect(all, &QPushButton::clicked, this, [this] { selectAll(); });
    connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    column->addWidget(bottom);
    return content;
}

// Needs loaded entries and an index within them. The tap handler keeps the index and not the
// entry, and looks the entry up again when tapped.
QWidget* MultiSelectDialog::buildListItem(int index)
{
    const MultiSelectEntry& entry = (*entries_)[std::size_t(index)];
    auto* item = new QWidget;
    item->setObjectName(QStringLiteral("selectItem%1").arg(index));
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QWidget;
    row->setFixedHeight(ScreenAdapter::hi(76));
    auto* rl = new QHBoxLayout(row);
    rl->setContentsMargins(ScreenAdapter::wi(32), 0, ScreenAdapter::wi(30), 0);
    rl->addWidget(rowText(entry.text, 22), 1);
    // Only the tick mark reacts to taps, not the text. Its padding enlarges the target: at equal
    // scales a 30-unit icon with 20 on each side makes 70, which fits the 76-unit row.
    auto* check = new TapArea([this, index] { tapCheck(index); });
    check->setObjectName(QStringLiteral("check"));
    check->setProperty("selected", entry.isSelect);
    auto* cl = new QHBoxLayout(check);
    const int pad = ScreenAdapter::hi(20);
    cl->setContentsMargins(pad, pad, pad, pad);
    auto* icon = new IconFont(entry.isSelect ? IconNames::xuanzhong : IconNames::weixuanzhong, ScreenAdapter::w(30));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    cl->addWidget(icon);
    rl->addWidget(check);
    column->addWidget(row);
    column->addWidget(selectDivider());
    return item;
}

// Rebuilds the whole list from entries_, so callers change the entries first and then call this.
void MultiSelectDialog::redraw()
{
    if (!listHolder_)
        return;
    QWidget* next = buildList();
    listHolder_->replaceWidget(list_, next);
    // The tap that asked for the redraw may still run inside the old list:
    // take it out of the dialog now, delete it later.
    list_->hide();
    list_->setParent(nullptr);
    list_->deleteLater();
    list_ = next;
}

// Reads entries_ unchecked, since a tick mark exists only on a row built from loaded entries. An
// entry with enable off keeps its state, and no redraw is spent on it.
void MultiSelectDialog::tapCheck(int index)
{
    auto& entry = (*entries_)[std::size_t(index)];
    if (!entry.enable)
        return;
    entry.isSelect = !entry.isSelect;
    redraw();
}

void MultiSelectDialog::selectAll()
{
    if (!entries_)
        return;
    // Items the user may not change are selected too.
    for (auto& entry : *entries_)
        entry.isSelect = true;
    redraw();
}

// Before the load has answered this closes like a cancel. Afterwards the result is valid even with
// nothing ticked: ticks on rows 0 and 2 give [0, 2], no ticks give an empty list, which selectMany
// returns as an empty vector and not as nullopt.
void MultiSelectDialog::confirm()
{
    if (!entries_) {
        closeDialog();
        return;
    }
    QList<int> chosen;
    for (std::size_t i = 0; i < entries_->size(); ++i)
        if ((*entries_)[i].isSelect)
            chosen << int(i);
    closeDialog(QVariant::fromValue(chosen));
}

// ---- remark ----

MemoInputDialog::MemoInputDialog(QString text, QWidget* parent) : BaseGoodsDialog(parent)
{
    titleDivider = selectDivider();
    editor_ = new QPlainTextEdit;
    editor_->setObjectName(QStringLiteral("memoEditor"));
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setInputMethodHints(Qt::ImhMultiLine);
    QFont f = editor_->font();
    f.setPixelSize(std::max(1, qRound(ScreenAdapter::sp(30))));
    editor_->setFont(f);
    QPalette pal = editor_->palette();
    pal.setColor(QPalette::Text, kText);
    pal.setColor(QPalette::Base, Qt::white);
    editor_->setPalette(pal);
    editor_->setPlaceholderText(hint);
    // Set before limitLength is connected, so the slot does not run for the initial text; left()
    // does the shortening here.
    editor_->setPlainText(text.left(maxLength));
    connect(editor_, &QPlainTextEdit::textChanged, this, &MemoInputDialog::limitLength);
    confirm_ = new QPushButton(QStringLiteral("确定"));
    confirm_->setObjectName(QStringLiteral("memoConfirm"));
    // A click on the button leaves the keyboard focus where it was, normally in the editor.
    confirm_->setFocusPolicy(Qt::NoFocus);
    confirm_->setMinimumHeight(ScreenAdapter::hi(64));
    confirm_->setStyleSheet(QStringLiteral("QPushButton{background:#2869FD;color:white;border:none;border-radius:%1px;"
                                           "font-size:%2px;}")
                                .arg(ScreenAdapter::hi(8))
                                .arg(std::max(1, qRound(ScreenAdapter::sp(28)))));
    // this-> is needed because the constructor's parameter is also called text and hides the
    // method.
    connect(confirm_, &QPushButton::clicked, this, [this] { closeDialog(this->text()); });
}

QString MemoInputDialog::text() const { return editor_->toPlainText(); }

double MemoInputDialog::dialogWidth() const { return ScreenAdapter::w(574); }
double MemoInputDialog::dialogHeight() const { return ScreenAdapter::h(420); }

// Only places the editor and button; the constructor made them, so text() works before the content
// is built. The layout gives them their parent.
QWidget* MemoInputDialog::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    const int m = ScreenAdapter::wi(20);
    column->setContentsMargins(m, m, m, m);
    column->setSpacing(m);
    column->addWidget(editor_, 1);
    column->addWidget(confirm_);
    return content;
}

// Runs after every edit, so it also catches pasted text and not just typing.
void MemoInputDialog::limitLength()
{
    const QString text = editor_->toPlainText();
    if (text.size() <= maxLength)
        return;
    // Cut to the first 200, never through a character made of two halves.
    int keep = maxLength;
    // With 199 letters and then an emoji the size is 201, and index 199 holds the emoji's first
    // half; keep drops to 199 and the emoji goes as a whole.
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    QTextCursor cursor = editor_->textCursor();
    // Read before setPlainText, which moves the cursor to the start. The position is capped at
    // keep, as the old one may lie beyond the shortened text.
    const int position = std::min(cursor.position(), keep);
    // Without the blocker, setPlainText would emit textChanged and call this slot again from
    // within itself.
    const QSignalBlocker block(editor_);
    editor_->setPlainText(text.left(keep));
    cursor = editor_->textCursor();
    cursor.setPosition(position);
    editor_->setTextCursor(cursor);
}

// Closing by the icon keeps the edits: it returns the same value as the confirm button.
void MemoInputDialog::onCloseButtonClick() { closeDialog(text()); }

QCoro::Task<QString> MemoInputDialog::ask(const QWidget* context, QString text)
{
    auto* dialog = new MemoInputDialog(text);
    const QVariant result = co_await dialog->show(context);
    // Closed without its own close (the window went away): the remark is unchanged.
    co_return result.isValid() ? result.toString() : text.left(maxLength);
}

} // namespace kit
