#include "app/earthlink/ui/el_collector_access.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/ui/payment_pieces.h"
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

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The password dialog's content.
class ElPasswordAsk final : public QWidget
{
public:
    ElPasswordAsk(const QString& account, QWidget* parent = nullptr) : QWidget(parent)
    {
        const AppColors& c = appColors();
        setObjectName(u"elPasswordAsk"_s);
        setAttribute(Qt::WA_TranslucentBackground);
        setLayoutDirection(textDirectionOf());
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(22, 22, 22, 14);
        column->setSpacing(14);
        column->addWidget(alignToLanguageStart(
            wrappedTextLabel(pickByLanguage(u"كلمة مرور "_s, u"Password of "_s) + account, 16, 900, c.text, this)));
        m_field = new PasswordField(pickByLanguage(u"كلمة مرور حساب إيرثلنك"_s, u"Earthlink account password"_s), this);
        m_field->setObjectName(u"elPassword"_s);
        m_field->setFixedWidth(330);
        column->addWidget(m_field);
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        auto* cancel = new DialogTextButton(pickByLanguage(u"إلغاء"_s, u"Cancel"_s), this);
        cancel->setObjectName(u"cancel"_s);
        connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
        actions->addWidget(cancel);
        auto* next = new GradientButton(pickByLanguage(u"متابعة"_s, u"Continue"_s), this);
        next->setObjectName(u"continue"_s);
        next->setButtonHeight(44);
        connect(next, &QAbstractButton::clicked, this, [this] { closeRoute(this, QVariant(m_field->text())); });
        connect(m_field->lineEdit(), &QLineEdit::returnPressed, next, &QAbstractButton::click);
        actions->addWidget(next);
        column->addLayout(actions);
        QTimer::singleShot(0, m_field->lineEdit(), [edit = m_field->lineEdit()] { edit->setFocus(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), style::kDialogRadius, style::kDialogRadius);
        p.fillPath(shape, appColors().surface);
    }

private:
    PasswordField* m_field;
};

} // namespace

QCoro::Task<std::optional<QString>> askEarthlinkPasswordDialog(QWidget* context, QString account)
{
    auto shown = showAppDialog(context, new ElPasswordAsk(account), true);
    const std::optional<QVariant> answer = co_await shown;
    if (!answer || !answer->canConvert<QString>())
        co_return std::nullopt;
    co_return std::optional<QString>(answer->toString());
}

EarthlinkCollectorAccessCard::EarthlinkCollectorAccessCard(Hooks hooks, QWidget* parent)
    : QWidget(parent), m_hooks(std::move(hooks))
{
    const AppColors& c = appColors();
    setObjectName(u"elCollectorAccess"_s);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto* box = new QWidget(this);
    box->setObjectName(u"iconBox"_s);
    box->setFixedSize(32, 32);
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new IconLabel(Icon::group, 18, box);
    icon->setColor(c.accent);
    boxLayout->addWidget(icon, 0, Qt::AlignCenter);
    row->addWidget(box, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = alignToLanguageStart(wrappedTextLabel(
        pickByLanguage(u"دخول المحصّلين إلى إدارة إيرثلنك"_s, u"Collector access to Earthlink management"_s), 13.5, 800,
        c.text, this));
    texts->addWidget(title);
    texts->addWidget(alignToLanguageStart(
        wrappedTextLabel(pickByLanguage(u"كلٌّ حسب صلاحياته، والتفعيل بكلمة مرور الإيداع."_s,
                             u"Each within their permissions; activations need the deposit password."_s),
            11.5, 500, c.secondaryText, this)));
    row->addLayout(texts, 1);
    m_spinner = new CircularSpinner(20, 2.2, this);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_switch = new AppSwitch(this);
    m_switch->setObjectName(u"collectorAccessSwitch"_s);
    m_switch->setCheckable(true);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    // The switch shows the stored value; it moves only when the account's systems are reloaded.
    connect(m_switch, &QAbstractButton::clicked, this, [this] {
        const bool wanted = !m_hooks.value();
        sync();
        detach(toggleAccess(wanted));
    });
    if (m_hooks.watch)
        m_hooks.watch(this, [self = QPointer<EarthlinkCollectorAccessCard>(this)] {
            if (self)
                self->sync();
        });
    repaintOnThemeChange(this);
    sync();
}

void EarthlinkCollectorAccessCard::sync()
{
    m_switch->setChecked(m_hooks.value && m_hooks.value());
    m_switch->setVisible(!m_busy);
    m_spinner->setVisible(m_busy);
}

void EarthlinkCollectorAccessCard::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !m_busy)
        detach(toggleAccess(!(m_hooks.value && m_hooks.value())));
}

void EarthlinkCollectorAccessCard::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    if (QWidget* box = findChild<QWidget*>(u"iconBox"_s)) {
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(c.accent, 0.16));
        p.drawRoundedRect(QRectF(box->geometry()), 9, 9);
    }
}

QCoro::Task<> EarthlinkCollectorAccessCard::toggleAccess(bool wanted)
{
    if (m_busy)
        co_return;
    QPointer<EarthlinkCollectorAccessCard> guard(this);
    const QString account = m_hooks.account ? m_hooks.account() : QString();
    const AppColors& c = appColors();
    auto asking = wanted
        ? showConfirmDialog(this, c.success, Icon::group,
            pickByLanguage(u"سيُحفظ باسورد حساب "_s + account
                    + u" في خادم Orvex PRO مشفّراً، ليعمل المحصّلون على إدارة إيرثلنك دون معرفته — كلٌّ حسب الصلاحيات التي تحددها له.\n\nالتفعيل من الرصيد يبقى بحاجة إلى كلمة مرور الإيداع في كل مرة، ولا تُحفظ أبداً."_s,
                u"The password of "_s + account
                    + u" will be kept on the Orvex PRO server, encrypted, so your collectors can work in Earthlink management without knowing it — each within the permissions you give them.\n\nActivations from the balance still ask for the deposit password every time; it is never kept."_s),
            pickByLanguage(u"السماح للمحصّلين"_s, u"Let collectors in"_s), pickByLanguage(u"سماح"_s, u"Allow"_s))
        : showConfirmDialog(this, c.error, Icon::group,
            pickByLanguage(u"سيُحذف الباسورد من الخادم، ولن يتمكن المحصّلون من فتح إدارة إيرثلنك."_s,
                u"The password will be removed from the server, and collectors will no longer open Earthlink management."_s),
            pickByLanguage(u"إيقاف دخول المحصّلين"_s, u"Stop collector access"_s),
            pickByLanguage(u"إيقاف"_s, u"Stop"_s));
    const bool confirmed = co_await asking;
    if (!confirmed || !guard)
        co_return;
    QString password;
    if (wanted) {
        const std::optional<std::pair<QString, QString>> remembered
            = m_hooks.remembered ? m_hooks.remembered() : std::nullopt;
        if (remembered && remembered->first.compare(account, Qt::CaseInsensitive) == 0) {
            password = remembered->second;
        } else {
            auto typing = askEarthlinkPasswordDialog(this, account);
            const std::optional<QString> typed = co_await typing;
            if (!guard || !typed || typed->isEmpty())
                co_return;
            password = *typed;
        }
    }
    if (!m_hooks.send)
        co_return;
    m_busy = true;
    sync();
    auto sending = m_hooks.send(wanted, password);
    const ApiResult<bool> result = co_await sending;
    if (!guard)
        co_return;
    m_busy = false;
    sync();
    if (result.isSuccess()) {
        if (m_hooks.refreshSystems) {
            auto refreshing = m_hooks.refreshSystems();
            co_await refreshing;
        }
        if (guard)
            sync();
        co_return;
    }
    showToast(result.error().blocked == u"refused"_s
            ? pickByLanguage(u"رفضت إيرثلنك كلمة المرور."_s, u"Earthlink refused the password."_s)
            : result.error().message,
        ToastType::error);
}

} // namespace orvex
