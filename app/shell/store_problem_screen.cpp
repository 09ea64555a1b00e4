/*
 * Builds the page that explains why the saved data cannot be used as usual and offers one or two
 * ways on. The constructor does nearly all the work: it picks text keys and an icon from the
 * problem, stacks the widgets in a column, and hands button clicks to the callbacks it was given.
 * Texts are fixed when the page is made, while colours are read again through lambdas joined to
 * the theme's change signal. The page takes no action of its own, so what a button really does
 * rests with the caller.
 */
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

// A label in a colour of the theme, taken again whenever the theme changes: the screen can be
// made before the user's theme is known.
QLabel* textLabel(const QString& text, const QFont& font, QColor AppColors::*role, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text matters for the detail line: a path or database error holding "<" or "&" is shown
    // as it is, not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(font);
    const auto recolour = [label, role] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, appColors().*role);
        label->setPalette(palette);
    };
    recolour();
    // The label is the context object of the connection, so the connection ends with it and the
    // captured pointer is not used after the label is gone.
    QObject::connect(&AppTheme::instance(), &AppTheme::themeChanged, label, recolour);
    return label;
}

} // namespace

StoreProblemScreen::StoreProblemScreen(StoreProblem problem, const QString& language, const QString& detail,
    std::function<void()> onPrimary, std::function<void()> onClose, int queuedFound, QWidget* parent)
    : QWidget(parent), m_problem(problem)
{
    setObjectName(u"storeProblemScreen"_s);
    setLayoutDirection(textDirectionOf(language));
    repaintOnThemeChange(this);

    // Keys for appText, not words to show. They point to string literals, so the struct can be
    // returned by value without anyone owning the text.
    struct Words
    {
        const char* title;
        const char* body;
        const char* primary;
        Icon icon;
    };
    // With no default case, a new enum value can be reported by the compiler; until it has a case
    // of its own it falls out of the switch and gets the words for an unusable store.
    const Words words = [problem]() -> Words {
        switch (problem) {
        case StoreProblem::inUse:
            return {"store_in_use_title", "store_in_use_body", "close", Icon::storage};
        case StoreProblem::setAside:
            return {"store_set_aside_title", "store_set_aside_body", "store_continue", Icon::warning};
        case StoreProblem::full:
            return {"store_full_title", "store_full_body", "retry", Icon::storage};
        case StoreProblem::locked:
            return {"store_locked_title", "store_locked_body", "retry", Icon::storage};
        case StoreProblem::unusable:
            break;
        }
        return {"store_unusable_title", "store_unusable_body", "retry", Icon::warning};
    }();
    // Operations read from a file set aside are offered to be sent; the other way leaves them.
    const bool offersQueued = problem == StoreProblem::setAside && queuedFound > 0;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(14);
    // Stretches of 2 above and 3 below keep the content a little over the middle: of 500 spare
    // pixels, 200 go above and 300 below.
    column->addStretch(2);

    auto* icon = new IconLabel(words.icon, 56, this);
    // Captures by value, because the lambda runs on later theme changes, long after the
    // constructor has returned.
    const auto recolourIcon = [icon, problem] {
        icon->setColor(problem == StoreProblem::inUse ? appColors().error
                : problem == StoreProblem::unusable   ? appColors().error
                                                      : appColors().amber);
    };
    recolourIcon();
    connect(&AppTheme::instance(), &AppTheme::themeChanged, icon, recolourIcon);
    column->addWidget(icon, 0, Qt::AlignHCenter);

    column->addWidget(textLabel(appText(language, words.title), appFont(21, 700), &AppColors::text, this));
    column->addWidget(textLabel(appText(language, words.body), appFont(15), &AppColors::secondaryText, this));
    if (offersQueued) {
        QLabel* queued = textLabel(
            appText(language, "store_set_aside_queued").arg(queuedFound), appFont(15, 600), &AppColors::text, this);
        queued->setObjectName(u"storeProblemQueued"_s);
        column->addWidget(queued);
    }
    if (!detail.isEmpty()) {
        QLabel* small = textLabel(detail, appFont(12), &AppColors::secondaryText, this);
        small->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Paths read left to right in either language.
        readLeftToRight(small, textDirectionOf(language));
        column->addWidget(small);
    }
    column->addSpacing(10);

    // The label changes with the queue but the callback does not. A file set aside with 3
    // operations shows "store_send_queued", with 0 it shows "store_continue", and both call
    // onPrimary, so the caller must pass the action that fits the count.
    auto* primary = new GradientButton(appText(language, offersQueued ? "store_send_queued" : words.primary), this);
    primary->setObjectName(u"storeProblemPrimary"_s);
    primary->setMinimumWidth(200);
    // An empty onPrimary is allowed; the button is still shown and a click does nothing.
    connect(primary, &QAbstractButton::clicked, this, [onPrimary] {
        if (onPrimary)
            onPrimary();
    });
    column->addWidget(primary, 0, Qt::AlignHCenter);
    const bool hasSecond = onClose
        && (offersQueued || problem == StoreProblem::unusable || problem == StoreProblem::full
            || problem == StoreProblem::locked);
    // Left out when the primary button already covers the choice: it closes for inUse, and goes on
    // for a file set aside with nothing queued. Without onClose there is no second button for any
    // problem.
    if (hasSecond) {
        auto* close = new QPushButton(appText(language, offersQueued ? "store_continue_without" : "close"), this);
        close->setObjectName(u"storeProblemClose"_s);
        close->setFlat(true);
        close->setFont(appFont(14, 600));
        close->setCursor(Qt::PointingHandCursor);
        const auto recolourClose = [close] {
            QPalette palette = close->palette();
            palette.setColor(QPalette::ButtonText, appColors().accent);
            close->setPalette(palette);
        };
        recolourClose();
        connect(&AppTheme::instance(), &AppTheme::themeChanged, close, recolourClose);
        // Needs no test for an empty function, since hasSecond is true only when onClose is set.
        connect(close, &QPushButton::clicked, this, [onClose] { onClose(); });
        column->addWidget(close, 0, Qt::AlignHCenter);
    }
    column->addStretch(3);
}

void StoreProblemScreen::paintEvent(QPaintEvent*)
{
    // The colour is read at paint time, so a repaint is enough to follow a theme change.
    QPainter painter(this);
    painter.fillRect(rect(), appColors().pageBackground);
}

} // namespace orvex
