#include "kit/hotkeys/ScannedCode.h"

#include "kit/hotkeys/ScanDetector.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace kit {

namespace {

constexpr char kDeclared[] = "kitScannedCode";

// A screen's scan, a child of the screen: it goes with it.
class CodeScan : public QObject {
public:
    CodeScan(QWidget* screen, std::function<void(const QString&)> onCode)
        : QObject(screen), onCode(std::move(onCode))
    {
        setObjectName(QStringLiteral("kitCodeScan"));
    }
    std::function<void(const QString&)> onCode;
};

std::vector<QPointer<QWidget>>& screens()
{
    static std::vector<QPointer<QWidget>> all;
    return all;
}

CodeScan* scanOf(const QWidget* screen)
{
    for (QObject* child : screen->children())
        if (auto* scan = dynamic_cast<CodeScan*>(child))
            return scan;
    return nullptr;
}

// Whether `screen` is what its window shows on top: no dialog or page of
// its navigator over it, no popup.
bool onTop(const QWidget* screen)
{
    if (!screen->isVisible() || QApplication::activePopupWidget())
        return false;
    // The navigator of the screen's own window (not the application's).
    if (qobject_cast<const MainWindow*>(screen->window()) == nullptr)
        return true;
    if (const Navigator* nav = Navigator::of(screen)) {
        const QWidget* top = nav->top();
        if (top && top != screen && !top->isAncestorOf(screen))
            return false;
    }
    return true;
}

// A field a person types text or a number into.
bool takesText(const QWidget* widget)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly();
    if (qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return !text->isReadOnly();
    return false;
}

CodeUse scannedAt(QWidget* screen)
{
    CodeScan* scan = scanOf(screen);
    return CodeUse{ScannedCode::scanned, screen, scan ? scan->onCode : nullptr};
}

} // namespace

void declareCodes(QWidget* field, ScannedCode use)
{
    if (!field)
        return;
    field->setProperty(kDeclared, int(use));
    ScanDetector::listen();
}

void undeclareCodes(QWidget* field)
{
    if (field)
        field->setProperty(kDeclared, QVariant());
}

void sendCodesToScan(QWidget* screen, std::function<void(const QString& code)> onCode)
{
    if (!screen)
        return;
    if (CodeScan* old = scanOf(screen))
        delete old;
    new CodeScan(screen, std::move(onCode));
    declareCodes(screen, ScannedCode::scanned);
    auto& all = screens();
    all.erase(std::remove_if(all.begin(), all.end(), [](const QPointer<QWidget>& s) { return !s; }), all.end());
    if (std::find(all.begin(), all.end(), screen) == all.end())
        all.push_back(screen);
}

CodeUse codeUseOf(QWidget* receiver)
{
    if (!receiver)
        return {};
    // The window itself while nothing of it holds the keyboard: the screen
    // it shows on top scans, if it does.
    if (receiver->isWindow() && !receiver->focusWidget()) {
        for (const QPointer<QWidget>& screen : screens())
            if (screen && screen->window() == receiver && onTop(screen))
                return scannedAt(screen);
    }
    for (QWidget* w = receiver; w; w = w->parentWidget()) {
        const QVariant declared = w->property(kDeclared);
        if (declared.isValid()) {
            const auto use = ScannedCode(declared.toInt());
            if (use != ScannedCode::scanned)
                return CodeUse{use, w, nullptr};
            // A screen under a dialog or a popup scans nothing: what holds
            // the keyboard decides as if undeclared.
            if (onTop(w))
                return scannedAt(w);
            break;
        }
        if (w->isWindow())
            break;
    }
    return CodeUse{takesText(receiver) ? ScannedCode::refused : ScannedCode::typed, receiver, nullptr};
}

} // namespace kit
