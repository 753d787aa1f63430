/*
 * Builds a dialog card with a scrollable list of companies, of which one is marked, and a button
 * that hands the marked one over. Taps on a row or on its check mark end in select(), which stores
 * the index and lets restyle() redraw all rows from it. The button reads the same index, calls the
 * callback and then closes the dialog.
 */
#include "login/CompanySelect.h"

#include "kit/dialogs/ZeltoDialog.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/icons/IconFont.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "login/DialogCard.h"
#include "login/TapLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace login {

using kit::ScreenAdapter;

namespace {

// The round check mark of a row: the kit's "roundcheckfill", grey or blue.
kit::ZeltoCheckBox* roundCheck(bool on, std::function<void(bool)> tapped, QWidget* parent)
{
    // Both states use the same glyph at the same size and differ only in colour, so a row does not
    // shift when its mark changes.
    const double side = ScreenAdapter::w(36);
    auto* off = new kit::ZeltoIconFont(kit::ZeltoIconNames::roundcheckfill, side, QStringLiteral("#DEDEDE"));
    auto* onMark = new kit::ZeltoIconFont(kit::ZeltoIconNames::roundcheckfill, side, QStringLiteral("#2288FC"));
    auto* box = new kit::ZeltoCheckBox(off, std::move(tapped), onMark, on, true, side, parent);
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

} // namespace

CompanySelect::CompanySelect(std::vector<LoginCompany> companies, std::function<void(const LoginCompany&)> onSelected,
                             QWidget* parent)
    : QWidget(parent), companies_(std::move(companies)), onSelected_(std::move(onSelected))
{
    auto* col = buildDialogCard(this, 700, 24, QStringLiteral("选择登录公司"));

    auto* list = new QWidget;
    auto* rowsCol = new QVBoxLayout(list);
    rowsCol->setContentsMargins(0, 0, 0, 0);
    rowsCol->setSpacing(ScreenAdapter::wi(20));
    for (int i = 0; i < int(companies_.size()); ++i) {
        auto* row = new TapBox(list);
        row->setMinimumHeight(ScreenAdapter::wi(90));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(ScreenAdapter::wi(24), 0, ScreenAdapter::wi(24), 0);
        line->setSpacing(ScreenAdapter::wi(20));
        // The value the box reports is ignored. A tap on the mark that is already on selects the
        // same row again, and restyle() sets the mark back on, so a tap cannot leave the list
        // without a marked row.
        auto* mark = roundCheck(i == selected_, [this, i](bool) { select(i); }, row);
        auto* name = new QLabel(companies_[i].companyName.value_or(QString()), row);
        name->setObjectName(QStringLiteral("name"));
        QFont nf = name->font();
        nf.setPixelSize(ScreenAdapter::wi(30));
        name->setFont(nf);
        line->addWidget(mark);
        line->addWidget(name, 1);
        connect(row, &TapBox::tapped, this, [this, i] { select(i); });
        // rows_ and marks_ grow together in the order of companies_, so one index serves all
        // three.
        rows_.push_back(row);
        marks_.push_back(mark);
        rowsCol->addWidget(row);
    }
    // The stretch takes up spare height, which keeps a short list at the top with its rows
    // unstretched.
    rowsCol->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(ScreenAdapter::wi(500));
    // A row counts as 110 design units: 90 of height and 20 of spacing. Three companies ask for
    // 330; five would need 550 and are held at 500, from where the list scrolls.
    scroll->setMinimumHeight(std::min(ScreenAdapter::wi(500), int(companies_.size()) * ScreenAdapter::wi(110)));
    col->addWidget(scroll);

    confirm_ = new kit::ZeltoButton(kit::ZeltoButtonType::elevatedButton,
                                    {.text = QStringLiteral("确定"), .onPressed = [this] {
                                         // With an empty list selected_ is 0 and the size is 0, so
                                         // the button does nothing and the dialog stays open.
                                         if (selected_ < 0 || selected_ >= int(companies_.size()))
                                             return;
                                         const LoginCompany chosen = companies_[selected_];
                                         // The callback comes before the close, so the choice is
                                         // stored by the time the code awaiting the dialog goes
                                         // on.
                                         if (onSelected_)
                                             onSelected_(chosen);
                                         kit::ZeltoDialog::closeDialogOf(this, selected_);
                                     }},
                                    this);
    col->addWidget(confirm_);
    restyle();
}

QString CompanySelect::rowText(int index) const
{
    // at() throws for an index outside the list, unlike select(), which ignores it. The label is
    // found by the object name set in the constructor.
    return rows_.at(index)->findChild<QLabel*>(QStringLiteral("name"))->text();
}

void CompanySelect::select(int index)
{
    if (index < 0 || index >= int(rows_.size()))
        return;
    selected_ = index;
    restyle();
}

void CompanySelect::restyle()
{
    for (int i = 0; i < int(rows_.size()); ++i) {
        const bool on = i == selected_;
        // The cast holds because marks_ is filled only with what roundCheck() returns.
        static_cast<kit::ZeltoCheckBox*>(marks_[i])->setValue(on);
        // A Qt style sheet writes the :: of a namespace as --, so the selector means
        // login::TapBox. The type selector keeps the border off the label inside the row.
        rows_[i]->setStyleSheet(on ? QStringLiteral("login--TapBox{border:%1px solid #2288FC;border-radius:8px;background:white}")
                                         .arg(ScreenAdapter::wi(4))
                                   : QStringLiteral("login--TapBox{border:%1px solid #C5C5C5;border-radius:8px;background:white}")
                                         .arg(ScreenAdapter::wi(2)));
        auto* name = rows_[i]->findChild<QLabel*>(QStringLiteral("name"));
        QFont f = name->font();
        f.setWeight(on ? QFont::Medium : QFont::Normal);
        name->setFont(f);
    }
}

void CompanySelect::paintEvent(QPaintEvent*)
{
    paintDialogCard(this);
}

} // namespace login
