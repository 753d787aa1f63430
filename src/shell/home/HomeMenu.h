#pragma once

#include "backend/RequestError.h"
#include "backend/ResponseModel.h"
#include "settings/PermissionDto.h"

#include <QString>
#include <QWidget>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace shell {

// What a menu entry does when tapped: opens its screen over `from` and
// completes when that screen has closed.
using MenuOpener = std::function<QCoro::Task<void>(QWidget* from)>;

// Why a tapped entry opens nothing: the message and how it shows.
struct MenuRefusal {
    QString message;
    bool atBottom = false; // a plain message at the bottom instead of the info toast
};

// One entry of the home menu.
struct MenuEntry {
    QString group;
    QString title;   // also what the tap dispatches on
    QString picture; // file name under assets/menu/
    // Whether the logged-in user is offered the entry.
    std::function<bool(const settings::PermissionDto&)> enabled;
    // The screen; none while that screen is not built, which hides the entry.
    MenuOpener open;
    // Asked at the tap, before anything opens: a right the flow needs.
    std::function<std::optional<MenuRefusal>(const settings::PermissionDto&)> refusal;
    // The sale screen reloads its member after this screen has closed.
    bool firesUpdateVip = false;
};

// The home menu's rules, without a window: the table of groups and entries,
// which of them a user is offered, and what a tap does.
class HomeMenu {
public:
    struct Group {
        QString name;
        std::vector<const MenuEntry*> entries;
    };

    // Every group and entry, in menu order.
    static const std::vector<MenuEntry>& table();
    // Gives an entry its screen (or takes it away with an empty opener), so a
    // screen built elsewhere is wired in one line. False for an unknown title.
    static bool setOpener(const QString& title, MenuOpener open);
    static const MenuEntry* entry(const QString& title);

    // The groups offered for `rights`: entries that are enabled and have a
    // screen, in table order; a group left without entries is left out.
    static std::vector<Group> visibleGroups(const settings::PermissionDto& rights);

    // The tap on an entry: its refusal toast, or its screen (then "updateVip"
    // for the entries that ask for it). Rights are read at the tap.
    static QCoro::Task<void> open(QWidget* from, QString title);

    // The return flow needs the right to view sale bills and to make returns.
    static std::optional<MenuRefusal> saleBackRefusal(const settings::PermissionDto& rights);
    // The exchange flow is refused only by an explicit false.
    static std::optional<MenuRefusal> saleChangeRefusal(const settings::PermissionDto& rights);

    // The stored rights; none stored or unreadable counts as none granted.
    static settings::PermissionDto currentRights();

    // Restores the table's own openers (tests).
    static void resetForTests();
};

// The web back office: the login address with the access token, or the
// public home address when the automatic login cannot be used.
class BackOffice {
public:
    struct Target {
        QString address;
        bool loggedIn = false;
    };
    // The login address must be https with a host: the token travels in its
    // query and never over plain http or to another kind of address.
    static Target target(const backend::Result<backend::ResponseModel>& reply, const QString& publicAddress);
    // Asks for the login link and opens the browser on the target; a failed
    // automatic login shows kLoginFailed first.
    static QCoro::Task<void> open(QWidget* from);

    static inline const QString kLoginFailed = QStringLiteral("自动登录失败，请手动登录");
};

// The side drawer: the title, the groups of the user's entries and the start
// of the current shift at its foot. A tap on an entry closes the drawer first
// (`onClose`) and then runs the entry.
class HomeMenuDrawer : public QWidget {
    Q_OBJECT
public:
    HomeMenuDrawer(std::function<void()> onClose, QWidget* parent = nullptr);

    // The tappable cell of an entry; null when it is not offered.
    QWidget* entryCell(const QString& title) const;
    QStringList groupNames() const;
    QString loginTimeText() const;

    static constexpr double kWidthUnits = 767;

private:
    QWidget* buildGroup(const HomeMenu::Group& group);
    void tap(const QString& title);

    std::function<void()> onClose_;
    std::vector<std::pair<QString, QWidget*>> cells_;
    QStringList groups_;
    QString loginTime_;
};

} // namespace shell
