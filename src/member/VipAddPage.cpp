/*
 * Shows the form for adding or editing a member and saves what it holds. The widgets write user
 * input straight into the form object, choices go through the form's own methods, and refresh()
 * then copies the whole state back into the widgets, so the form object is the single source of
 * truth. save() checks the record first and then either sends it directly or, for a new paid
 * member, goes through the payment page in payAndSave(). The dialogs, loads and saves are
 * coroutines during which the page can be closed, so they test an Alive guard after waiting and
 * before touching members.
 */
#include "member/VipAddPage.h"

#include "core/Alive.h"
#include "core/DateUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/Navigator.h"
#include "kit/pages/SelectDialogs.h"
#include "kit/pickers/DatePicker.h"
#include "kit/region/CityPicker.h"
#include "member/MemberPageOpeners.h"
#include "member/MemberPaymentOpener.h"
#include "member/VipLevelPrice.h"
#include "member/VipModel.h"
#include "member/VipUtil.h"
#include "settings/SpTool.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace member {

namespace {

const QString kDropDown = QStringLiteral(" ▾");

// Gives an empty text when there is no store or the store has no id; checkRequest() then adds no
// store to the record.
QString formStoreId()
{
    const auto store = settings::SpTool::getStoreInfo();
    return store && store->otypeId ? *store->otypeId : QString();
}

QLabel* rowTitle(const QString& text, bool required)
{
    auto* label = new QLabel(required ? text + QStringLiteral("<span style=\"color:#FF0000\">*</span>") : text);
    label->setTextFormat(Qt::RichText);
    label->setMinimumWidth(110);
    return label;
}

// One row: its title, then its control, and a divider line below.
QWidget* formRow(const QString& title, bool required, QWidget* control, QLabel** titleOut = nullptr)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(20, 8, 20, 8);
    QLabel* label = rowTitle(title, required);
    // Hands the title label back to a caller that has to change it later, as refresh() does with
    // the star on the level row.
    if (titleOut)
        *titleOut = label;
    line->addWidget(label);
    line->addWidget(control, 1);
    return row;
}

QPushButton* choiceButton()
{
    auto* b = new QPushButton;
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("text-align:left"));
    return b;
}

// The validator refuses anything but digits, so a minus sign cannot be typed. Ten digits reach
// 9999999999, which is beyond 32 bits but fits the long long in the record; the limit of 99999 is
// applied on saving.
QLineEdit* wholeNumberField(int maxLength)
{
    auto* f = new QLineEdit(QStringLiteral("0"));
    f->setMaxLength(maxLength);
    f->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), f));
    f->setInputMethodHints(Qt::ImhDigitsOnly);
    return f;
}

// A whole-number field shows "0" when emptied and drops leading zeros.
QString wholeNumberText(const QString& text)
{
    QString digits = text;
    // The last digit is kept whatever it is: "007" becomes "7" and "000" becomes "0".
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

} // namespace

// The presence of an id decides the mode for the life of the page. In add mode a missing store, or
// one without id or name, gives empty texts.
VipAddPage::VipAddPage(std::optional<QString> vipId, QString phone, QWidget* parent)
    : kit::BaseStatefulPage(kit::PageOptions{}, parent)
{
    const auto rights = VipAddForm::Rights::current();
    if (vipId) {
        form_ = VipAddForm::forEdit(*vipId, rights);
    } else {
        const auto store = settings::SpTool::getStoreInfo();
        form_ = VipAddForm::forAdd(phone, store ? store->otypeId.value_or(QString()) : QString(),
                                   store ? store->fullname.value_or(QString()) : QString(), rights);
    }
}

// Completes when the page leaves the navigator. save() closes the page with the member's id as the
// result, so a missing or empty result means that nothing was saved, as after "取消".
QCoro::Task<std::optional<QString>> VipAddPage::open(QWidget* from, std::optional<QString> vipId, QString phone)
{
    QWidget* page = new VipAddPage(std::move(vipId), std::move(phone));
    const QWidget* context = from;
    const QVariant result = co_await kit::NavigateUtil::navigateTo(context, page);
    if (!result.isValid() || result.toString().isEmpty())
        co_return std::nullopt;
    co_return result.toString();
}

QString VipAddPage::getActionBarTitle()
{
    return form_.isAdd() ? QStringLiteral("新增会员") : QStringLiteral("编辑会员信息");
}

std::optional<QCoro::Task<void>> VipAddPage::onInitState()
{
    return startUp();
}

// Add mode returns at once and lets the levels arrive in the background; edit mode waits for the
// member, since there is nothing useful to show before.
QCoro::Task<void> VipAddPage::startUp()
{
    const core::Alive alive(this);
    if (form_.isAdd()) {
        // The form shows at once; the default level follows.
        QCoro::Task<void> levels = [](VipAddPage* self) -> QCoro::Task<void> {
            // The page comes in as a parameter and not as a capture: parameters are kept in the
            // coroutine's own frame, while captures would be gone with the temporary lambda at the
            // first wait.
            const core::Alive alive(self);
            co_await self->loadLevels();
            // The page may have been closed during the load, and self must not be used after that.
            if (!alive)
                co_return;
            // After a failed load the free list is empty, so the default is none and the level
            // stays blank until chooseLevel() loads again.
            self->form_.onLevelChange(self->form_.defaultLevel());
            self->refresh();
        }(this);
        refresh();
        co_return;
    }
    const QString vipId = form_.record().id.value_or(QString());
    const QString storeId = formStoreId();
    auto loaded = co_await VipModel::getVipWithLevelScoreRightsCardById(this, vipId, storeId);
    if (!alive)
        co_return;
    // The exception ends the task that onInitState() returned, so a failed load reaches whoever
    // awaits that task.
    if (!loaded.ok())
        throw std::runtime_error(loaded.error().message.toStdString());
    // A successful answer may still hold no member; the form then keeps just the id and its
    // defaults.
    if (loaded.value())
        form_.fill(*loaded.value());
    refresh();
}

// Fills the form's two level lists and chooses nothing; callers decide which level to take. On
// failure the lists stay as they were.
QCoro::Task<void> VipAddPage::loadLevels()
{
    const core::Alive alive(this);
    auto levels = co_await VipModel::getVipLevelList(this);
    // The page may have been closed while the levels loaded.
    if (alive && levels.ok())
        form_.setLevels(levels.value().value_or(std::vector<VipLevelDto>{}));
}

// Builds every row once, whatever the mode, and leaves it to refresh() to show the ones that
// apply. Start-up may change the form before or after this runs: the refresh() at the end covers
// the first case, and the one in startUp() the second.
QWidget* VipAddPage::buildLeftBody()
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    body->setAutoFillBackground(true);
    QPalette pal = body->palette();
    pal.setColor(QPalette::Window, Qt::white);
    body->setPalette(pal);
    auto* column = new QVBoxLayout(body);
    column->setSpacing(0);
    // Returns the row so that it can be stored and hidden as a whole, title and control together.
    auto addRow = [column](QWidget* row) {
        column->addWidget(row);
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color:#EEEEEE"));
        column->addWidget(divider);
        return row;
    };
    AddOrEditVipDTO& r = form_.record();

    // 姓名 and 手机号码 side by side.
    name_ = new QLineEdit;
    name_->setMaxLength(20);
    // textEdited fires for typing but not for setText(), so refresh() can fill the field without
    // writing back into the record. The other text fields rely on the same rule.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) { form_.record().name = t.trimmed(); });
    phone_ = new QLineEdit;
    phone_->setMaxLength(12);
    phone_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), phone_));
    phone_->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(phone_, &QLineEdit::textEdited, this, [this](const QString& t) { form_.record().phone = t.trimmed(); });
    auto* pair = new QWidget;
    auto* pairRow = new QHBoxLayout(pair);
    pairRow->setContentsMargins(0, 0, 0, 0);
    pairRow->addWidget(formRow(QStringLiteral("姓名"), false, name_));
    pairRow->addWidget(formRow(QStringLiteral("手机号码"), true, phone_));
    addRow(pair);

    // 性别 and 生日.
    auto* sexBox = new QWidget;
    auto* sexRow = new QHBoxLayout(sexBox);
    sexRow->setContentsMargins(0, 0, 0, 0);
    male_ = new QRadioButton(QStringLiteral("男"));
    female_ = new QRadioButton(QStringLiteral("女"));
    auto* group = new QButtonGroup(sexBox);
    group->addButton(male_);
    group->addButton(female_);
    sexRow->addWidget(male_);
    sexRow->addWidget(female_);
    sexRow->addStretch(1);
    // clicked comes from the user and not from setChecked(), so showing a loaded member does not
    // alter the record.
    connect(male_, &QRadioButton::clicked, this, [this] { form_.record().sex = 1; });
    connect(female_, &QRadioButton::clicked, this, [this] { form_.record().sex = 2; });
    birthday_ = choiceButton();
    connect(birthday_, &QPushButton::clicked, this, [this] { chooseBirthday(); });
    auto* pair2 = new QWidget;
    auto* pairRow2 = new QHBoxLayout(pair2);
    pairRow2->setContentsMargins(0, 0, 0, 0);
    pairRow2->addWidget(formRow(QStringLiteral("性别"), false, sexBox));
    pairRow2->addWidget(formRow(QStringLiteral("生日"), false, birthday_));
    addRow(pair2);

    area_ = choiceButton();
    // QCoro starts the coroutine at once and lets it go on after the local task object is
    // destroyed, so the handler need not keep it.
    connect(area_, &QPushButton::clicked, this, [this] { QCoro::Task<void> t = chooseArea(); });
    addRow(formRow(QStringLiteral("省市区"), false, area_));
    address_ = new QLineEdit;
    address_->setMaxLength(200);
    connect(address_, &QLineEdit::textEdited, this, [this](const QString& t) { form_.record().address = t.trimmed(); });
    addRow(formRow(QStringLiteral("详细地址"), false, address_));
    email_ = new QLineEdit;
    email_->setMaxLength(32);
    connect(email_, &QLineEdit::textEdited, this, [this](const QString& t) { form_.record().email = t.trimmed(); });
    addRow(formRow(QStringLiteral("邮箱"), false, email_));

    typeText_ = choiceButton();
    connect(typeText_, &QPushButton::clicked, this, [this] { QCoro::Task<void> t = chooseType(); });
    typeRow_ = addRow(formRow(QStringLiteral("会员类型"), true, typeText_));
    levelText_ = choiceButton();
    connect(levelText_, &QPushButton::clicked, this, [this] { QCoro::Task<void> t = chooseLevel(); });
    levelRow_ = addRow(formRow(QStringLiteral("等级"), false, levelText_, &levelStar_));
    ruleText_ = choiceButton();
    connect(ruleText_, &QPushButton::clicked, this, [this] { QCoro::Task<void> t = chooseRule(); });
    ruleRow_ = addRow(formRow(QStringLiteral("定价"), true, ruleText_));
    growth_ = wholeNumberField(10);
    connect(growth_, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString shown = wholeNumberText(t);
        // The text is replaced only when it differs, because setText() moves the cursor to the
        // end. Typing 5 after the initial 0 gives "05", which is shown as "5" and stored as 5.
        if (shown != t)
            growth_->setText(shown);
        form_.record().growthValue = VipAddForm::wholeNumberOf(shown);
    });
    growthRow_ = addRow(formRow(QStringLiteral("成长值"), false, growth_));
    score_ = wholeNumberField(10);
    connect(score_, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString shown = wholeNumberText(t);
        if (shown != t)
            score_->setText(shown);
        form_.record().score = VipAddForm::wholeNumberOf(shown);
    });
    scoreRow_ = addRow(formRow(QStringLiteral("初始积分"), false, score_));

    tagChips_ = new QWidget;
    // The layout starts empty and belongs to tagChips_; refresh() finds it there and fills it with
    // the chips.
    new QHBoxLayout(tagChips_);
    auto* tagBox = new QWidget;
    auto* tagLine = new QHBoxLayout(tagBox);
    tagLine->setContentsMargins(0, 0, 0, 0);
    tagLine->addWidget(tagChips_, 1);
    auto* tagPick = choiceButton();
    tagPick->setText(kDropDown);
    connect(tagPick, &QPushButton::clicked, this, [this] { QCoro::Task<void> t = chooseTags(); });
    tagLine->addWidget(tagPick);
    tagRow_ = addRow(formRow(QStringLiteral("标签"), false, tagBox));
    rightsText_ = choiceButton();
    connect(rightsText_, &QPushButton::clicked, this, [this] { QCoro::Task<void> t = chooseRightsCards(); });
    rightsRow_ = addRow(formRow(QStringLiteral("权益卡"), false, rightsText_));
    column->addStretch(1);
    scroll->setWidget(body);
    (void)r;
    // The fields exist from here on, so whatever the form already holds can be shown.
    refresh();
    return scroll;
}

QWidget* VipAddPage::buildBottomBody()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    // Leaves without passing a member id, which open() reports as none.
    connect(cancel, &QPushButton::clicked, this, [this] { kit::NavigateUtil::pop(this); });
    save_ = new QPushButton(QStringLiteral("保存"));
    connect(save_, &QPushButton::clicked, this, [this] { QCoro::Task<std::optional<QString>> t = save(); });
    row->addWidget(cancel);
    row->addWidget(save_);
    return bar;
}

// Copies the whole form state into the widgets. It must be called after a change made through a
// dialog or a load, since the form does not notify the page.
void VipAddPage::refresh()
{
    // The body has not been built yet, so there is nothing to fill; buildLeftBody() calls this
    // again when it is done.
    if (!name_)
        return;
    const AddOrEditVipDTO& r = form_.record();
    const bool add = form_.isAdd();
    name_->setText(r.name);
    phone_->setText(r.phone);
    male_->setChecked(r.sex == 1);
    female_->setChecked(r.sex != 1);
    birthday_->setText(r.birthday + QStringLiteral(" 📅"));
    area_->setText(form_.areaText() + kDropDown);
    address_->setText(r.address);
    email_->setText(r.email);
    // Type, level, price, growth, first points and rights cards belong to adding a member. In edit
    // mode these rows are hidden and the record keeps the values that were loaded.
    typeRow_->setVisible(add);
    typeText_->setText(form_.vipTypeText() + kDropDown);
    levelRow_->setVisible(add);
    levelStar_->setText(form_.isPaidType() ? QStringLiteral("等级<span style=\"color:#FF0000\">*</span>")
                                           : QStringLiteral("等级"));
    levelText_->setText((form_.level() ? form_.level()->vipName.value_or(QString()) : QString()) + kDropDown);
    // A paid type shows the pricing row and a free type the growth row, so at most one of the two
    // is visible.
    ruleRow_->setVisible(add && form_.isPaidType());
    ruleText_->setText(getValidity(form_.rule()) + kDropDown);
    growthRow_->setVisible(add && !form_.isPaidType());
    growth_->setText(QString::number(r.growthValue));
    scoreRow_->setVisible(add && form_.rights().giveScore);
    score_->setText(QString::number(r.score));
    tagRow_->setVisible(form_.rights().addTags);
    rightsRow_->setVisible(add && form_.rights().bindRightsCard);
    rightsText_->setText(form_.rightsCardText() + kDropDown);

    // The tag chips, each with its cross.
    QLayout* chips = tagChips_->layout();
    // takeAt() hands over the layout item, and deleting an item does not delete its widget, so
    // both are deleted. Without this the old chips would pile up beside the new ones.
    while (QLayoutItem* item = chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& tags = form_.tags();
    for (std::size_t i = 0; i < tags.size(); ++i) {
        auto* chip = new QPushButton(tags[i].text.value_or(QString()) + QStringLiteral(" ✕"));
        chip->setFixedHeight(56);
        // The position is captured by value and stays right because the chips are rebuilt after
        // each removal. With A, B and C, removing position 1 leaves A and C, and the new chip for
        // C carries 1.
        const int index = int(i);
        connect(chip, &QPushButton::clicked, this, [this, index] {
            form_.removeTag(index);
            refresh();
        });
        chips->addWidget(chip);
    }
}

QCoro::Task<void> VipAddPage::chooseType()
{
    const core::Alive alive(this);
    // A paid member can be registered only where the fee can be taken.
    std::vector<QString> types{VipAddForm::freeType};
    // An empty opener means that no payment page is available, so just the free type is offered.
    if (memberPaymentOpener())
        types.push_back(VipAddForm::paidType);
    const std::vector<QString> offered = types;
    const QString title = QStringLiteral("会员类型");
    auto chosen = co_await kit::selectOne(this, title, offered, [](const QString& t) { return t; });
    // Closing the dialog gives no choice and leaves the form as it was.
    if (!alive || !chosen)
        co_return;
    // A real change of type also takes the first level of the new list, or none if the levels have
    // not been loaded.
    form_.chooseType(*chosen);
    refresh();
}

QCoro::Task<void> VipAddPage::chooseLevel()
{
    const core::Alive alive(this);
    // The current type's list is empty when the first load failed, is still running or brought no
    // such level, so it is tried again before the dialog opens.
    if (form_.levelList().empty()) {
        co_await loadLevels();
        if (!alive)
            co_return;
    }
    // A copy, so that a load finishing while the dialog is open cannot change the levels on offer.
    const std::vector<VipLevelDto> levels = form_.levelList();
    const QString title = QStringLiteral("会员");
    auto chosen = co_await kit::selectOne(this, title, levels,
                                          [](const VipLevelDto& l) { return l.vipName.value_or(QString()); });
    if (!alive || !chosen)
        co_return;
    // For a paid level this also takes its first pricing rule, even when the same level is picked
    // again.
    form_.onLevelChange(*chosen);
    refresh();
}

QCoro::Task<void> VipAddPage::chooseRule()
{
    const core::Alive alive(this);
    // Without a level, or with a level that has no rules, this is empty and the dialog has nothing
    // to offer.
    const std::vector<VipLevelRule> rules = form_.rules();
    const QString title = QStringLiteral("定价");
    auto chosen = co_await kit::selectOne(this, title, rules,
                                          [](const VipLevelRule& r) { return getValidity(r); });
    if (!alive || !chosen)
        co_return;
    // Rules are compared by id, so picking the current one again leaves the form's copy in place.
    if (!form_.rule() || form_.rule()->id != chosen->id)
        form_.chooseRule(*chosen);
    refresh();
}

// The dialog answers with positions and not with tags, so the loaded list has to outlive the
// dialog to turn those positions back into tags.
QCoro::Task<void> VipAddPage::chooseTags()
{
    const core::Alive alive(this);
    // Shared between this coroutine and the loader: the loader fills it while the dialog is open,
    // and it is read here afterwards.
    auto loaded = std::make_shared<std::vector<VipTag>>();
    const QStringList ticked = form_.record().vipTag;
    kit::MultiSelectDialog::Loader loader = [this, loaded, ticked]() -> QCoro::Task<std::vector<kit::MultiSelectEntry>> {
        auto tags = co_await VipModel::getVipTagList(this);
        *loaded = tags.ok() ? tags.value().value_or(std::vector<VipTag>{}) : std::vector<VipTag>{};
        std::vector<kit::MultiSelectEntry> entries;
        // The entries follow the order of the loaded list, which is what makes an answered
        // position valid for it. Tags whose id is already in the record start ticked; a tag
        // without an id starts unticked.
        for (const VipTag& t : *loaded)
            entries.push_back({t.text.value_or(QString()), true, t.id && ticked.contains(*t.id)});
        co_return entries;
    };
    auto* dialog = new kit::MultiSelectDialog(QStringLiteral("标签"), std::move(loader));
    const QVariant result = co_await dialog->show(this);
    if (!alive || !result.isValid())
        co_return; // closed: the tags stay
    std::vector<VipTag> chosen;
    // Positions outside the loaded list are skipped. With positions 0 and 2 answered for A, B and
    // C, the form receives A and C.
    for (int index : result.value<QList<int>>())
        if (index >= 0 && std::size_t(index) < loaded->size())
            chosen.push_back((*loaded)[std::size_t(index)]);
    // Replaces the earlier tags, so unticking one removes it from the record.
    form_.setTagList(chosen);
    refresh();
}

// Works like chooseTags(), with a shared list filled by the loader and positions as the answer,
// but differs when the dialog is closed.
QCoro::Task<void> VipAddPage::chooseRightsCards()
{
    const core::Alive alive(this);
    auto loaded = std::make_shared<std::vector<CardTemplate>>();
    const QStringList ticked = form_.record().rightsCardModelIds;
    kit::MultiSelectDialog::Loader loader = [this, loaded,
                                             ticked]() -> QCoro::Task<std::vector<kit::MultiSelectEntry>> {
        auto cards = co_await VipModel::getRightsCardTemplateList(this);
        *loaded = cards.ok() ? cards.value().value_or(std::vector<CardTemplate>{}) : std::vector<CardTemplate>{};
        std::vector<kit::MultiSelectEntry> entries;
        for (const CardTemplate& c : *loaded)
            entries.push_back({c.fullname.value_or(QString()), true, c.id && ticked.contains(*c.id)});
        co_return entries;
    };
    auto* dialog = new kit::MultiSelectDialog(QStringLiteral("权益卡"), std::move(loader));
    const QVariant result = co_await dialog->show(this);
    if (!alive)
        co_return;
    // Closing the choice counts as choosing nothing.
    std::vector<CardTemplate> chosen;
    if (result.isValid())
        for (int index : result.value<QList<int>>())
            if (index >= 0 && std::size_t(index) < loaded->size())
                chosen.push_back((*loaded)[std::size_t(index)]);
    // Runs for a closed dialog too, with an empty list, which clears both the ids and the text
    // shown.
    form_.setRightsCards(chosen);
    refresh();
}

QCoro::Task<void> VipAddPage::chooseArea()
{
    const core::Alive alive(this);
    const AddOrEditVipDTO& r = form_.record();
    // The picker opens on the area now in the record; its keys are the same four that the answer
    // is read by below.
    kit::CityAddress start;
    start[QStringLiteral("province")] = r.province;
    start[QStringLiteral("city")] = r.city;
    start[QStringLiteral("district")] = r.district;
    start[QStringLiteral("street")] = r.street;
    // The callback belongs to the picker and may be called when the page is gone; the pointer is
    // null by then, and the callback does nothing.
    QPointer<VipAddPage> self(this);
    kit::CityPicker::OnConfirm onConfirm = [self](const kit::CityAddress& a) {
        if (!self)
            return;
        // The picker's map gives an empty text for a missing street, which is passed on as none.
        const QString street = a.value(QStringLiteral("street"));
        self->form_.chooseArea(a.value(QStringLiteral("province")), a.value(QStringLiteral("city")),
                               a.value(QStringLiteral("district")),
                               street.isEmpty() ? std::nullopt : std::optional<QString>(street));
        self->refresh();
    };
    co_await kit::CityPicker::open(this, start, onConfirm);
    if (alive)
        refresh();
}

void VipAddPage::chooseBirthday()
{
    // A birthday that is empty or cannot be read opens the picker on today.
    const auto read = core::DateUtil::getDateTime(form_.record().birthday);
    const QDate initial = read && read->isValid() ? read->date() : QDate::currentDate();
    QPointer<VipAddPage> self(this);
    kit::DatePicker::showDatePicker(this, initial, [self](const std::optional<QDate>& date) {
        // No date means that the picker was left without a choice, and the old birthday stays.
        if (!self || !date)
            return;
        self->form_.record().birthday = date->toString(QStringLiteral("yyyy-MM-dd"));
        self->refresh();
    });
}

// Completes with the member's id, or with none when the check fails, the save fails, the payment
// is not made or another save is running. In all of these cases but a closed page the form stays
// open for another try.
QCoro::Task<std::optional<QString>> VipAddPage::save()
{
    // A second click while the first save is waiting would send the member twice, so it is dropped
    // here.
    if (saving_)
        co_return std::nullopt;
    // This must come before needsPayment(): the check fills the level, price and vipType that the
    // choice between the two ways depends on.
    if (const auto failure = form_.checkRequest(formStoreId())) {
        kit::ZeltoToast::show(this, *failure);
        co_return std::nullopt;
    }
    const core::Alive alive(this);
    saving_ = true;
    std::optional<QString> id;
    if (form_.needsPayment()) {
        id = co_await payAndSave();
    } else {
        // A copy goes out, so edits made while the request is running do not change what is sent.
        AddOrEditVipDTO record = form_.record();
        auto saved = co_await VipModel::addOrEditVip(this, std::move(record));
        if (!alive)
            co_return std::nullopt;
        // An error marked as reported has already been shown, so just the others get a message
        // here.
        if (saved.ok())
            id = saved.value();
        else if (!saved.error().reported)
            kit::ZeltoToast::show(this, saved.error().message);
    }
    if (!alive)
        co_return id;
    // Released on failure as well, or "保存" would stay dead after the first failed try.
    saving_ = false;
    if (!id)
        co_return std::nullopt;
    // The form is read before the route is removed, because the page cannot be used after that.
    const bool add = form_.isAdd();
    const bool showDetail = add && form_.rights().view;
    kit::ZeltoToast::show(this, add ? QStringLiteral("添加成功") : QStringLiteral("保存成功"));
    // Without a parent, window() would be the page itself, which is about to go, so null is passed
    // to the detail page instead.
    QWidget* over = parentWidget() ? window() : nullptr;
    // Its own route, whatever was opened over it meanwhile (the sale
    // screen's member refresh): the page is gone from here on.
    if (kit::Navigator* nav = kit::Navigator::of(this))
        nav->removeRoute(this, *id);
    // The detail page opens after adding, when the view right is granted and an opener is
    // registered. Its task runs on by itself, and save() does not wait for it.
    if (showDetail && memberPageOpeners().vipDetail) {
        auto opener = memberPageOpeners().vipDetail;
        QCoro::Task<void> detail = opener(over, *id);
    }
    co_return id;
}

// Hands the payment page what it shows, a function that builds the registration from the payments,
// and a function that receives the answer. It completes with the new member's id, or with none
// when there is no opener, the payment is not completed or the page is gone.
QCoro::Task<std::optional<QString>> VipAddPage::payAndSave()
{
    const core::Alive alive(this);
    auto opener = memberPaymentOpener();
    if (!opener)
        co_return std::nullopt;
    const AddOrEditVipDTO& r = form_.record();
    MemberPaymentRequest request;
    request.name = r.name;
    request.phone = r.phone;
    request.levelName = r.levelName;
    request.priceText = r.priceStr;
    // The end date shown is worked out from the rule's validity in months, counted from now.
    request.validityEnd = VipLevelPrice::validityEnd(r.validity, QDateTime::currentDateTime());
    request.due = r.moneyReceived;
    // Shared with the posted callback, which stores the id in it; it is read below once the
    // payment page is done.
    auto savedId = std::make_shared<std::optional<QString>>();
    // A copy taken before the payment page opens: the record that is posted is the one whose price
    // is shown there, even if the form changes later.
    AddOrEditVipDTO base = r;
    request.post = [base](std::vector<model::PaymentDto> lines, std::optional<settings::StoreEtype> salesman,
                          QString) -> QCoro::Task<MemberPost> {
        // Each call starts from the same base, so payments and salesman of an earlier call do not
        // carry over.
        AddOrEditVipDTO record = base;
        record.etypeId = salesman ? salesman->etypeId : std::nullopt;
        record.efullname = salesman ? salesman->etypeName : std::nullopt;
        std::vector<model::PaymentDto> payments;
        // Lines without a positive amount are left out: amounts of 100, 0 and 50 give two
        // payments. If none remains, the record carries an empty list and not null.
        for (model::PaymentDto& p : lines)
            if (p.currencyAtypeTotalValue() > core::Decimal(0))
                payments.push_back(std::move(p));
        record.payment = std::move(payments);
        // Without a store both ids stay null in the body.
        if (const auto store = settings::SpTool::getStoreInfo()) {
            record.btypeId = store->btypeId;
            record.otypeId = store->otypeId;
        }
        MemberPost p;
        p.kind = MemberPostKind::Registration;
        p.phone = record.phone;
        // The body is written last, after salesman, payments and store are in the record; later
        // changes to the record would not reach it.
        p.body = record.toJson();
        co_return p;
    };
    request.posted = [savedId](MemberPostAnswer answer) -> QCoro::Task<void> {
        *savedId = answer.memberId;
        co_return;
    };
    // One number for the registration however often it is paid for: a
    // payment left open is found by the next one even after the phone was
    // edited.
    if (paymentNo_.isEmpty())
        paymentNo_ = MemberPost::newRegistrationNo(QDateTime::currentMSecsSinceEpoch());
    // The member has no id yet, so that argument is empty and the stored number tells this
    // registration apart.
    request.flightCode = MemberPost::flightCode(MemberPostKind::Registration, QString(), paymentNo_);
    const bool done = co_await opener(this, std::move(request));
    // When the payment is given up, paymentNo_ stays set for the next try on this page.
    if (!alive || !done)
        co_return std::nullopt;
    // Can still be none after a completed payment, if the answer carried no member id; save() then
    // leaves the page open.
    co_return *savedId;
}

} // namespace member
