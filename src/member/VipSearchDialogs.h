#pragma once

#include "kit/fields/PriceKeyBoard.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/pages/BaseGoodsDialog.h"
#include "member/VipSearch.h"

#include <QPointer>

#include <memory>

namespace member {

// "选择会员": the phone field (digits only, at most 14; a keyboard or a
// scanner types into it) over the phone keypad (at most 12 digits).
// "确定" or Enter closes with the text; an empty text is refused with
// "请输入手机号". The close icon, the back key or a tap outside give nothing.
class SearchVipDialog : public kit::BaseGoodsDialog {
    Q_OBJECT
public:
    explicit SearchVipDialog(QWidget* parent = nullptr);

    static QCoro::Task<std::optional<QString>> open(const QWidget* context);

    static inline const QString emptyPhoneText = QStringLiteral("请输入手机号");

    kit::ZeltoTextField* phoneField() const { return field_; }
    kit::PriceKeyBoard* keypad() const { return keypad_; }
    void submit();

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return QStringLiteral("选择会员"); }
    QWidget* buildContent() override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<kit::ZeltoTextField> field_;
    QPointer<kit::PriceKeyBoard> keypad_;
};

// "选择会员" over several members: one row "name(phone)" per member, in the
// given order; a tap gives the member's index. A record without its member
// part is an empty row that cannot be chosen. Only the rows in sight are
// built (kit::LazyRowList): thousands of members open as fast as a few.
class SelectVipDialog : public kit::BaseGoodsDialog, public kit::ListAndListTitleMixin {
    Q_OBJECT
public:
    explicit SelectVipDialog(std::shared_ptr<const std::vector<VipRecord>> list, QWidget* parent = nullptr);

    static QCoro::Task<std::optional<size_t>> open(const QWidget* context,
                                                   std::shared_ptr<const std::vector<VipRecord>> list);
    static QCoro::Task<std::optional<size_t>> open(const QWidget* context, std::vector<VipRecord> list);

    // The row widgets built now (those in sight), in list order.
    std::vector<QWidget*> rows() const;

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return QStringLiteral("选择会员"); }
    QWidget* buildContent() override { return buildListContent(); }
    QStringList listTitles() const override { return {QStringLiteral("手机号")}; }
    int itemCount() const override { return list_ ? static_cast<int>(list_->size()) : 0; }
    QWidget* buildListItem(int index) override;

private:
    std::shared_ptr<const std::vector<VipRecord>> list_;
};

// The search of VipSearch run for a screen: its dialogs, toasts and the
// member pages' openers. The screen counts as shown while it exists and is
// visible.
QCoro::Task<std::optional<VipRecord>> searchVip(QWidget* context, VipSearchOptions options = {},
                                                VipLookups lookups = VipLookups::backend());

} // namespace member
