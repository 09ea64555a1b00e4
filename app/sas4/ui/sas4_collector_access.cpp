#include "app/sas4/ui/sas4_collector_access.h"

#include "app/base/bidi_text.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/ui/el_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/net/system_membership.h"
#include "app/sas4/s4_collector_access.h"
#include "app/sas4/s4_records.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/ui/sas4_account_key_card.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"
#include "app/session/management_system.h"
#include "app/session/system_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QColor s4Teal()
{
    return appColors().light ? QColor(0x0d, 0x94, 0x88) : QColor(0x2d, 0xd4, 0xbf);
}

// The password dialog: the account, a hidden field, Cancel and Continue.
class S4PasswordDialog final : public QWidget
{
public:
    explicit S4PasswordDialog(const QString& key)
    {
        setObjectName(u"s4PasswordDialog"_s);
        setLayoutDirection(textDirectionOf());
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 16);
        column->setSpacing(12);
        auto* title = plainTextLabel(
            pickByLanguage(u"كلمة مرور حساب SAS4"_s, u"The SAS4 account password"_s), 17, 800, appColors().text);
        alignToLanguageStart(title);
        column->addWidget(title);
        column->addWidget(new Sas4AccountKeyCard(key));
        m_field = new PasswordField(pickByLanguage(u"كلمة مرور حساب اللوحة"_s, u"Panel account password"_s));
        m_field->setObjectName(u"s4AccessPassword"_s);
        column->addWidget(m_field);
        auto* buttons = new QHBoxLayout;
        auto* cancel
            = new ElTextButton(pickByLanguage(u"إلغاء"_s, u"Cancel"_s), [] { return appColors().secondaryText; });
        cancel->setObjectName(u"s4AccessCancel"_s);
        connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
        buttons->addWidget(cancel);
        buttons->addStretch();
        auto* go = new GradientButton(pickByLanguage(u"متابعة"_s, u"Continue"_s));
        go->setObjectName(u"s4AccessContinue"_s);
        connect(go, &QAbstractButton::clicked, this, [this] { closeRoute(this, QVariant(m_field->text())); });
        buttons->addWidget(go, 1);
        column->addLayout(buttons);
    }
    PasswordField* field() const { return m_field; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), style::kConfirmDialogRadius, style::kConfirmDialogRadius);
        p.fillPath(shape, appColors().surface);
    }

private:
    PasswordField* m_field;
};

} // namespace

Sas4CollectorAccessRow::Sas4CollectorAccessRow(ProviderScope& scope, Sas4SessionPart& part, QWidget* parent)
    : QWidget(parent),
      m_controller(&scope.read(appStateProvider)),
      m_systems(&scope.read(accountSystemsProvider)),
      m_part(&part),
      m_hooks{&confirmSas4CollectorAccess, &askSas4AccountPassword}
{
    setObjectName(u"s4CollectorAccessRow"_s);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
    const AppColors& c = appColors();
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(12);
    auto* icon = new IconLabel(Icon::people, 20);
    icon->setColor(s4Teal());
    icon->setFixedSize(32, 32);
    line->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = plainTextLabel(
        pickByLanguage(u"دخول المحصّلين إلى إدارة SAS4"_s, u"Collector access to SAS4 management"_s), 14, 800, c.text);
    title->setWordWrap(true);
    alignToLanguageStart(title);
    texts->addWidget(title);
    auto* subtitle
        = plainTextLabel(pickByLanguage(u"كلٌّ ضمن صلاحياته؛ تُحفظ كلمة المرور مشفّرة على الخادم"_s,
                             u"Each within their permissions; the password is kept encrypted on the server"_s),
            11.5, 500, c.secondaryText);
    subtitle->setWordWrap(true);
    alignToLanguageStart(subtitle);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    auto* trailing = new QWidget;
    trailing->setFixedSize(52, 32);
    m_trailing = new QStackedLayout(trailing);
    m_switch = new AppSwitch;
    m_switch->setObjectName(u"s4CollectorAccessSwitch"_s);
    // The switch shows the backend's value only: a tap asks, it never flips by itself.
    connect(m_switch, &QAbstractButton::clicked, this, [this] {
        m_switch->setChecked(shownValue());
        detach(toggle(!shownValue()));
    });
    m_trailing->addWidget(m_switch);
    auto* ring = new QWidget;
    auto* ringLayout = new QHBoxLayout(ring);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    ringLayout->addWidget(new CircularSpinner(20, 2.4), 0, Qt::AlignCenter);
    m_trailing->addWidget(ring);
    line->addWidget(trailing);
    connect(m_systems, &AccountSystemsNotifier::changed, this, [this] { follow(); });
    follow();
}

bool Sas4CollectorAccessRow::shownValue() const
{
    if (!m_systems || !m_systems->state())
        return false;
    return systemRecordFor(*m_systems->state(), ManagementSystem::sas4).collectorAccess;
}

void Sas4CollectorAccessRow::follow()
{
    m_switch->setChecked(shownValue());
    m_switch->update();
}

void Sas4CollectorAccessRow::setBusy(bool busy)
{
    m_busy = busy;
    m_trailing->setCurrentIndex(busy ? 1 : 0);
}

void Sas4CollectorAccessRow::paintEvent(QPaintEvent*)
{
    // The look of the sheet's other rows: a bordered card, its icon on a tinted box.
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(s4Teal(), 0.14));
    p.drawRoundedRect(
        QRectF(QStyle::visualRect(layoutDirection(), rect(), QRect(12, (height() - 32) / 2, 32, 32))), 9, 9);
}

void Sas4CollectorAccessRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()))
        detach(toggle(!shownValue()));
}

QCoro::Task<> Sas4CollectorAccessRow::toggle(bool enable)
{
    if (m_busy || !m_part || !m_controller)
        co_return;
    QPointer<Sas4CollectorAccessRow> self(this);
    const QString username = m_part->state().username;
    const QString panel = m_part->state().panel;
    const QString key = sas4AccountKey(username, panel);
    auto asking = m_hooks.confirm(this, enable, key);
    const bool confirmed = co_await asking;
    if (!confirmed || !self || !self->m_part) {
        if (self)
            emit self->settled();
        co_return;
    }
    QString password;
    if (enable) {
        if (const std::optional<QString> remembered = rememberedSas4PasswordFor(*self->m_part->host(), username, panel))
            password = *remembered;
        if (password.isEmpty()) {
            auto typing = self->m_hooks.askPassword(self, key);
            const std::optional<QString> typed = co_await typing;
            if (!self)
                co_return;
            if (!typed || typed->isEmpty()) {
                emit self->settled();
                co_return;
            }
            password = *typed;
        }
    }
    self->setBusy(true);
    const Sas4CollectorAccessApi api(self->m_controller->client());
    auto sending = api.setAccess(key, enable, password);
    const CommandResult result = co_await sending;
    if (!self)
        co_return;
    self->setBusy(false);
    if (result.isSuccess()) {
        if (self->m_systems) {
            auto refreshing = self->m_systems->refresh();
            co_await refreshing;
        }
    } else {
        showToast(sas4CollectorAccessFailureText(result.error().blocked, result.error().message, languageCodeOf()),
            ToastType::error);
    }
    if (self)
        emit self->settled();
}

QCoro::Task<bool> confirmSas4CollectorAccess(QWidget* context, bool enable, QString key)
{
    const auto [username, panel] = splitSas4AccountKey(key);
    QString account = pickByLanguage(u"اسم المستخدم: "_s, u"Username: "_s) + leftToRightIsolated(username);
    if (!panel.isEmpty())
        account += u'\n' + pickByLanguage(u"اللوحة: "_s, u"Panel: "_s) + leftToRightIsolated(panel);
    const QString message = enable
        ? pickByLanguage(u"ستُحفظ كلمة مرور هذا الحساب على خادم Orvex PRO مشفّرة، ليعمل محصّلوك في إدارة SAS4 دون أن "
                         u"يعرفوها — كلٌّ ضمن الصلاحيات التي تمنحها له."_s,
              u"The password of this account will be kept on the Orvex PRO server, encrypted, so your collectors can "
              u"work in SAS4 management without knowing it — each within the permissions you give them."_s)
            + u"\n\n"_s + account
        : pickByLanguage(u"ستُحذف كلمة المرور من الخادم، ولن يفتح المحصّلون إدارة SAS4 بعد الآن."_s,
            u"The password will be removed from the server, and collectors will no longer open SAS4 management."_s);
    auto asking = showConfirmDialog(context, enable ? appColors().success : appColors().error,
        enable ? Icon::lockOpen : Icon::lock, message,
        enable ? pickByLanguage(u"السماح بدخول المحصّلين"_s, u"Let collectors in"_s)
               : pickByLanguage(u"إيقاف دخول المحصّلين"_s, u"Stop collector access"_s),
        enable ? pickByLanguage(u"السماح"_s, u"Allow"_s) : pickByLanguage(u"إيقاف"_s, u"Stop"_s));
    co_return co_await asking;
}

QCoro::Task<std::optional<QString>> askSas4AccountPassword(QWidget* context, QString key)
{
    auto* dialog = new S4PasswordDialog(key);
    auto shown = showAppDialog(context, dialog);
    const std::optional<QVariant> answer = co_await shown;
    if (!answer)
        co_return std::nullopt;
    co_return answer->toString();
}

} // namespace orvex
