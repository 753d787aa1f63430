#pragma once

#include "sale/SaleBusiness.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace member {
class VipPanel;
}

namespace sale {

class SaleBusinessPage;

// What the return and exchange screens share about the sold bill's member.

// The sale's member, found by its phone exactly, without the expired-member
// question.
QCoro::Task<std::optional<Member>> findSourceMember(QWidget* context, QString phone);

// The member box of a return or exchange: no clear button, and a refresh
// reloads the member and rebuilds the screen (while it exists).
member::VipPanel* makeSourceMemberPanel(SaleBusinessPage* page, std::function<void()> rebuild);

} // namespace sale
