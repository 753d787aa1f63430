#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace settings {
class SettingDto;
}

namespace shell {

// A settings card of one switch bound to one field of the till settings; a
// toggle stores the field at once and shows the new value only when stored.
class TillSwitchCard : public QWidget {
    Q_OBJECT
public:
    using Field = bool settings::SettingDto::*;
    TillSwitchCard(QString title, Field field, QWidget* parent = nullptr);

    bool value() const { return value_; }
    // True when stored.
    bool setValue(bool on);

private:
    void rebuild();

    QString title_;
    Field field_;
    bool value_ = false;
    QPointer<QWidget> content_;
};

// The voice card of the general tab: "收银语音播报", whether the till speaks
// the outcome of scan payments (openTTS).
TillSwitchCard* makeVoiceSettingCard();

} // namespace shell
