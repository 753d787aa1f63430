#pragma once

#include "backend/RequestError.h"
#include "member/VipRecord.h"
#include "model/card/SsCardDto.h"
#include "model/enums/BillEnums.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/page/SmallRequests.h"
#include "pricing/PreferentialUtil.h"
#include "settings/ScoreConfiguration.h"
#include "settings/StoreInfo.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace sale {

using Member = member::VipWithLevelAssertsRightsCardDTO;
using Cards = std::vector<model::card::SsCardDto>;

// What the core asks of the page that shows it. The defaults do nothing (a
// page without a table, a focus field or a customer display).
class SalePageHooks {
public:
    virtual ~SalePageHooks() = default;
    // Scroll the goods table to a row of goodsList(); skipped while no table
    // is shown.
    virtual void scrollToIndex(size_t /*index*/) {}
    virtual void requestSearchFocus() {}
    // The page redraws itself with the new state.
    virtual void rebuild() {}
    // The customer display: the lines, the total and the discount texts.
    virtual void showCustomerDisplay(const std::vector<model::GoodsDetailDto>& /*lines*/, const QString& /*total*/,
                                     const QString& /*discount*/, const QString& /*scoreDiscount*/)
    {
    }
    // A weighed line cannot take its label's values: "请确认" with the
    // message; true adds the line as found.
    virtual QCoro::Task<bool> confirm(QString message);
    // The edit in progress ends: a quantity still being typed goes onto its
    // line, priced. Nothing to end on a page without a table.
    virtual void endEdit() {}
};

class SaleBusiness;

// Holds the bill fixed while a payment works on it (see SaleBusiness::fix).
// Releasing the last hold runs what waited for the bill to be free.
class BillFix {
public:
    BillFix() = default;
    explicit BillFix(SaleBusiness* sale);
    BillFix(const BillFix&) = delete;
    BillFix& operator=(const BillFix&) = delete;
    BillFix(BillFix&& other) noexcept;
    BillFix& operator=(BillFix&& other) noexcept;
    ~BillFix() { release(); }
    void release();

private:
    QPointer<SaleBusiness> sale_;
};

// Where the member's cards and a reloaded member come from (the back end by
// default; tests answer them).
struct MemberSource {
    std::function<QCoro::Task<backend::Result<std::optional<Cards>>>(QObject*, QString vipId)> cards;
    std::function<QCoro::Task<backend::Result<std::optional<Member>>>(QObject*, QString vipId)> reload;
    static MemberSource backend();
};

// The state of a bill under work and its line-change pipeline, shared by the
// sale, weighed-goods, return and exchange pages. Every new or changed line
// ends in one run of the preferential chain, then the statistics and the
// customer display are refreshed.
class SaleBusiness : public QObject {
public:
    explicit SaleBusiness(model::BillType billType = model::BillType::SaleBill, SalePageHooks* hooks = nullptr,
                          MemberSource members = MemberSource::backend(), QObject* parent = nullptr);

    // ---- page state
    std::optional<Member> vip;
    model::BillType billType;
    QString title = QStringLiteral("收银");
    model::GoodsBillDto goodsBillDto;
    core::Decimal wholeBillDiscount = core::Decimal(10);
    QString sumQty = QStringLiteral("0");
    QString sumTotal = QStringLiteral("0");
    QString sumPreferentialTotal = QStringLiteral("0");
    QString sumPosTotal = QStringLiteral("0");
    long long scoreNum = 0;
    core::Decimal manualPreferentialTotal;
    std::optional<settings::ScoreConfiguration> scoreConfiguration;
    bool scoreEnabled = true;
    bool scoreUseAll = true;
    Cards selectedCards;
    std::optional<Cards> vipCards;
    long long cardCount = 0;
    // The last repricing or member load that could not run, for the page to
    // show; empty when the last one ran.
    QString lastError;
    // The promotion step of the chain; none runs the kept promotions with no
    // cashier to ask for gifts.
    pricing::PromotionRunStep promotions;

    // The page's line list: out lines for a sale or exchange, in lines else.
    std::vector<model::GoodsDetailDto>& goodsList();

    // ---- new and changed lines
    // Lines found by a scan; a weighed label whose goods code names the one
    // line found gives the line its weighed quantity first.
    QCoro::Task<void> setGoodsDetail(std::vector<model::GoodsDetailDto> lines,
                                     std::optional<settings::BarcodeScaleConfig> barcodeScaleConfig = std::nullopt,
                                     std::optional<model::BarcodeScaleScan> barcodeScaleScan = std::nullopt);
    void addGoodsDetails(std::vector<model::GoodsDetailDto> lines);
    // The index in goodsList() of the first line touched.
    std::optional<size_t> addOrMergeGoodsList(std::vector<model::GoodsDetailDto> lines, bool mergeHalfPriceGoods = false);
    // The goods table changed a line (or removed one at quantity 0).
    void onGoodsListDataChange(const model::GoodsBillDto& bill, bool requestSearchFocus);
    void updateGoodsDetail(bool requestSearchFocus = true);
    void startGoodsPreferential(bool requestSearchFocus = true);
    void reCalcStatisticAndResetSecondaryScreen();
    void reCalcStatistic();
    void refreshSecondaryScreen();

    // ---- the bill
    // A new empty bill with no member.
    void loadData();
    // "清空": a new empty bill without code (the next save gives it a new
    // one), no member, no bill-level preferentials; unlike loadData the
    // lines are not priced again.
    void doClear();
    // Listens to the sale bus until this object goes. "doClear" goes to
    // clearRequested when set (the page's gate before its bill goes), else
    // straight to doClear.
    void addVipListener();
    std::function<void()> clearRequested;

    // ---- the gate before the bill is read
    // Every action that reads the bill for money or state (settling, quick
    // scan pay, holding, clearing, a member, a control of another row, the
    // return and exchange checkouts) first ends the edit in progress: a
    // quantity still being typed goes onto its line, priced, and only then
    // is the bill read. Asks the page (SalePageHooks::endEdit).
    void endEdit();

    // The bill's mark: it changes whenever the bill under work is replaced
    // (a new bill after a save or a hold, a clear, a held bill taken back).
    // Whatever adds to the bill from an answer (a scan, a search, a member)
    // takes the mark when it asks, and adds only while acceptsAnswer(mark):
    // an answer for a bill since replaced is dropped, never put on the next.
    quint64 billMark() const { return billMark_; }
    void billReplaced() { ++billMark_; }
    bool acceptsAnswer(quint64 mark) const { return mark == billMark_ && !fixed(); }

    // While the checkout or a payment works on the bill, the bill is fixed:
    // no line is added, and a refresh from outside (a member read again,
    // promotions updated) waits until it is free again, and is dropped
    // when the bill was replaced meanwhile. The payment itself works on a
    // copy, or on the bill as its owner.
    [[nodiscard]] BillFix fix() { return BillFix(this); }
    bool fixed() const { return fixes_ > 0; }
    // Runs `step` now, or once the bill is free again (not at all when the
    // bill was replaced by then).
    void whenFree(std::function<void()> step);

    // ---- the member
    // Sets the member at once with a fresh member-bound state, waits for the
    // member's cards, then (with updateGoods) reprices. A failed card
    // request leaves the member set without cards and the lines unpriced
    // until the next change.
    QCoro::Task<void> changeVip(std::optional<Member> member, bool updateGoods = true);
    void cleanVip(bool updateGoods = true);
    // Loads the bill's member again and applies it.
    QCoro::Task<void> refreshVipInfo();

    // The chain request of this state (exposed for the pages' bill-level
    // reruns).
    pricing::PreferentialChainRequest chainRequest();

private:
    // The member-bound reset and the new member; true when cards are to be
    // loaded.
    bool resetMember(std::optional<Member> member);
    void afterMemberChange(bool updateGoods);

    friend class BillFix;
    void released();

    SalePageHooks* hooks_;
    SalePageHooks noHooks_;
    MemberSource members_;
    quint64 memberChange_ = 0;
    quint64 billMark_ = 0;
    int fixes_ = 0;
    std::vector<std::pair<quint64, std::function<void()>>> waiting_;
};

} // namespace sale
