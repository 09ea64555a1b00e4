#include "app/subscribers/ui/option_picker_sheet.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/elided_label.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// One tappable row of the picker, painted with a rounded tint when chosen.
class PickerRow final : public QWidget
{
public:
    PickerRow(const QString& text, bool chosen, std::function<void()> onTap, QWidget* parent = nullptr)
        : QWidget(parent), m_chosen(chosen), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 10, 14, 10);
        auto* label = new ElidedLabel(text, 1);
        label->setFont(appFont(14, chosen ? 800 : 600));
        row->addWidget(label, 1);
        auto* mark = new IconLabel(chosen ? Icon::checkCircle : Icon::label, 18);
        mark->setColor(chosen ? appColors().accent : Qt::transparent);
        row->addWidget(mark);
        setMinimumHeight(46);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = appColors().accent;
        p.setPen(QPen(m_chosen ? style::withAlpha(accent, 0.55) : appColors().border, m_chosen ? 1.4 : 0.8));
        p.setBrush(m_chosen ? style::withAlpha(accent, 0.12) : appColors().card);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    bool m_chosen;
    std::function<void()> m_onTap;
};

QPushButton* sheetButton(const QString& text, bool filled)
{
    auto* b = new QPushButton(text);
    b->setFont(appFont(style::kButtonTextSize, 700));
    b->setMinimumHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    const AppColors& c = appColors();
    b->setStyleSheet(filled
            ? u"QPushButton{background:%1;color:%2;border:none;border-radius:12px;padding:0 18px;}"_s.arg(
                c.accent.name(), c.onAccent.name())
            : u"QPushButton{background:transparent;color:%1;border:1px solid %2;border-radius:12px;"
              "padding:0 18px;}"_s.arg(c.text.name(), c.border.name()));
    return b;
}

} // namespace

ProfileChoiceList::ProfileChoiceList(
    QStringList options, const QString& current, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_chosen(current)
{
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 6, 18, 18);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* badge = new IconLabel(Icon::category, 22);
    badge->setColor(c.accent);
    badge->setFixedSize(40, 40);
    header->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new ElidedLabel(title, 2);
    titleLabel->setFont(appFont(16, 800));
    texts->addWidget(titleLabel);
    auto* subtitleLabel = new ElidedLabel(subtitle, 2);
    subtitleLabel->setFont(appFont(12.5, 500));
    subtitleLabel->setColor(c.secondaryText);
    texts->addWidget(subtitleLabel);
    header->addLayout(texts, 1);
    auto* count = new QLabel(QString::number(m_options.size()));
    count->setTextFormat(Qt::PlainText);
    count->setAlignment(Qt::AlignCenter);
    count->setFont(appFont(12, 800));
    count->setMinimumSize(30, 26);
    count->setStyleSheet(u"QLabel{background:%1;color:%2;border-radius:13px;padding:0 8px;}"_s.arg(
        style::withAlpha(c.accent, 0.14).name(QColor::HexArgb), c.accent.name()));
    header->addWidget(count, 0, Qt::AlignTop);
    column->addLayout(header);

    m_chosenRow = new PickerRow(m_chosen.isEmpty() ? u"—"_s : m_chosen, true, [this] { setListOpen(!m_open); });
    column->addWidget(m_chosenRow);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget;
    scroll->setWidget(m_list);
    scroll->setObjectName(u"optionList"_s);
    scroll->setMaximumHeight(qBound(180, int(m_options.size()) * 52 + 8, 420));
    column->addWidget(scroll, 1);
    rebuildRows();

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* cancel = sheetButton(translate("cancel"), false);
    auto* confirm = sheetButton(translate("confirm"), true);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &ProfileChoiceList::cancelled);
    connect(confirm, &QPushButton::clicked, this, [this] { emit confirmed(m_chosen); });
}

void ProfileChoiceList::choose(const QString& option)
{
    m_chosen = option;
    // The chosen row shows the new choice; the list closes as a picked menu does.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    auto* fresh = new PickerRow(option, true, [this] { setListOpen(!m_open); });
    layout->replaceWidget(m_chosenRow, fresh);
    m_chosenRow->deleteLater();
    m_chosenRow = fresh;
    rebuildRows();
    setListOpen(false);
}

void ProfileChoiceList::setListOpen(bool open)
{
    m_open = open;
    if (auto* scroll = findChild<QScrollArea*>(u"optionList"_s))
        scroll->setVisible(open);
}

void ProfileChoiceList::rebuildRows()
{
    delete m_list->layout();
    // A row may be the one whose tap runs this; it goes once its event is done.
    for (QWidget* row : m_list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        row->hide();
        row->deleteLater();
    }
    auto* rows = new QVBoxLayout(m_list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    for (const QString& option : m_options)
        rows->addWidget(new PickerRow(option, option == m_chosen, [this, option] { choose(option); }));
    rows->addStretch(1);
}

QCoro::Task<std::optional<QString>> showOptionPickerSheet(
    QWidget* context, QString current, QStringList options, QString subtitle, QString title)
{
    auto* list = new ProfileChoiceList(options, current, title, subtitle);
    list->setLayoutDirection(Qt::RightToLeft);
    auto* frame = new BottomSheetFrame(QColor(), style::kSheetRadius);
    frame->setLayoutDirection(Qt::RightToLeft);
    frame->setContent(list);
    QObject::connect(list, &ProfileChoiceList::confirmed, list,
        [list](const QString& option) { closeRoute(list, QVariant(option)); });
    QObject::connect(list, &ProfileChoiceList::cancelled, list, [list] { closeRoute(list); });
    auto shown = showModalBottomSheet(context, frame);
    const std::optional<QVariant> result = co_await shown;
    if (!result || !result->canConvert<QString>())
        co_return std::nullopt;
    co_return result->toString();
}

} // namespace orvex
