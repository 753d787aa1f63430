#pragma once

#include "core/StringUtil.h"
#include "devices/PrintConfigDto.h"
#include "devices/PrintDataDto.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <optional>

namespace devices {

// The item helpers every layout uses, the checks before a job and the drawer.
class PrintTool {
public:
    // A labelled line "label: text", or nothing when isShow is false. A blank
    // label (StringUtil::isEmpty) drops the label and ": "; a blank text
    // leaves the value part empty.
    static std::optional<PrintDataDto> getNormalItem(const core::StringUtil::Text& label,
                                                     const core::StringUtil::Text& text, bool isShow = true);
    // A rule across the paper.
    static PrintDataDto getLine();
    // A TEXT item holding one space: a blank line that still prints.
    static PrintDataDto getLineBreak();
    // A server time "yyyy-MM-dd HH:mm:ss..." printed eight hours later (its
    // first 19 characters read at offset -08:00, written in UTC). A shorter or
    // malformed text prints as "".
    static QString _getTimeStr(const core::StringUtil::Text& serverTime);

    // The Base64 text of a 500 x 500 PNG of the QR code of the text (error
    // correction L, automatic version); "" when no code can be drawn.
    static QString toQrImageData(const QString& text);

    // Checks the chosen printer and makes the job settings; nothing (after a
    // toast for the context, when it is still there) when no printer is usable.
    static QCoro::Task<std::optional<PrintConfigDto>> _preparePrint(const QObject* context);

    // Opens the cash drawer through the receipt printer when one is chosen.
    // Completes with whether the pulse was sent.
    static QCoro::Task<bool> openCashBox(const QObject* context);
};

} // namespace devices
