/*
 * Lets the user enter a new product and pick its class from a tree. The input fields write each
 * change straight into the form held by creation_, and doSave() asks creation_ to save that form,
 * closing the page only on success. The class list is loaded when the page starts and is handed to
 * GoodsClassDialog, which returns the chosen node for the form. The actions are coroutines that
 * may outlive the page, so each checks that it still exists after waiting and before touching
 * members.
 */
#include "goods/AddGoodsPage.h"

#include "core/Alive.h"
#include "kit/fields/ZeltoNumberTextField.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/nav/Navigator.h"
#include "kit/widgets/ZeltoButton.h"
#include "model/calls/BillModelOther.h"
#include "settings/SpTool.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>
#include <stdexcept>

namespace goods {

namespace {

// Holds a class's typeid on its tree item, so that a click leads back to the class by id and not
// by the displayed name.
constexpr int kClassTypeidRole = Qt::UserRole + 1;

// A field row: bold caption, "：", the input, a thin line under it.
QWidget* addGoodsRow(const QString& caption, bool required, QWidget* input, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("addGoodsRow"));
    // A plain QWidget draws a style sheet border only with this attribute. The rule below selects
    // by object name, which keeps the line off the labels and inputs inside the row.
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("#addGoodsRow{border-bottom:1px solid #EEEEEE;}"));
    auto* line = new QHBoxLayout(row);
    auto* label = new QLabel(row);
    label->setTextFormat(Qt::RichText);
    // The caption is escaped because the label reads its text as HTML, where a "<" or "&" would
    // otherwise be taken as markup.
    label->setText(QStringLiteral("<b>%1</b>%2：").arg(caption.toHtmlEscaped(),
                                                       required ? QStringLiteral("<span style=\"color:red\"> *</span>")
                                                                : QString()));
    line->addWidget(label);
    // The text and price fields are created without a parent; from here the row owns them.
    input->setParent(row);
    line->addWidget(input, 1);
    return row;
}

// The class row reacts to a tap anywhere on it.
class AddGoodsTapRow : public QWidget {
public:
    AddGoodsTapRow(std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , onTap_(std::move(onTap))
    {
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The widget that was pressed also gets the release, even when the pointer has left it.
        // Checking the position lets the user cancel a tap by sliding off the row.
        if (rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

} // namespace

// ---- the class tree ----

GoodsClassDialog::GoodsClassDialog(std::vector<core::ZeltoTreeNodeDto> classes, std::optional<QString> currentTypeid,
                                   QWidget* parent)
    : kit::BaseCommonDialog(parent)
    , classes_(std::move(classes))
    , current_(std::move(currentTypeid))
{
}

QCoro::Task<std::optional<core::ZeltoTreeNodeDto>> GoodsClassDialog::choose(
    const QWidget* context, std::vector<core::ZeltoTreeNodeDto> classes, std::optional<QString> currentTypeid)
{
    auto* dialog = new GoodsClassDialog(std::move(classes), std::move(currentTypeid));
    const QVariant result = co_await dialog->show(context);
    // An invalid result means the dialog was closed without a choice. The true passed by
    // chooseTypeid only marks that a choice was made; the class itself is read from chosen_.
    if (!result.isValid())
        co_return std::nullopt;
    co_return dialog->chosen_;
}

QWidget* GoodsClassDialog::buildContent()
{
    tree_ = new QTreeWidget;
    tree_->setHeaderHidden(true);
    std::map<QString, QTreeWidgetItem*> items;
    // Each class is placed once its parent is; what never finds its parent
    // stays out.
    std::vector<const core::ZeltoTreeNodeDto*> waiting;
    // These point into classes_, which must not change while the tree is being built.
    for (const auto& c : classes_)
        waiting.push_back(&c);
    bool placed = true;
    // Repeats until a pass places nothing, so the list may come in any order. With "0101" (parent
    // "01") listed before "01" (no parent), the first pass skips "0101" and places "01", and the
    // second places "0101". Classes that name each other as parent are never placed, and the loop
    // still ends.
    while (placed && !waiting.empty()) {
        placed = false;
        for (auto it = waiting.begin(); it != waiting.end();) {
            const core::ZeltoTreeNodeDto& c = **it;
            const QString parentId = c.partypeid.value_or(QString());
            const QString id = c.typeid_.value_or(QString());
            QTreeWidgetItem* parent = nullptr;
            // A missing or empty parent id makes a top-level class.
            if (!parentId.isEmpty()) {
                auto p = items.find(parentId);
                if (p == items.end()) {
                    ++it;
                    continue;
                }
                parent = p->second;
            }
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
            item->setText(0, c.fullname.value_or(QString()));
            item->setData(0, kClassTypeidRole, id);
            // emplace keeps the first item for a repeated typeid: the later one still appears in
            // the tree, but children and the current mark go to the first.
            items.emplace(id, item);
            it = waiting.erase(it);
            placed = true;
        }
    }
    if (current_) {
        if (auto it = items.find(*current_); it != items.end()) {
            // Starts at the parent, so the branches above the current class open while its own
            // children stay folded.
            for (QTreeWidgetItem* up = it->second->parent(); up; up = up->parent())
                up->setExpanded(true);
            it->second->setSelected(true);
            tree_->setCurrentItem(it->second);
        }
    }
    connect(tree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { chooseTypeid(item->data(0, kClassTypeidRole).toString()); });
    return tree_;
}

void GoodsClassDialog::chooseTypeid(const QString& typeId)
{
    // The first class with this typeid is chosen. If none has it, the dialog stays open and
    // chosen_ is left as it was.
    for (const auto& c : classes_) {
        if (c.typeid_.value_or(QString()) == typeId) {
            chosen_ = c;
            closeDialog(true);
            return;
        }
    }
}

// ---- the screen ----

AddGoodsPage::AddGoodsPage(QWidget* parent)
    : kit::BaseStatefulPage({}, parent)
    , creation_(this)
{
}

void AddGoodsPage::open(QWidget* from)
{
    const QWidget* context = from;
    QWidget* page = new AddGoodsPage;
    // The task's result is not needed. A QCoro task starts at once and runs on after its handle is
    // dropped, as it does for the tap and save callbacks below.
    QCoro::Task<QVariant> pushed = kit::NavigateUtil::navigateTo(context, page);
}

std::optional<QCoro::Task<void>> AddGoodsPage::onInitState()
{
    fillPrices();
    return loadClasses();
}

QCoro::Task<void> AddGoodsPage::loadClasses()
{
    // Taken before the wait, because the page may be closed while the request is running.
    const core::Alive alive(this);
    auto classes = co_await model::BillModelOther::getBaseInfoClass(this);
    if (!alive)
        co_return;
    // The page base shows the failure with "刷新".
    if (!classes)
        throw std::runtime_error(classes.error().message.toStdString());
    // Until this is set, the class dialog opens with an empty tree.
    classes_ = std::move(classes.value());
}

QWidget* AddGoodsPage::buildLeftBody()
{
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    const auto config = settings::SpTool::getSystemConfig();
    const double max = config.sysGlobalDecimalMax > 0 ? config.sysGlobalDecimalMax : 0;
    // The field callbacks keep pointers into this form, so it has to stay at the same address for
    // as long as they can report a change.
    BaseInfoPtypeAddModel& form = creation_.form();

    // Captures locals by reference and is therefore used only within this function. The callback
    // it stores holds just a copy of the target pointer.
    const auto textField = [&](int maxLength, QString* target) {
        kit::ZeltoTextFieldOptions o;
        o.maxLength = maxLength;
        o.onChanged = [target](const QString& text) { *target = text; };
        return new kit::ZeltoTextField(8, 24, o);
    };
    const auto priceField = [&](QString* target) {
        kit::ZeltoNumberTextFieldOptions o;
        o.decimalCount = config.sysDigitalPrice;
        return new kit::ZeltoNumberTextField(24, max, [target](const QString& text) { *target = text; }, o);
    };
    name_ = textField(30, &form.fullname);
    code_ = textField(30, &form.usercode);
    unit_ = textField(8, &form.unitName);
    retail_ = priceField(&form.retailPrice);
    vip_ = priceField(&form.vipPrice);

    auto* classRow = new AddGoodsTapRow([this] { QCoro::Task<void> chosen = chooseClass(); }, body);
    auto* classLine = new QHBoxLayout(classRow);
    classLine->setContentsMargins(0, 0, 0, 0);
    class_ = new QLabel(classRow);
    classLine->addWidget(class_, 1);
    classLine->addWidget(new QLabel(QStringLiteral("▾"), classRow));

    grid->addWidget(addGoodsRow(QStringLiteral("商品名称"), true, name_, body), 0, 0, 1, 2);
    grid->addWidget(addGoodsRow(QStringLiteral("商品编号"), false, code_, body), 1, 0);
    grid->addWidget(addGoodsRow(QStringLiteral("分类"), false, classRow, body), 1, 1);
    grid->addWidget(addGoodsRow(QStringLiteral("单位"), false, unit_, body), 2, 0);
    grid->addWidget(addGoodsRow(QStringLiteral("零售价"), false, retail_, body), 2, 1);
    grid->addWidget(addGoodsRow(QStringLiteral("会员价"), false, vip_, body), 3, 0, 1, 2);
    // Row 4 is empty and takes the spare height, which keeps the input rows together at the top.
    grid->setRowStretch(4, 1);
    // The price fields exist only from here on, so an earlier fillPrices() could not reach them.
    fillPrices();
    return body;
}

QWidget* AddGoodsPage::buildBottomBody()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->addStretch(1);
    kit::ZeltoButtonOptions cancel;
    cancel.text = QStringLiteral("取消");
    cancel.onPressed = [this] { kit::NavigateUtil::pop(this); };
    row->addWidget(new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, cancel, bar));
    kit::ZeltoButtonOptions save;
    save.text = QStringLiteral("保存");
    save.onPressed = [this] { QCoro::Task<void> saving = doSave(); };
    save_ = new kit::ZeltoButton(kit::ZeltoButtonType::elevatedButton, save, bar);
    row->addWidget(save_);
    row->addStretch(1);
    return bar;
}

// Copies the prices from the form to the fields, the reverse of the usual direction. The fields
// are null until buildLeftBody() has run, hence the checks.
void AddGoodsPage::fillPrices()
{
    if (retail_)
        retail_->setText(creation_.form().retailPrice);
    if (vip_)
        vip_->setText(creation_.form().vipPrice);
}

QCoro::Task<void> AddGoodsPage::chooseClass()
{
    const core::Alive alive(this);
    const auto& node = creation_.form().classNode;
    // Copied before the wait, so the dialog does not depend on the form's node staying unchanged.
    std::optional<QString> current = node ? node->typeid_ : std::nullopt;
    const QWidget* context = this;
    auto chosen = co_await GoodsClassDialog::choose(context, classes_, current);
    // Closing the dialog without a choice keeps the class selected before.
    if (!alive || !chosen)
        co_return;
    creation_.form().classNode = *chosen;
    // Needs the label that buildLeftBody() creates.
    class_->setText(chosen->fullname.value_or(QString()));
}

QCoro::Task<void> AddGoodsPage::doSave()
{
    const core::Alive alive(this);
    const bool saved = co_await creation_.save();
    if (!alive)
        co_return;
    // A failed save leaves the page open with the entries intact; the price fields are set again
    // to show what the form holds after the attempt.
    if (!saved) {
        fillPrices();
        co_return;
    }
    kit::NavigateUtil::pop(this);
}

} // namespace goods
