/*
 * Lets the user find a company in a searchable bottom sheet and turns the tapped row into a
 * Sas4CompanyChoice. pickSas4Company puts the sheet in a frame, shows it and waits for the route
 * to close. A row closes that route with a QVariant: a list of three strings for a company, or one
 * plain string for the manual address, and the waiting side tells them apart by type, so both ends
 * have to keep to the same format. A change of the search text rebuilds the rows from the full
 * company list. The manual row is added after the filter, so it is there even when no company
 * matches.
 */
#include "app/sas4/ui/sas4_company_picker.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/form_fields.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Serves both as the manual row's key and as the route's result. A company comes back as a string
// list, so even one whose code were "manual" would not be taken for this row.
const QString kManualKey = u"manual"_s;

// One row of the sheet: a square tile with its icon, a title and a line under it.
class S4CompanyRow final : public QAbstractButton
{
public:
    S4CompanyRow(Icon icon, const QString& title, const QString& line, bool chosen, QWidget* parent)
        : QAbstractButton(parent), m_icon(icon), m_title(title), m_line(line), m_chosen(chosen)
    {
        setCursor(Qt::PointingHandCursor);
        // 62 is the 40 px tile with 11 px above and below it. paintEvent draws at fixed offsets
        // that count on this height.
        setMinimumHeight(62);
        repaintOnThemeChange(this);
    }
    QSize sizeHint() const override { return {320, 62}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors();
        const QColor tone = m_chosen ? c.accent : c.text;
        // The chosen row keeps a 10% tint, a pressed one gets 6%; a chosen row that is pressed
        // stays at 10%.
        if (m_chosen || isDown()) {
            QColor fill = c.accent;
            fill.setAlphaF(m_chosen ? 0.10 : 0.06);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 14, 14);
        }
        // The row is painted by hand, so it is mirrored by hand too: in a row 320 wide the tile
        // starts at x = 12 from left to right, and at 320 - 12 - 40 = 268 from right to left.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF tile = rtl ? QRectF(width() - 12 - 40, 11, 40, 40) : QRectF(12, 11, 40, 40);
        QColor tileFill = tone;
        tileFill.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(tileFill);
        p.drawRoundedRect(tile, 12, 12);
        paintIcon(p, tile, m_icon, tone, 22);
        // The text starts after the tile: 12 + 40 and a gap of 12 make 64. A chosen row gives up
        // 44 at the other end for its check mark, whose box covers 12 to 36 from the edge. At a
        // width of 320 that leaves 212 for the text, against 242 in a row without the mark.
        const qreal textStart = 64, textEnd = m_chosen ? 44 : 14;
        const QRectF text = rtl ? QRectF(textEnd, 10, width() - textStart - textEnd, 42)
                                : QRectF(textStart, 10, width() - textStart - textEnd, 42);
        p.setPen(tone);
        p.setFont(appFont(14, 700));
        const QFontMetricsF title(p.font());
        p.drawText(QRectF(text.left(), text.top(), text.width(), 22),
            Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
            title.elidedText(m_title, Qt::ElideRight, text.width()));
        p.setPen(c.secondaryText);
        p.setFont(appFont(12, 500));
        const QFontMetricsF line(p.font());
        p.drawText(QRectF(text.left(), text.top() + 22, text.width(), 20),
            Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
            line.elidedText(m_line, Qt::ElideRight, text.width()));
        if (m_chosen) {
            const QPointF mark = rtl ? QPointF(24, height() / 2.0) : QPointF(width() - 24, height() / 2.0);
            paintIcon(p, QRectF(mark - QPointF(12, 12), QSizeF(24, 24)), Icon::check, c.accent, 20);
        }
    }

private:
    Icon m_icon;
    QString m_title;
    QString m_line;
    bool m_chosen;
};

} // namespace

Sas4CompanyPickerSheet::Sas4CompanyPickerSheet(
    QList<Sas4Company> companies, std::optional<Sas4Company> selected, QWidget* parent)
    : QWidget(parent), m_companies(std::move(companies)), m_selected(std::move(selected))
{
    setObjectName(u"s4CompanyPicker"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 12);
    layout->setSpacing(10);
    // The sheet can be pulled to another height: the kit's bar at its top says so.
    layout->addWidget(new SheetDragHandle(this), 0, Qt::AlignHCenter);
    auto* title = new QLabel(pickByLanguage(u"اختر شركتك"_s, u"Pick your company"_s), this);
    title->setObjectName(u"s4CompanyPickerTitle"_s);
    title->setFont(appFont(17, 800));
    title->setAlignment(Qt::AlignCenter);
    // The colour is stored in the label's palette, not read while painting, so it has to be set
    // again whenever the theme changes.
    const auto colourTitle = [title] {
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, appColors().text);
        title->setPalette(palette);
    };
    colourTitle();
    connect(&AppTheme::instance(), &AppTheme::themeChanged, title, colourTitle);
    layout->addWidget(title);
    // The kit's boxed field with its search glyph, as the other searchable sheets have it.
    auto* search = new DecoratedTextField(
        fieldDecoration(
            pickByLanguage(u"ابحث باسم الشركة أو العنوان"_s, u"Search by company or address"_s), Icon::search),
        this);
    m_search = search->lineEdit();
    m_search->setObjectName(u"s4CompanySearch"_s);
    m_search->setClearButtonEnabled(true);
    layout->addWidget(search);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { setQuery(text); });
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget;
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(2);
    // setWidget takes ownership of the list and switches its autoFillBackground on, so that can be
    // switched off only after this call.
    scroll->setWidget(m_list);
    // The list stands on the sheet's own surface (the scroll area would fill it with the window's).
    m_list->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
    // Last, because rebuild reads the search field and fills the row layout, and both must exist
    // by then.
    rebuild();
}

void Sas4CompanyPickerSheet::setQuery(const QString& query)
{
    // setText fires textChanged, which leads back into this method with the same text; the
    // comparison ends that loop. It also keeps text the user has just typed from being written
    // into the field again.
    if (m_search->text() != query)
        m_search->setText(query);
    rebuild();
}

QStringList Sas4CompanyPickerSheet::rowKeys() const
{
    return m_keys;
}

void Sas4CompanyPickerSheet::rebuild()
{
    // takeAt hands over the layout item but leaves its widget a child of m_list, so both are
    // deleted here. The stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_keys.clear();
    for (const Sas4Company& company : filterSas4Companies(m_companies, m_search->text())) {
        // The match is by code alone, so the mark stays on the company even if its name or address
        // differs from the copy that was selected earlier.
        const bool chosen = m_selected && m_selected->code == company.code;
        // The isolate characters around the host make it read from left to right as a unit inside
        // an Arabic row.
        auto* row = new S4CompanyRow(
            Icon::hub, company.name, QChar(0x2066) + companyHostLabel(company) + QChar(0x2069), chosen, m_list);
        row->setObjectName(u"s4Company_"_s + company.code);
        // The handler keeps its own copy of the company, since the filtered list is gone once the
        // loop ends. The order code, name, address is what pickSas4Company reads back by position.
        connect(row, &QAbstractButton::clicked, this, [this, company] {
            closeRoute(this, QVariant::fromValue(QStringList{company.code, company.name, company.url}));
        });
        m_rows->addWidget(row);
        m_keys << company.code;
    }
    auto* manual = new S4CompanyRow(Icon::link, pickByLanguage(u"عنوان آخر (يدوي)…"_s, u"Another address (manual)…"_s),
        pickByLanguage(u"لوحة ساس ليست في القائمة"_s, u"A SAS panel not in the list"_s), false, m_list);
    manual->setObjectName(u"s4ManualRow"_s);
    connect(manual, &QAbstractButton::clicked, this, [this] { closeRoute(this, QVariant(kManualKey)); });
    m_rows->addWidget(manual);
    m_keys << kManualKey;
    // Takes up the free height, so that a few matches stay at the top and do not spread over the
    // sheet.
    m_rows->addStretch();
}

QCoro::Task<Sas4CompanyChoice> pickSas4Company(
    QWidget* context, QList<Sas4Company> companies, std::optional<Sas4Company> selected)
{
    auto* frame = new BottomSheetFrame();
    frame->setExtent(SheetExtent{0.78, 0.5, 0.92});
    frame->setContent(new Sas4CompanyPickerSheet(std::move(companies), std::move(selected)));
    // The page under the sheet can be destroyed during the wait, and a plain pointer would not
    // show that.
    QPointer<QWidget> screen(context);
    auto showing = showModalBottomSheet(context, frame);
    const std::optional<QVariant> chosen = co_await showing;
    Sas4CompanyChoice out;
    // A dismissed sheet and a page that is gone give the same result: no company and manual false.
    // Callers have to check both fields.
    if (!screen || !chosen)
        co_return out;
    if (chosen->typeId() == QMetaType::QString && chosen->toString() == kManualKey) {
        out.manual = true;
        co_return out;
    }
    // toStringList turns other values into shorter lists, a plain string into one entry for
    // instance. The size check keeps the indexing in range, and a list of another length leaves
    // the choice empty.
    const QStringList fields = chosen->toStringList();
    if (fields.size() == 3)
        out.company = Sas4Company{fields[0], fields[1], fields[2]};
    co_return out;
}

} // namespace orvex
