/*
 * Builds a row's title markup and a tag chip's colour, with one default colour for a missing,
 * blank or unreadable colour text.
 */
#include "member/VipInfoRowRules.h"

#include "core/ColorUtil.h"
#include "core/FormatError.h"

namespace member {

QString VipInfoRowRules::titleRichText(const QString& title, bool required)
{
    // Escaping comes before the star's markup is added; done afterwards it would show the span as
    // plain text.
    QString text = title.toHtmlEscaped();
    if (required)
        text += QStringLiteral("<span style=\"color:#ff4141\">*</span>");
    return text + QStringLiteral("：");
}

QColor VipInfoRowRules::tagColour(const VipTag& tag)
{
    if (!tag.colour || tag.colour->trimmed().isEmpty())
        return QColor::fromRgba(defaultTagColour);
    try {
        QColor c = core::ColorUtil::stringColor(*tag.colour);
        c.setAlpha(255);
        return c;
    } catch (const core::FormatError&) {
        return QColor::fromRgba(defaultTagColour);
    }
}

} // namespace member
