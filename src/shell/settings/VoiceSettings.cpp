/*
 * Implements a card with one switch bound to a bool field of the till settings through a pointer
 * to member. The constructor reads the field and builds the row; a toggle goes through setValue(),
 * which stores first and then rebuilds the row from value_.
 */
#include "shell/settings/VoiceSettings.h"

#include "kit/settings/SettingRows.h"
#include "settings/SettingDto.h"
#include "settings/SpTool.h"
#include "shell/settings/NormalSettingPage.h"

#include <QDebug>
#include <QVBoxLayout>

namespace shell {

TillSwitchCard::TillSwitchCard(QString title, Field field, QWidget* parent)
    : QWidget(parent)
    , title_(std::move(title))
    , field_(field)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    try {
        value_ = settings::SpTool::getSetting().*field_;
    } catch (const std::exception& e) {
        qWarning() << "till settings unreadable:" << e.what();
        // When the settings can't be read, the switch shows the field's default from a fresh
        // SettingDto.
        value_ = settings::SettingDto().*field_;
    }
    rebuild();
}

bool TillSwitchCard::setValue(bool on)
{
    // Copied to a local so that the lambda captures the field itself and not the card.
    const Field field = field_;
    // On failure value_ and the row are left as they are, and the caller gets false.
    if (!storeTillSetting([field, on](settings::SettingDto& s) { s.*field = on; }, false))
        return false;
    value_ = on;
    rebuild();
    return true;
}

void TillSwitchCard::rebuild()
{
    // The switch's callback may outlive the card, so it checks a guarded pointer first.
    const QPointer<TillSwitchCard> self(this);
    QWidget* next = kit::buildSettingTitle(title_, {.hasDivider = false, .value = value_, .onChanged = [self](bool on) {
                                                        if (self)
                                                            self->setValue(on);
                                                    }});
    // The old row may be delivering the tap that asked for this.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = next;
    layout()->addWidget(next);
}

TillSwitchCard* makeVoiceSettingCard()
{
    auto* card = new TillSwitchCard(QStringLiteral("收银语音播报"), &settings::SettingDto::openTTS);
    card->setObjectName(QStringLiteral("voiceSettingCard"));
    return card;
}

} // namespace shell
