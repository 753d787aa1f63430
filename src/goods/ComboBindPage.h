#pragma once

#include "goods/ComboBind.h"
#include "goods/GoodsInfoMixin.h"
#include "kit/pages/BaseGoodsDialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QVBoxLayout;

namespace goods {

// The combo binding dialogs over ComboBind: one row per combo goods that
// needs binding, each opening the single-line dialog; "确定" (after the
// question for an unfinished binding) writes the choices into the lines,
// closing drops them (asking first while no row is bound at all). The
// result is true when saved.
class MultiGoodsBindPage : public kit::BaseGoodsDialog, public kit::ListAndListTitleMixin, public GoodsInfoMixin {
    Q_OBJECT
public:
    MultiGoodsBindPage(ComboBind::Kind kind, const std::vector<model::GoodsDetailDto>& lines,
                       model::GoodsDetailDto header, std::vector<QString> inUse, QWidget* parent = nullptr);

    const ComboBind& rules() const { return rules_; }
    // Where "确定" writes the choices (the lines the page was made from).
    void writeInto(std::vector<model::GoodsDetailDto>* lines) { target_ = lines; }
    QCoro::Task<void> confirmClicked();
    // The tap on the binding cell of row `index`.
    QCoro::Task<void> cellTapped(int index);

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override;
    QWidget* buildContent() override;
    void onCloseButtonClick() override;

    QStringList listTitles() const override;
    std::vector<int> listColumnFlex() const override;
    int itemCount() const override { return static_cast<int>(rules_.copies().size()); }
    QWidget* buildListItem(int index) override;

    QString goodsName() const override { return header_.pFullName.value_or(QString()); }
    QString goodsPicUrl() const override { return header_.picUrl.value_or(QString()); }
    QString goodsBarcode() const override { return QString(); }

private:
    QCoro::Task<bool> ask(QString question);
    QCoro::Task<void> askClose();
    void refreshList();

    ComboBind rules_;
    model::GoodsDetailDto header_;
    std::vector<model::GoodsDetailDto>* target_ = nullptr;
    QPointer<QVBoxLayout> body_;
    QPointer<QWidget> list_;
};

class ComboBindBatchPage : public MultiGoodsBindPage {
    Q_OBJECT
public:
    ComboBindBatchPage(const std::vector<model::GoodsDetailDto>& lines, model::GoodsDetailDto header,
                       QWidget* parent = nullptr)
        : MultiGoodsBindPage(ComboBind::Kind::Batch, lines, std::move(header), {}, parent)
    {
    }
    // Binds the batches of the combo's lines in place (kept alive by the
    // caller); true when saved.
    static QCoro::Task<bool> open(const QWidget* context, std::vector<model::GoodsDetailDto>& lines,
                                  model::GoodsDetailDto header);
};

class ComboBindSnPage : public MultiGoodsBindPage {
    Q_OBJECT
public:
    ComboBindSnPage(std::vector<QString> inUse, const std::vector<model::GoodsDetailDto>& lines,
                    model::GoodsDetailDto header, QWidget* parent = nullptr)
        : MultiGoodsBindPage(ComboBind::Kind::SerialNumbers, lines, std::move(header), std::move(inUse), parent)
    {
    }
    static QCoro::Task<bool> open(const QWidget* context, std::vector<QString> inUse,
                                  std::vector<model::GoodsDetailDto>& lines, model::GoodsDetailDto header);
};

} // namespace goods
