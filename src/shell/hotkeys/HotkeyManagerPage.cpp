/*
 * Lets the cashier edit the hotkey map in a dialog, working on a copy held by editor_ until it is
 * confirmed. A tap on a box goes to the editor, and refresh then copies the editor's state back
 * into the boxes, so the boxes hold no state of their own that matters. A recorded combination
 * goes through onHotkeyChange, which may wait for an answer about a clash before it changes the
 * map. save puts the map into freshly read settings, registers the hotkeys and closes the dialog.
 */
#include "shell/hotkeys/HotkeyManagerPage.h"

#include "core/Alive.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "settings/SpTool.h"
#include "shell/hotkeys/HotkeyKeyBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace shell {

using kit::ScreenAdapter;
using settings::HotKey;
using settings::HotkeyType;

namespace {

// Settings that cannot be read give an empty map, so the page still opens, with no combinations to
// show. The exception stops here because the constructor calls this while it initialises editor_.
HotkeyEditor::Map storedHotkeys()
{
    try {
        return settings::SpTool::getSetting().hotkeyMap;
    } catch (const std::exception& e) {
        qWarning("hotkey page: the till settings cannot be read: %s", e.what());
        return {};
    }
}

QWidget* hotkeyDivider()
{
    auto* line = new QWidget;
    line->setFixedHeight(std::max(1, ScreenAdapter::hi(2)));
    // A plain QWidget does not paint its palette's Window colour unless this is set; without it
    // the line would be invisible.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFD0D0D0u));
    line->setPalette(pal);
    return line;
}

} // namespace

HotkeyManagerPage::HotkeyManagerPage(QWidget* parent) : kit::BaseGoodsDialog(parent), editor_(storedHotkeys())
{
    setObjectName(QStringLiteral("HotkeyManagerPage"));
    titleDivider = hotkeyDivider();
}

double HotkeyManagerPage::dialogWidth() const { return ScreenAdapter::w(1000); }
double HotkeyManagerPage::dialogHeight() const { return ScreenAdapter::h(540); }

// Gives null for an action without a box, which is the case for all of them until buildContent has
// run.
HotkeyKeyBox* HotkeyManagerPage::keyBox(HotkeyType type) const
{
    const auto it = boxes_.find(type);
    return it == boxes_.end() ? nullptr : it->second;
}

QWidget* HotkeyManagerPage::buildContent()
{
    auto* area = new QWidget;
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int i = 0; i < int(settings::kHotkeyTypes.size()); ++i) {
        auto* cell = buildHotkeyWidget(i);
        cell->setFixedHeight(ScreenAdapter::hi(80));
        // Fills the grid row by row: index 4 lands in row 1, column 1.
        grid->addWidget(cell, i / 3, i % 3);
    }
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    column->addLayout(grid);
    column->addStretch(1);

    auto* hint = new QLabel(QStringLiteral("快捷键设置支持ALT/CTRL+字母/数字"), area);
    hint->setObjectName(QStringLiteral("hotkeyHint"));
    QPalette pal = hint->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    hint->setPalette(pal);
    auto* hintRow = new QHBoxLayout;
    const QMargins pad = dialogPadding();
    hintRow->setContentsMargins(pad.left(), 0, pad.right(), ScreenAdapter::hi(10));
    hintRow->addWidget(hint);
    column->addLayout(hintRow);
    column->addWidget(hotkeyDivider());
    column->addWidget(buildBottomButtons());
    // Has to come after the grid is built, since buildHotkeyWidget fills boxes_ and refresh goes
    // through that map.
    refresh();
    return area;
}

QWidget* HotkeyManagerPage::buildHotkeyWidget(int index)
{
    const HotkeyType type = settings::kHotkeyTypes[std::size_t(index)];
    auto* cell = new QWidget;
    auto* row = new QHBoxLayout(cell);
    const QMargins pad = dialogPadding();
    row->setContentsMargins(pad.left(), 0, pad.right(), 0);
    row->setSpacing(0);
    auto* label = new QLabel(settings::hotkeyLabel(type), cell);
    label->setFixedWidth(ScreenAdapter::wi(80));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = label->font();
    f.setPixelSize(std::max(1, qRound(ScreenAdapter::sp(18))));
    f.setBold(true);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(0xFF333333u));
    label->setPalette(pal);

    auto* box = new HotkeyKeyBox([this, type] { tapKeyBox(type); }, cell);
    box->setObjectName(QStringLiteral("hotkeyBox_") + settings::hotkeyName(type));
    box->setFixedSize(ScreenAdapter::wi(150), ScreenAdapter::hi(46));
    connect(box, &kit::HotkeyRecorder::recorded, this, [this, type](const HotKey& combination) {
        // A combination counts only while its action is still the selected one; one that arrives
        // after the selection has moved is dropped. The empty continuation lets the task run on
        // without being awaited.
        if (editor_.selected() == type)
            onHotkeyChange(type, combination).then([] {});
    });
    boxes_[type] = box;

    // The stretches spread the cells over the dialog's width: column 0 has one only behind it and
    // sits at the left, column 1 has one on both sides and is centred, column 2 has one only in
    // front and sits at the right.
    const int column = index % 3;
    if (column != 0)
        row->addStretch(1);
    row->addWidget(label);
    row->addSpacing(ScreenAdapter::wi(20));
    row->addWidget(box);
    if (column != 2)
        row->addStretch(1);
    return cell;
}

QWidget* HotkeyManagerPage::buildBottomButtons()
{
    auto* bar = new QWidget;
    bar->setFixedHeight(ScreenAdapter::hi(80));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, ScreenAdapter::wi(20), 0);
    row->setSpacing(0);
    row->addStretch(1);
    auto button = [](const QString& text, QColor background, std::optional<QColor> border, QColor textColor,
                     std::function<void()> onTap) {
        kit::ZeltoButtonOptions o;
        o.text = text;
        o.width = ScreenAdapter::w(120);
        o.height = ScreenAdapter::h(60);
        o.borderRadius = ScreenAdapter::w(4);
        o.fontSize = ScreenAdapter::sp(26);
        o.backgroundColor = background;
        o.textColor = textColor;
        o.foregroundColor = textColor;
        if (border) {
            o.borderColor = *border;
            o.outLineWidth = ScreenAdapter::w(2);
        }
        o.onPressed = std::move(onTap);
        // A border colour also selects the button type: with one the button is outlined, without
        // one it is filled.
        auto* b = new kit::ZeltoButton(border ? kit::ZeltoButtonType::outlinedButton : kit::ZeltoButtonType::elevatedButton,
                                       o);
        b->setFixedHeight(ScreenAdapter::hi(60));
        return b;
    };
    cancel_ = button(QStringLiteral("取消"), Qt::white, QColor::fromRgba(0xFF999999u), QColor::fromRgba(0xFF333333u),
                     [this] { closeDialog(); });
    cancel_->setObjectName(QStringLiteral("hotkeyCancel"));
    confirm_ = button(QStringLiteral("确定"), QColor::fromRgba(0xFF4679FCu), std::nullopt, Qt::white, [this] { save(); });
    confirm_->setObjectName(QStringLiteral("hotkeyConfirm"));
    row->addWidget(cancel_);
    row->addSpacing(ScreenAdapter::wi(30));
    row->addWidget(confirm_);
    return bar;
}

void HotkeyManagerPage::tapKeyBox(HotkeyType type)
{
    editor_.tap(type);
    refresh();
}

// Brings each box in line with the editor. The order of the boxes does not matter for the focus,
// because setSelected(false) clears it only from a box that holds it and so cannot take it from
// the newly selected one.
void HotkeyManagerPage::refresh()
{
    for (const auto& [type, box] : boxes_) {
        box->setLabel(editor_.keyLabel(type));
        box->setSelected(editor_.selected() == type);
    }
}

// Takes the combination by value: the coroutine can be suspended at the clash question, and by
// then a reference to the signal's argument would no longer be valid. An invalid combination only
// shows a message, a clash asks first, and a verdict other than these two needs no more work here
// than the final refresh.
QCoro::Task<void> HotkeyManagerPage::onHotkeyChange(HotkeyType type, HotKey combination)
{
    const core::Alive alive(this);
    const auto recording = editor_.record(type, combination);
    if (recording.verdict == HotkeyEditor::Verdict::Invalid) {
        kit::ZeltoToast::show(this, HotkeyEditor::kInvalidMessage);
    } else if (recording.verdict == HotkeyEditor::Verdict::Clash) {
        // No further recording while the question is open.
        if (auto* box = keyBox(type))
            box->setSelected(false);
        kit::ConfirmDialogOptions o;
        o.title = QStringLiteral("快捷键冲突");
        o.content = HotkeyEditor::clashText(combination, *recording.other);
        const QStringList labels{QStringLiteral("覆盖"), QStringLiteral("取消")};
        const QVariant answer = co_await kit::DialogUtil::showConfirmDialog(this, labels, o);
        // The page may be destroyed while the question is open, so nothing of it may be touched
        // before this check.
        if (!alive)
            co_return;
        // The answer is an index into labels, so 0 means "覆盖". An invalid answer, like "取消",
        // leaves the map as it was.
        if (answer.isValid() && answer.toInt() == 0)
            editor_.override(type, combination, *recording.other);
    }
    // Each recording ends with nothing selected: the next attempt selects again.
    editor_.deselect();
    refresh();
}

void HotkeyManagerPage::save()
{
    try {
        // Reads the settings again rather than keeping those from the constructor, so that only
        // the hotkey map is replaced and changes made elsewhere since the page opened are kept.
        settings::SettingDto setting = settings::SpTool::getSetting();
        setting.hotkeyMap = editor_.map();
        settings::SpTool::saveSetting(setting).then([](bool) {});
    } catch (const std::exception& e) {
        qWarning("hotkey page: the hotkeys cannot be saved: %s", e.what());
        kit::ZeltoToast::show(this, QStringLiteral("快捷键保存失败"));
        // After an exception the page stays open with the edited map intact, and the hotkeys are
        // not registered anew.
        return;
    }
    kit::HotkeyManager::registerAllHotkey();
    closeDialog(true);
}

// Without a navigator around the context no page is created and the result is an invalid QVariant.
// Otherwise the content is built before the dialog is shown, and the caller gets the dialog's
// result.
QCoro::Task<QVariant> showHotkeyManagerPage(QWidget* context)
{
    auto* nav = kit::Navigator::of(context);
    if (!nav)
        co_return QVariant();
    // A tap beside the box closes it like "取消".
    kit::DialogOptions options;
    options.barrierDismissible = true;
    auto* page = new HotkeyManagerPage;
    page->ensureBuilt();
    const QVariant result = co_await nav->showDialog(page, options);
    co_return result;
}

} // namespace shell
