/*
 * Builds the form for the common Nano login and the steps around it. loadNanoSettings() fetches
 * the settings, puts them into the shared holder and opens the sheet if a username is still
 * needed. In the sheet, the fields widget emits what the user wants and is told its mode and busy
 * state from outside; the sheet passes the wishes to its model and redraws from the model in
 * refresh(). From router mode the user can go on to the search by MAC, which saves a changed login
 * first and then replaces this sheet with the discovery.
 */
#include "app/nano/ui/nano_login_prompt.h"

#include "app/base/detach.h"
#include "app/base/providers.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/gradient_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/nano/nano_api.h"
#include "app/nano/nano_readings_notifier.h"
#include "app/nano/nano_screens_api.h"
#include "app/nano/ui/nano_blocks.h"
#include "app/nano/ui/nano_context.h"
#include "app/nano/ui/nano_discover_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

// The tiles' click handlers here emit the wished mode and leave the choice as it is; the look
// follows when the owner answers with setMode().
NanoLoginFields::NanoLoginFields(QWidget* parent) : QWidget(parent)
{
    const AppColors& c = appColors();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* section = new NanoSetupSectionCard(translate("nano_settings"), Icon::key);
    outer->addWidget(section);
    QVBoxLayout* body = section->body();

    m_username = new QLineEdit;
    m_username->setObjectName(u"nanoUsername"_s);
    styleNanoField(m_username, translate("nano_username"), false);
    body->addWidget(m_username);
    m_password = new QLineEdit;
    m_password->setObjectName(u"nanoPassword"_s);
    m_password->setEchoMode(QLineEdit::Password);
    styleNanoField(m_password, translate("nano_password"), true);
    body->addWidget(m_password);

    body->addWidget(wrappedTextLabel(translate("nano_mode"), 12, 700, c.secondaryText));
    m_nano = new NanoChoiceTile(translate("nano_mode_nano"), QString(), true, NanoChoiceTile::Kind::modeOption);
    m_nano->setObjectName(u"modeNano"_s);
    m_router = new NanoChoiceTile(translate("nano_mode_router"), QString(), false, NanoChoiceTile::Kind::modeOption);
    m_router->setObjectName(u"modeRouter"_s);
    body->addWidget(m_nano);
    body->addWidget(m_router);
    connect(m_nano, &QAbstractButton::clicked, this, [this] { emit modeChosen(u"nano"_s); });
    connect(m_router, &QAbstractButton::clicked, this, [this] { emit modeChosen(u"router"_s); });

    m_save = new GradientButton(translate("save_settings"));
    m_save->setObjectName(u"saveNanoLogin"_s);
    m_save->setIconGlyph(Icon::done);
    m_save->setButtonHeight(44);
    body->addSpacing(2);
    body->addWidget(m_save);
    connect(m_save, &QAbstractButton::clicked, this, [this] { emit saveRequested(); });
}

// A mode other than "router", even an empty or unknown one, counts as nano, so exactly one tile is
// chosen.
void NanoLoginFields::setMode(const QString& mode)
{
    m_nano->setSelectedChoice(mode != u"router"_s);
    m_router->setSelectedChoice(mode == u"router"_s);
}

void NanoLoginFields::setBusy(bool busy)
{
    m_save->setEnabled(!busy);
    m_save->setBusy(busy);
}

// Keeps the settings as they came in m_initial, so that findByMac() can tell whether something was
// changed. They are copied rather than moved into the model, because m_initial and both text
// fields read them afterwards.
NanoSettingsSheet::NanoSettingsSheet(std::shared_ptr<BackendClient> client, NanoSettings settings,
    NanoReadingsNotifier* readings, NanoSettingsAccess access, QString routerId, QWidget* parent)
    : QWidget(parent),
      m_model(std::move(client), settings, readings, std::move(access)),
      m_initial(settings),
      m_routerId(std::move(routerId))
{
    const AppColors& c = appColors();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"nanoPromptScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(14, 12, 14, 18);
    column->setSpacing(12);
    column->addWidget(nanoSheetHeader(translate("nano_settings"), QString()));
    column->addWidget(wrappedTextLabel(
        pickByLanguage(
            u"اكتب معلومات الدخول العامة التي تستخدمها لأجهزة نانو مشتركيك — يوزر وباسورد واحد موحّد لكل النانوات — لتظهر إشارة كل مشترك على بطاقته."_s,
            u"Type the login you use for all your subscribers' Nanos — one user and password for every Nano — and each subscriber card shows its signal."_s),
        12.5, 400, c.secondaryText));
    m_fields = new NanoLoginFields;
    m_fields->usernameEdit()->setText(settings.username);
    m_fields->passwordEdit()->setText(settings.password);
    column->addWidget(m_fields);
    m_error = wrappedTextLabel(QString(), 12.5, 800, c.error);
    m_error->setObjectName(u"promptError"_s);
    m_error->hide();
    column->addWidget(m_error);
    m_discover = nanoTextButton(nanoFindByMacText(), c.accent);
    m_discover->setObjectName(u"promptDiscover"_s);
    column->addWidget(m_discover, 0, Qt::AlignHCenter);
    m_later = nanoTextButton(pickByLanguage(u"لاحقاً"_s, u"Later"_s), c.secondaryText);
    m_later->setObjectName(u"promptLater"_s);
    column->addWidget(m_later, 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(content);
    clearScrollBackground(scroll);
    outer->addWidget(scroll);

    connect(m_fields, &NanoLoginFields::modeChosen, &m_model, &NanoLoginPromptModel::setMode);
    connect(m_fields, &NanoLoginFields::saveRequested, this,
        [this] { detach(m_model.save(m_fields->usernameEdit()->text(), m_fields->passwordEdit()->text())); });
    connect(m_later, &QPushButton::clicked, this, [this] { closeRoute(this); });
    connect(m_discover, &QPushButton::clicked, this, [this] { detach(findByMac()); });
    connect(&m_model, &NanoLoginPromptModel::changed, this, &NanoSettingsSheet::refresh);
    connect(&m_model, &NanoLoginPromptModel::saved, this, [this] { closeRoute(this); });
    // Brings the widgets in line with the model, since the tiles are built with nano chosen
    // whatever the settings say.
    refresh();
}

// Gives the text as soon as the label is not hidden explicitly. isVisible() alone would be false
// for as long as the sheet itself is not on screen, and the error would seem to be missing.
QString NanoSettingsSheet::errorText() const
{
    return m_error->isVisible() || !m_error->isHidden() ? m_error->text() : QString();
}

// The way to the search shows only in router mode and with a router id, because the search needs a
// router to look in. While the model is busy, saving, leaving by the Later button and going to the
// search are locked together.
void NanoSettingsSheet::refresh()
{
    m_fields->setMode(m_model.mode());
    m_fields->setBusy(m_model.busy());
    m_later->setEnabled(!m_model.busy());
    m_discover->setVisible(m_model.mode() == u"router"_s && !m_routerId.isEmpty());
    m_discover->setEnabled(!m_model.busy());
    m_error->setText(m_model.error());
    m_error->setVisible(!m_model.error().isEmpty());
}

// Goes from the login to the search in a fixed order: router mode, a save if something differs,
// closing this sheet, then the discovery in the same window.
QCoro::Task<> NanoSettingsSheet::findByMac()
{
    // The sheet can be closed and destroyed while the save is awaited, so it is tested before a
    // member is used again.
    QPointer<NanoSettingsSheet> self(this);
    const QString user = m_fields->usernameEdit()->text();
    const QString password = m_fields->passwordEdit()->text();
    m_model.setMode(u"router"_s);
    // Compares with the settings the sheet was opened with, trimming the username but not the
    // password. "ab " typed over a stored "ab" is no change if the password is the same and the
    // mode was router already; having opened in another mode is a change by itself.
    const bool changed
        = user.trimmed() != m_initial.username || password != m_initial.password || m_initial.mode != u"router"_s;
    if (changed) {
        auto saving = m_model.submit(user, password);
        const bool kept = co_await saving;
        // A save that failed leaves the sheet open and starts no search.
        if (!self || !kept)
            co_return;
    }
    // The window and the router id are taken before the close, which may destroy this sheet; after
    // it no member is read.
    QPointer<QWidget> host = window();
    const QString routerId = m_routerId;
    closeRoute(this);
    if (!host || routerId.isEmpty() || !ProviderScope::hasCurrent())
        co_return;
    auto showing = showNanoDiscoverSheet(host, ProviderScope::current(), routerId);
    co_await showing;
}

QCoro::Task<> showNanoSettingsSheet(QWidget* context, ProviderScope& scope, NanoSettings settings)
{
    const NanoScreenContext nano = NanoScreenContext::of(scope);
    auto* sheet = new NanoSettingsSheet(nano.client, std::move(settings), nano.readings, nano.settings, nano.routerId);
    auto* frame = new BottomSheetFrame(QColor(), style::kSheetRadius);
    // The name must match the one set in the constructor, or the frame would get a null scroll
    // area.
    frame->setContent(sheet, sheet->findChild<QAbstractScrollArea*>(u"nanoPromptScroll"_s));
    auto shown = showModalBottomSheet(context, frame);
    co_await shown;
}

// The scope is used again after the request, to open the sheet, so it has to outlive the load.
QCoro::Task<> loadNanoSettings(QWidget* context, ProviderScope& scope)
{
    QPointer<QWidget> guard(context);
    const NanoScreenContext nano = NanoScreenContext::of(scope);
    const NanoApi api(nano.client);
    auto loading = api.settings();
    const ApiResult<NanoSettings> result = co_await loading;
    // If the asking widget is gone, the loaded settings are dropped too; after a failure the
    // holder keeps what it had.
    if (!guard || result.isFailure())
        co_return;
    // Stored before deciding on the prompt, so the settings are shared even when no sheet follows,
    // as for a collector.
    nano.settings.set(result.value());
    if (nano.collector || hasNanoUsername(result.value()))
        co_return;
    auto asking = showNanoSettingsSheet(guard, scope, result.value());
    co_await asking;
}

} // namespace orvex
