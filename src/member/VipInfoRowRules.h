#pragma once

#include "member/VipLevel.h"

#include <QColor>
#include <QString>

// The rules of the rows that the member form and the member detail page
// share: the labelled title and the member tag chip.
namespace member {

struct VipInfoRowRules {
    static constexpr QRgb requiredStar = 0xFFFF4141;
    static constexpr QRgb defaultTagColour = 0xFFFFF4EE;
    static constexpr QRgb tagCrossColour = 0xFFF98200;
    static constexpr double rowHeight = 100;
    static constexpr double titleWidth = 188;
    static constexpr double chipHeight = 56;
    static constexpr double chipMaxWidth = 250;

    // The title as rich text: the title, a red "*" only when required, then
    // "：". The title itself is escaped, so a "<" in it stays a character.
    static QString titleRichText(const QString& title, bool required);
    // The chip's background: the tag's colour text at full opacity
    // ("#3366CC", "3366CC", "0x3366CC", "0xff3366CC"), the light orange
    // without a colour, and the light orange too for a text that is not a
    // colour.
    static QColor tagColour(const VipTag& tag);
    static QString tagText(const VipTag& tag) { return tag.text.value_or(QString()); }
};

} // namespace member
