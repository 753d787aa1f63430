/*
 * Builds the version card as one row, with the title holding the local version on the left and the
 * tappable check label on the right. Version and dot are read from VersionCheck in the
 * constructor, and a tap hands over to runUpdateCheck(), whose result the card ignores.
 */
#include "shell/settings/VersionSettings.h"

#include "backend/VersionCheck.h"
#include "kit/settings/SettingRows.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"
#include "shell/update/UpdateDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace shell {

// A local version of "1.2.3" ends the title with "V1.2.3)".
QString VersionSettingCard::title(const QString& localVersion)
{
    return QStringLiteral("系统检查更新(当前版本 V") + localVersion + QLatin1Char(')');
}

VersionSettingCard::VersionSettingCard(QWidget* parent) : QWidget(parent)
{
    using kit::ScreenAdapter;
    setObjectName(QStringLiteral("versionSettingCard"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    title_ = kit::buildTitleText(title(backend::VersionCheck::getLocalVersionName()));
    // The tap callback holds a guarded pointer, so a tap arriving after the card is destroyed does
    // nothing.
    const QPointer<VersionSettingCard> self(this);
    check_ = new kit::TapArea([self] {
        if (self)
            runUpdateCheck(self).then([](const backend::UpdateCheck&) {});
    });
    check_->setObjectName(QStringLiteral("versionCheckButton"));
    check_->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(check_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ScreenAdapter::wi(8));
    // The dot tells what was known when the card was made; a check leaves it.
    if (backend::VersionCheck::haveNewVersion()) {
        // The size is at least one pixel, so the dot stays visible at small scales. With no newer
        // version known, dot_ stays null and the label stands alone.
        dot_ = new NewVersionDot(std::max(1, ScreenAdapter::wi(8)), check_);
        row->addWidget(dot_, 0, Qt::AlignVCenter);
    }
    auto* label = kit::buildTitleText(QStringLiteral("检查更新"),
                                      kit::TextStyle{QColor(0x27, 0x69, 0xFF), 26.0, 400});
    row->addWidget(label, 0, Qt::AlignVCenter);
    col->addWidget(kit::buildRow({title_, check_}));
}

QString VersionSettingCard::titleText() const { return title_->text(); }

} // namespace shell
