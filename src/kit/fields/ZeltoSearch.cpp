/*
 * Builds a search bar in one row: an icon, a fixed gap and a text field that takes the remaining
 * width. Edited and submitted text both reach the caller through onChanged. The constructor adds
 * the children in display order and adjusts the layout last.
 */
#include "kit/fields/ZeltoSearch.h"

#include "kit/hotkeys/ScannedCode.h"
#include "kit/icons/IconFont.h"
#include "kit/theme/ZeltoScreenUtil.h"

namespace kit {

namespace {

ZeltoContainerOptions barOptions(const ZeltoSearchOptions& o)
{
    ZeltoContainerOptions c;
    c.color = o.backgroundColor;
    c.borderRadius = 5;
    c.padding = QMargins(ScreenAdapter::wi(18), ScreenAdapter::hi(16), ScreenAdapter::wi(18), ScreenAdapter::hi(16));
    c.mainAxisSize = MainAxisSize::max;
    return c;
}

} // namespace

// The base is initialised before options_, so barOptions reads the options before they are moved
// from; the body must use options_.
ZeltoSearch::ZeltoSearch(ZeltoSearchOptions options, QWidget* parent)
    : ZeltoContainer({}, barOptions(options), parent), options_(std::move(options))
{
    auto* icon = new ZeltoIconFont(ZeltoIconNames::sousuo, ScreenAdapter::sp(28), QStringLiteral("#666666"));
    icon->setObjectName(QStringLiteral("searchIcon"));

    ZeltoTextFieldOptions fo;
    fo.backgroundColor = Qt::transparent;
    fo.showClear = options_.isShowClear;
    fo.defaultText = options_.value;
    fo.hintText = options_.hintText;
    TextStyle hint;
    hint.color = options_.hintColor;
    fo.hintStyle = hint;
    fo.textInputAction = options_.textInputAction;
    fo.textColor = options_.textFontColor.value_or(QColor("#333333"));
    fo.onChanged = [this](const QString& text) {
        if (options_.onChanged)
            options_.onChanged(text);
    };
    // Submitting reports through the same callback, so onChanged can receive a text it has already
    // been given.
    fo.onSubmitted = fo.onChanged;
    field_ = new ZeltoTextField(1.0, options_.textFontSize.value_or(ScreenAdapter::sp(28)), fo);
    field_->setObjectName(QStringLiteral("searchField"));
    // A search: a scanned code is searched for as typed.
    declareCodes(field_, ScannedCode::typed);
    field_->setFrame(false);
    field_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    addChild(icon);
    // A widget rather than a layout spacer, because the loop below deletes every spacer item.
    auto* gap = new QWidget;
    gap->setFixedWidth(ScreenAdapter::wi(10));
    addChild(gap);
    addChild(field_);
    // The field takes the width the icon leaves: no free room stays at the end.
    for (int i = boxLayout()->count() - 1; i >= 0; --i)
        if (boxLayout()->itemAt(i)->spacerItem())
            delete boxLayout()->takeAt(i);
    // Works only once the field is in the layout, so it has to follow addChild.
    boxLayout()->setStretchFactor(field_, 1);
}

} // namespace kit
