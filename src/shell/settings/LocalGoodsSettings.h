#pragma once

#include <QPointer>
#include <QWidget>
#include <QCoro/QCoroTask>

#include <functional>

namespace shell {

// The hourly stock refresh as the settings drive it.
class StockTimerControl {
public:
    virtual ~StockTimerControl() = default;
    // Restarts the hourly timer: the next refresh is an hour from now.
    virtual void start() = 0;
    virtual void stop() = 0;
};
// The timer the section drives: the local database's hourly stock refresh
// (localdb::StockSyncTimer), unless a test
// installs another (not owned; null restores it).
StockTimerControl& stockTimerControl();
void setStockTimerControlForTests(StockTimerControl* control);

// The local goods section without the window: its own copy of the three
// switches, read from the stored configuration when it starts. Each change
// flips the copy, re-reads the stored configuration, changes that one field
// and saves it at once (stamps and "has data" are never touched here).
class LocalGoodsSettingsModel {
public:
    explicit LocalGoodsSettingsModel(StockTimerControl& timer);

    bool enableLocalPtype() const { return enableLocalPtype_; }
    bool loginSync() const { return loginSync_; }
    bool autoSyncStock() const { return autoSyncStock_; }

    // The stored values; the defaults when none can be read.
    void load();
    // Each completes true when the field was stored. Turning the local goods
    // data or the stock refresh on or off applies the timer rule at once,
    // before the store completes.
    QCoro::Task<bool> setEnableLocalPtype(bool on);
    QCoro::Task<bool> setLoginSync(bool on);
    QCoro::Task<bool> setAutoSyncStock(bool on);

    // Both switches on: restart the hourly timer; otherwise stop it.
    void applyTimerRule();

private:
    StockTimerControl& timer_;
    bool enableLocalPtype_ = false;
    bool loginSync_ = true;
    bool autoSyncStock_ = true;
};

// "使用本地缓存商品信息" and, while it is on, "登录时自动缓存商品信息",
// "定时同步商品库存" and "手动同步商品信息" ("开始同步": the data sync dialog
// with permissions and goods). Turning the first on offers a download at
// once ("是否开始同步商品信息").
class LocalGoodsSettingCard : public QWidget {
    Q_OBJECT
public:
    explicit LocalGoodsSettingCard(QWidget* parent = nullptr);

    LocalGoodsSettingsModel& model() { return model_; }
    // The switch rows and the link, for tests (null while hidden).
    QWidget* content() const { return content_; }

    void toggleEnable(bool on);
    void toggleLoginSync(bool on);
    void toggleAutoSyncStock(bool on);
    void startSyncPtype();

    static constexpr const char* kConfirmMessage = "是否开始同步商品信息";

private:
    void rebuild();

    LocalGoodsSettingsModel model_;
    QPointer<QWidget> content_;
};

} // namespace shell
