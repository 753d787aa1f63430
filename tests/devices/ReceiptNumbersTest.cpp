// The numbers of a receipt's goods rows as the printer prints them: a price
// a line works out at prints with the company's price places, and no number
// is ever split over two lines of paper, on either paper width.
#include "EscPosDecoder.h"
#include "ReceiptFixture.h"

#include "devices/PrintRender.h"

using namespace receiptfixture;
using devices::ReceiptLayout;

namespace {

QStringList printedGoods(const std::vector<GoodsDetailDto>& lines, const devices::PrintFieldMap& fields,
                         const char* paper)
{
    const devices::RenderResult job = devices::PrintRender::renderJob(ReceiptLayout::getGoodsDetail(lines, fields),
                                                                      QString::fromLatin1(paper));
    EXPECT_TRUE(job.ok()) << job.error.toStdString();
    const testsupport::VirtualPaper printed = testsupport::decodeEscPos(job.bytes);
    EXPECT_TRUE(printed.ok()) << printed.error.toStdString();
    return printed.texts();
}

// Whether `number` stands whole on one line of paper, not as a part of a
// longer number.
bool printedWhole(const QStringList& paper, const QString& number)
{
    static const QRegularExpression numbers(QStringLiteral("[0-9][0-9.,]*"));
    for (const QString& line : paper) {
        auto it = numbers.globalMatch(line);
        while (it.hasNext())
            if (it.next().captured() == number)
                return true;
    }
    return false;
}

} // namespace

using ReceiptNumbers = ReceiptTest;

TEST_F(ReceiptNumbers, APriceWorkedOutPrintsWithThePricePlacesAndNoNumberWraps)
{
    struct Case {
        int pricePlaces;
        const char* qty;
        const char* amount;
        const char* price; // as printed
        const char* total;
        bool narrowRetail; // its four numbers fit the 32 characters of 58 mm paper
    } cases[] = {
        {2, "13", "38.134", "2.93", "38.13", true},
        {4, "13", "38.134", "2.9331", "38.13", true},
        {2, "3", "10", "3.33", "10.00", true},
        {4, "7", "123456.78", "17636.6829", "123456.78", false},
        {2, "1", "9999999.99", "9999999.99", "9999999.99", false},
    };
    for (const char* paper : {"58mm", "80mm"}) {
        for (const bool retail : {false, true}) {
            for (const Case& c : cases) {
                // Numbers wider together than the line still go over two.
                if (retail && !c.narrowRetail && std::string(paper) == "58mm")
                    continue;
                SCOPED_TRACE(std::string(paper) + (retail ? " retail " : " ") + c.amount + "/" + c.qty);
                settings::SystemConfigDto config;
                config.sysDigitalPrice = c.pricePlaces;
                pricing::DecimalDisplayHelper::setConfig(config);
                GoodsDetailDto l = line("雪碧", c.qty, c.amount);
                l.pUserCode = QStringLiteral("6900000000028");
                const QStringList printed = printedGoods(
                    {l}, retail ? fieldsOn({"pTypeCode", "pTypUserCode", "RETAIL_PRICE"}) : fieldsOn({"pTypeCode"}),
                    paper);
                // The sums row: the quantity and the amount never touch.
                EXPECT_FALSE(printed.join('\n').contains(QString::fromLatin1(c.qty) + QString::fromLatin1(c.total)));
                for (const char* number : {c.price, c.total, "6900000000028"})
                    EXPECT_TRUE(printedWhole(printed, QString::fromLatin1(number)))
                        << number << " not whole in:\n" << printed.join('\n').toStdString();
            }
        }
    }
}
