/*
 * Supplies the search field and the three-page body that the staff's list screens share. The frame
 * builds its spinner, message and list pages once, and the screen then switches between them and
 * fills the column itself. Loading and refreshing stay with the screen, which passes them in as
 * two functions.
 */
#include "app/admin/ui/staff_list_frame.h"

#include "app/admin/ui/activity_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/text_labels.h"

#include <QAction>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvex {

StaffSearchField::StaffSearchField(const QString& objectName, QWidget* parent) : QLineEdit(parent)
{
    setObjectName(objectName);
    setClearButtonEnabled(true);
    setMinimumHeight(40);
    setFont(appFont(14, 500));
    m_glyph = addAction(QIcon(), QLineEdit::LeadingPosition);
    m_glyph->setObjectName(QStringLiteral("searchIcon"));
    // The action was added with an empty icon, so the first glyph comes from here and later ones
    // from each theme change.
    restyle();
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { restyle(); });
}

void StaffSearchField::restyle()
{
    m_glyph->setIcon(glyphIcon(Icon::search, appColors().secondaryText, 20));
}

StaffListFrame::StaffListFrame(std::function<bool()> loading, std::function<void()> refresh, QWidget* parent)
    : QStackedWidget(parent)
{
    // The pages must be added in the order of the Page enum, because show() uses its value as the
    // index.
    auto* spinnerPage = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new CircularSpinner(28), 0, Qt::AlignCenter);
    addWidget(spinnerPage);
    m_message = wrappedTextLabel(QString(), 14, 500, appColors().secondaryText);
    m_message->setAlignment(Qt::AlignCenter);
    addWidget(m_message);

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_scroll->setWidget(content);
    addWidget(m_scroll);
    // `loading` is asked at the moment of the pull, not when the frame is built.
    installPullToRefresh(m_scroll, [loading = std::move(loading), refresh = std::move(refresh)] {
        if (!loading())
            refresh();
    });
}

void StaffListFrame::showMessage(const QString& text)
{
    m_message->setText(text);
    // The message follows the theme on show, not the one it was made in.
    m_message->setStyleSheet(QStringLiteral("color:%1;").arg(appColors().secondaryText.name()));
    show(Page::message);
}

} // namespace orvex
