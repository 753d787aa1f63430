/*
 * Builds the parts of the settings cards as plain widgets and keeps no state between calls. Each
 * builder returns a widget without a parent, which the caller owns until it is put in a layout or
 * given a parent. The titled builders make a label, add a switch if asked, let buildRow spread
 * them out and append the divider last. Sizes come in as design units and are scaled once, while
 * building, so callers must not pass sizes they have already scaled.
 */
#include "kit/settings/SettingRows.h"

#include "kit/fields/ChoiceControls.h"
#include "kit/icons/IconFont.h"
#include "kit/theme/ZeltoScreenUtil.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kit {
namespace {

const QColor settingDark(0x33, 0x33, 0x33);
const QColor settingLightGrey(0x99, 0x99, 0x99);
const QColor settingLineGrey(0xEE, 0xEE, 0xEE);

// A design-unit style turned into the label's font and colour.
void applySettingStyle(QLabel* label, const TextStyle& style)
{
    // Only the font size is scaled; letter spacing goes through as given, and a style without a
    // size leaves the label at its current one.
    TextStyle scaled = style;
    if (scaled.fontSize)
        scaled.fontSize = ScreenAdapter::sp(*scaled.fontSize);
    label->setFont(scaled.font(label->font()));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, style.color.value_or(settingDark));
    label->setPalette(pal);
}

QMargins horizontalOnly(const QMarginsF& padding)
{
    // The top and bottom insets are dropped because a row has a fixed height and centres its
    // children vertically.
    return QMargins(ScreenAdapter::wi(padding.left()), 0, ScreenAdapter::wi(padding.right()), 0);
}

QWidget* titledRowWithDivider(QWidget* row, bool divider)
{
    if (!divider)
        return row;
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(row);
    col->addWidget(buildDivider());
    return box;
}

} // namespace

QWidget* buildPageContainer(QWidget* child)
{
    // The space above the card belongs to this outer widget; as a margin of the card itself it
    // would be painted white.
    auto* outer = new QWidget;
    auto* col = new QVBoxLayout(outer);
    col->setContentsMargins(0, ScreenAdapter::hi(36), 0, 0);
    col->setSpacing(0);
    auto* card = new QWidget;
    card->setObjectName(QString::fromLatin1(settingparts::card));
    card->setAttribute(Qt::WA_StyledBackground);
    // The rule is tied to the card's object name, so the widgets inside do not inherit the white
    // background and rounded corners.
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: %2px; }")
                            .arg(QString::fromLatin1(settingparts::card))
                            .arg(ScreenAdapter::wi(10)));
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    if (child)
        inner->addWidget(child);
    col->addWidget(card);
    return outer;
}

QWidget* buildRow(const std::vector<QWidget*>& children, RowOptions options)
{
    auto* row = new QWidget;
    row->setObjectName(QString::fromLatin1(settingparts::row));
    row->setFixedHeight(ScreenAdapter::hi(options.height));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(horizontalOnly(options.padding));
    line->setSpacing(0);
    // A stretch goes between neighbours, not around them: two children end up at the two ends, and
    // with three, 300 spare pixels become two gaps of 150.
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (i > 0)
            line->addStretch(1);
        line->addWidget(children[i], 0, Qt::AlignVCenter);
    }
    // Without this stretch a lone child would be widened across the whole row instead of keeping
    // its own width at the left.
    if (children.size() == 1)
        line->addStretch(1);
    return row;
}

QLabel* buildTitleText(const QString& text, std::optional<TextStyle> style)
{
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(settingparts::title));
    // A given style replaces the default as a whole. One that sets only a colour therefore loses
    // the 30-unit size and the bold weight, and the label's own font applies.
    applySettingStyle(label, style.value_or(TextStyle{settingDark, 30.0, 700}));
    return label;
}

QWidget* buildDivider()
{
    auto* box = new QWidget;
    box->setObjectName(QString::fromLatin1(settingparts::divider));
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(ScreenAdapter::wi(38), 0, ScreenAdapter::wi(38), 0);
    auto* line = new QWidget;
    // On a small screen 2 units can scale to 0, which would make the line vanish, so it is at
    // least one pixel high.
    line->setFixedHeight(std::max(1, ScreenAdapter::hi(2)));
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, settingLineGrey);
    line->setPalette(pal);
    l->addWidget(line);
    return box;
}

QWidget* buildSettingTitle(const QString& title, SettingTitleOptions options)
{
    QLabel* text = buildTitleText(title, options.style);
    // This padding lies inside the label. horizontalOnly supplies the scaled left and right
    // values, and top and bottom are scaled separately by height.
    text->setContentsMargins(horizontalOnly(options.textPadding).left(), ScreenAdapter::hi(options.textPadding.top()),
                             horizontalOnly(options.textPadding).right(), ScreenAdapter::hi(options.textPadding.bottom()));
    std::vector<QWidget*> children{text};
    // Tests whether a value is present, not whether it is true, so a switch that is off is still
    // shown.
    if (options.value && options.onChanged)
        children.push_back(new ZeltoPosSwitch(*options.value, options.onChanged, ScreenAdapter::w(73), ScreenAdapter::h(40)));
    return titledRowWithDivider(buildRow(children), options.hasDivider);
}

QWidget* buildSettingRichTitle(const QString& title, SettingRichTitleOptions options)
{
    // Title and sub-title are grouped into one child; passed to buildRow separately, they would be
    // pushed apart by its stretch.
    auto* titles = new QWidget;
    auto* line = new QHBoxLayout(titles);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(ScreenAdapter::wi(15));
    line->addWidget(buildTitleText(title, options.style.value_or(TextStyle{settingDark, 35.0, 700})));
    auto* sub = new QLabel(options.subTitle);
    sub->setObjectName(QString::fromLatin1(settingparts::subTitle));
    applySettingStyle(sub, TextStyle{settingLightGrey, 22.0});
    line->addWidget(sub);
    std::vector<QWidget*> children{titles};
    if (options.value && options.onChanged)
        children.push_back(new ZeltoPosSwitch(*options.value, options.onChanged, ScreenAdapter::w(73), ScreenAdapter::h(40)));
    return titledRowWithDivider(buildRow(children), true);
}

QWidget* buildCheckBoxWithName(const QString& name, bool value, std::function<void(bool)> callback,
                               CheckBoxRowOptions options)
{
    QLabel* text = buildTitleText(name, TextStyle{settingDark, options.fontSize, options.fontWeight});
    auto* box = new ZeltoPosCheckBox(value, ScreenAdapter::w(40), ScreenAdapter::w(40), std::move(callback),
                                     IconNames::danxuankuangxuanzhong, IconNames::danxuankuangweixuanzhong);
    // The order matters: the name comes first and sits at the left, the check box at the right.
    return buildRow({text, box}, RowOptions{options.height, options.padding});
}

} // namespace kit
