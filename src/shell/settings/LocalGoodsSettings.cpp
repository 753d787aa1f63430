/*
 * Carries the local goods switches from a tap to the stored configuration. The card's toggle
 * methods pass the new value to the model, which changes its own copy, applies the timer rule
 * where the switch matters to it, and starts the store. The card then redraws from that copy
 * without waiting for the store to finish. The timer is looked up once, when the card is made, so
 * a test has to install its own before that.
 */
#include "shell/settings/LocalGoodsSettings.h"

#include "kit/dialogs/DialogUtil.h"
#include "kit/settings/SettingRows.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/StockRefresh.h"
#include "login/sync/InfoSyncDialog.h"

#include <QDebug>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace shell {

namespace {

class HourlyStockTimer : public StockTimerControl {
public:
    void start() override { localdb::StockSyncTimer::start(); }
    void stop() override { localdb::StockSyncTimer::stop(); }
};

StockTimerControl* g_testTimer = nullptr;

// Re-reads the stored configuration, changes one field and stores it.
QCoro::Task<bool> storeField(bool localdb::DatabaseConfig::*field, bool on)
{
    try {
        // Loaded afresh for each change, so a field that was stored elsewhere since the card was
        // made keeps its value. Errors of the load and of the awaited save both end in the catch
        // below and give false.
        auto config = localdb::DatabaseConfig::load();
        config.*field = on;
        co_return co_await config.save();
    } catch (const std::exception& e) {
        qWarning() << "local goods settings not stored:" << e.what();
        co_return false;
    }
}

const std::vector<login::SyncInfoType> kManualSteps{login::SyncInfoType::permissionConfig,
                                                    login::SyncInfoType::pType};

// A label that runs its action on a tap.
class LinkText : public QLabel {
public:
    LinkText(const QString& text, std::function<void()> onTap) : QLabel(text), onTap_(std::move(onTap)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

} // namespace

StockTimerControl& stockTimerControl()
{
    // Made at the first call and kept until the program ends, so a model can hold the returned
    // reference.
    static HourlyStockTimer hourly;
    return g_testTimer ? *g_testTimer : static_cast<StockTimerControl&>(hourly);
}

// Affects later calls of stockTimerControl only. A model made earlier keeps the timer it was
// given, so an installed one must outlive the models that hold it.
void setStockTimerControlForTests(StockTimerControl* control) { g_testTimer = control; }

LocalGoodsSettingsModel::LocalGoodsSettingsModel(StockTimerControl& timer) : timer_(timer) {}

void LocalGoodsSettingsModel::load()
{
    try {
        const auto config = localdb::DatabaseConfig::load();
        enableLocalPtype_ = config.enableLocalPtype;
        loginSync_ = config.loginSync;
        autoSyncStock_ = config.autoSyncStock;
    } catch (const std::exception& e) {
        // Falls back to the values the members start with: local data off, the two dependent
        // switches on. Loading leaves the timer alone in either case; only the setters apply the
        // rule.
        qWarning() << "local goods settings unreadable:" << e.what();
        enableLocalPtype_ = false;
        loginSync_ = true;
        autoSyncStock_ = true;
    }
}

void LocalGoodsSettingsModel::applyTimerRule()
{
    // The stock switch counts only while local data is used: with enableLocalPtype_ false and
    // autoSyncStock_ true the timer is stopped. Switching either one on while the other is on
    // begins a new hour.
    if (enableLocalPtype_ && autoSyncStock_)
        timer_.start();
    else
        timer_.stop();
}

QCoro::Task<bool> LocalGoodsSettingsModel::setEnableLocalPtype(bool on)
{
    // The copy has to change first, because applyTimerRule reads it. A store that fails is
    // reported as false by the task; the copy and the timer keep the new state.
    enableLocalPtype_ = on;
    applyTimerRule();
    return storeField(&localdb::DatabaseConfig::enableLocalPtype, on);
}

QCoro::Task<bool> LocalGoodsSettingsModel::setLoginSync(bool on)
{
    // No timer rule here, as it doesn't depend on the login switch.
    loginSync_ = on;
    return storeField(&localdb::DatabaseConfig::loginSync, on);
}

QCoro::Task<bool> LocalGoodsSettingsModel::setAutoSyncStock(bool on)
{
    autoSyncStock_ = on;
    applyTimerRule();
    return storeField(&localdb::DatabaseConfig::autoSyncStock, on);
}

LocalGoodsSettingCard::LocalGoodsSettingCard(QWidget* parent) : QWidget(parent), model_(stockTimerControl())
{
    setObjectName(QStringLiteral("localGoodsSettingCard"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    model_.load();
    rebuild();
}

void LocalGoodsSettingCard::toggleEnable(bool on)
{
    // The result is dropped. The model has already changed its copy when the call returns, so
    // rebuild can draw the new state while the store is still under way.
    model_.setEnableLocalPtype(on).then([](bool) {});
    rebuild();
    if (!on)
        return;
    // The download is only offered: the local data works with what a
    // download stored before.
    kit::ConfirmDialogOptions o;
    o.content = QString::fromUtf8(kConfirmMessage);
    // The question may be answered after the card is gone; the guarded pointer then turns the
    // confirmation into nothing.
    const QPointer<LocalGoodsSettingCard> self(this);
    o.confirmCallback = [self] {
        if (self)
            self->startSyncPtype();
    };
    kit::DialogUtil::showConfirmDialog(this, {QStringLiteral("取消"), QStringLiteral("确定")}, o).then([](const QVariant&) {});
}

void LocalGoodsSettingCard::toggleLoginSync(bool on)
{
    model_.setLoginSync(on).then([](bool) {});
    rebuild();
}

void LocalGoodsSettingCard::toggleAutoSyncStock(bool on)
{
    model_.setAutoSyncStock(on).then([](bool) {});
    rebuild();
}

void LocalGoodsSettingCard::startSyncPtype()
{
    login::runInfoSyncDialog(this, kManualSteps).then([](bool) {});
}

void LocalGoodsSettingCard::rebuild()
{
    // Shared by the callbacks below, which outlive this call and must not reach a deleted card.
    const QPointer<LocalGoodsSettingCard> self(this);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // While this is off only the first row is built. The model keeps the values of the other two
    // switches, so they come back unchanged when it is turned on again.
    const bool on = model_.enableLocalPtype();
    col->addWidget(kit::buildSettingTitle(QStringLiteral("使用本地缓存商品信息"),
                                          {.hasDivider = false, .value = on, .onChanged = [self](bool v) {
                                               if (self)
                                                   self->toggleEnable(v);
                                           }}));
    if (on) {
        // The rows that depend on the first sit indented under it.
        const QMarginsF indent(40, 0, 0, 0);
        kit::TextStyle sub;
        sub.fontSize = 28;
        sub.fontWeight = 700;
        col->addWidget(kit::buildSettingTitle(QStringLiteral("登录时自动缓存商品信息"),
                                              {.hasDivider = false, .value = model_.loginSync(),
                                               .onChanged = [self](bool v) {
                                                   if (self)
                                                       self->toggleLoginSync(v);
                                               },
                                               .style = sub, .textPadding = indent}));
        col->addWidget(kit::buildSettingTitle(QStringLiteral("定时同步商品库存"),
                                              {.hasDivider = false, .value = model_.autoSyncStock(),
                                               .onChanged = [self](bool v) {
                                                   if (self)
                                                       self->toggleAutoSyncStock(v);
                                               },
                                               .style = sub, .textPadding = indent}));
        auto* title = kit::buildTitleText(QStringLiteral("手动同步商品信息"), sub);
        title->setContentsMargins(kit::ScreenAdapter::wi(40), 0, 0, 0);
        auto* link = new LinkText(QStringLiteral("开始同步"), [self] {
            if (self)
                self->startSyncPtype();
        });
        link->setObjectName(QStringLiteral("localGoodsStartSync"));
        link->setStyleSheet(QStringLiteral("color: #2C68FF;"));
        link->setCursor(Qt::PointingHandCursor);
        col->addWidget(kit::buildRow({title, link}));
        col->addWidget(kit::buildDivider());
    }
    auto* next = kit::buildPageContainer(body);
    // The old rows may be delivering the tap that asked for this.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    // Replaced only after the old content was hidden and handed to deleteLater, since the pointer
    // is the sole hold on it here. Hiding keeps the two from showing together until the deletion
    // happens.
    content_ = next;
    layout()->addWidget(next);
}

} // namespace shell
