/*
 * Keeps the debug switch, looks up the root navigator and passes the window's size on to the two
 * screen scalers.
 */
#include "shell/Application.h"

#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"

#include <QGuiApplication>
#include <QScreen>

namespace shell {

bool Application::debug = true;

kit::Navigator* Application::navigator()
{
    return kit::Navigator::global();
}

void Application::init(QWidget* context)
{
    QSize size;
    if (context && context->window())
        size = context->window()->size();
    if (size.isEmpty())
        if (auto* screen = QGuiApplication::primaryScreen())
            size = screen->size();
    // With neither a window nor a screen the design size stands in, so both sizes handed on are
    // equal.
    if (size.isEmpty())
        size = QSize(1920, 1080);
    kit::ZeltoScreenUtil::init(QSizeF(size), QSizeF(1920, 1080));
    kit::ScreenAdapter::setup(size);
}

} // namespace shell
