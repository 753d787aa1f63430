#pragma once

#include "kit/pages/BaseGoodsDialog.h"
#include "kit/pages/BaseCommonDialog.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kit {

// A list of texts, one per row; a tap on a row closes the dialog with the
// row's index, the close icon without a result. See selectOne for items.
class SingleSelectDialog : public BaseCommonDialog {
    Q_OBJECT
public:
    SingleSelectDialog(QString title, QStringList texts, QWidget* parent = nullptr);

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return title_; }
    QWidget* buildTitle() override;
    QWidget* buildContent() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QStringList texts_;
};

// One entry of the multi-select list.
struct MultiSelectEntry {
    QString text;
    bool enable = false;   // the user may tick or untick it
    bool isSelect = false; // ticked
};

// Loads its entries, lets the user tick several and closes with the indexes
// of the ticked ones (a QList<int>, in list order) on "确定"; "取消", the close
// icon and "确定" before the list loaded close without a result. See selectMany.
class MultiSelectDialog : public BaseGoodsDialog, public ListAndListTitleMixin {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<std::vector<MultiSelectEntry>>()>;
    MultiSelectDialog(QString title, Loader loader, QWidget* parent = nullptr);

    bool loaded() const { return entries_.has_value(); }
    const std::vector<MultiSelectEntry>& entries() const;

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return title_; }
    QWidget* buildContent() override;
    int itemCount() const override { return entries_ ? int(entries_->size()) : 0; }
    QWidget* buildListItem(int index) override;
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void redraw();
    void tapCheck(int index);
    void selectAll();
    void confirm();

    QString title_;
    Loader loader_;
    bool loadStarted_ = false;
    std::optional<std::vector<MultiSelectEntry>> entries_;
    QVBoxLayout* listHolder_ = nullptr;
    QWidget* list_ = nullptr;
};

// The remark dialog "备注": a multi-line field of at most 200 characters with
// the hint "请输入备注内容", and "确定" under it. It closes with "确定", its
// close icon or the back key and gives the remark.
class MemoInputDialog : public BaseGoodsDialog {
    Q_OBJECT
public:
    static constexpr int maxLength = 200;

    explicit MemoInputDialog(QString text = {}, QWidget* parent = nullptr);
    QString text() const;
    QPlainTextEdit* editor() const { return editor_; }
    QPushButton* confirmButton() const { return confirm_; }

    static inline const QString hint = QStringLiteral("请输入备注内容");

    // Opens the dialog on `text` and completes with the remark as it was left.
    static QCoro::Task<QString> ask(const QWidget* context, QString text);

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return QStringLiteral("备注"); }
    QWidget* buildContent() override;
    void onCloseButtonClick() override;

private:
    void limitLength();

    QPlainTextEdit* editor_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

// Shows the items' texts under `title`; completes with the tapped item, or
// none when closed.
template <typename T, typename TextOf>
QCoro::Task<std::optional<T>> selectOne(const QWidget* context, QString title, std::vector<T> items, TextOf textOf)
{
    QStringList texts;
    for (const T& item : items)
        texts << QString(textOf(item));
    const QVariant result = co_await (new SingleSelectDialog(std::move(title), texts))->show(context);
    if (!result.isValid() || result.toInt() < 0 || std::size_t(result.toInt()) >= items.size())
        co_return std::nullopt;
    co_return items[std::size_t(result.toInt())];
}

namespace detail {
template <typename W>
using WrappedItem = std::remove_cv_t<std::remove_pointer_t<decltype(std::declval<W>().data)>>;

template <typename W, typename Load, typename TextOf>
QCoro::Task<std::vector<MultiSelectEntry>> loadEntries(Load load, TextOf textOf, std::shared_ptr<std::vector<W>> keep)
{
    *keep = co_await load();
    std::vector<MultiSelectEntry> entries;
    for (const W& w : *keep)
        entries.push_back({w.data ? QString(textOf(*w.data)) : QString(), w.enable, w.isSelect});
    co_return entries;
}
} // namespace detail

// The multi-select dialog over wrappers of items (a data pointer, an enable
// and an isSelect flag, as the model's SelectWrapperBean). `load` is called
// once when the dialog shows. Completes with copies of the ticked items in
// list order on "确定", none otherwise.
template <typename W, typename Load, typename TextOf>
QCoro::Task<std::optional<std::vector<detail::WrappedItem<W>>>> selectMany(const QWidget* context, QString title, Load load,
                                                                            TextOf textOf)
{
    auto keep = std::make_shared<std::vector<W>>();
    auto* dialog = new MultiSelectDialog(std::move(title), [load, textOf, keep]() {
        return detail::loadEntries<W>(load, textOf, keep);
    });
    const QVariant result = co_await dialog->show(context);
    if (!result.isValid())
        co_return std::nullopt;
    std::vector<detail::WrappedItem<W>> items;
    for (int index : result.value<QList<int>>())
        if (index >= 0 && std::size_t(index) < keep->size() && (*keep)[std::size_t(index)].data)
            items.push_back(*(*keep)[std::size_t(index)].data);
    co_return items;
}

} // namespace kit
