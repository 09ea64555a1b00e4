#include "app/shell/store_problem_screen.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/direction.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icons.h"
#include "app/kit/ui_style.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

StoreProblemScreen::StoreProblemScreen(StoreProblem problem, const QString& language, const QString& detail,
    std::function<void()> onPrimary, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_problem(problem)
{
    setObjectName(u"storeProblemScreen"_s);
    setLayoutDirection(textDirectionOf(language));
    repaintOnThemeChange(this);
    const AppColors& colors = appColors();

    const char* titleKey = problem == StoreProblem::inUse ? "store_in_use_title"
        : problem == StoreProblem::setAside               ? "store_set_aside_title"
                                                          : "store_unusable_title";
    const char* bodyKey = problem == StoreProblem::inUse ? "store_in_use_body"
        : problem == StoreProblem::setAside              ? "store_set_aside_body"
                                                         : "store_unusable_body";

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(14);
    column->addStretch(2);

    auto* icon = new IconLabel(problem == StoreProblem::inUse ? Icon::storage : Icon::warning, 56, this);
    icon->setColor(problem == StoreProblem::setAside ? colors.amber : colors.error);
    column->addWidget(icon, 0, Qt::AlignHCenter);

    column->addWidget(textLabel(appText(language, titleKey), appFont(21, 700), colors.text, this));
    column->addWidget(textLabel(appText(language, bodyKey), appFont(15), colors.secondaryText, this));
    if (!detail.isEmpty()) {
        QLabel* small = textLabel(detail, appFont(12), colors.secondaryText, this);
        small->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Paths read left to right in either language.
        readLeftToRight(small, textDirectionOf(language));
        column->addWidget(small);
    }
    column->addSpacing(10);

    const QString primaryText = problem == StoreProblem::inUse ? appText(language, "close")
        : problem == StoreProblem::setAside                    ? appText(language, "store_continue")
                                                               : appText(language, "retry");
    auto* primary = new GradientButton(primaryText, this);
    primary->setObjectName(u"storeProblemPrimary"_s);
    primary->setMinimumWidth(200);
    connect(primary, &QAbstractButton::clicked, this, [onPrimary] {
        if (onPrimary)
            onPrimary();
    });
    column->addWidget(primary, 0, Qt::AlignHCenter);
    if (problem == StoreProblem::unusable && onClose) {
        auto* close = new QPushButton(appText(language, "close"), this);
        close->setObjectName(u"storeProblemClose"_s);
        close->setFlat(true);
        close->setFont(appFont(14, 600));
        close->setCursor(Qt::PointingHandCursor);
        QPalette palette = close->palette();
        palette.setColor(QPalette::ButtonText, colors.accent);
        close->setPalette(palette);
        connect(close, &QPushButton::clicked, this, [onClose] { onClose(); });
        column->addWidget(close, 0, Qt::AlignHCenter);
    }
    column->addStretch(3);
}

void StoreProblemScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), appColors().pageBackground);
}

} // namespace orvex
