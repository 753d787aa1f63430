#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kit {

// What a keyboard-wedge scanner's code means where it is typed: decided by
// the field that holds the keyboard, declared once where the field is made.
//  - typed:   the field takes the code's keys and its Enter as typed (a code
//             box: goods search, member search, an original bill's number).
//  - refused: the code is no value here (an amount, a quantity, a discount, a
//             remark): the till says kCodeRefused, the field keeps exactly
//             what was typed before the code, and the code's Enter submits
//             and confirms nothing.
//  - scanned: the code goes to the scan of the screen the field is on
//             (sendCodesToScan), wherever the keyboard is on that screen.
enum class ScannedCode { typed, refused, scanned };

// The till's word for a code refused where it was typed.
inline const QString kCodeRefused = QStringLiteral("此处不能扫码");
// A screen whose codes are still being looked up refuses to save or send
// its bill meanwhile: the goods scanned would be left off it, or land on a
// bill already sent.
inline const QString kScansPending = QStringLiteral("扫码的商品还在查询，请稍候");

// Declares what a code typed into `field` means. A declaration holds for the
// widget and every widget inside it, up to its window, unless one nearer to
// the focused widget says otherwise.
void declareCodes(QWidget* field, ScannedCode use);

// Takes a declaration back: the widget follows its parents and its kind again.
void undeclareCodes(QWidget* field);

// Declares that a code typed anywhere on `screen` (a control of it, or its
// window while nothing holds the keyboard and the screen is on top) is a scan
// handed to `onCode`, for the screen's life. Its own code fields are declared
// `typed` next to where they are made.
void sendCodesToScan(QWidget* screen, std::function<void(const QString& code)> onCode);

// What a code typed into `receiver` means: the nearest declaration from the
// receiver up to its window. With none: a field that takes text or a number
// (a line edit, a spin box, a text box) refuses it, as a field not made for
// codes; any other widget takes the keys as it would a person's.
struct CodeUse {
    ScannedCode use = ScannedCode::typed;
    // The widget whose declaration decided (the receiver when none did).
    QWidget* declaredAt = nullptr;
    // For `scanned`: the screen's scan.
    std::function<void(const QString& code)> onCode;
};
CodeUse codeUseOf(QWidget* receiver);

} // namespace kit
