/*
 * Turns design measures into sizes for the real screen, along two separate paths. The first keeps
 * a converter and a lazily computed set of defaults in a scope, one shared and one for each window
 * that passed itself to init; a lookup climbs from a widget through its parents to the nearest
 * scope. The second holds just a recorded size and works out its factor at each conversion, so it
 * follows a resized window while the defaults of the first stay put.
 */
#include "kit/theme/ZeltoScreenUtil.h"

#include <algorithm>
#include <map>
#include <optional>

namespace kit {

namespace {

struct Scope {
    std::optional<ZeltoScreenUtil> util;
    std::optional<KitDefaults> defaults;
};

// Scope of the shared instance, and scopes of windows that keep their own.
Scope& sharedScope()
{
    static Scope scope;
    return scope;
}

std::map<const QWidget*, std::pair<QPointer<const QWidget>, Scope>>& windowScopes()
{
    static std::map<const QWidget*, std::pair<QPointer<const QWidget>, Scope>> scopes;
    return scopes;
}

Scope* scopeOf(const QWidget* context)
{
    auto& scopes = windowScopes();
    // Drop scopes of windows that have gone away (their address may be reused).
    for (auto it = scopes.begin(); it != scopes.end();) {
        if (!it->second.first)
            it = scopes.erase(it);
        else
            ++it;
    }
    if (context) {
        // The climb starts at the context itself and crosses window borders: a dialog without a
        // scope of its own takes that of the widget it was opened under.
        for (const QWidget* w = context; w; w = w->parentWidget()) {
            auto it = scopes.find(w);
            if (it != scopes.end())
                return &it->second.second;
        }
    }
    return &sharedScope();
}

// A default QSize counts as empty, so until setup runs screenSize falls through to the design
// size.
QSize recorded;

} // namespace

ZeltoScreenUtil::ZeltoScreenUtil(QSizeF maxSize, QSizeF uiSize) : maxSize_(maxSize), uiSize_(uiSize) {}

double ZeltoScreenUtil::scaleWidth() const
{
    return uiSize_.width() > 0 ? maxSize_.width() / uiSize_.width() : 1.0;
}

double ZeltoScreenUtil::scaleHeight() const
{
    return uiSize_.height() > 0 ? maxSize_.height() / uiSize_.height() : 1.0;
}

double ZeltoScreenUtil::scaleText() const { return std::min(scaleWidth(), scaleHeight()); }

void ZeltoScreenUtil::init(QSizeF maxSize, QSizeF uiSize, const QWidget* window)
{
    if (window) {
        auto& entry = windowScopes()[window];
        entry.first = window;
        entry.second.util.emplace(maxSize, uiSize);
        return;
    }
    sharedScope().util.emplace(maxSize, uiSize);
}

const ZeltoScreenUtil& ZeltoScreenUtil::instance(const QWidget* context)
{
    Scope* scope = scopeOf(context);
    if (scope->util)
        return *scope->util;
    if (sharedScope().util)
        return *sharedScope().util;
    // Kept out of the shared scope, so a later init still takes effect.
    static const ZeltoScreenUtil designSized(QSizeF(1920, 1080), QSizeF(1920, 1080));
    return designSized;
}

const KitDefaults& ZeltoScreenUtil::defaults(const QWidget* context)
{
    Scope* scope = scopeOf(context);
    // Computed once per scope. Called before init, this fixes the values at scale 1 (a button
    // height of 88), so init has to come before the first control.
    if (!scope->defaults) {
        const ZeltoScreenUtil& u = instance(context);
        // Filled by position: the order must match the fields of KitDefaults.
        scope->defaults = KitDefaults{
            u.setWidth(88), u.setSp(34), u.setSp(10), u.setWidth(3),
            u.setWidth(10), u.setWidth(100), u.setWidth(80), u.setWidth(16),
        };
    }
    return *scope->defaults;
}

void ZeltoScreenUtil::resetForTests()
{
    sharedScope() = Scope{};
    windowScopes().clear();
}

void ScreenAdapter::setup(QSize screenSize) { recorded = screenSize; }

QSize ScreenAdapter::recordedSize() { return recorded; }

QSizeF ScreenAdapter::screenSize(const QWidget* context)
{
    if (context) {
        const QWidget* window = context->window();
        // A window that is shown, or has been given its size, is the live size;
        // a widget still being put together falls back to the recorded size.
        if (window && (window->isVisible() || window->testAttribute(Qt::WA_Resized)) && !window->size().isEmpty())
            return window->size();
    }
    if (!recorded.isEmpty())
        return recorded;
    return QSizeF(designWidth, designHeight);
}

double ScreenAdapter::w(double value, const QWidget* context) { return value * screenSize(context).width() / designWidth; }

double ScreenAdapter::h(double value, const QWidget* context) { return value * screenSize(context).height() / designHeight; }

// Font units follow the width alone, unlike scaleText: in a window 1280 wide, 30 becomes 20
// whatever its height.
double ScreenAdapter::sp(double value, const QWidget* context) { return value * screenSize(context).width() / designWidth; }

} // namespace kit
