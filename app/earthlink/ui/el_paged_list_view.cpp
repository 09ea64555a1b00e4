/*
 * Connects a paged list to the widgets that show it. watchNearEnd passes scroll positions to the
 * list, which decides whether to load. The footer view builds all its parts once, and each
 * showFooter call asks the list which of them to show, so its owner must call it again after the
 * list changes.
 */
#include "app/earthlink/ui/el_paged_list_view.h"

#include "app/base/texts.h"
#include "app/earthlink/ui/el_pieces.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/text_labels.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

void watchNearEnd(QAbstractScrollArea* scroll, ElPagedList* list)
{
    QScrollBar* bar = scroll->verticalScrollBar();
    QPointer<ElPagedList> guard(list);
    // The bar is captured as a plain pointer, which holds because it is also the sender: once it
    // is gone the connection is gone too. The list is the context object, so its destruction ends
    // the connection as well.
    const auto check = [bar, guard] {
        if (guard)
            guard->onScrolled(bar->value(), bar->maximum());
    };
    // Scrolling only: a search that leaves few rows must not read every page behind it.
    QObject::connect(bar, &QScrollBar::valueChanged, list, check);
}

// All the parts go into one column, and apply later hides those not wanted, so hidden ones take no
// room in the layout.
ElListFooterView::ElListFooterView(
    const QString& emptyText, Icon emptyIcon, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"listFooter"_s);
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 20);
    column->setSpacing(6);

    m_error = wrappedTextLabel(QString(), 13, 600, c.error, this);
    m_error->setObjectName(u"listError"_s);
    m_error->setAlignment(Qt::AlignCenter);
    column->addWidget(m_error);
    // Without a callback m_retry stays null, and apply tests for that.
    if (onRetry) {
        m_retry = new ElTextButton(
            pickByLanguage(u"إعادة المحاولة"_s, u"Retry"_s), [] { return appColors().accent; }, Icon::refresh, this);
        m_retry->setObjectName(u"listRetry"_s);
        connect(m_retry, &QAbstractButton::clicked, this, std::move(onRetry));
        column->addWidget(m_retry, 0, Qt::AlignHCenter);
    }

    m_spinner = new CircularSpinner(22, 2.4, this);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);

    m_empty = new QWidget(this);
    m_empty->setObjectName(u"listEmpty"_s);
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(0, 28, 0, 12);
    emptyColumn->setSpacing(8);
    auto* icon = new IconLabel(emptyIcon, 40, m_empty);
    icon->setColor(c.secondaryText);
    emptyColumn->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* note = plainTextLabel(emptyText, 14, 600, c.secondaryText, m_empty);
    note->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(note);
    column->addWidget(m_empty);

    m_gap = new QWidget(this);
    m_gap->setFixedHeight(8);
    column->addWidget(m_gap);
    // Child widgets show together with their parent unless hidden, so this leaves only the gap
    // visible until the first showFooter.
    apply(ElListFooter::gap, {});
}

// The list is given the number of rows on screen, which can be smaller than the number loaded, as
// when a search filters them.
void ElListFooterView::showFooter(const ElPagedList& list, qsizetype visibleRows)
{
    apply(list.footer(visibleRows), list.error());
}

// Each part is compared with the same value, so showing one hides the others; a change from
// loading to error, for example, hides the spinner and shows the message and the Retry button, if
// there is one.
void ElListFooterView::apply(ElListFooter footer, const QString& error)
{
    m_shown = footer;
    m_error->setVisible(m_shown == ElListFooter::error);
    m_error->setText(error);
    if (m_retry)
        m_retry->setVisible(m_shown == ElListFooter::error);
    m_spinner->setVisible(m_shown == ElListFooter::loading);
    m_empty->setVisible(m_shown == ElListFooter::empty);
    m_gap->setVisible(m_shown == ElListFooter::gap);
}

} // namespace orvex
