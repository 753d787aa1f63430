/*
 * Builds the settings page for the customer display and carries out its rules. A tap runs a page
 * action or a model setter; the setter updates its fields, emits changed, stores the settings and
 * drives the display. The page answers changed by discarding its rows and building them again from
 * the model, so the widgets hold no state of their own. Picking files and asking for a period are
 * coroutines behind replaceable functions, and both check that the page still exists before they
 * touch the model. Lists are changed and saved before a file is removed, because removal looks at
 * what the lists still name.
 */
#include "shell/display/ScreenSettingPage.h"

#include "core/Alive.h"
#include "core/StringUtil.h"
#include "devices/display/SecondaryScreen.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/gallery/PhotoPicker.h"
#include "kit/icons/IconFont.h"
#include "kit/settings/SettingRows.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "settings/SettingDto.h"
#include "settings/SpTool.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell::display {
namespace {

using devices::display::MediaFolder;
using devices::display::MediaKind;
using devices::display::SecondaryScreenPlugin;
using devices::display::SecondaryWindows;
using kit::ScreenAdapter;

// Upper end of the period in seconds. Loading, the setter, the text parser and the dialog all
// clamp to it, so they must keep sharing this one constant.
constexpr int kMaxPeriod = 60;
// Design units, not pixels: both sizes go through du before use.
constexpr double kTile = 116;
constexpr double kLabelWidth = 210;

// The floor of 1 keeps a small scale from rounding a size or an icon down to nothing.
int du(double v) { return std::max(1, ScreenAdapter::wi(v)); }

// The colour is 0xAARRGGBB, so the leading FF is needed: without it the text would be fully
// transparent.
QLabel* screenText(const QString& value, double size, QRgb color = 0xFF333333, bool bold = false)
{
    auto* l = new QLabel(value);
    QFont f = l->font();
    // Qt refuses pixel sizes of zero or less; the floor of 8 also keeps small screens readable.
    f.setPixelSize(std::max(8, qRound(ScreenAdapter::sp(size))));
    f.setBold(bold);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgba(color));
    l->setPalette(p);
    return l;
}

// Grey text with red parts, as the hints write them.
QLabel* hint(const std::vector<std::pair<QString, bool>>& parts)
{
    // Each part is escaped, so a "<" in a text stays a character. Both values go into one arg
    // call, which fills the two places in a single pass and leaves any "%1" inside a text alone.
    QString html;
    for (const auto& [text, red] : parts)
        html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                    .arg(red ? QStringLiteral("#E11111") : QStringLiteral("#999999"), text.toHtmlEscaped());
    QLabel* l = screenText(html, 24);
    // The spans carry the colours, so they win over the default colour that screenText put in the
    // palette.
    l->setTextFormat(Qt::RichText);
    l->setWordWrap(true);
    return l;
}

// A widget that reports a tap.
class Tappable : public QWidget {
public:
    explicit Tappable(std::function<void()> onTap) : onTap_(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Acts on release, not on press: sliding off the widget before letting go cancels the tap.
        // An empty callback is allowed and does nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

// The add tile: a dotted rounded frame with the upload icon over "点击上传".
class AddTile : public Tappable {
public:
    explicit AddTile(std::function<void()> onTap) : Tappable(std::move(onTap))
    {
        setObjectName(QStringLiteral("addTile"));
        setFixedSize(du(kTile), du(kTile));
        auto* v = new QVBoxLayout(this);
        v->setAlignment(Qt::AlignCenter);
        v->addWidget(new kit::IconFont(kit::IconNames::shangchuan, du(36)), 0, Qt::AlignHCenter);
        v->addWidget(screenText(QStringLiteral("点击上传"), 20, 0xFF2288FC), 0, Qt::AlignHCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(0xCC, 0xCC, 0xCC));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        // Drawn one pixel inside the widget, since a line along the very edge would be partly cut
        // off.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
};

// A picture or video tile with its delete icon on the top right corner.
QWidget* mediaTile(const QString& picture, bool isVideo, std::function<void()> onDelete)
{
    // The holder is half an icon larger than the picture in both directions, which leaves room for
    // the delete icon to overhang the corner. At one pixel per unit the picture is 116 wide, the
    // icon 30 and the holder 131; the picture starts at y 15 and the icon covers x 101 to 131.
    auto* holder = new QWidget;
    holder->setObjectName(isVideo ? QStringLiteral("videoTile") : QStringLiteral("pictureTile"));
    const int size = du(kTile);
    const int icon = du(30);
    holder->setFixedSize(size + icon / 2, size + icon / 2);
    auto* face = new QLabel(holder);
    face->setGeometry(0, icon / 2, size, size);
    face->setAlignment(Qt::AlignCenter);
    if (isVideo) {
        face->setStyleSheet(QStringLiteral("background:#F2F4F7; border-radius:8px;"));
        // The play mark.
        face->setText(QStringLiteral("\u25B6"));
    } else {
        // A picture that can't be read leaves the face blank, but the tile is still built, so the
        // entry can be deleted.
        const QImage image = MediaFolder::readPicture(picture);
        if (!image.isNull())
            face->setPixmap(QPixmap::fromImage(image.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                                                   .copy(0, 0, size, size)));
    }
    auto* remove = new Tappable(std::move(onDelete));
    remove->setParent(holder);
    remove->setObjectName(QStringLiteral("deleteTile"));
    remove->setGeometry(size + icon / 2 - icon, 0, icon, icon);
    auto* x = new kit::IconFont(kit::IconNames::shanchu_2, icon, {}, remove);
    // The icon covers the whole delete area; letting the mouse through hands the tap to the widget
    // with the callback.
    x->setAttribute(Qt::WA_TransparentForMouseEvents);
    return holder;
}

QWidget* labelledRow(const QString& title, QWidget* content)
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(du(51), du(20), du(39), du(20));
    QLabel* t = screenText(title, 30, 0xFF333333, true);
    t->setFixedWidth(du(kLabelWidth));
    // Top alignment keeps the title beside the first line when the content is taller than the
    // text.
    h->addWidget(t, 0, Qt::AlignTop);
    h->addWidget(content, 1);
    return row;
}

// Closing the gallery and choosing nothing both give nullopt. If no chosen item has an id the
// result is an empty list instead, so the caller has to test for both.
QCoro::Task<std::optional<QStringList>> pickFromGallery(QWidget* context, int maxCount, MediaKind kind)
{
    auto chosen = co_await kit::PhotoPicker::pickAsset(
        context, maxCount, kind == MediaKind::video ? kit::PickType::onlyVideo : kit::PickType::onlyImage);
    if (!chosen || chosen->empty())
        co_return std::nullopt;
    // The desktop gallery names its items by their file's path.
    QStringList files;
    for (const auto& item : *chosen) {
        if (item.id && !item.id->isEmpty())
            files << *item.id;
    }
    co_return files;
}

} // namespace

// Out of range numbers go to the nearest end: "75" gives 60 and "-3" gives 0. Text that is no
// number gives 0, and so does one too long for a long long, which fails to parse rather than
// clamping to 60.
int clampPeriodText(const QString& text)
{
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    return static_cast<int>(std::clamp<long long>(value, 0, kMaxPeriod));
}

// ---- the rules ----

ScreenSettingModel::ScreenSettingModel(QObject* parent) : QObject(parent)
{
    // If the settings can't be read, the defaults from the class stay: display off, no media, 10
    // seconds.
    try {
        const settings::SettingDto s = settings::SpTool::getSetting();
        enabled_ = s.enableSecondScreen;
        pictures_ = s.secondaryScreenPictureUrls;
        thumbnails_ = s.secondaryScreenThumbnailUrls;
        video_ = s.secondaryVideoUrl;
        carousel_ = s.isCarousel;
        // Clamped as a long long before the cast, so a huge stored value can't wrap around in the
        // int.
        period_ = static_cast<int>(std::clamp<long long>(s.bannerTime, 0, kMaxPeriod));
    } catch (const std::exception& e) {
        qWarning("display settings not readable: %s", e.what());
    }
}

bool ScreenSettingModel::hasVideo() const { return core::StringUtil::isNotEmpty(video_); }

// Shows or hides the window even when storing fails; the failure is only logged.
void ScreenSettingModel::setEnabled(bool on)
{
    enabled_ = on;
    emit changed();
    if (on)
        SecondaryWindows::showSecondaryWindow();
    else
        SecondaryWindows::hideSecondaryWindow();
    try {
        // Reads the stored settings afresh and changes one field, so that the rest is written back
        // as it was.
        settings::SettingDto s = settings::SpTool::getSetting();
        s.enableSecondScreen = on;
        settings::SpTool::saveSetting(s);
    } catch (const std::exception& e) {
        qWarning("display settings not stored: %s", e.what());
    }
}

void ScreenSettingModel::setPeriod(int period)
{
    // Clamping comes before the comparison: asking for 75 while the period is 60 counts as no
    // change and saves nothing.
    period = std::clamp(period, 0, kMaxPeriod);
    if (period == period_)
        return;
    period_ = period;
    emit changed();
    saveAndShow();
}

void ScreenSettingModel::removePicture(int index)
{
    // An index outside the list is ignored, without a signal or a save.
    if (index < 0 || index >= pictures_.size())
        return;
    // The equal entry at the same index is preferred, which matters when a picture is listed
    // twice: with a, b, a in both lists and index 2, the last thumbnail goes and the orders still
    // match. Only when that entry differs is the first equal one looked up; if there is none, the
    // thumbnails stay as they are.
    const QString picture = pictures_.takeAt(index);
    // The thumbnail that belongs to it: the first equal entry.
    const qsizetype thumb = index < thumbnails_.size() && thumbnails_.at(index) == picture ? index : thumbnails_.indexOf(picture);
    QString thumbnail;
    if (thumb >= 0)
        thumbnail = thumbnails_.takeAt(thumb);
    emit changed();
    saveAndShow();
    // Comes after the save and the update of the display, so neither still refers to the file when
    // it goes. A second entry with the same path keeps the file.
    dropFileIfUnused(picture);
    if (!thumbnail.isEmpty() && thumbnail != picture)
        dropFileIfUnused(thumbnail);
}

void ScreenSettingModel::removeVideo()
{
    // The path is kept aside because video_ has to be empty before the file can count as unused.
    const QString video = video_;
    video_.clear();
    emit changed();
    saveAndShow();
    dropFileIfUnused(video);
}

// A video replaces the present one, while pictures are added to the list. A failure other than
// size gives no message and leaves that file out.
QString ScreenSettingModel::takePicked(MediaKind kind, const QStringList& files)
{
    std::optional<QString> store;
    if (auto info = settings::SpTool::getStoreInfo())
        store = info->otypeId;
    QStringList taken;
    QString message;
    if (kind == MediaKind::video) {
        if (files.isEmpty())
            return {};
        // Checked before importing, to spare a copy that would be refused. A file of exactly the
        // limit passes.
        if (QFileInfo(files.front()).size() > devices::display::kMaxMediaBytes)
            return QStringLiteral("选取的视频过大");
        const auto copy = MediaFolder::importFile(files.front(), kind, store);
        if (copy.failure == MediaFolder::Failure::tooLarge)
            return QStringLiteral("选取的视频过大");
        // The import failed, so the present video stays in place.
        if (copy.path.isEmpty())
            return {};
        // The old file is dropped only after the new path is saved and shown. If the import
        // returned the same path, nothing is dropped.
        const QString old = video_;
        video_ = copy.path;
        emit changed();
        saveAndShow();
        if (old != video_)
            dropFileIfUnused(old);
        return {};
    }
    for (const QString& file : files) {
        // pictures_ doesn't change inside the loop, so the room stays fixed while taken grows.
        // With 3 pictures stored there is room for 2, and a third good file is never imported.
        // Files that fail use up no room.
        if (taken.size() >= picturesLeft())
            break;
        if (file.isEmpty())
            continue;
        const auto copy = MediaFolder::importFile(file, kind, store);
        // One file that is too large doesn't stop the others, and several of them still give a
        // single message.
        if (copy.failure == MediaFolder::Failure::tooLarge)
            message = QStringLiteral("选取的图片过大");
        if (!copy.path.isEmpty())
            taken << copy.path;
    }
    if (!taken.isEmpty()) {
        // The same paths go into both lists, which keeps them in step for removePicture. The whole
        // batch costs one signal and one save.
        pictures_ << taken;
        thumbnails_ << taken;
        emit changed();
        saveAndShow();
    }
    return message;
}

void ScreenSettingModel::saveAndShow()
{
    try {
        // Starts from the stored settings, so fields this model doesn't hold survive the save.
        // carousel_ has no setter here and goes back as it was loaded.
        settings::SettingDto s = settings::SpTool::getSetting();
        s.secondaryScreenPictureUrls = pictures_;
        s.secondaryScreenThumbnailUrls = thumbnails_;
        s.secondaryVideoUrl = video_;
        s.bannerTime = period_;
        s.isCarousel = carousel_;
        s.enableSecondScreen = enabled_;
        settings::SpTool::saveSetting(s);
    } catch (const std::exception& e) {
        qWarning("display settings not stored: %s", e.what());
    }
    // Runs even if storing failed: the display then follows the model although the settings on
    // disk do not.
    SecondaryScreenPlugin::showImageAndVideo(period_, pictures_, video_);
}

void ScreenSettingModel::dropFileIfUnused(const QString& path)
{
    // Callers must take the path out of the fields first, or this check keeps the file. An empty
    // path, as when there was no video, ends here too.
    if (path.isEmpty() || pictures_.contains(path) || thumbnails_.contains(path) || video_ == path)
        return;
    // Only copies of our own go; anything else is just forgotten.
    MediaFolder::removeFile(path);
}

// ---- the page ----

ScreenSettingPage::ScreenSettingPage(QWidget* parent)
    : QWidget(parent), model_(new ScreenSettingModel(this)), picker_(pickFromGallery), periodAsker_(SwitchPeriodBody::ask)
{
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setAlignment(Qt::AlignTop);
    connect(model_, &ScreenSettingModel::changed, this, &ScreenSettingPage::rebuild);
    // The model loaded its settings before the connection was made, so the first build has to be
    // asked for.
    rebuild();
}

// isHidden tells whether the part itself was switched off. isVisible would also be false while the
// page is not on screen.
bool ScreenSettingPage::showsAdvertising() const { return advertising_ && !advertising_->isHidden(); }

// Runs inside the model's changed signal, thus before the new values are saved, and reads nothing
// but the model.
void ScreenSettingPage::rebuild()
{
    while (QLayoutItem* item = body_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            // Deletion has to wait for the event loop: a tap on a delete tile leads through the
            // model back to here, and deleting that tile now would destroy the callback still
            // running in it. Hiding and detaching make the old rows vanish at once.
            w->deleteLater();
        }
        delete item;
    }
    kit::SettingTitleOptions switchRow;
    switchRow.hasDivider = false;
    switchRow.value = model_->enabled();
    switchRow.onChanged = [this](bool on) { model_->setEnabled(on); };
    body_->addWidget(kit::buildPageContainer(kit::buildSettingTitle(QStringLiteral("启用副屏"), switchRow)));

    pictureTiles_ = 0;
    addPictureTile_ = false;
    advertising_ = new QWidget;
    auto* ads = new QVBoxLayout(advertising_);
    ads->setContentsMargins(0, 0, 0, 0);
    body_->addWidget(advertising_);
    // Set only after the part has its parent, since showing a parentless widget would open it as a
    // window. When the display is off the rows are still built, just hidden.
    advertising_->setVisible(model_->enabled());
    // In a page already on screen, a layout shows added widgets only on a later turn of the event
    // loop; this shows the switch row at once.
    body_->itemAt(0)->widget()->show();

    // Pictures.
    auto* pictureCard = new QWidget;
    auto* pc = new QVBoxLayout(pictureCard);
    pc->addWidget(kit::buildSettingTitle(QStringLiteral("图片广告")));
    auto* strip = new QWidget;
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->setAlignment(Qt::AlignLeft);
    const QStringList pictures = model_->pictures();
    // A stored list may be longer than the limit; the extra entries get no tile but stay in the
    // model.
    for (int i = 0; i < pictures.size() && i < ScreenSettingModel::kMaxPictures; ++i) {
        // The thumbnail list can be shorter or hold an empty entry; the picture itself then serves
        // as the thumbnail.
        const QString thumb = i < model_->thumbnails().size() ? model_->thumbnails().at(i) : pictures.at(i);
        // Capturing the index is sound because a change to the list rebuilds all tiles with new
        // indexes.
        stripRow->addWidget(mediaTile(thumb.isEmpty() ? pictures.at(i) : thumb, false, [this, i] { model_->removePicture(i); }));
        ++pictureTiles_;
    }
    if (model_->showsAddPictureTile()) {
        stripRow->addWidget(new AddTile([this] { pick(MediaKind::image); }));
        addPictureTile_ = true;
    }
    pc->addWidget(labelledRow(QStringLiteral("上传图片"), strip));
    pc->addWidget(hint({{QStringLiteral("建议图片尺寸为"), false},
                        {QStringLiteral("686*600"), true},
                        {QStringLiteral("；支持JPG、JPEG、BMP、PNG格式，大小不超过5MB，限"), false},
                        {QStringLiteral("5"), true},
                        {QStringLiteral("张"), false}}));
    auto* periodLine = new QWidget;
    auto* pl = new QHBoxLayout(periodLine);
    pl->setContentsMargins(0, 0, 0, 0);
    // Only looks like an input field: the number is a label, and the tap opens the dialog where it
    // is edited.
    auto* box = new Tappable([this] { editPeriod(); });
    box->setObjectName(QStringLiteral("periodBox"));
    box->setFixedSize(du(120), du(56));
    box->setStyleSheet(QStringLiteral("border:1px solid #DDDDDD;"));
    auto* boxLayout = new QHBoxLayout(box);
    QLabel* periodText = screenText(QString::number(model_->period()), 28);
    periodText->setAlignment(Qt::AlignCenter);
    boxLayout->addWidget(periodText);
    pl->addWidget(box);
    pl->addWidget(screenText(QStringLiteral("秒播放下一张图片"), 28));
    pl->addWidget(screenText(QStringLiteral(" （最长60s，不滚动请设置0s）"), 28, 0xFF999999));
    pl->addStretch(1);
    pc->addWidget(labelledRow(QStringLiteral("滚动时长"), periodLine));
    ads->addWidget(kit::buildPageContainer(pictureCard));

    // Video.
    auto* videoCard = new QWidget;
    auto* vc = new QVBoxLayout(videoCard);
    vc->addWidget(kit::buildSettingTitle(QStringLiteral("视频广告")));
    // There is one place for a video, so it holds either the delete tile or the add tile. The
    // picture path is empty because a video tile doesn't read it.
    QWidget* videoTile = model_->hasVideo() ? mediaTile(QString(), true, [this] { model_->removeVideo(); })
                                            : static_cast<QWidget*>(new AddTile([this] { pick(MediaKind::video); }));
    auto* videoHolder = new QWidget;
    auto* vh = new QHBoxLayout(videoHolder);
    vh->setContentsMargins(0, 0, 0, 0);
    vh->addWidget(videoTile);
    vh->addStretch(1);
    vc->addWidget(labelledRow(QStringLiteral("上传视频"), videoHolder));
    vc->addWidget(hint({{QStringLiteral("视频不超过"), false},
                        {QStringLiteral("60s"), true},
                        {QStringLiteral("；支持AVI、MP4、3GP、WMV格式，大小不超过5MB，建议尺寸1920*1080，限"), false},
                        {QStringLiteral("1"), true},
                        {QStringLiteral("个"), false}}));
    ads->addWidget(kit::buildPageContainer(videoCard));
    ads->addWidget(screenText(QStringLiteral("特别说明：有图片也有视频的情况下，先滚动图片，所有图片都展示完后再播放视频，依次交替展示"),
                         24, 0xFF999999));
}

QCoro::Task<void> ScreenSettingPage::pick(MediaKind kind)
{
    // The page may be destroyed while the gallery is open. After the co_await, alive must be
    // tested before any member is used.
    const core::Alive alive(this);
    // A video always asks for one file; for pictures it is the room left, and with no room the
    // gallery isn't opened.
    const int maxCount = kind == MediaKind::video ? 1 : model_->picturesLeft();
    if (maxCount <= 0)
        co_return;
    const auto files = co_await picker_(this, maxCount, kind);
    // A pick that ends after the page was closed changes nothing.
    if (!alive || !files || files->isEmpty())
        co_return;
    const QString message = model_->takePicked(kind, *files);
    if (!message.isEmpty())
        kit::ZeltoToast::show(this, message);
}

QCoro::Task<void> ScreenSettingPage::editPeriod()
{
    const core::Alive alive(this);
    const auto period = co_await periodAsker_(this, model_->period());
    // An absent value means the dialog was closed without confirming, which differs from a
    // confirmed 0.
    if (!alive || !period)
        co_return;
    model_->setPeriod(*period);
}

// ---- the period dialog ----

SwitchPeriodBody::SwitchPeriodBody(int period, QWidget* parent)
    : QWidget(parent), field_(new QLineEdit), period_(std::clamp(period, 0, kMaxPeriod))
{
    setFixedSize(du(530), du(360));
    // A plain child widget doesn't paint its palette's background unless told to; without this the
    // white would not appear.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    auto* v = new QVBoxLayout(this);
    auto* title = new QHBoxLayout;
    title->addWidget(screenText(QStringLiteral("滚动时长"), 32, 0xFF333333, true));
    title->addStretch(1);
    auto* close = new QPushButton;
    close->setObjectName(QStringLiteral("closePeriod"));
    close->setFlat(true);
    close->setIcon(QIcon(kit::IconFont::pixmap(kit::IconNames::close, du(30))));
    // Closes without a value, which ask turns into nullopt.
    connect(close, &QPushButton::clicked, this, [this] { kit::ZeltoDialog::closeDialogOf(this); });
    title->addWidget(close);
    v->addLayout(title);
    field_->setAlignment(Qt::AlignCenter);
    // Just a hint to on-screen keyboards; other characters can still arrive and are handled by
    // clampPeriodText.
    field_->setInputMethodHints(Qt::ImhDigitsOnly);
    field_->setText(QString::number(period_));
    // textEdited fires for the user's edits but not for setText, so writing the field back doesn't
    // call this again. Typing 5 after "0" gives "05" and shows "5"; "605" turns into "60", and an
    // emptied field shows "0".
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        period_ = clampPeriodText(text);
        field_->setText(QString::number(period_));
        field_->setCursorPosition(field_->text().size());
    });
    v->addStretch(1);
    v->addWidget(field_);
    v->addStretch(1);
    auto* sure = new QPushButton(QStringLiteral("确定"));
    sure->setObjectName(QStringLiteral("confirmPeriod"));
    // Hands over period_, not the text, so the result is already clamped. It has to be an int,
    // because ask recognises a confirmation by that type.
    connect(sure, &QPushButton::clicked, this, [this] { kit::ZeltoDialog::closeDialogOf(this, period_); });
    v->addWidget(sure);
}

QCoro::Task<std::optional<int>> SwitchPeriodBody::ask(QWidget* context, int current)
{
    // Lives in the coroutine's frame and so lasts until the answer is there.
    kit::ZeltoDialog dialog(context);
    dialog.child = new SwitchPeriodBody(current, context);
    const QVariant result = co_await dialog.show();
    // The type is tested because toInt also gives 0 for an empty result, which would make closing
    // the dialog look like choosing 0.
    if (result.typeId() != QMetaType::Int)
        co_return std::nullopt;
    co_return result.toInt();
}

} // namespace shell::display
