/*
 * Builds the bottom sheet that lists the saved accounts, from which the user switches to one,
 * forgets one or adds another. reload() fetches the accounts and rebuildRows() turns them into
 * rows, after which the sheet's height and the scroll bar are fitted to the new list. Switching
 * and adding close the sheet first and go on in free coroutines that carry their own copies of
 * what they need. Removing leaves the sheet open and reloads it afterwards, provided it is still
 * open. Guarded pointers to the sheet and the controller are tested again after a wait before they
 * are used.
 */
#include "app/shell/saved_accounts_sheet.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/formatting.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"
#include "app/shell/account_pieces.h"
#include "app/shell/paragraph.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The constructor's layout and heightForWidth() both use these sizes. A gap changed or added in
// only one of them would make the sheet ask for a height that does not match its content.
constexpr int kSavedSideMargin = 18;
constexpr int kSavedTopMargin = 10;
constexpr int kSavedBottomMargin = 18;
constexpr int kSavedHandleGap = 14;
constexpr int kSavedHeaderGap = 10;
constexpr int kHintGap = 16;
constexpr int kListGap = 8;
constexpr int kButtonHeight = 50;

// The icon of the header on a small square tinted with the accent.
class TintedIconSquare final : public QWidget
{
public:
    TintedIconSquare(Icon icon, QWidget* parent = nullptr) : QWidget(parent), m_icon(icon)
    {
        setFixedSize(40, 40);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(accentColor(), 0.14));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        paintIcon(p, QRectF(rect()), m_icon, accentColor(), 22);
    }

private:
    Icon m_icon;
};

// A full-width outlined button with an icon and a label in the accent colour.
class OutlinedIconButton final : public QAbstractButton
{
public:
    OutlinedIconButton(Icon icon, const QString& label, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_icon(icon)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Makes the widget repaint when the pointer enters or leaves; without it the underMouse()
        // tint could stay as it was.
        setAttribute(Qt::WA_Hover);
        setFixedHeight(kButtonHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        repaintOnThemeChange(this);
    }

    QSize sizeHint() const override
    {
        const int label = QFontMetrics(appFont(style::kButtonTextSize, 700)).horizontalAdvance(text());
        // The label plus a 22 px icon, an 8 px gap and 48 px of side room: a label of 100 px asks
        // for 178.
        return {label + 22 + 8 + 48, kButtonHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = accentColor();
        // Half of the 1.2 px pen lies outside the path, so the box is drawn in by 0.6 to keep the
        // whole stroke inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
        p.setPen(QPen(style::withAlpha(accent, 0.6), 1.2));
        // Pressed is tested first, because the pointer is normally over the button then too and
        // the weaker hover tint would win.
        p.setBrush(isDown() ? style::withAlpha(accent, 0.12)
                            : (underMouse() ? style::withAlpha(accent, 0.06) : QColor(Qt::transparent)));
        p.drawRoundedRect(box, style::kButtonRadius, style::kButtonRadius);

        const QFont font = appFont(style::kButtonTextSize, 700);
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text());
        const qreal total = 22 + 8 + textWidth;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Icon and label are centred as one group and only swap ends by direction. With a width of
        // 300 and 100 px of text the group is 130 wide and starts at 85: left to right the icon is
        // at 85 and the text at 115, right to left the text is at 85 and the icon at 193.
        const qreal start = (width() - total) / 2;
        const QRectF iconRect(rtl ? start + total - 22 : start, (height() - 22) / 2.0, 22, 22);
        const QRectF textRect(rtl ? start : start + 30, 0, textWidth + 1, height());
        paintIcon(p, iconRect, m_icon, accent, 22);
        p.setFont(font);
        p.setPen(accent);
        p.drawText(textRect, int(Qt::AlignCenter), text());
    }

private:
    Icon m_icon;
};

// The rows' column. Its height is asked for the width it gets: the minimum that the rows report
// depends on the width they last had and would keep a scroll bar after the list fits.
class RowsHost final : public QWidget
{
public:
    using QWidget::QWidget;
    QSize minimumSizeHint() const override { return {0, 0}; }
};

// Puts the account's label in place of each %s of the translated text. The replacement is a single
// pass, so a label that itself contains %s is not expanded again.
QString withLabel(const QString& language, const char* key, const QString& label)
{
    QString text = appText(language, key);
    return text.replace(u"%s"_s, label);
}

// A live pointer is not enough, since a sheet whose route is closing still exists for a while. A
// sheet outside any route counts as open.
bool sheetOpen(const QPointer<SavedAccountsSheet>& sheet)
{
    if (!sheet)
        return false;
    const ModalRoute* route = ModalRoute::of(sheet);
    return !route || !route->isClosing();
}

// Runs after the sheet has closed; the sheet is gone by the time the switch answers.
QCoro::Task<> runSwitch(
    QPointer<AppController> controller, SavedAccount account, QString progress, QString done, QString language)
{
    auto* busy = new BusyDialog(progress);
    // The dialog may be destroyed during the wait, so only the guarded pointer is used after it.
    QPointer<BusyDialog> busyGuard(busy);
    [[maybe_unused]] auto shown = showAppDialog(rootNavigator(), busy, false);
    // Neither a tap outside nor the back action may leave a switch half watched.
    if (ModalRoute* route = ModalRoute::of(busy))
        route->setCloseGuard([] { return false; });

    auto switching = controller->switchAccount(account);
    const std::optional<QString> result = co_await switching;
    // Stands before the controller check, so the dialog is closed even when the controller went
    // away during the switch.
    if (busyGuard)
        closeRoute(busyGuard);
    if (!controller)
        co_return;
    // No value means success; otherwise the value is the text key of the reason, which is also
    // what the toast looks up below.
    if (!result) {
        resetToHome();
        showToast(done, ToastType::success);
        co_return;
    }
    const bool needsPassword = *result == u"switch_needs_password";
    // These two outcomes return to the home page as a success does, before the toast appears;
    // other failures leave the current page in place.
    if (needsPassword || *result == u"switch_session_expired")
        resetToHome();
    showToast(appText(language, *result), needsPassword ? ToastType::info : ToastType::warning);
}

// Takes its arguments by value because it continues after the sheet has been closed. The result
// follows the same rule as in runSwitch(): no value is success, a value is a text key.
QCoro::Task<> runAddAccount(QPointer<AppController> controller, QString language)
{
    auto leaving = controller->leaveForSignIn(std::nullopt);
    const std::optional<QString> result = co_await leaving;
    if (!controller)
        co_return;
    if (!result)
        resetToHome();
    else
        showToast(appText(language, *result), ToastType::warning);
}

QCoro::Task<> runRemove(QPointer<SavedAccountsSheet> sheet, QPointer<AppController> controller, SavedAccount account)
{
    const QString language = languageCodeOf();
    auto asking = showConfirmDialog(sheet, appColors().error, Icon::trash,
        withLabel(language, "switch_remove_message", savedAccountLabel(account)),
        appText(language, "switch_remove_title"), appText(language, "switch_remove"));
    const bool confirmed = co_await asking;
    // While the question was open the sheet may have been closed or the controller destroyed, and
    // in either case nothing is removed even after a yes.
    if (!confirmed || !sheetOpen(sheet) || !controller)
        co_return;
    auto forgetting = controller->forgetSavedAccount(account.userId);
    co_await forgetting;
    // Forgetting is a second wait, so the sheet is tested once more before its rows are rebuilt.
    if (sheetOpen(sheet))
        sheet->reload();
}

} // namespace

SavedAccountsSheet::SavedAccountsSheet(AppController& controller, QWidget* parent)
    : QWidget(parent), m_controller(&controller)
{
    setObjectName(u"savedAccountsSheet"_s);
    const QString language = languageCodeOf();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSavedSideMargin, kSavedTopMargin, kSavedSideMargin, kSavedBottomMargin);
    column->setSpacing(0);

    m_handle = new SheetDragHandle(this);
    column->addWidget(m_handle);
    column->addSpacing(kSavedHandleGap);

    m_header = new QWidget(this);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(12);
    header->addWidget(new TintedIconSquare(Icon::manageAccounts, m_header));
    auto* title = new Paragraph(m_header);
    title->setFont(appFont(17, style::kWeightHeadline));
    title->setMaxLines(1);
    title->setText(appText(language, "switch_account"));
    header->addWidget(title, 1, Qt::AlignVCenter);
    column->addWidget(m_header);
    column->addSpacing(kSavedHeaderGap);

    m_hint = new Paragraph(this);
    m_hint->setFont(appFont(12.5, 400));
    m_hint->setLineHeight(1.45);
    m_hint->setColor(appColors().secondaryText);
    // Set from the language because the surrounding frame is right to left whatever the language
    // is.
    m_hint->setTextDirection(textDirectionOf(language));
    m_hint->setText(appText(language, "switch_hint"));
    column->addWidget(m_hint);
    column->addSpacing(kHintGap);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Ignored takes the area's own size hint out of the layout, so it gets whatever height the
    // fixed parts leave and scrolls within that.
    m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_rowsHost = new RowsHost;
    m_rowsHost->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    // Keeps the layout from setting size limits on the host, which would undo the zero minimum
    // that RowsHost reports.
    m_rowsLayout->setSizeConstraint(QLayout::SetNoConstraint);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_scroll->setWidget(m_rowsHost);
    m_rowsHost->setAutoFillBackground(false); // setWidget turned it on; the sheet shows through
    m_scroll->installEventFilter(this);
    column->addWidget(m_scroll, 1);
    column->addSpacing(kListGap);

    auto* add = new OutlinedIconButton(Icon::personAdd, appText(language, "switch_add"), this);
    add->setObjectName(u"savedAccountsAdd"_s);
    connect(add, &QAbstractButton::clicked, this, [this] { addAccount(); });
    m_add = add;
    column->addWidget(m_add);

    // The current row follows the session: signed out, no row is current.
    connect(&controller, &AppController::changed, this, [this](const AppState& previous, const AppState& next) {
        // Compares only whether a token exists, so replacing one token with another does not
        // rebuild the rows. The account list itself is not fetched again here.
        if (previous.token.isEmpty() != next.token.isEmpty())
            rebuildRows();
    });
    // Comes last because it fills the rows' layout and measures the scroll area, both created
    // above.
    reload();
}

QAbstractScrollArea* SavedAccountsSheet::scrollArea() const
{
    return m_scroll;
}

QList<SavedAccountRow*> SavedAccountsSheet::rows() const
{
    return m_rows;
}

bool SavedAccountsSheet::signedIn() const
{
    return m_controller && !m_controller->state().token.isEmpty();
}

// Fetches the list anew and then draws it; rebuildRows() alone redraws the accounts already held,
// for when only the current mark changes. Without a controller the list becomes empty.
void SavedAccountsSheet::reload()
{
    m_accounts = m_controller ? m_controller->savedAccountsByRecency() : QList<SavedAccount>();
    rebuildRows();
}

void SavedAccountsSheet::rebuildRows()
{
    // deleteLater() leaves the old rows alive until the event loop runs, so they are taken out of
    // the layout and hidden at once, or they would show together with the new ones.
    for (SavedAccountRow* row : std::as_const(m_rows)) {
        m_rowsLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    const QString currentId = signedIn() ? m_controller->currentUserId() : QString();
    for (const SavedAccount& account : std::as_const(m_accounts)) {
        // The test for an empty id keeps an account without an id from being marked as current
        // while signed out.
        const bool current = !currentId.isEmpty() && account.userId == currentId;
        std::function<void()> onRemove;
        // The current account gets an empty function and so no way to be removed from here. The
        // handlers capture the account by value, since reload() replaces the list they were made
        // from.
        if (!current)
            onRemove = [this, account] { confirmRemove(account); };
        auto* row = new SavedAccountRow(
            account, current, [this, account] { switchTo(account); }, onRemove, m_rowsHost);
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
    updateGeometry();
    if (ModalRoute* route = ModalRoute::of(this))
        route->relayoutContent(); // the sheet's height follows the list
    // Runs after the relayout, because it compares the rows with the height that the scroll area
    // has just been given.
    fitScrollBar();
}

bool SavedAccountsSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Only looks at the resize and lets it pass on to the base class, so the scroll area still
    // handles it.
    if (watched == m_scroll && event->type() == QEvent::Resize)
        fitScrollBar();
    return QWidget::eventFilter(watched, event);
}

void SavedAccountsSheet::fitScrollBar()
{
    // The bar only when the rows at the list's full width do not fit. Once shown it narrows the rows,
    // and a name that then wraps makes them taller than the room measured for them, so a list that
    // fits would keep scrolling with its last row cut (long Arabic names do).
    const bool fits = m_rowsHost->heightForWidth(m_scroll->width()) <= m_scroll->height();
    m_scroll->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

// Adds up the same parts as the layout, with the rows at full height and not the scroll area's.
// For a width of 420 the inner width is 384, and the fixed gaps, margins and button give 126
// before the handle, header, hint and rows are added.
int SavedAccountsSheet::heightForWidth(int width) const
{
    // A width below the two side margins, 36 together, counts as zero instead of going negative.
    const int inner = qMax(0, width - 2 * kSavedSideMargin);
    int rowsHeight = 0;
    for (SavedAccountRow* row : m_rows)
        rowsHeight += row->hasHeightForWidth() ? row->heightForWidth(inner) : row->sizeHint().height();
    return kSavedTopMargin + m_handle->height() + kSavedHandleGap + m_header->sizeHint().height() + kSavedHeaderGap
        + m_hint->heightForWidth(inner) + kHintGap + rowsHeight + kListGap + kButtonHeight + kSavedBottomMargin;
}

QSize SavedAccountsSheet::sizeHint() const
{
    return {420, heightForWidth(420)};
}

void SavedAccountsSheet::switchTo(const SavedAccount& account)
{
    if (!m_controller)
        return;
    // Choosing the account already in use just closes the sheet and starts no switch.
    if (signedIn() && account.userId == m_controller->currentUserId()) {
        closeRoute(this);
        return;
    }
    const QString label = savedAccountLabel(account);
    const QString language = languageCodeOf();
    const QString progress = withLabel(language, "switch_switching", label);
    const QString done = withLabel(language, "switch_done", label);
    // The texts are made before closing, and the coroutine receives copies, so it does not depend
    // on the sheet while the switch runs.
    closeRoute(this);
    [[maybe_unused]] auto running = runSwitch(m_controller, account, progress, done, language);
}

void SavedAccountsSheet::confirmRemove(const SavedAccount& account)
{
    // Dropping the task object does not stop a QCoro coroutine; it runs on by itself after this
    // method returns.
    [[maybe_unused]] auto running = runRemove(this, m_controller, account);
}

void SavedAccountsSheet::addAccount()
{
    if (!m_controller)
        return;
    const QString language = languageCodeOf();
    closeRoute(this);
    [[maybe_unused]] auto running = runAddAccount(m_controller, language);
}

// Returns nullptr when the context has no overlay host, so a caller must check the result. The
// sheet can be gone once it has been closed, so a pointer kept for longer needs a guard.
SavedAccountsSheet* showSavedAccountsSheet(QWidget* context, AppController& controller)
{
    if (!OverlayHost::of(context))
        return nullptr;
    auto* frame = new BottomSheetFrame(QColor(), 24);
    frame->setLayoutDirection(Qt::RightToLeft);
    auto* sheet = new SavedAccountsSheet(controller);
    // The scroll area is handed over with the content so that the frame knows which part of the
    // sheet scrolls.
    frame->setContent(sheet, sheet->scrollArea());
    [[maybe_unused]] auto shown = showModalBottomSheet(context, frame);
    return sheet;
}

} // namespace orvex
