#pragma once

#include <QImage>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace kit {

enum class BoxFit { fill, contain, cover, fitWidth, fitHeight, none, scaleDown };

// The kit's own pictures and how every picture control finds its source.
class KitPictures {
public:
    // Shown while a picture loads, and for an empty address.
    static const QImage& placeholder();
    // Shown when a picture could not be loaded.
    static const QImage& loadError();
    // An application picture by its asset path ("assets/images/nodata.png"):
    // from the resources, else from the folder beside the program.
    static QImage asset(const QString& path);
    static bool isNetwork(const QString& address) { return address.startsWith(QLatin1String("http")); }
    // The rectangle a picture of `picture` size takes in `box` under `fit`.
    static QRectF fitRect(QSizeF picture, const QRectF& box, BoxFit fit);
};

// One picture from an address: a network picture for a text beginning with
// "http", an application picture otherwise. A placeholder shows while it
// loads; a failed load shows the error picture (the placeholder for an empty
// address) and loads again on a tap. A loaded picture lets taps through to
// whatever holds it; a holder that is itself one control (a goods tile) lets
// every tap through in every state with setTapsGoToHolder(true).
class ZeltoImage : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, failed, loaded };

    ZeltoImage(const QVariant& picUrl, std::optional<double> width = {}, std::optional<double> height = {},
               BoxFit fit = BoxFit::cover, QWidget* parent = nullptr);

    State state() const { return state_; }
    // The picture on show: the loaded one, the placeholder or the error picture.
    QImage shownPicture() const;
    bool showsErrorPicture() const;
    QString address() const { return address_; }
    // Starts loading again from the same source.
    void reload();
    // Every tap goes to whatever holds the picture, while it loads and after
    // it failed too: a failed picture is then not loaded again by a tap.
    void setTapsGoToHolder(bool on);
    bool tapsGoToHolder() const { return tapsGoToHolder_; }

    QSize sizeHint() const override;

signals:
    void stateChanged(kit::ZeltoImage::State state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setState(State state);
    void startLoad();
    void followTaps();

    QString address_;
    bool isText_;
    std::optional<double> width_;
    std::optional<double> height_;
    BoxFit fit_;
    State state_ = State::loading;
    QImage picture_;
    int generation_ = 0;
    bool tapsGoToHolder_ = false;
};

} // namespace kit
