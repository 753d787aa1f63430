/*
 * Builds one bordered box around a title and an input that depends on the filter type. A date box
 * holds only a FilterTimeRange and has no controller_; the other kinds share controller_ as the
 * place where their text is read. Picks in a drop-down go through choose and ticks in a multi box
 * through toggle, and both update options_ before they write the text, so a listener to
 * textChanged already finds the new choice there. A scan box instead hands its text to onSubmitted
 * and empties itself.
 */
#include "kit/filters/FilterBox.h"

#include "kit/filters/FilterTimeRange.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/nav/CodeBox.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QWidgetAction>

namespace kit {

// The switch has no default, so a compiler can warn when a new kind is left out. A value outside
// the enum gives an empty text.
QString toString(FilterBoxType type)
{
    switch (type) {
    case FilterBoxType::date: return QStringLiteral("FilterBoxType.date");
    case FilterBoxType::text: return QStringLiteral("FilterBoxType.text");
    case FilterBoxType::drop: return QStringLiteral("FilterBoxType.drop");
    case FilterBoxType::scan: return QStringLiteral("FilterBoxType.scan");
    case FilterBoxType::multi: return QStringLiteral("FilterBoxType.multi");
    }
    return {};
}

core::Json FilterBoxItem::toJson() const
{
    core::Json j;
    j["text"] = text.toStdString();
    j["value"] = value;
    j["isSelect"] = isSelect;
    return j;
}

namespace {

// The text a drop-down choice writes: a text value as it is, anything else in
// its JSON form.
QString dropChoiceText(const core::Json& value)
{
    // Strings are taken out first because dump() would put them in quotes, and null becomes an
    // empty text instead of the word "null". The number 3 is written as "3".
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    return QString::fromStdString(value.dump());
}

QLineEdit* filterBoxField()
{
    auto* field = new QLineEdit;
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("background:transparent;font-size:24px;"));
    return field;
}

} // namespace

FilterBox::FilterBox(FilterBoxOptions options, QWidget* parent) : QFrame(parent), options_(std::move(options))
{
    const bool white = options_.enabled || options_.filterType == FilterBoxType::date;
    setObjectName(QStringLiteral("filterBox"));
    // The style is bound to the object name so that the border and background do not spread to the
    // label and the input inside.
    setStyleSheet(QStringLiteral("#filterBox{background:%1;border:1px solid #CACCCE;}")
                      .arg(white ? QStringLiteral("white") : QStringLiteral("rgba(0,0,0,31)")));
    setFixedSize(int(options_.boxWidth), 56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);

    if (options_.filterType == FilterBoxType::date) {
        range_ = new FilterTimeRange(options_.title + QStringLiteral(": "),
                                     [this] { return options_.latestTime; });
        range_->setTexts(options_.startTime, options_.endTime);
        range_->layout()->setContentsMargins(0, 0, 0, 0);
        row->addWidget(range_);
        // The rest of the constructor is for the kinds with a label and a text; here label_,
        // controller_ and drop_ stay null.
        return;
    }

    label_ = new QLabel(options_.title + QStringLiteral(": "));
    label_->setStyleSheet(QStringLiteral("font-size:24px;"));
    row->addWidget(label_);
    controller_ = filterBoxField();
    controller_->setText(options_.text);

    switch (options_.filterType) {
    // Already handled by the early return above; the case keeps the switch complete.
    case FilterBoxType::date:
        break;
    case FilterBoxType::text:
        controller_->setReadOnly(!options_.enabled);
        // A filter's value (a bill's number): a scanned code is searched for.
        declareCodes(controller_, ScannedCode::typed);
        row->addWidget(controller_, 1);
        if (!options_.enabled) {
            // The value may be set after construction, so each change of text measures the box
            // again.
            connect(controller_, &QLineEdit::textChanged, this, [this] { fitShownText(); });
            fitShownText();
        }
        break;
    case FilterBoxType::scan:
        controller_->setPlaceholderText(scanHint);
        controller_->setReadOnly(!options_.enabled);
        // Scanners type codes; an input method would only stand in the way.
        controller_->setAttribute(Qt::WA_InputMethodEnabled, false);
        declareCodes(controller_, ScannedCode::typed);
        connect(controller_, &QLineEdit::returnPressed, this, &FilterBox::submitScan);
        row->addWidget(controller_, 1);
        // The screen's work starts here: the box holds the keyboard.
        CodeBox::mark(controller_);
        break;
    case FilterBoxType::drop: {
        drop_ = new QComboBox;
        drop_->setStyleSheet(QStringLiteral("font-size:15px;"));
        drop_->setPlaceholderText(QString());
        for (const FilterBoxItem& item : options_.items)
            drop_->addItem(item.text);
        // The first item with an equal value wins, and -1 shows no choice. It has to be set
        // explicitly because Qt selects the first entry added to an empty combo box. Preselecting
        // does not write controller_, which starts with options_.text.
        int chosen = -1;
        for (int i = 0; options_.selectedValue && i < options_.items.size(); ++i) {
            if (options_.items.at(i).value == *options_.selectedValue) {
                chosen = i;
                break;
            }
        }
        drop_->setCurrentIndex(chosen);
        drop_->setEnabled(options_.enabled);
        // activated fires for the user's picks only, so the setCurrentIndex call inside choose
        // does not lead back here.
        connect(drop_, &QComboBox::activated, this, [this](int index) { choose(index); });
        // Hidden but still filled by choose, so the owner can read the value and listen to
        // textChanged as with the other kinds.
        controller_->hide();
        row->addWidget(drop_, 1);
        row->addWidget(controller_);
        break;
    }
    case FilterBoxType::multi:
        controller_->setReadOnly(true);
        // Clicks on the text fall through to the box, whose mouseReleaseEvent opens the menu.
        controller_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(controller_, 1);
        break;
    }
}

void FilterBox::fitShownText()
{
    // The 24px font comes from a style sheet and applies only once a widget is polished. Measured
    // earlier, as in the constructor, the widths would come from the default font.
    label_->ensurePolished();
    controller_->ensurePolished();
    const QMargins margins = layout()->contentsMargins();
    const QMargins text = controller_->textMargins();
    // The line edit keeps a few pixels beside its text (its frame and
    // cursor room) whatever its margins say.
    constexpr int kEditRoom = 8;
    // With margins of 8 and 8, a label of 120, a spacing of 6, a value of 200 and the edit room of
    // 8, the box needs 350 and outgrows a boxWidth of 300. A shorter value brings it back to 300.
    const int needed = margins.left() + label_->sizeHint().width() + std::max(0, layout()->spacing()) + text.left()
        + controller_->fontMetrics().horizontalAdvance(controller_->text()) + text.right() + kEditRoom
        + margins.right();
    setFixedWidth(std::max(int(options_.boxWidth), needed));
}

bool FilterBox::choose(int index)
{
    if (!drop_ || !options_.enabled || index < 0 || index >= options_.items.size())
        return false;
    const FilterBoxItem& item = options_.items.at(index);
    options_.selectedValue = item.value;
    drop_->setCurrentIndex(index);
    controller_->setText(dropChoiceText(item.value));
    return true;
}

bool FilterBox::isTicked(int index) const
{
    if (index < 0 || index >= options_.items.size())
        return false;
    // Items are matched by value, not by text or isSelect, so two items with equal values are
    // ticked together.
    const core::Json& value = options_.items.at(index).value;
    return std::any_of(options_.selectedItems.begin(), options_.selectedItems.end(),
                       [&](const FilterBoxItem& chosen) { return chosen.value == value; });
}

void FilterBox::toggle(int index, bool on)
{
    if (options_.filterType != FilterBoxType::multi || index < 0 || index >= options_.items.size())
        return;
    const FilterBoxItem& item = options_.items.at(index);
    if (on) {
        // Chosen items stand in the order of ticking: B and then A shows "B,A". Nothing here
        // checks whether the item is already chosen, so call this only when a tick really changes.
        options_.selectedItems.append(item);
    } else {
        for (auto it = options_.selectedItems.begin(); it != options_.selectedItems.end(); ++it) {
            if (it->value == item.value) {
                options_.selectedItems.erase(it);
                // erase makes the iterator invalid, so the loop has to end here; one untick
                // removes one entry.
                break;
            }
        }
    }
    QStringList texts;
    for (const FilterBoxItem& chosen : options_.selectedItems)
        texts << chosen.text;
    controller_->setText(texts.join(QLatin1Char(',')));
    emit selectedItemsChanged();
}

void FilterBox::openMulti()
{
    if (options_.filterType != FilterBoxType::multi)
        return;
    // A new menu is made for each opening and deletes itself on closing, so its ticks are always
    // read from the present selectedItems.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int i = 0; i < options_.items.size(); ++i) {
        // A check box inside the menu keeps the menu open while ticking.
        auto* box = new QCheckBox(options_.items.at(i).text);
        box->setMinimumHeight(48);
        // Set before the connection is made; otherwise showing an existing tick would call toggle
        // and add the item a second time.
        box->setChecked(isTicked(i));
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { toggle(i, on); });
        auto* action = new QWidgetAction(menu);
        action->setDefaultWidget(box);
        menu->addAction(action);
    }
    menu->popup(mapToGlobal(QPoint(0, height())));
}

void FilterBox::submitScan()
{
    // The check also keeps a date box, which has no controller_, away from the lines below.
    if (options_.filterType != FilterBoxType::scan)
        return;
    if (options_.onSubmitted)
        options_.onSubmitted(controller_->text());
    // The box keeps the keyboard (a loading dialog the submission opened
    // leaves it too): the next code, however soon it comes, is typed into
    // the emptied box.
    controller_->clear();
}

void FilterBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && options_.filterType == FilterBoxType::multi)
        openMulti();
    QFrame::mouseReleaseEvent(event);
}

} // namespace kit
