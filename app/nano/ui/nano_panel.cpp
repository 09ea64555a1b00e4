/*
 * Shows one subscriber's live reading in a resizable sheet and passes what the user does to the
 * panel model. The constructor builds the lasting widgets, connects them and starts the model;
 * from then on the model's change signal leads to rebuild(), which copies the model's state into
 * those widgets and replaces only the short-lived notes. Each rebuild queues a single height
 * measurement, and a changed height is animated through m_resize, whose ticks ask the modal route
 * to lay the sheet out again. The setup and discovery sheets open as coroutines over the panel,
 * and showing or hiding the widget tells the model whether it is on screen.
 */
#include "app/nano/ui/nano_panel.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/direction.h"
#include "app/kit/easing.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icon_button.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_frames.h"
#include "app/kit/popup_menu.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/nano/nano_settings.h"
#include "app/nano/ui/nano_blocks.h"
#include "app/nano/ui/nano_discover_sheet.h"
#include "app/nano/ui/nano_login_prompt.h"
#include "app/nano/ui/nano_setup_sheet.h"
#include "app/nano/ui/nano_signal_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

// m_resize begins at 1, the value of a finished change, so at rest the interpolated height equals
// m_resizeTo.
NanoPanel::NanoPanel(NanoScreenContext context, NanoPanelParams params, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_model(context.client, std::move(params), context.readings, context.settings, context.collector,
          context.mayEditNano),
      m_resize(this, 1)
{
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(10);

    m_setupButton = new IconButton(Icon::tune, 22);
    m_setupButton->setObjectName(u"nanoOpenSetup"_s);
    m_setupButton->setColor(c.accent);
    m_setupButton->setToolTip(pickByLanguage(u"إعداد نانو المشترك"_s, u"Subscriber's Nano setup"_s));
    m_setupButton->setAccessibleName(m_setupButton->toolTip());
    QList<QWidget*> trailing{m_setupButton};
    // A collector gets no login button, so m_loginButton stays null and its connection below has
    // to test for that.
    if (!m_model.collector()) {
        m_loginButton = new IconButton(Icon::key, 22);
        m_loginButton->setObjectName(u"nanoToggleLogin"_s);
        m_loginButton->setColor(c.accent);
        m_loginButton->setToolTip(translate("nano_settings"));
        m_loginButton->setAccessibleName(m_loginButton->toolTip());
        trailing.append(m_loginButton);
    }
    // The menu holds only the discovery, which needs a router to search; otherwise m_menuButton
    // stays null.
    if (!m_model.collector() && !m_context.routerId.isEmpty()) {
        m_menuButton = new IconButton(Icon::moreVert, 22);
        m_menuButton->setObjectName(u"nanoPanelMenu"_s);
        m_menuButton->setColor(c.secondaryText);
        m_menuButton->setToolTip(nanoFindByMacText());
        m_menuButton->setAccessibleName(m_menuButton->toolTip());
        trailing.append(m_menuButton);
    }
    // The single space stands in for the subtitle that rebuild() writes. rebuild() uses m_subtitle
    // without a null test, so the header has to contain a label named "sheetSubtitle".
    m_header = nanoSheetHeader(translate("nano_signal_title"), u" "_s, trailing, Icon::wifiTethering);
    m_subtitle = m_header->findChild<QLabel*>(u"sheetSubtitle"_s);
    column->addWidget(m_header);

    m_busyBar = new LinearProgressBar;
    m_busyBar->setFixedHeight(2);
    m_busyBar->hide();
    column->addWidget(m_busyBar);

    auto* scroll = new QScrollArea;
    m_scroll = scroll;
    scroll->setObjectName(u"nanoPanelScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(12);
    scroll->setWidget(m_body);
    clearScrollBackground(scroll);
    column->addWidget(scroll, 1);

    // The fields live as long as the panel, so typing survives every redraw.
    m_login = new NanoLoginFields;
    m_login->hide();
    m_bodyLayout->addWidget(m_login);
    m_ipRow = new NanoSetupSectionCard(translate("nano_ip_edit"), Icon::edit);
    m_ipRow->setObjectName(u"nanoIpRow"_s);
    auto* ipLine = new QHBoxLayout;
    ipLine->setSpacing(8);
    m_ipEdit = new QLineEdit;
    m_ipEdit->setObjectName(u"nanoIpEdit"_s);
    m_ipEdit->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    styleNanoField(m_ipEdit, translate("nano_ip_placeholder"), true);
    ipLine->addWidget(m_ipEdit, 1);
    m_ipSave = nanoFilledButton(translate("save"), nano_colors::green(), Icon::done);
    m_ipSave->setObjectName(u"nanoIpSave"_s);
    ipLine->addWidget(m_ipSave);
    static_cast<NanoSetupSectionCard*>(m_ipRow)->body()->addLayout(ipLine);
    m_ipRow->hide();
    m_bodyLayout->addWidget(m_ipRow);
    // The skeleton and the message live in their own container, so rebuild() can empty it without
    // touching the fields, which keep their focus, or the card.
    auto* transient = new QWidget;
    m_transientLayout = new QVBoxLayout(transient);
    m_transientLayout->setContentsMargins(0, 0, 0, 0);
    m_transientLayout->setSpacing(12);
    m_bodyLayout->addWidget(transient);
    m_bodyLayout->addStretch(1);
    // The route sizes the sheet from heightForWidth(), so each tick has to ask for a new layout.
    // The finished signal needs it too, because heightForWidth() then turns from the interpolated
    // height to the measured one.
    const auto refit = [this] {
        updateGeometry();
        if (ModalRoute* route = ModalRoute::of(this))
            route->relayoutContent();
    };
    connect(&m_resize, &ValueAnimation::valueChanged, this, refit);
    connect(&m_resize, &ValueAnimation::finished, this, refit);

    connect(m_setupButton, &QAbstractButton::clicked, this, [this] { detach(openSetup()); });
    if (m_menuButton)
        connect(m_menuButton, &QAbstractButton::clicked, this, [this] {
            // The menu opens at the button's lower left corner. Closing it without a choice does
            // not return the discover action, so nothing opens.
            QMenu menu;
            QAction* discover = menu.addAction(nanoFindByMacText());
            if (execMenuFor(this, menu, m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height()))) == discover)
                detach(openDiscovery());
        });
    if (m_loginButton)
        connect(m_loginButton, &QAbstractButton::clicked, &m_model, &NanoPanelModel::toggleLogin);
    connect(m_login, &NanoLoginFields::modeChosen, &m_model, &NanoPanelModel::setMode);
    connect(m_login, &NanoLoginFields::saveRequested, this,
        [this] { detach(m_model.saveLogin(m_login->usernameEdit()->text(), m_login->passwordEdit()->text())); });
    connect(m_ipSave, &QAbstractButton::clicked, this, [this] { detach(m_model.saveNanoIp(m_ipEdit->text())); });
    connect(&m_model, &NanoPanelModel::changed, this, &NanoPanel::rebuild);
    connect(
        &m_model, &NanoPanelModel::ipSaved, this, [] { showToast(translate("nano_ip_saved"), ToastType::success); });
    // Started after the connections, so no change signal is missed; the direct rebuild() fills the
    // panel even if start() emits nothing.
    m_model.start();
    rebuild();
}

void NanoPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Paired with hideEvent(), so that the model knows when the panel is on screen.
    m_model.setPageVisible(true);
}

void NanoPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_model.setPageVisible(false);
}

// Finds the label by the object name rebuild() gives it and returns the first match.
QString NanoPanel::messageText() const
{
    for (const QLabel* label : m_body->findChildren<QLabel*>(u"nanoMessage"_s))
        return label->text();
    return {};
}

// Runs on every model change, so it must be cheap to repeat: lasting widgets are updated in place,
// and only the contents of m_transientLayout are thrown away and made again.
void NanoPanel::rebuild()
{
    const NanoPanelModel& m = m_model;
    const AppColors& c = appColors();
    m_subtitle->setText(m.nanoIp().isEmpty() ? m.params().displayName : u"IP: "_s + m.nanoIp());
    // The address reads left to right, under the title at the screen's start side.
    m_subtitle->setLayoutDirection(textDirectionOf(languageCodeOf()));
    m_subtitle->setAlignment(
        (m_subtitle->alignment() & Qt::AlignVertical_Mask) | startAlignment(textDirectionOf(languageCodeOf())));
    if (!m.nanoIp().isEmpty())
        readLeftToRight(m_subtitle, textDirectionOf(languageCodeOf()));
    m_busyBar->setVisible(m.busy());
    m_login->setBusy(m.busy());
    m_login->setMode(m.mode());
    m_ipSave->setEnabled(!m.busy());
    // The texts are written only when the model's revision has moved, so a new reading does not
    // overwrite what the user is typing. The shown revision starts at -1, which lets the first
    // pass fill the fields.
    if (m.fieldsRevision() != m_shownFieldsRevision) {
        m_shownFieldsRevision = m.fieldsRevision();
        m_login->usernameEdit()->setText(m.usernameFieldText());
        m_login->passwordEdit()->setText(m.passwordFieldText());
        m_ipEdit->setText(m.ipFieldText());
    }
    // The fields keep their place (and focus) while the reading below them changes every check.
    m_login->setVisible(m.showsLoginFields());
    m_ipRow->setVisible(m.showsIpRow());

    discardLayoutItems(m_transientLayout);
    if (m.showsPlaceholder())
        m_transientLayout->addWidget(new NanoReadingSkeleton);
    if (!m.message().isEmpty()) {
        AppCard* badge = nanoNote(Icon::info, m.message(), c.amber);
        // Renamed so that messageText() can find this label; a note without a "noteText" label
        // would make this a null dereference.
        badge->findChild<QLabel*>(u"noteText"_s)->setObjectName(u"nanoMessage"_s);
        m_transientLayout->addWidget(badge);
    }
    // A hidden widget takes no room in a box layout, so an empty container leaves no extra 12
    // pixel gap.
    m_transientLayout->parentWidget()->setVisible(m_transientLayout->count() > 0);
    // One card for the panel's life: each check hands it the new reading.
    if (m.reading()) {
        if (!m_card) {
            m_card = new NanoSignalCard(*m.reading(), m.callerId(), m.live());
            // The last item is the stretch, and the card goes in front of it: with the login, the
            // address row, the notes and the stretch the count is 4, so the card lands at index 3.
            m_bodyLayout->insertWidget(m_bodyLayout->count() - 1, m_card);
        } else {
            m_card->setReading(*m.reading(), m.callerId(), m.live());
        }
        m_card->show();
    } else if (m_card) {
        m_card->hide();
    }
    // Measured once the new pieces are polished, on the next turn of the event loop.
    if (!m_refitQueued) {
        // Several rebuilds in one turn share one measurement. With the panel as the timer's
        // context, the call is dropped if the panel is destroyed first.
        m_refitQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_refitQueued = false;
            followBodyHeight();
        });
    }
}

// The 32 is the column's left and right margins of 16 each, so a 420 wide panel measures its body
// at 388.
int NanoPanel::bodyHeightFor(int width) const
{
    const int inner = std::max(0, width - 32);
    const QLayout* layout = m_body->layout();
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(inner) : layout->totalSizeHint().height();
}

// Compares the height the body needs now with the last target and starts an animation when they
// differ. The first measurement only records the height, so the sheet does not grow on opening.
void NanoPanel::followBodyHeight()
{
    const int natural = bodyHeightFor(width() > 0 ? width() : 420);
    if (m_resizeTo < 0) {
        m_resizeFrom = m_resizeTo = natural;
        return;
    }
    // The height on screen at this moment, taken before the ends are replaced. Going from 300 to
    // 500 at 0.4 it is 380; if the body now needs 450, the new run goes from 380 to 450 without a
    // jump.
    const int shown = int(std::lround(m_resizeFrom + (m_resizeTo - m_resizeFrom) * m_resize.value()));
    if (natural == m_resizeTo)
        return;
    m_resizeFrom = shown;
    m_resizeTo = natural;
    m_resize.setValue(0);
    m_resize.animateTo(1, kResize, easingCurve(Curve::easeOut));
    updateGeometry();
}

// Adds the fixed parts to the body's height and cuts the sum at the limit. With a 48 high header
// the fixed parts are 4 + 16 + 48 + 10 = 78, and a visible busy bar adds 2 + 10 more.
int NanoPanel::heightForWidth(int width) const
{
    const QMargins margins = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    const int headerHeight
        = m_header->hasHeightForWidth() ? m_header->heightForWidth(width - 32) : m_header->sizeHint().height();
    int chrome = margins.top() + margins.bottom() + headerHeight + spacing;
    // Asked relative to the panel, so the bar counts correctly even before the panel itself is on
    // screen.
    if (m_busyBar->isVisibleTo(this))
        chrome += m_busyBar->height() + spacing;
    // While following a change the body passes from the height it had to the one it needs.
    const int body = m_resize.isRunning()
        ? int(std::lround(m_resizeFrom + (m_resizeTo - m_resizeFrom) * m_resize.value()))
        : bodyHeightFor(width);
    // Used when the panel is not inside a modal route; inside one that is 1000 high the limit is
    // 880.
    int limit = 1600;
    if (const ModalRoute* route = ModalRoute::of(this))
        limit = int(route->height() * 0.88);
    return std::min(chrome + body, limit);
}

QCoro::Task<> NanoPanel::openDiscovery()
{
    // The method is public, so it checks the router itself and does not rely on the menu button
    // being absent.
    if (m_context.routerId.isEmpty())
        co_return;
    auto shown = showNanoDiscoverSheet(window(), m_context, m_context.routerId);
    co_await shown;
}

// Prepares the address and MAC through the model, shows the setup sheet and lets the model resume
// once that closes. m_opening stays set throughout, so a second click meanwhile does nothing.
QCoro::Task<> NanoPanel::openSetup()
{
    if (m_opening)
        co_return;
    m_opening = true;
    QPointer<NanoPanel> self(this);
    auto preparing = m_model.prepareSetupOpening();
    co_await preparing;
    // The panel may have been destroyed while the coroutine was suspended; no member may be
    // touched before this test, here and after the sheet.
    if (!self)
        co_return;
    // Read only after the preparation has completed, since that is what readies it.
    const NanoSetupOpening opening = m_model.setupOpening();
    NanoSetupParams params;
    params.systemKey = m_model.scope();
    params.routerId = m_model.params().routerId;
    params.username = m_model.params().username;
    params.displayName = m_model.params().displayName;
    params.currentIp = opening.address;
    params.subscriptionMac = opening.mac;
    params.reading = m_model.reading();
    auto shown = showNanoDeviceSheet(this, m_context, std::move(params));
    co_await shown;
    if (!self)
        co_return;
    m_opening = false;
    auto resuming = m_model.afterSetup();
    co_await resuming;
}

// The frame gets the same 0.88 that heightForWidth() uses as its share of the route's height.
QCoro::Task<> showNanoSignalSheet(QWidget* context, ProviderScope& scope, NanoPanelParams params)
{
    auto* panel = new NanoPanel(NanoScreenContext::of(scope), std::move(params));
    auto shown = showModalBottomSheet(context, nanoSheetFrame(panel, 0.88));
    co_await shown;
}

} // namespace orvex
